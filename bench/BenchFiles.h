#pragma once
// Large generated index.dat files for the benchmarks: "dense" is URL records back to back (2 blocks
// each, with a hash table up front like a real file); "sparse" is mostly empty blocks with a record
// every 64 blocks. Each record holds what a cache record does beside its address (hits, expiry, last
// checked, a cached file and the account in its header data). A file small enough for the header's
// allocation table gets one, with every sixteenth record deleted. With Varied the addresses are those of
// support/VariedAddresses.h, as UTF-8 bytes (read them with code page 65001), each record as many blocks
// as it needs. With Overclaiming, every record claims far more blocks than the file holds, as a hostile
// or damaged file's may: a reading must stay as fast as on the same file whole.
#include <string>

#include "support/IndexDatWriter.h"
#include "support/VariedAddresses.h"

inline TIndexDatWriter MakeBenchFile(bool Dense, size_t Bytes, bool Varied = false,
                                     bool Overclaiming = false) {
    using W = TIndexDatWriter;
    W File;
    File.Header(128).Hash(32);
    const uint64_t Base = W::Time(2013, 3, 10, 8);
    size_t i = 0;
    while (File.Size() + (Varied ? 8 : 2) * W::Block <= Bytes) {
        W::TUrl U;
        if (Varied) {
            const TVariedAddress Address = MakeVariedAddress(i);
            U.Text = VariedUtf8(Address.Name + Address.Url);
        } else {
            U.Text = "http://www.example" + std::to_string(i % 977) + ".com/path/to/page-" +
                     std::to_string(i) + ".html?q=" + std::to_string(i * 7919 % 100003);
            U.Blocks = 2;
        }
        U.LastModified = Base + i * 10000000ull;
        U.LastAccessed = Base + i * 13000000ull;
        U.Expires = 0x57454734 + static_cast<uint32_t>(i % 28);     // September 2015, a day apart
        U.LastChecked = 0x58aa4719 + static_cast<uint32_t>(i % 28); // August 2015
        U.Hits = static_cast<uint32_t>(i % 50);
        U.CacheFolder = static_cast<uint8_t>(i % 4);
        U.CacheFile = "page-" + std::to_string(i) + "[1].html";
        U.Data = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n~U:someone\r\n";
        if (Overclaiming)
            U.StoredBlocks = 0x00FFFFFF; // 2 GiB
        File.Url(U);
        if (i % 16 == 15)
            File.Deleted();
        if (!Dense)
            File.Empty(62);
        ++i;
    }
    File.FinishHeader(128 * W::Block)
        .CacheFolders({"0AB1CD2E", "3FG4HI5J", "6KL7MN8O", "9PQ0RS1T"})
        .AllocationTable();
    return File;
}
