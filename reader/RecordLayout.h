#pragma once
#include <cstdint>
#include <cstring>

// How records lie in an index.dat file: little-endian numbers, 128-byte blocks, and a record of a known
// kind starting a block with its 4-byte signature and its block count.
namespace layout {

constexpr uint32_t BlockSize = 128;
constexpr uint32_t HeaderSize = 8;
// Where URL and LEAK records hold their times, texts and data, from the record's first byte (their plain
// values are placed where they are decoded, in RecordValues.h).
constexpr uint32_t LastModifiedAt = 8, LastAccessedAt = 16, TextOffsetAt = 52, CacheFolderAt = 56,
                   CacheFileOffsetAt = 60, DataOffsetAt = 68, DataSizeAt = 72;
// A redirect holds flags and a hash before its address, and no times.
constexpr uint32_t RedirectTextAt = 16;
constexpr uint32_t NoText = 0x0BADF00D;

enum class TRecordKind { Url, Leak, Redirect, Hash, None };

inline TRecordKind KindOf(const uint8_t* Header) {
    if (std::memcmp(Header, "URL ", 4) == 0)
        return TRecordKind::Url;
    if (std::memcmp(Header, "LEAK", 4) == 0)
        return TRecordKind::Leak;
    if (std::memcmp(Header, "REDR", 4) == 0)
        return TRecordKind::Redirect;
    if (std::memcmp(Header, "HASH", 4) == 0)
        return TRecordKind::Hash;
    return TRecordKind::None;
}

inline uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

inline uint64_t Le64(const uint8_t* p) {
    return uint64_t{Le32(p)} | uint64_t{Le32(p + 4)} << 32;
}

// How much of a deleted record is still its own: its blocks up to the first one inside it that starts a
// record of a known kind, which was written over it after it was given up. Length is what the record
// could hold; HeaderAt(At) gives the header-sized bytes at its byte At, or null where the file has none.
template <typename THeaderAt> uint32_t DeletedRecordLength(uint32_t Length, THeaderAt HeaderAt) {
    for (uint32_t At = BlockSize; At + HeaderSize <= Length; At += BlockSize)
        if (const uint8_t* Header = HeaderAt(At); Header && KindOf(Header) != TRecordKind::None)
            return At;
    return Length;
}

} // namespace layout
