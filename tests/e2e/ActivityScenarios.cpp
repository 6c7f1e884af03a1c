#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AppDriver.h"

namespace e2e {
namespace {

const wchar_t* const MonthNames[12] = {L"January",   L"February", L"March",    L"April",
                                       L"May",       L"June",     L"July",     L"August",
                                       L"September", L"October",  L"November", L"December"};

// The exporter's rows for the same files, as address by day of last access ("17 March 2013"), read from
// its JSON lines. Rows without a time have no day.
std::map<std::wstring, std::multiset<std::wstring>> ExportedByDay() {
    std::map<std::wstring, std::multiset<std::wstring>> Days;
    std::ifstream File(Environment(L"E2E_EXPORTED_JSONL").c_str(), std::ios::binary);
    std::string Line;
    while (std::getline(File, Line)) {
        // The url field is the first; the demo's addresses hold nothing JSON escapes.
        const std::string UrlKey = "{\"url\":\"", TimeKey = "\"last_accessed\":\"";
        const size_t Time = Line.find(TimeKey);
        if (Line.rfind(UrlKey, 0) != 0 || Time == std::string::npos)
            continue;
        const std::string Url = Line.substr(UrlKey.size(), Line.find('"', UrlKey.size()) - UrlKey.size());
        const std::string Date = Line.substr(Time + TimeKey.size(), 10); // YYYY-MM-DD
        const int Year = std::stoi(Date.substr(0, 4)), Month = std::stoi(Date.substr(5, 2)),
                  Day = std::stoi(Date.substr(8, 2));
        Days[std::to_wstring(Day) + L" " + MonthNames[Month - 1] + L" " + std::to_wstring(Year)].insert(
            std::wstring(Url.begin(), Url.end()));
    }
    return Days;
}

// The window that has the keyboard focus in the program's thread that runs Window.
HWND FocusOf(HWND Window) {
    GUITHREADINFO Info{};
    Info.cbSize = sizeof Info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(Window, nullptr), &Info) ? Info.hwndFocus : nullptr;
}

// The entry rows a tree shows, through its accessibility interface: its group rows left out.
std::multiset<std::wstring> EntryRows(HWND Tree) {
    std::multiset<std::wstring> Rows;
    for (const std::wstring& Name : ReadOutline(Tree, 100000).Names) {
        bool Group = false;
        for (const wchar_t* Period :
             {L"Today", L"Yesterday", L"This week", L"Last week", L"This month", L"Last month", L"Older"})
            Group = Group || Name.rfind(Period, 0) == 0;
        if (!Group)
            Rows.insert(Name);
    }
    return Rows;
}

const TWanted StripWanted{.Name = L"Activity by day", .Role = ROLE_SYSTEM_CHART};

// The strip's bars count what the exporter writes for the same files, day by day; a bar's default
// action shows exactly that day's rows, and Esc, in the strip or in the list, shows them all again.
TEST(Activity, TheBarsCountTheExportedRowsByDayAndABarShowsExactlyItsDay) {
    const std::map<std::wstring, std::multiset<std::wstring>> Exported = ExportedByDay();
    ASSERT_GT(Exported.size(), 3u) << "run-e2e.sh writes the exporter's JSON lines for the demo files";
    TApp App;
    ASSERT_NE(App.MainWindow(), nullptr);
    ASSERT_TRUE(
        WaitUntil([&] { return App.ResultsCaption().find(L" - Found ") != std::wstring::npos; }, 60s));
    const TElements Shown = App.ReadMain();
    const TElement List = Find(Shown, {.Role = ROLE_SYSTEM_OUTLINE});
    const HWND Tree = List.Window;
    // The strip as a screen reader finds it: a chart, by its name.
    const TElement Strip = Find(Shown, StripWanted);
    ASSERT_NE(Strip.Window, nullptr);
    ASSERT_TRUE(Strip.Visible());
    const TClient Chart(Strip.Window);
    ASSERT_TRUE(Chart);
    EXPECT_EQ(Chart.Role(), ROLE_SYSTEM_CHART);
    ASSERT_EQ(Chart.Name(), L"Activity by day");

    std::map<std::wstring, long> Bars;
    long Smallest = 0;
    for (long Bar = 1; Bar <= Chart.Count(); ++Bar) {
        const long Count = std::stol(Chart.Value(Bar));
        if (Count > 0)
            Bars[Chart.Name(Bar)] = Count;
        if (Count > 1 && (Smallest == 0 || Count < std::stol(Chart.Value(Smallest))))
            Smallest = Bar;
    }
    std::map<std::wstring, long> Expected;
    for (const auto& [Day, Rows] : Exported)
        Expected[Day] = static_cast<long>(Rows.size());
    EXPECT_EQ(Bars, Expected);
    const size_t All = EntryRows(Tree).size();

    // A day of a few rows, chosen as a screen reader's user would.
    ASSERT_NE(Smallest, 0);
    const std::wstring Day = Chart.Name(Smallest);
    ASSERT_EQ(Chart.DoDefaultAction(Smallest), S_OK);
    std::multiset<std::wstring> Rows;
    EXPECT_TRUE(WaitUntil([&] { return (Rows = EntryRows(Tree)) == Exported.at(Day); }, 10s))
        << Day << ": " << Rows.size() << " rows shown, " << Exported.at(Day).size() << " exported";
    Screenshot(L"activity-day-chosen");

    // Esc in the strip, which has taken the focus; then Left and Space from the keyboard, and Esc in
    // the list.
    SetForegroundWindow(App.MainWindow());
    Chart.Select(Smallest, SELFLAG_TAKEFOCUS);
    EXPECT_TRUE(WaitUntil([&] { return Chart.Focus() == Smallest && FocusOf(Tree) == Strip.Window; }, 5s));
    TApp::PressKeys({VK_ESCAPE});
    EXPECT_TRUE(WaitUntil([&] { return EntryRows(Tree).size() == All; }, 10s));
    // The nearest bar with rows to the left, else to the right.
    long Other = Smallest - 1;
    while (Other > 0 && Chart.Value(Other) == L"0")
        --Other;
    const WORD Towards = Other > 0 ? VK_LEFT : VK_RIGHT;
    if (Other == 0)
        for (Other = Smallest + 1; Other <= Chart.Count() && Chart.Value(Other) == L"0";)
            ++Other;
    ASSERT_LE(Other, Chart.Count());
    for (long Steps = std::abs(Other - Smallest); Steps > 0; --Steps)
        TApp::PressKeys({Towards});
    EXPECT_TRUE(WaitUntil([&] { return Chart.Focus() == Other; }, 5s));
    TApp::PressKeys({VK_SPACE});
    EXPECT_TRUE(WaitUntil([&] { return EntryRows(Tree) == Exported.at(Chart.Name(Other)); }, 10s));
    TApp::MouseClickAt({List.Screen.left + 60, List.Screen.top + 30});
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(Tree) == Tree; }, 5s));
    TApp::PressKeys({VK_ESCAPE});
    EXPECT_TRUE(WaitUntil([&] { return EntryRows(Tree).size() == All; }, 10s));

    // View > Activity hides the strip and shows it again.
    for (const bool Visible : {false, true}) {
        App.ChooseMenu(ViewActivity);
        EXPECT_TRUE(WaitUntil(
            [&] {
                const TElement* Found = FindIf(App.ReadMain(), StripWanted);
                return (Found && Found->Visible()) == Visible;
            },
            10s));
    }
    PostMessageW(App.MainWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(App.WaitForExit(15s), 0u);
}

} // namespace
} // namespace e2e
