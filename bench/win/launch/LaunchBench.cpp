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

constexpr wchar_t FoundCaption[] = L"Ordanel - Found ";

std::wstring CaptionOf(HWND Window) {
    wchar_t Text[256] = {};
    GetWindowTextW(Window, Text, 256); // the caption the system keeps: never waits for a busy program
    return Text;
}

// A window of the program whose caption may become the results': one that starts with "Ordanel".
struct TWatched {
    HWND TopLevel;
    HWND Window;
};

struct TSearch {
    DWORD Process = 0;
    HWND TopLevel = nullptr;
    std::vector<TWatched> Found;
};

BOOL CALLBACK NoteChild(HWND Window, LPARAM Param) {
    auto& Search = *reinterpret_cast<TSearch*>(Param);
    if (CaptionOf(Window).starts_with(L"Ordanel"))
        Search.Found.push_back({Search.TopLevel, Window});
    return TRUE;
}

BOOL CALLBACK NoteTopLevel(HWND Window, LPARAM Param) {
    auto& Search = *reinterpret_cast<TSearch*>(Param);
    DWORD Process = 0;
    GetWindowThreadProcessId(Window, &Process);
    if (Process == Search.Process) {
        Search.TopLevel = Window;
        EnumChildWindows(Window, NoteChild, Param);
    }
    return TRUE;
}

// The windows of a process whose caption starts with "Ordanel".
std::vector<TWatched> WindowsToWatch(DWORD Process) {
    TSearch Search;
    Search.Process = Process;
    EnumWindows(NoteTopLevel, reinterpret_cast<LPARAM>(&Search));
    return Search.Found;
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
    // Every window of the system is looked through only now and then, since that costs this process and
    // the window server (which the program needs too) far more than reading a few captions each time.
    std::vector<TWatched> Watched;
    auto NextLook = Start;
    while (std::chrono::duration<double>(Clock::now() - Start).count() < 300) {
        if (Clock::now() >= NextLook) {
            Watched = WindowsToWatch(Info.dwProcessId);
            NextLook = Clock::now() + std::chrono::milliseconds(50);
        }
        const auto Results = std::find_if(Watched.begin(), Watched.end(), [&](const TWatched& Window) {
            Caption = CaptionOf(Window.Window);
            return Caption.starts_with(FoundCaption);
        });
        if (Results != Watched.end()) {
            RedrawWindow(Results->TopLevel, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            DWORD_PTR Answer;
            SendMessageTimeoutW(Results->Window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &Answer);
            Took = std::chrono::duration<double, std::milli>(Clock::now() - Start).count();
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
