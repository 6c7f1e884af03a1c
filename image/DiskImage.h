#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TskHandles.h"
#include "reader/ByteSource.h"

// One index.dat file found in a file system of a disk image, live or deleted.
struct TImageFile {
    size_t FileSystem = 0; // which of the image's file systems holds it
    uint64_t Meta = 0;     // its metadata address there
    // The image, the file system's byte offset in it and the path inside, with forward slashes:
    // "case.E01@1048576/Users/jdoe/.../index.dat", and " (deleted)" after a deleted file's.
    std::wstring Source;
    uint64_t Size = 0;
    bool Deleted = false;
};

// Bytes of the image's media that carving searches, by their byte offsets in the media, with what they
// are: a file system's unallocated space ("case.E01@1048576/$Unallocated"), a page file
// ("case.E01@1048576/pagefile.sys"), a volume in which no file system can be read ("case.E01@1048576"),
// or space outside every volume ("case.E01@0/$Unpartitioned").
struct TCarveArea {
    std::wstring Source;
    std::vector<TByteRange> Ranges; // in the order of their offsets, none touching the next
};

// A disk image opened with the Sleuth Kit's library, which owns its formats: the image's container
// (raw, split raw, E01, VHD, VMDK, AFF), its partition table and its file systems. What is ours is only
// to find index.dat files in them and to hand their bytes to the reading.
class TDiskImage {
  public:
    enum class TOpened {
        Image,      // a disk image with a partition table or a file system the library reads
        NotAnImage, // bytes the library finds no image in: read as a file, as any other
        Unreadable, // a disk image that the library cannot open (Why says why)
    };
    // Opens Path as a disk image. A volume in which the library reads no file system is named in
    // Notes(); an image of which no part can be read opens all the same, with its note.
    TOpened Open(const std::wstring& Path, std::wstring& Why);

    // What was found without a file system the library reads, in words, one line each.
    const std::vector<std::wstring>& Notes() const { return FNotes; }

    // Every file named index.dat, in any letter case, in every file system, in the order the library
    // walks them: the live ones and the deleted ones whose content the library can still reach.
    std::vector<TImageFile> FindIndexDatFiles();

    // The bytes of a found file, read through the library; null with the reason in Why when it cannot
    // be opened.
    std::unique_ptr<TByteSource> OpenFile(const TImageFile& File, std::wstring& Why);
    // The image's media, every byte of the disk, as the library reads it out of its container.
    std::unique_ptr<TByteSource> Media();
    // What carving searches, and nothing that a live file holds but a page file: every file system's
    // unallocated space and page files, every volume without a file system that can be read, and the
    // space that no volume holds.
    std::vector<TCarveArea> CarveAreas();

  private:
    void AddFileSystem(TTskHandle<TSK_FS_INFO> FileSystem);

    std::wstring FPath;
    TTskHandle<TSK_IMG_INFO> FImage;
    TTskHandle<TSK_VS_INFO> FVolumes;
    std::vector<TTskHandle<TSK_FS_INFO>> FFileSystems;
    std::vector<std::wstring> FNotes;
    std::vector<TCarveArea> FBare; // volumes and space without a file system that can be read
};
