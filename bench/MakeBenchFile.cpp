// make-bench-file dense|sparse PATH MIB: writes a generated index.dat file for the benchmarks.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchFiles.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make-bench-file dense|sparse PATH MIB\n");
        return 2;
    }
    const bool Dense = std::string(argv[1]) == "dense";
    MakeBenchFile(Dense, std::strtoull(argv[3], nullptr, 10) << 20).Save(argv[2]);
    return 0;
}
