/*
 * Holds the start of an index.dat file, up to the first record, and answers from it whether a
 * record's first block is in use and what a cache folder is called. Read fills the bytes and
 * settles once whether the allocation table agrees with the file; StateAt relies on that result
 * and on the block count, and answers unknown without them. ForCarving makes a header with no
 * bytes, so folder names come back empty and each state is carved.
 */
#include "FileHeader.h"

#include <bit>
#include <cstring>

#include "BlockFile.h"
#include "RecordLayout.h"

using layout::BlockSize;
using layout::Le32;

namespace {

// Where the header keeps what the scan reads of it.
constexpr uint32_t SizeAt = 28, TotalBlocksAt = 36, AllocatedBlocksAt = 40, FolderCountAt = 72,
                   FoldersAt = 76;
constexpr uint32_t TableAt = 0x250, FolderEntrySize = 12, FolderNameSize = 8;
constexpr std::string_view KnownSignature{"Client UrlCache MMF Ver 5.2\0", 28};
constexpr std::string_view Signature{"Client UrlCache MMF Ver "};

} // namespace

void TFileHeader::Read(TBlockFile& File) {
    FBytes.assign(static_cast<size_t>(File.Size() < RecordsStart ? File.Size() : RecordsStart), 0);
    // A read that stops early shrinks the buffer, so the size checks here and in CacheFolderName
    // measure bytes really read, not the zeros they replaced.
    if (!FBytes.empty())
        FBytes.resize(File.Read(0, FBytes.data(), static_cast<uint32_t>(FBytes.size())));
    FKnownFormat = FBytes.size() >= KnownSignature.size() &&
                   std::memcmp(FBytes.data(), KnownSignature.data(), KnownSignature.size()) == 0;
    FAgrees = FCarving = false;
    FTableBlocks = 0;
    FStatedSize =
        FBytes.size() >= SizeAt + 4 && std::memcmp(FBytes.data(), Signature.data(), Signature.size()) == 0
            ? Le32(&FBytes[SizeAt])
            : 0;
    if (FBytes.size() < RecordsStart || File.Size() < RecordsStart)
        return;
    const uint32_t Total = Le32(&FBytes[TotalBlocksAt]), Allocated = Le32(&FBytes[AllocatedBlocksAt]);
    // The table lies between its offset and the first record: a count it cannot hold is not its own.
    if (Total != (File.Size() - RecordsStart) / BlockSize ||
        TableAt + (uint64_t{Total} + 7) / 8 > RecordsStart)
        return;
    uint64_t Set = 0;
    for (uint32_t Byte = 0; Byte < Total / 8; ++Byte)
        Set += static_cast<uint64_t>(std::popcount(FBytes[TableAt + Byte]));
    // With Total 13, one whole byte is counted above and the mask 0x1F takes the low 5 bits of the
    // next; bits past the last block must not enter the count.
    if (Total % 8)
        Set += static_cast<uint64_t>(
            std::popcount(static_cast<uint8_t>(FBytes[TableAt + Total / 8] & ((1u << (Total % 8)) - 1))));
    FAgrees = Set == Allocated;
    FTableBlocks = Total;
}

TFileHeader TFileHeader::ForCarving() {
    TFileHeader Header;
    Header.FKnownFormat = Header.FCarving = true;
    return Header;
}

TRecordState TFileHeader::StateAt(uint64_t Position) const {
    if (FCarving)
        return rsCarved;
    if (!FAgrees || Position < RecordsStart || Position % BlockSize != 0)
        return rsUnknown;
    const uint64_t Block = (Position - RecordsStart) / BlockSize;
    if (Block >= FTableBlocks)
        return rsUnknown;
    // Bits run from the lowest up: block 13 is bit 5 of table byte 1.
    return (FBytes[TableAt + Block / 8] >> (Block % 8)) & 1 ? rsAllocated : rsDeleted;
}

std::string_view TFileHeader::CacheFolderName(uint32_t Index) const {
    if (FBytes.size() < FolderCountAt + 4 || Index >= Le32(&FBytes[FolderCountAt]))
        return {};
    // The name follows the first 4 bytes of its entry: index 2 gives 76 + 24 + 4 = 104. The sum is
    // made in 64 bits so that a huge index cannot wrap back into the buffer.
    const uint64_t At = FoldersAt + uint64_t{Index} * FolderEntrySize + 4;
    if (At + FolderNameSize > FBytes.size())
        return {};
    std::string_view Name(reinterpret_cast<const char*>(&FBytes[At]), FolderNameSize);
    return Name.substr(0, Name.find('\0'));
}
