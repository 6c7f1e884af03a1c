// The results window with a reading of 100,000 and of 1,000,000 entries held in memory: the entries put in
// the order shown as the reading's threads do, while the window readies its rows' room; the hand-over
// (population and the activity strip's counts) with the first paint, a rebuild, filter keystrokes
// matching none, about 10%, about half and all of the entries, clearing the filter, a click on a bar of
// the activity strip and on it again (alone and with a filter text), a repaint and a page scrolled, and the
// memory an entry costs. The phases of a population are then timed one by one.
// Usage: results_bench [--cyrillic-user | --varied] [entry count ...]   (default: 100000 1000000)
// With --cyrillic-user the user's name in the addresses that hold it is Cyrillic, so that the texts of
// those addresses take two bytes a unit, and each Cyrillic letter two bytes in the filter's lowered copy.
// With --varied the addresses are those of tests/support/VariedAddresses.h, as a reading keeps them: three
// in five not ASCII (accented Latin, Cyrillic, Greek, Chinese, Japanese, Korean), long and short ones,
// percent encodings; the keystrokes then include non-ASCII ones. --saved-with-details MIB: a file of MIB
// MiB read by the window, its list saved as CSV plainly and with details.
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

#include "BenchFiles.h"
#include "export/ExportFormat.h"
#include "results/ActivityStrip.h"
#include "results/CellText.h"
#include "results/DatePeriods.h"
#include "results/ResultsModel.h"
#include "results/RowFilter.h"
#include "results/frmOrdanel.h"
#include "support/VariedAddresses.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point From) {
    return std::chrono::duration<double, std::milli>(Clock::now() - From).count();
}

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

// Whether the user's name in the addresses is a Cyrillic one (--cyrillic-user).
bool CyrillicUser = false;
// Whether the addresses are the varied ones (--varied).
bool Varied = false;

// The varied address Index as a reading keeps it: a history record's "Visited: name@" goes, a cookie's
// name stays.
std::wstring VariedEntryText(int Index) {
    const TVariedAddress Address = MakeVariedAddress(static_cast<uint64_t>(Index));
    std::wstring Text;
    if (Address.Name.rfind(u"Cookie:", 0) == 0)
        Text.assign(Address.Name.begin(), Address.Name.end());
    Text.append(Address.Url.begin(), Address.Url.end());
    return Text;
}

// Addresses as the three kinds of index.dat hold them, over ten sites (so "host3." picks out a tenth),
// half of them on "www." (so that picks out half), every one holding "http"; last-accessed times spread
// over the past 60 days, in no order.
TUrlEntryStore MakeEntries(int Count) {
    std::mt19937 Random(42);
    const double Now = NowDateValue();
    const char* const Paths[] = {"/index.html", "/images/logo.png", "/search?q=weather+forecast&lang=en",
                                 "/news/2013/03/10/story-about-something-long.aspx",
                                 "/scripts/jquery.min.js"};
    const std::wstring User = CyrillicUser ? L"\u0438\u0432\u0430\u043d" : L"user";
    TUrlEntryStore List;
    List.ReserveMore(static_cast<size_t>(Count));
    for (int i = 0; i < Count && Varied; ++i) {
        TUrlEntry& Entry = List.Add(VariedEntryText(i));
        Entry.LastAccessed = Now - std::uniform_real_distribution<double>(0, 60)(Random);
        Entry.LastModified = Entry.LastAccessed - std::uniform_real_distribution<double>(0, 30)(Random);
    }
    for (int i = 0; i < Count && !Varied; ++i) {
        const std::string Host = std::string(i % 2 ? "www" : "web") + ".host" + std::to_string(i % 10) +
                                 ".example" + std::to_string(Random() % 500) + ".com";
        std::string Url;
        std::wstring Name;
        switch (Random() % 3) {
        case 0:
            Name = L"Visited: " + User + L"@";
            Url = "http://" + Host + Paths[Random() % 5];
            break;
        case 1:
            Url = "http://" + Host + Paths[Random() % 5] + "?v=" + std::to_string(Random() % 100000);
            break;
        default:
            Name = L"Cookie:" + User + L"@";
            Url = "http" + std::string(Random() % 2 ? "s" : "") + "." + Host + "/";
            break;
        }
        TUrlEntry& Entry = List.Add(Name + std::wstring(Url.begin(), Url.end()));
        Entry.LastAccessed = Now - std::uniform_real_distribution<double>(0, 60)(Random);
        Entry.LastModified = Entry.LastAccessed - std::uniform_real_distribution<double>(0, 30)(Random);
    }
    return List;
}

// Filter texts typed in the benchmark, with how many rows each is meant to match.
struct TKeystroke {
    const wchar_t* Text;
    const char* Match;
};
std::vector<TKeystroke> Keystrokes() {
    if (Varied)
        return {{L"zzz", "0%"},
                {L"3.", "~10%"},
                {L"www.", "50%"},
                {L"/", "~100%"},
                {L"\u043f\u0440\u0438", "Cyr."},
                {L"\u00e9", "e-acute"},
                {L"\u65b0", "CJK"}};
    return {{L"zzz", "0%"}, {L"host3.", "~10%"}, {L"www.", "50%"}, {L"http", "100%"}};
}

// The population's steps one at a time, outside the window, to see where its time goes.
void Phases(const TUrlEntryStore& Store) {
    std::vector<const TUrlEntry*> Entries;
    for (const TUrlEntry& Entry : Store)
        Entries.push_back(&Entry);
    std::vector<const TUrlEntry*> Copy(Entries.rbegin(), Entries.rend());
    std::shuffle(Copy.begin(), Copy.end(), std::mt19937(1));
    auto T = Clock::now();
    SortForExport(Copy); // newest first, ties in the exporter's order, as the hand-over does
    std::printf("    sort, shuffled            %8.1f ms\n", Ms(T));

    T = Clock::now();
    int Sum = 0;
    const TDatePeriodClassifier Periods(NowDateValue()); // the clock read once, as a population does
    for (const TUrlEntry* E : Entries)
        Sum += Periods.Classify(E->LastAccessed);
    std::printf("    periods                   %8.1f ms\n", Ms(T));

    T = Clock::now();
    size_t Length = 0;
    for (size_t i = 0; i < 1000 && i < Entries.size(); ++i)
        Length +=
            TimeCellText(Entries[i]->LastModified).size() + TimeCellText(Entries[i]->LastAccessed).size();
    std::printf("    time cell texts, 2000     %8.1f ms\n", Ms(T));

    T = Clock::now();
    for (size_t i = 0; i < 1000 && i < Entries.size(); ++i)
        Length += NameCellText(Entries[i]->Url).size();
    std::printf("    name cell texts, 1000     %8.1f ms\n", Ms(T));

    // The node store alone, as the window fills it: rows carry no data of their own.
    {
        T = Clock::now();
        TGroupedVirtualStringTree Tree(nullptr);
        Tree.BeginUpdate();
        Tree.SetNodeDataSize(0);
        for (size_t i = 0; i < Entries.size(); i += 50000)
            Tree.AddChildren(Tree.AddChild(nullptr),
                             static_cast<uint32_t>(std::min<size_t>(50000, Entries.size() - i)));
        std::printf("    rows added, no room ready %8.1f ms\n", Ms(T));
        T = Clock::now();
        Tree.FullExpand();
        Tree.EndUpdate();
        std::printf("    expand and end update     %8.1f ms\n", Ms(T));
        T = Clock::now();
        Tree.Clear();
        std::printf("    clear                     %8.1f ms\n", Ms(T));
    }

    T = Clock::now();
    const std::wstring Needle = Varied ? L"3." : L"host3.";
    size_t Found = 0;
    for (const TUrlEntry* E : Entries) {
        std::wstring Lower = E->Url.Wide();
        for (wchar_t& c : Lower)
            if (c >= L'A' && c <= L'Z')
                c = static_cast<wchar_t>(c + 32);
        Found += Lower.find(Needle) != std::wstring::npos;
    }
    std::printf("    lower-case copy and find  %8.1f ms\n", Ms(T));

    T = Clock::now();
    TRowFilter Filter;
    Filter.Reset(Store);
    const double Begun = Ms(T);
    Filter.Apply(L"zzz", [](size_t, bool) {}); // waits for the lowering
    Filter.Apply(L"", [](size_t, bool) {});
    std::printf("    the filter's copy         %8.1f ms   (%.1f ms on the calling thread)\n", Ms(T), Begun);
    // The filter's own part of a keystroke, typed afresh each time, and of clearing it: the search and
    // the walk over the rows that tells each change, to a caller that only counts them.
    for (const TKeystroke& K : Keystrokes()) {
        size_t Changes = 0;
        Filter.Apply(L"", [&](size_t, bool) { ++Changes; });
        Changes = 0;
        T = Clock::now();
        Filter.Apply(LowerCase(K.Text), [&](size_t, bool) { ++Changes; });
        const double Typed = Ms(T);
        T = Clock::now();
        Filter.Apply(L"", [&](size_t, bool) {});
        std::printf("    filter alone, %-7s %8.1f ms, cleared %6.1f ms   %zu rows hidden\n", K.Match, Typed,
                    Ms(T), Changes);
    }

    // The tree's part of a keystroke that hides every other row, and of showing them all again, in one
    // update bracket each, as the window makes them: each row told, then each group's shown rows counted.
    {
        TGroupedVirtualStringTree Tree(nullptr);
        Tree.SetNodeDataSize(0);
        std::vector<vtree::PVirtualNode> Rows;
        Rows.reserve(Entries.size());
        Tree.BeginUpdate();
        vtree::PVirtualNode Group = nullptr;
        for (size_t i = 0; i < Entries.size(); ++i) {
            if (i % 50000 == 0)
                Group = Tree.AddChild(nullptr);
            Rows.push_back(Tree.AddChild(Group));
        }
        Tree.FullExpand();
        Tree.EndUpdate();
        for (const bool Hide : {true, false}) {
            T = Clock::now();
            Tree.BeginUpdate();
            for (size_t i = 0; i < Rows.size(); i += 2)
                Tree.SetFiltered(Rows[i], Hide);
            const double Told = Ms(T);
            for (vtree::PVirtualNode G = Tree.GetFirst(); G; G = Tree.GetNextSibling(G)) {
                Tree.SetFiltered(G, Tree.ShownChildCount(G) == 0);
                Tree.SetExpanded(G, true);
            }
            Tree.EndUpdate();
            std::printf("    tree, %s half the rows  %8.1f ms, of which telling the rows %.1f ms\n",
                        Hide ? "hiding " : "showing", Ms(T), Told);
        }
    }

    T = Clock::now();
    TActivityStrip Strip;
    Strip.Count(Store);
    Strip.Layout(585);
    std::printf("    the activity strip        %8.1f ms   %zu bars\n", Ms(T), Strip.Bars().size());
    if (Sum == 0 && Length == 0 && Found == 0)
        std::printf("\n");
}

// Paints the tree's rows into a bitmap as a window's paint does.
double PaintMs(TGroupedVirtualStringTree& Tree) {
    HDC Screen = GetDC(nullptr);
    HDC Dc = CreateCompatibleDC(Screen);
    HBITMAP Bitmap = CreateCompatibleBitmap(Screen, 585, 409);
    HGDIOBJ Old = SelectObject(Dc, Bitmap);
    const auto T = Clock::now();
    Tree.PaintRows(Dc, 585, static_cast<int>(Tree.OffsetY()), 409);
    const double Took = Ms(T);
    SelectObject(Dc, Old);
    DeleteObject(Bitmap);
    DeleteDC(Dc);
    ReleaseDC(nullptr, Screen);
    return Took;
}

long long ShownRows(TGroupedVirtualStringTree& Tree) {
    return Tree.TotalHeight() / Tree.DefaultNodeHeight;
}

void Run(int Count) {
    std::printf("%d entries\n", Count);
    const TMemory Start = Memory();
    auto T = Clock::now();
    TUrlEntryStore Entries = MakeEntries(Count);
    std::printf("  making the entries          %8.1f ms\n", Ms(T));
    const TMemory WithEntries = Memory();

    // As a reading goes on once it has found its entries: the window readies its rows' room, and the
    // reading's threads put the entries in the order shown meanwhile.
    auto* Window = new TOrdanel2(nullptr);
    // A window, as the program's: a text typed before the filter is ready waits for the filter's message.
    Window->Handle();
    T = Clock::now();
    Window->ThreadFound(nullptr, Entries.size());
    {
        std::vector<const TUrlEntry*> InListOrder;
        for (TUrlEntry& E : Entries)
            InListOrder.push_back(&E);
        TResultsModel::PutInShownOrder(InListOrder);
        std::vector<TUrlEntryStore> NoOthers;
        Entries.Gather(NoOthers, InListOrder);
    }
    std::printf("  order, as the reading does  %8.1f ms   (the window readying its rows meanwhile)\n", Ms(T));
    T = Clock::now();
    Window->ThreadDoneEx(nullptr, Entries, 1500);
    const double HandOver = Ms(T);
    const double FirstPaint = PaintMs(*Window->GVST);
    std::printf("  ThreadDoneEx (tree)         %8.1f ms   %lld nodes; first paint %.1f ms\n", HandOver,
                static_cast<long long>(Window->GVST->TotalCount()), FirstPaint);
    // Typed at once: the window answers at once, and shows the text's rows once the filter's copy of the
    // addresses, begun by the hand-over, is made.
    T = Clock::now();
    Window->SetFilterText(L"zzz");
    const double FirstKeystroke = Ms(T);
    for (MSG Msg; ShownRows(*Window->GVST) != 0;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&Msg);
    }
    const double FirstRowsShown = Ms(T);
    Window->SetFilterText(L"");
    std::printf("  first keystroke at once     %8.1f ms   (0%% match; its rows shown after %.1f ms, once the "
                "filter's copy is made)\n",
                FirstKeystroke, FirstRowsShown);
    const TMemory WithTree = Memory();
    Window->SetFilterText(L"zzz"); // the lowering done before the keystrokes are timed
    Window->SetFilterText(L"");

    // Typed afresh each time (from an empty filter), so each is a whole pass; then one letter more.
    for (const TKeystroke& K : Keystrokes()) {
        Window->SetFilterText(L"");
        T = Clock::now();
        Window->SetFilterText(K.Text);
        const double Took = Ms(T);
        const double Paint = PaintMs(*Window->GVST);
        std::printf("  keystroke, %-5s match      %8.1f ms   %lld rows shown; paint %.1f ms\n", K.Match, Took,
                    ShownRows(*Window->GVST), Paint);
    }
    Window->SetFilterText(L"");
    Window->SetFilterText(Varied ? L"www" : L"host");
    T = Clock::now();
    Window->SetFilterText(Varied ? L"www." : L"host3");
    std::printf("  one more letter (%-6s)     %8.1f ms   %lld rows shown\n", Varied ? "www." : "host3", Ms(T),
                ShownRows(*Window->GVST));
    T = Clock::now();
    Window->SetFilterText(L"");
    std::printf("  clearing the filter         %8.1f ms   %lld rows shown\n", Ms(T),
                ShownRows(*Window->GVST));

    // The newest day's bar: a click narrows the rows to it, a second shows all again; then the same
    // with a filter text.
    const int Newest = static_cast<int>(Window->Activity->Strip().Bars().size()) - 1;
    for (const wchar_t* Text : {L"", L"host3."}) {
        Window->SetFilterText(Text);
        T = Clock::now();
        Window->Activity->ClickBar(Newest);
        std::printf("  bar click%-9s          %8.1f ms   %lld rows shown\n", *Text ? ", host3." : "", Ms(T),
                    ShownRows(*Window->GVST));
        T = Clock::now();
        Window->Activity->ClickBar(Newest);
        std::printf("  bar clicked again%-9s  %8.1f ms   %lld rows shown\n", *Text ? ", host3." : "", Ms(T),
                    ShownRows(*Window->GVST));
    }
    Window->SetFilterText(L"");
    std::printf("  repaint                     %8.1f ms\n", PaintMs(*Window->GVST));
    T = Clock::now();
    Window->GVST->SetOffsetY(Window->GVST->OffsetY() + 409);
    const double Scroll = Ms(T) + PaintMs(*Window->GVST);
    std::printf("  a page scrolled + repaint   %8.1f ms\n", Scroll);
    // The list saved ten times, as Save list as... does: each save's threads hand its batches over many
    // times, and every save must end.
    {
        wchar_t Folder[MAX_PATH];
        GetTempPathW(MAX_PATH, Folder);
        const std::wstring Saved = std::wstring(Folder) + L"ordanel-bench-saved.txt";
        double Least = 1e9, Most = 0;
        int Whole = 0;
        for (int i = 0; i < 10; ++i) {
            T = Clock::now();
            Whole += Window->SaveList(Saved, TExportFormat::TabSeparated);
            Least = std::min(Least, Ms(T));
            Most = std::max(Most, Ms(T));
        }
        DeleteFileW(Saved.c_str());
        std::printf("  the list saved, ten times   %8.1f ms   to %.1f ms; %d of 10 saved\n", Least, Most,
                    Whole);
    }

    const double Kb = 1024.0;
    double Units = 0;
    for (const TUrlEntry* Entry : Window->ShownEntries())
        Units += static_cast<double>(Entry->Url.size());
    Units /= Count;
    std::printf(
        "  address text: %.1f UTF-16 units an entry; allowed with the tree: 4 B a unit + 64 B = %.0f B\n",
        Units, 4 * Units + 64);
    std::printf("  memory an entry, entries alone:  working set %6.0f B, private %6.0f B\n",
                (WithEntries.WorkingSet - Start.WorkingSet) / Count,
                (WithEntries.Private - Start.Private) / Count);
    std::printf("  memory an entry, with the tree:  working set %6.0f B, private %6.0f B\n",
                (WithTree.WorkingSet - Start.WorkingSet) / Count, (WithTree.Private - Start.Private) / Count);
    std::printf("  private bytes at the end: %.0f KB\n", Memory().Private / Kb);

    std::printf("  phases:\n");
    Phases(MakeEntries(Count));
    forms::TComponent::Free(Window);
}

// A list saved with details reads its rows again from their file: a file of MiB dense records read by
// the window, then its list saved as CSV plainly and with details, three times each.
void SaveWithDetails(size_t MiB) {
    wchar_t Temp[MAX_PATH];
    GetTempPathW(MAX_PATH, Temp);
    const std::wstring Folder = std::wstring(Temp) + L"ordanel-bench-details";
    CreateDirectoryW(Folder.c_str(), nullptr);
    const std::wstring File = Folder + L"\\index.dat",
                       Saved = std::wstring(Temp) + L"ordanel-bench-saved.csv";
    MakeBenchFile(true, MiB << 20).Save(std::string(File.begin(), File.end()));
    auto* Window = new TOrdanel2(nullptr);
    Window->StartReading(Folder);
    MSG Msg;
    while (!Window->mnuSaveList->Enabled()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&Msg);
            DispatchMessageW(&Msg);
        }
    }
    std::printf("%zu MiB file, %zu rows: the list saved as CSV\n", MiB, Window->ShownEntries().size());
    for (const bool Details : {false, true, false, true, false, true}) {
        const auto T = Clock::now();
        const bool Whole = Window->SaveList(Saved, TExportFormat::Csv, Details);
        WIN32_FILE_ATTRIBUTE_DATA Data{};
        GetFileAttributesExW(Saved.c_str(), GetFileExInfoStandard, &Data);
        std::printf("  %-13s %8.1f ms   %s, %.1f MiB\n", Details ? "with details" : "plain", Ms(T),
                    Whole ? "saved" : "NOT saved",
                    (double(Data.nFileSizeHigh) * 4294967296.0 + Data.nFileSizeLow) / 1048576.0);
    }
    forms::TComponent::Free(Window);
    DeleteFileW(Saved.c_str());
    DeleteFileW(File.c_str());
    RemoveDirectoryW(Folder.c_str());
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> Counts;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--saved-with-details" && i + 1 < argc) {
            SaveWithDetails(static_cast<size_t>(std::atoi(argv[++i])));
            return 0;
        }
        if (std::string(argv[i]) == "--cyrillic-user")
            CyrillicUser = true;
        else if (std::string(argv[i]) == "--varied")
            Varied = true;
        else
            Counts.push_back(std::atoi(argv[i]));
    }
    if (Counts.empty())
        Counts = {100000, 1000000};
    for (int Count : Counts)
        Run(Count);
    return 0;
}
