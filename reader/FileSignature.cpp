#include "FileSignature.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "BlockFile.h"

namespace {

// How a container begins: EWF (E01, and L01 of logical evidence), EWF version 2 (Ex01), a sparse VMDK
// extent or its text descriptor, AFF.
constexpr std::string_view ContainerStarts[] = {
    {"EVF\x09\x0d\x0a\xff\x00", 8}, {"LVF\x09\x0d\x0a\xff\x00", 8}, {"EVF2\x0d\x0a\x81\x00", 8}, {"KDMV", 4},
    {"# Disk DescriptorFile", 21},  {"AFF10\x0d\x0a", 7},
};
constexpr std::string_view IndexDatStart = "Client UrlCache MMF Ver ";
constexpr uint32_t SectorSize = 512;

bool Begins(const uint8_t* Bytes, uint32_t Got, std::string_view Start) {
    return Got >= Start.size() && std::memcmp(Bytes, Start.data(), Start.size()) == 0;
}

} // namespace

TFileSignature SignatureOfFile(const std::wstring& Path) {
    TBlockFile File;
    if (!File.Open(Path))
        return TFileSignature::Unreadable;
    File.SetReadAhead(false);
    uint8_t First[SectorSize];
    const uint32_t Got = File.Read(0, First, SectorSize);
    if (Begins(First, Got, IndexDatStart))
        return TFileSignature::IndexDat;
    for (const std::string_view Start : ContainerStarts)
        if (Begins(First, Got, Start))
            return TFileSignature::ImageContainer;
    // A VHD ends with a footer that begins with its maker's cookie.
    uint8_t Last[SectorSize];
    if (File.Size() >= 2 * SectorSize &&
        File.Read(File.Size() - SectorSize, Last, SectorSize) == SectorSize &&
        Begins(Last, SectorSize, "conectix"))
        return TFileSignature::ImageContainer;
    if (Got == SectorSize && First[510] == 0x55 && First[511] == 0xAA)
        return TFileSignature::BootSector;
    return TFileSignature::Other;
}
