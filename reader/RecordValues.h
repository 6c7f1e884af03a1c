#pragma once
#include <cstdint>

// What a URL or LEAK record holds as plain values beside its address and texts: decoded once, where the
// record is read, and taken as they are by the reading's store, the details pane and every output. A
// field the record does not hold (one that lies past its bytes) is absent: its Has... is false.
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
