// make-bench-file dense|sparse|overclaiming PATH MIB [varied]: writes a generated index.dat file for the
// benchmarks; "overclaiming" is "dense" with every record claiming 2 GiB, far past the file's end. With
// "varied" its addresses are of many scripts and lengths, in UTF-8 (ordanel-export --codepage 65001 reads
// them as such). make-bench-file image PATH MIB [N] writes bytes as a disk image holds them, to search for
// records: 4 KiB pages of noise (random bytes, zeros, text lines) with pages of a dense index.dat file
// planted among them, one page in N (8 unless given).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchFiles.h"

namespace {

int WriteImage(const char* Path, size_t Bytes, uint64_t OneIn) {
    // As many records as the planted pages hold, each planted once: no two rows alike.
    const TIndexDatWriter Planted = MakeBenchFile(true, Bytes / OneIn + (size_t{1} << 20));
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
        if (Next() % OneIn == 0) {
            std::memcpy(Page.data(), &Pages[NextPlanted], Page.size());
            NextPlanted = NextPlanted + Page.size() < Pages.size() ? NextPlanted + Page.size() : 0x4000;
        } else if (const uint64_t Kind = Next() % 4; Kind == 0) {
            std::memset(Page.data(), 0, Page.size());
        } else if (Kind == 1) {
            for (size_t i = 0; i < Page.size(); ++i)
                Page[i] = static_cast<uint8_t>(Line[i % Line.size()]);
        } else {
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
    const std::string Kind = argc > 1 ? argv[1] : "";
    if (Kind == "image" && (argc == 4 || argc == 5)) {
        const uint64_t OneIn = argc == 5 ? std::strtoull(argv[4], nullptr, 10) : 8;
        return WriteImage(argv[2], std::strtoull(argv[3], nullptr, 10) << 20, OneIn > 0 ? OneIn : 8);
    }
    if (argc != 4 && !(argc == 5 && std::string(argv[4]) == "varied")) {
        std::fprintf(stderr, "usage: make-bench-file dense|sparse|overclaiming PATH MIB [varied]\n"
                             "       make-bench-file image PATH MIB [N]\n");
        return 2;
    }
    const bool Overclaiming = Kind == "overclaiming";
    MakeBenchFile(Kind == "dense" || Overclaiming, std::strtoull(argv[3], nullptr, 10) << 20, argc == 5,
                  Overclaiming)
        .Save(argv[2]);
    return 0;
}
