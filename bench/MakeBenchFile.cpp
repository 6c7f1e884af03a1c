// make-bench-file dense|sparse|image PATH MIB [varied]: writes a generated index.dat file for the
// benchmarks; with "varied" its addresses are of many scripts and lengths, in UTF-8 (ordanel-export
// --codepage 65001 reads them as such). "image" writes bytes as a disk image holds them, to search for
// records: 4 KiB pages of noise (random bytes, zeros, text lines) with pages of a dense index.dat file
// planted among them, one page in eight.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchFiles.h"

namespace {

int WriteImage(const char* Path, size_t Bytes) {
    // As many records as one page in eight holds, each planted once: no two rows alike.
    const TIndexDatWriter Planted = MakeBenchFile(true, Bytes / 8 + (size_t{1} << 20));
    const std::vector<uint8_t>& Pages = Planted.Bytes();
    FILE* Out = std::fopen(Path, "wb");
    if (!Out)
        return 1;
    uint64_t Random = 88172645463325252u;
    const auto Next = [&Random] {
        Random ^= Random << 13;
        Random ^= Random >> 7;
        Random ^= Random << 17;
        return Random;
    };
    const std::string Line = "URL http://example.org/index.html 200 OK\r\nGET /page HTTP/1.1\r\n";
    std::vector<uint8_t> Page(4096);
    size_t NextPlanted = 0x4000; // the planted file's records, page after page
    for (size_t Written = 0; Written < Bytes; Written += Page.size()) {
        switch (Next() % 8) {
        case 0:
            std::memcpy(Page.data(), &Pages[NextPlanted], Page.size());
            NextPlanted = NextPlanted + Page.size() < Pages.size() ? NextPlanted + Page.size() : 0x4000;
            break;
        case 1:
        case 2:
            std::memset(Page.data(), 0, Page.size());
            break;
        case 3:
            for (size_t i = 0; i < Page.size(); ++i)
                Page[i] = static_cast<uint8_t>(Line[i % Line.size()]);
            break;
        default:
            for (size_t i = 0; i < Page.size(); i += 8) {
                const uint64_t Word = Next();
                std::memcpy(&Page[i], &Word, 8);
            }
        }
        if (std::fwrite(Page.data(), 1, Page.size(), Out) != Page.size())
            return 1;
    }
    return std::fclose(Out) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 && !(argc == 5 && std::string(argv[4]) == "varied")) {
        std::fprintf(stderr, "usage: make-bench-file dense|sparse|image PATH MIB [varied]\n");
        return 2;
    }
    const size_t Bytes = std::strtoull(argv[3], nullptr, 10) << 20;
    if (std::string(argv[1]) == "image")
        return WriteImage(argv[2], Bytes);
    const bool Dense = std::string(argv[1]) == "dense";
    MakeBenchFile(Dense, Bytes, argc == 5).Save(argv[2]);
    return 0;
}
