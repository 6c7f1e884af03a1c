// make-bench-file dense|sparse PATH MIB [varied]: writes a generated index.dat file for the benchmarks;
// with "varied" its addresses are of many scripts and lengths, in UTF-8 (ordanel-export --codepage 65001
// reads them as such).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchFiles.h"

int main(int argc, char** argv) {
    if (argc != 4 && !(argc == 5 && std::string(argv[4]) == "varied")) {
        std::fprintf(stderr, "usage: make-bench-file dense|sparse PATH MIB [varied]\n");
        return 2;
    }
    const bool Dense = std::string(argv[1]) == "dense";
    MakeBenchFile(Dense, std::strtoull(argv[3], nullptr, 10) << 20, argc == 5).Save(argv[2]);
    return 0;
}
