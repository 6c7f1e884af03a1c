// launch_bench ORDANEL.EXE [RUNS]: starts the program RUNS times (default 5) and times each start from
// the moment the process is created until its rows are painted: until the results window's caption
// tells the entries found ("Ordanel - Found N entries in ...") and a paint of everything still to paint
// has run in the program (asked for from here, which returns once the program has painted), followed by
// a message's round trip. Each run's figure, then the median, in milliseconds; the program is ended after
// each run. Run inside a prefix whose user's folders hold the files to read, such as one prepared by
// launch-bench.sh, which pairs a small and a large reading run by run:
//   bash bench/win/launch/launch-bench.sh [RUNS] [LARGE COUNT]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct TSearch {
    DWORD Process = 0;
    HWND TopLevel = nullptr;
    HWND Results = nullptr;
    std::wstring Caption;
};

BOOL CALLBACK FindResults(HWND Window, LPARAM Param) {
    auto& Search = *reinterpret_cast<TSearch*>(Param);
    wchar_t Text[256] = {};
    GetWindowTextW(Window, Text, 256); // the caption the system keeps: never waits for a busy program
    if (std::wcsncmp(Text, L"Ordanel - Found ", 16) == 0) {
        Search.Results = Window;
        Search.Caption = Text;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK FindTopLevel(HWND Window, LPARAM Param) {
    auto& Search = *reinterpret_cast<TSearch*>(Param);
    DWORD Process = 0;
    GetWindowThreadProcessId(Window, &Process);
    if (Process != Search.Process)
        return TRUE;
    EnumChildWindows(Window, FindResults, Param);
    if (Search.Results) {
        Search.TopLevel = Window;
        return FALSE;
    }
    return TRUE;
}

// One start: the milliseconds until the rows are painted, or a negative figure when they never were.
double OneRun(const std::wstring& Program, std::wstring& Caption) {
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    PROCESS_INFORMATION Info{};
    std::wstring CommandLine = L"\"" + Program + L"\"";
    const auto Start = Clock::now();
    if (!CreateProcessW(Program.c_str(), CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &Startup, &Info)) {
        std::fprintf(stderr, "launch_bench: could not start the program (error %lu)\n", GetLastError());
        return -1;
    }
    double Took = -1;
    TSearch Search;
    Search.Process = Info.dwProcessId;
    while (std::chrono::duration<double>(Clock::now() - Start).count() < 300) {
        EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&Search));
        if (Search.Results) {
            RedrawWindow(Search.TopLevel, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            DWORD_PTR Answer;
            SendMessageTimeoutW(Search.Results, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &Answer);
            Took = std::chrono::duration<double, std::milli>(Clock::now() - Start).count();
            Caption = Search.Caption;
            break;
        }
        if (WaitForSingleObject(Info.hProcess, 2) == WAIT_OBJECT_0)
            break;
    }
    TerminateProcess(Info.hProcess, 0);
    WaitForSingleObject(Info.hProcess, 30000);
    CloseHandle(Info.hThread);
    CloseHandle(Info.hProcess);
    return Took;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: launch_bench ORDANEL.EXE [RUNS]\n");
        return 2;
    }
    const int Runs = argc > 2 ? std::max(1, _wtoi(argv[2])) : 5;
    std::vector<double> Figures;
    for (int Run = 0; Run < Runs; ++Run) {
        std::wstring Caption;
        const double Took = OneRun(argv[1], Caption);
        if (Took < 0) {
            std::fprintf(stderr, "launch_bench: the rows were never painted\n");
            return 1;
        }
        std::printf("run %d: %.0f ms  (%ls)\n", Run + 1, Took, Caption.c_str());
        std::fflush(stdout);
        Figures.push_back(Took);
    }
    std::sort(Figures.begin(), Figures.end());
    std::printf("median: %.0f ms of %d runs\n", Figures[Figures.size() / 2], Runs);
    return 0;
}
