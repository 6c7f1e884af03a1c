// A whole reading under Wine: a folder of ten index.dat files holding 1,000,000 entries in all,
// read by the reader thread's Execute (measuring, scanning, hand-over), with where the time goes.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "BenchFiles.h"
#include "reader/uIndexDatReaderThreaded.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration D) {
    return std::chrono::duration<double, std::milli>(D).count();
}

// Times the phases of one reading from inside the thread's own steps.
class TTimedReading : public TIndexDatReading {
  public:
    double Measure = 0, Scan = 0;
    void Run(const std::wstring& Path) {
        Folder = Path;
        auto t0 = Clock::now();
        SumFolderSizes(Folder);
        auto t1 = Clock::now();
        ReadFolder(Folder);
        auto t2 = Clock::now();
        Measure = Ms(t1 - t0), Scan = Ms(t2 - t1);
    }
};

} // namespace

int main() {
    const std::filesystem::path Root = std::filesystem::temp_directory_path() / "ordanel-reading-bench";
    if (!std::filesystem::exists(Root / "9" / "index.dat")) {
        for (int i = 0; i < 10; ++i) {
            std::filesystem::create_directories(Root / std::to_string(i));
            // 100,000 records of 2 blocks each per file.
            MakeBenchFile(true, 100000 * 256 + 160 * 128)
                .Save((Root / std::to_string(i) / "index.dat").string());
        }
    }

    TTimedReading Phases;
    Phases.Run(Root.wstring());
    std::printf("phases: measuring %.0f ms, scanning %.0f ms (%zu entries)\n", Phases.Measure, Phases.Scan,
                Phases.Entries().size());

    auto* Thread = new TRecordedUrlThread;
    Thread->Folder = Root.wstring();
    size_t Handed = 0;
    bool Done = false;
    Clock::time_point HandOver;
    Thread->OnDoneEx = [&](TRecordedUrlThread*, TUrlEntryStore& Entries, uint32_t) {
        HandOver = Clock::now();
        TUrlEntryStore Kept = std::move(Entries);
        Handed = Kept.size();
        Done = true;
    };
    const auto Start = Clock::now();
    Thread->Start();
    MSG Msg;
    while (!Done) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&Msg);
    }
    std::printf(
        "whole reading through the thread: %.0f ms until the entries were handed over (%zu entries)\n",
        Ms(HandOver - Start), Handed);
    return 0;
}
