// Scanner throughput on 256 MiB generated files, read from the page cache, by the wall clock: a large
// file is walked by two threads.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "BenchFiles.h"
#include "reader/AnsiText.h"
#include "reader/IndexDatReading.h"

namespace {

const std::string& BenchFile(bool Dense) {
    static const std::string Paths[2] = {"/tmp/ordanel-bench-sparse.dat", "/tmp/ordanel-bench-dense.dat"};
    const std::string& Path = Paths[Dense];
    if (!std::filesystem::exists(Path) || std::filesystem::file_size(Path) < (255u << 20))
        MakeBenchFile(Dense, size_t{256} << 20).Save(Path);
    return Path;
}

// Reads the file at Path over and over, reporting its bytes and the entries found.
void ScanFile(benchmark::State& State, const std::string& Path) {
    const std::wstring Wide = Utf8ToUtf16(Path);
    size_t Entries = 0;
    for (auto _ : State) {
        TIndexDatReading Reading;
        Reading.SumFileSize(Wide);
        Reading.ReadIndexDatFile(Wide);
        Entries = Reading.Entries().size();
        benchmark::DoNotOptimize(Entries);
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(Path)));
    State.counters["entries"] = static_cast<double>(Entries);
}

void Scan(benchmark::State& State, bool Dense) {
    ScanFile(State, BenchFile(Dense));
}

void BM_ScanDense(benchmark::State& State) {
    Scan(State, true);
}
void BM_ScanSparse(benchmark::State& State) {
    Scan(State, false);
}
BENCHMARK(BM_ScanDense)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_ScanSparse)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

// 16 MiB of records that each claim far more than the file holds, beside the same file whole: a hostile
// file must not read slower than a sound one by more than a small factor.
void ScanSmall(benchmark::State& State, bool Overclaiming) {
    const std::string Path =
        Overclaiming ? "/tmp/ordanel-bench-overclaiming-16.dat" : "/tmp/ordanel-bench-dense-16.dat";
    if (!std::filesystem::exists(Path))
        MakeBenchFile(true, size_t{16} << 20, false, Overclaiming).Save(Path);
    ScanFile(State, Path);
}
void BM_ScanDense16MiB(benchmark::State& State) {
    ScanSmall(State, false);
}
void BM_ScanOverclaiming16MiB(benchmark::State& State) {
    ScanSmall(State, true);
}
BENCHMARK(BM_ScanDense16MiB)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_ScanOverclaiming16MiB)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
