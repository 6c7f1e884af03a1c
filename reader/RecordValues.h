#pragma once
#include <cstdint>

#include "RecordLayout.h"

// What a URL or LEAK record holds as plain values beside its address and texts: decoded once, where the
// record is read (DecodeRecordValues, below), and taken as they are by the reading's store, the details
// pane and every output. A field the record does not hold (one that lies past its bytes) is absent: its
// Has... is false. A new value is declared and decoded here; the writer's columns and the details pane's
// lines then show it.
struct TRecordValues {
    // The two times as stored, in 100-nanosecond units from 1601, at offsets 8 and 16.
    uint64_t StoredModified = 0, StoredAccessed = 0;
    uint32_t Expires = 0, LastChecked = 0; // FAT date (low 16 bits) and time (high 16 bits)
    uint32_t Hits = 0;
    uint32_t Flags = 0;         // the cache entry's flags
    uint64_t CacheFileSize = 0; // the size of the cached file, where the record names one
    bool HasExpires : 1 = false, HasLastChecked : 1 = false, HasHits : 1 = false, HasFlags : 1 = false,
                      HasCacheFileSize : 1 = false;
    // A deleted record cut short by a record written inside its span since: its fields end there.
    bool Partial : 1 = false;
};

// Whether a FAT date (low 16 bits) and time (high 16 bits) make a date and time: not 0, not 0xFFFFFFFF.
bool IsFatTime(uint32_t FatTime);

// The plain values of the URL or LEAK record whose first Length bytes (its span, or less where it is cut
// short) are at Record, as the browser's format 5.2 lays them out; each only where its bytes lie whole
// in Length. Partial is left as it is: it tells where the record lies, not what it holds.
inline void DecodeRecordValues(const uint8_t* Record, uint32_t Length, TRecordValues& V) {
    using layout::Le32, layout::Le64;
    constexpr uint32_t ModifiedAt = layout::LastModifiedAt, AccessedAt = layout::LastAccessedAt,
                       ExpiresAt = 24, CacheFileSizeAt = 32, FlagsAt = 64, LastCheckedAt = 80, HitsAt = 84;
    const auto Holds = [Length](uint32_t At, uint32_t Size) { return At + Size <= Length; };
    if (Holds(AccessedAt, 8)) {
        V.StoredModified = Le64(Record + ModifiedAt);
        V.StoredAccessed = Le64(Record + AccessedAt);
    }
    if (Holds(ExpiresAt, 4)) {
        V.Expires = Le32(Record + ExpiresAt);
        V.HasExpires = IsFatTime(V.Expires);
    }
    if (Holds(CacheFileSizeAt, 8)) {
        V.CacheFileSize = Le64(Record + CacheFileSizeAt);
        V.HasCacheFileSize = true;
    }
    if (Holds(FlagsAt, 4)) {
        V.Flags = Le32(Record + FlagsAt);
        V.HasFlags = true;
    }
    if (Holds(LastCheckedAt, 4)) {
        V.LastChecked = Le32(Record + LastCheckedAt);
        V.HasLastChecked = IsFatTime(V.LastChecked);
    }
    if (Holds(HitsAt, 4)) {
        V.Hits = Le32(Record + HitsAt);
        V.HasHits = true;
    }
}
