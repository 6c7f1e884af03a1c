// make-bench-file dense|sparse|overclaiming PATH MIB [varied]: writes a generated index.dat file for the
// benchmarks; "overclaiming" is "dense" with every record claiming 2 GiB, far past the file's end. With
// "varied" its addresses are of many scripts and lengths, in UTF-8 (ordanel-export --codepage 65001 reads
// them as such).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchFiles.h"

int main(int argc, char** argv) {
    if (argc != 4 && !(argc == 5 && std::string(argv[4]) == "varied")) {
        std::fprintf(stderr, "usage: make-bench-file dense|sparse|overclaiming PATH MIB [varied]\n");
        return 2;
    }
    const std::string Kind = argv[1];
    const bool Overclaiming = Kind == "overclaiming";
    MakeBenchFile(Kind == "dense" || Overclaiming, std::strtoull(argv[3], nullptr, 10) << 20, argc == 5,
                  Overclaiming)
        .Save(argv[2]);
    return 0;
}
