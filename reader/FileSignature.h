#pragma once
#include <string>

// What the first bytes of a file say it is, before anything reads it: one of the browser's index.dat
// files, a disk image's container (E01, VMDK, VHD, AFF), a disk or volume as its first sector shows one
// (a boot sector or partition table), or none of these.
enum class TFileSignature { IndexDat, ImageContainer, BootSector, Other, Unreadable };

TFileSignature SignatureOfFile(const std::wstring& Path);
