// The results window with a reading of 100,000 and of 1,000,000 entries held in memory: the hand-over
// (sort and population), a rebuild, one filter keystroke matching about 10% and one matching all, and
// the memory an entry costs. The phases of a population are then timed one by one.
// Usage: results_bench [entry count ...]   (default: 100000 1000000)
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "results/DatePeriods.h"
#include "results/DateTimeText.h"
#include "results/UrlNodeData.h"
#include "results/frmOrdanel.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point From) { return std::chrono::duration<double, std::milli>(Clock::now() - From).count(); }

struct TMemory {
    double WorkingSet, Private;
};
TMemory Memory() {
    PROCESS_MEMORY_COUNTERS_EX C{};
    C.cb = sizeof C;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&C), sizeof C);
    // Wine leaves PrivateUsage at 0; the commit charge (PagefileUsage) is the same figure on Windows.
    const SIZE_T Private = C.PrivateUsage ? C.PrivateUsage : C.PagefileUsage;
    return {static_cast<double>(C.WorkingSetSize), static_cast<double>(Private)};
}

// Addresses as the three kinds of index.dat hold them, over ten sites (so "host3." picks out a tenth),
// every one holding "http"; last-accessed times spread over the past 60 days, in no order.
TUrlEntryList MakeEntries(int Count) {
    std::mt19937 Random(42);
    const double Now = NowDateValue();
    const char* const Paths[] = {"/index.html", "/images/logo.png", "/search?q=weather+forecast&lang=en",
                                 "/news/2013/03/10/story-about-something-long.aspx", "/scripts/jquery.min.js"};
    TUrlEntryList List;
    List.reserve(static_cast<size_t>(Count));
    for (int i = 0; i < Count; ++i) {
        const std::string Host = "www.host" + std::to_string(i % 10) + ".example" + std::to_string(Random() % 500) +
                                 ".com";
        std::string Url;
        switch (Random() % 3) {
        case 0: Url = "Visited: user@http://" + Host + Paths[Random() % 5]; break;
        case 1: Url = "http://" + Host + Paths[Random() % 5] + "?v=" + std::to_string(Random() % 100000); break;
        default: Url = "Cookie:user@http" + std::string(Random() % 2 ? "s" : "") + "." + Host + "/"; break;
        }
        auto Entry = std::make_unique<TUrlEntry>();
        Entry->Url.assign(Url.begin(), Url.end());
        Entry->LastAccessed = Now - std::uniform_real_distribution<double>(0, 60)(Random);
        Entry->LastModified = Entry->LastAccessed - std::uniform_real_distribution<double>(0, 30)(Random);
        List.push_back(std::move(Entry));
    }
    return List;
}

// The population's steps one at a time, outside the window, to see where its time goes.
void Phases(const TOrdanel2& Window) {
    const std::vector<TUrlEntry*>& Entries = Window.UrlEntries();
    std::vector<TUrlEntry*> Copy(Entries.rbegin(), Entries.rend());
    std::shuffle(Copy.begin(), Copy.end(), std::mt19937(1));
    auto T = Clock::now();
    std::sort(Copy.begin(), Copy.end(), [](const TUrlEntry* A, const TUrlEntry* B) {
        return std::llround(B->LastAccessed * 86400000.0) < std::llround(A->LastAccessed * 86400000.0);
    });
    std::printf("    sort                      %8.1f ms\n", Ms(T));

    T = Clock::now();
    int Sum = 0;
    for (const TUrlEntry* E : Entries)
        Sum += GetDatePeriod(E->LastAccessed);
    std::printf("    periods                   %8.1f ms\n", Ms(T));

    T = Clock::now();
    TDateTimeTexts Texts;
    size_t Length = 0;
    for (const TUrlEntry* E : Entries)
        Length += Texts.Format(E->LastModified).size() + Texts.Format(E->LastAccessed).size();
    std::printf("    date texts (2 an entry)   %8.1f ms\n", Ms(T));

    T = Clock::now();
    TUrlNodeData Data;
    for (const TUrlEntry* E : Entries) {
        Data.Name.Assign(E->Url);
        Length += Data.Name.Length;
    }
    std::printf("    names to ANSI             %8.1f ms\n", Ms(T));

    // The node store alone (no data area) against nodes carrying the record, to part the cost of the
    // nodes from that of the memory the records take.
    for (const int DataSize : {0, static_cast<int>(sizeof(TUrlNodeData))}) {
        T = Clock::now();
        TGroupedVirtualStringTree Tree(nullptr);
        Tree.BeginUpdate();
        Tree.SetNodeDataSize(DataSize);
        vtree::PVirtualNode Group = nullptr;
        for (size_t i = 0; i < Entries.size(); ++i) {
            if (i % 50000 == 0)
                Group = Tree.AddChild(nullptr);
            Tree.AddChild(Group);
        }
        std::printf("    AddChild, %3d-byte data   %8.1f ms\n", DataSize, Ms(T));
        T = Clock::now();
        Tree.FullExpand();
        Tree.EndUpdate();
        std::printf("    expand and end update     %8.1f ms\n", Ms(T));
        T = Clock::now();
        Tree.Clear();
        std::printf("    clear                     %8.1f ms\n", Ms(T));
    }

    T = Clock::now();
    const std::wstring Needle = L"host3.";
    size_t Found = 0;
    for (const TUrlEntry* E : Entries) {
        std::wstring Lower(E->Url);
        for (wchar_t& c : Lower)
            if (c >= L'A' && c <= L'Z')
                c = static_cast<wchar_t>(c + 32);
        Found += Lower.find(Needle) != std::wstring::npos;
    }
    std::printf("    lower-case copy and find  %8.1f ms\n", Ms(T));
    if (Sum == 0 && Length == 0 && Found == 0)
        std::printf("\n");
}

void Run(int Count) {
    std::printf("%d entries\n", Count);
    const TMemory Start = Memory();
    auto T = Clock::now();
    TUrlEntryList Entries = MakeEntries(Count);
    std::printf("  making the entries          %8.1f ms\n", Ms(T));
    const TMemory WithEntries = Memory();
    {
        std::vector<TUrlEntry*> InListOrder;
        for (const auto& E : Entries)
            InListOrder.push_back(E.get());
        T = Clock::now();
        std::sort(InListOrder.begin(), InListOrder.end(), [](const TUrlEntry* A, const TUrlEntry* B) {
            return std::llround(B->LastAccessed * 86400000.0) < std::llround(A->LastAccessed * 86400000.0);
        });
        std::printf("  sort as the window does     %8.1f ms\n", Ms(T));
    }

    auto* Window = new TOrdanel2(nullptr);
    T = Clock::now();
    Window->ThreadDoneEx(nullptr, Entries, 1500);
    std::printf("  ThreadDoneEx (sort+tree)    %8.1f ms   %lld nodes\n", Ms(T),
                static_cast<long long>(Window->GVST->TotalCount()));
    const TMemory WithTree = Memory();
    T = Clock::now();
    Window->PopulateTree();
    std::printf("  PopulateTree again          %8.1f ms\n", Ms(T));

    T = Clock::now();
    Window->SetFilterText(L"host3.");
    std::printf("  keystroke, ~10%% match       %8.1f ms   %lld nodes\n", Ms(T),
                static_cast<long long>(Window->GVST->TotalCount()));
    T = Clock::now();
    Window->SetFilterText(L"http");
    std::printf("  keystroke, ~100%% match      %8.1f ms   %lld nodes\n", Ms(T),
                static_cast<long long>(Window->GVST->TotalCount()));
    T = Clock::now();
    Window->SetFilterText(L"");
    std::printf("  clearing the filter         %8.1f ms\n", Ms(T));

    const double Kb = 1024.0;
    std::printf("  memory an entry, entries alone:  working set %6.0f B, private %6.0f B\n",
                (WithEntries.WorkingSet - Start.WorkingSet) / Count, (WithEntries.Private - Start.Private) / Count);
    std::printf("  memory an entry, with the tree:  working set %6.0f B, private %6.0f B\n",
                (WithTree.WorkingSet - Start.WorkingSet) / Count, (WithTree.Private - Start.Private) / Count);
    std::printf("  private bytes at the end: %.0f KB\n", Memory().Private / Kb);

    std::printf("  phases:\n");
    Phases(*Window);
    delete Window;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> Counts;
    for (int i = 1; i < argc; ++i)
        Counts.push_back(std::atoi(argv[i]));
    if (Counts.empty())
        Counts = {100000, 1000000};
    for (int Count : Counts)
        Run(Count);
    return 0;
}
