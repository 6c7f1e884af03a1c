#pragma once
// Large generated index.dat files for the benchmarks: "dense" is URL records back to back (2 blocks
// each, with a hash table up front like a real file); "sparse" is mostly empty blocks with a record
// every 64 blocks.
#include <string>

#include "support/IndexDatWriter.h"

inline TIndexDatWriter MakeBenchFile(bool Dense, size_t Bytes) {
    using W = TIndexDatWriter;
    W File;
    File.Header(128).Hash(32);
    const uint64_t Base = W::Time(2013, 3, 10, 8);
    size_t i = 0;
    while (File.Size() + 2 * W::Block <= Bytes) {
        W::TUrl U;
        U.Text = "http://www.example" + std::to_string(i % 977) + ".com/path/to/page-" + std::to_string(i) +
                 ".html?q=" + std::to_string(i * 7919 % 100003);
        U.Blocks = 2;
        U.LastModified = Base + i * 10000000ull;
        U.LastAccessed = Base + i * 13000000ull;
        File.Url(U);
        if (!Dense)
            File.Empty(62);
        ++i;
    }
    File.FinishHeader(128 * W::Block);
    return File;
}
