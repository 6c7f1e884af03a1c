#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "ResultsTestSupport.h"
#include "reader/IndexTime.h"
#include "results/ActivityStrip.h"

namespace {

int64_t Day(int Y, int M, int D) {
    return static_cast<int64_t>(At(Y, M, D));
}

// Entries last accessed at the given times.
TUrlEntryStore Accessed(const std::vector<double>& Times) {
    std::vector<TEntrySpec> Specs;
    for (size_t i = 0; i < Times.size(); ++i)
        Specs.push_back({L"http://site" + std::to_wstring(i) + L".example/", Times[i]});
    return MakeEntries(Specs);
}

// Times every Step days from First (Count of them), each at a different hour.
std::vector<double> Every(double First, int Count, int Step) {
    std::vector<double> Times;
    for (int i = 0; i < Count; ++i)
        Times.push_back(First + i * Step + (i % 24) / 24.0);
    return Times;
}

// The unit chosen for a width, the bars, and what the first and last of them stand for.
TEST(ActivityStrip, CountsDaysAndChoosesTheUnitThatFits) {
    // 2050 and later: what the reader makes of such a stored time, and such a date value itself.
    // 1 January 2050 is day 163,994 of the file times.
    const double Past2050 = IndexTimeToDateTime(uint64_t{163994} * 864000000000 + 1);
    const struct {
        const char* Name;
        std::vector<double> Times;
        int Width;
        TActivityUnit Unit;
        size_t Bars;
        TActivityBar First, Last;
        const wchar_t *FirstName, *LastName;
        uint64_t Counted;
    } Cases[] = {
        {"empty reading", {}, 600, auDay, 0, {}, {}, L"", L"", 0},
        {"no times at all",
         {0, 0, At(2050, 1, 1), At(2071, 5, 5), Past2050},
         600,
         auDay,
         0,
         {},
         {},
         L"",
         L"",
         0},
        {"a day, and the last half millisecond of it shown as the next",
         {At(2013, 3, 17, 0, 0, 0), At(2013, 3, 17, 12), At(2013, 3, 17, 23, 59, 59, 999), 0,
          At(2013, 3, 17, 23, 59, 59, 999) + 0.6 / 86400000.0},
         600,
         auDay,
         2,
         {Day(2013, 3, 17), Day(2013, 3, 17), 3},
         {Day(2013, 3, 18), Day(2013, 3, 18), 1},
         L"17 March 2013",
         L"18 March 2013",
         4},
        {"days with none between",
         {At(2013, 3, 1, 9), At(2013, 3, 4, 10), At(2013, 3, 4, 11), 0},
         600,
         auDay,
         4,
         {Day(2013, 3, 1), Day(2013, 3, 1), 1},
         {Day(2013, 3, 4), Day(2013, 3, 4), 2},
         L"1 March 2013",
         L"4 March 2013",
         3},
        {"200 days in 600 pixels",
         Every(At(2013, 1, 1), 200, 1),
         600,
         auDay,
         200,
         {Day(2013, 1, 1), Day(2013, 1, 1), 1},
         {Day(2013, 7, 19), Day(2013, 7, 19), 1},
         L"1 January 2013",
         L"19 July 2013",
         200},
        // 1 January 2013 was a Tuesday: its week began on 31 December 2012.
        {"201 days need weeks",
         Every(At(2013, 1, 1), 201, 1),
         600,
         auWeek,
         29,
         {Day(2012, 12, 31), Day(2013, 1, 6), 6},
         {Day(2013, 7, 15), Day(2013, 7, 21), 6},
         L"31 December 2012 to 6 January 2013",
         L"15 to 21 July 2013",
         201},
        {"a week across two months",
         {At(2013, 2, 26), At(2013, 3, 2), At(2013, 9, 30)},
         96,
         auWeek,
         32,
         {Day(2013, 2, 25), Day(2013, 3, 3), 2},
         {Day(2013, 9, 30), Day(2013, 10, 6), 1},
         L"25 February to 3 March 2013",
         L"30 September to 6 October 2013",
         3},
        {"ten years need months",
         {At(2004, 2, 29, 10), At(2004, 2, 1), At(2014, 2, 28, 23), At(2014, 2, 3)},
         600,
         auMonth,
         121,
         {Day(2004, 2, 1), Day(2004, 2, 29), 2},
         {Day(2014, 2, 1), Day(2014, 2, 28), 2},
         L"February 2004",
         L"February 2014",
         4},
        {"a stray time in 1601 needs years",
         {At(1601, 1, 1, 0, 0, 1), At(2013, 3, 17), At(2013, 6, 1)},
         600,
         auYear,
         413,
         {Day(1601, 1, 1), Day(1601, 12, 31), 1},
         {Day(2013, 1, 1), Day(2013, 12, 31), 2},
         L"1601",
         L"2013",
         3},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TActivityStrip Strip;
        Strip.Count(Accessed(Case.Times));
        Strip.Layout(Case.Width);
        EXPECT_EQ(Strip.Counted(), Case.Counted);
        ASSERT_EQ(Strip.Bars().size(), Case.Bars);
        if (Case.Bars == 0) {
            EXPECT_TRUE(Strip.Empty());
            EXPECT_EQ(Strip.BarAt(0), -1);
            continue;
        }
        EXPECT_EQ(Strip.Unit(), Case.Unit);
        EXPECT_EQ(Strip.Bars().front(), Case.First);
        EXPECT_EQ(Strip.Bars().back(), Case.Last);
        EXPECT_EQ(Strip.BarName(0), Case.FirstName);
        EXPECT_EQ(Strip.BarName(Strip.Bars().size() - 1), Case.LastName);
        // The bars follow one another day after day, and hold every counted entry.
        uint64_t Sum = 0;
        for (size_t i = 0; i < Strip.Bars().size(); ++i) {
            Sum += Strip.Bars()[i].Count;
            if (i > 0) {
                EXPECT_EQ(Strip.Bars()[i].FirstDay, Strip.Bars()[i - 1].LastDay + 1) << i;
            }
        }
        EXPECT_EQ(Sum, Case.Counted);
        // Each entry counted falls on the days of exactly one bar.
        for (const double Time : Case.Times) {
            int Holding = 0;
            for (const TActivityBar& Bar : Strip.Bars())
                Holding += TActivityStrip::Holds(Bar.FirstDay, Bar.LastDay, Time);
            int64_t Unused;
            EXPECT_EQ(Holding, TActivityStrip::DayOf(Time, Unused) ? 1 : 0) << Time;
        }
    }
}

// Every pixel across the bars belongs to the bar drawn over it or to the gap after it; past the last bar
// (or where a few bars leave the strip's width unused) there is none.
TEST(ActivityStrip, HitTestingFollowsTheBarsAsDrawn) {
    for (const int Days : {1, 7, 150, 199, 200}) {
        for (const int Width : {600, 601, 97}) {
            TActivityStrip Strip;
            Strip.Count(Accessed(Every(At(2013, 1, 1), Days, 1)));
            Strip.Layout(Width);
            const int Bars = static_cast<int>(Strip.Bars().size());
            const int Used = std::min(Width, Bars * TActivityStrip::MaxPitch);
            for (int X = -2; X < Width + 2; ++X) {
                const int Bar = Strip.BarAt(X);
                if (X < 0 || X >= Used) {
                    EXPECT_EQ(Bar, -1) << Days << " days, width " << Width << ", x " << X;
                    continue;
                }
                ASSERT_GE(Bar, 0) << X;
                EXPECT_LE(Strip.BarLeft(static_cast<size_t>(Bar)), X);
                EXPECT_LT(X, Strip.BarLeft(static_cast<size_t>(Bar) + 1));
                EXPECT_LT(Strip.BarLeft(static_cast<size_t>(Bar)), Strip.BarRight(static_cast<size_t>(Bar)));
            }
        }
    }
}

struct TActivityWindow : ::testing::Test {
    TTestForm<TOrdanel2> Window{nullptr};

    std::vector<std::wstring> Names() {
        std::vector<std::wstring> Out;
        for (const TGroupRow& Row : Rows(Window))
            Out.insert(Out.end(), Row.Names.begin(), Row.Names.end());
        return Out;
    }
};

// A bar clicked narrows the rows to its day, together with the text; the same bar again, Esc in the
// strip, or the list's "Show all days" (Esc there) shows all days again. A new reading starts with none
// chosen.
TEST_F(TActivityWindow, ABarNarrowsTheRowsToItsDaysWithTheText) {
    TUrlEntryStore Entries = MakeEntries({
        {L"http://a.example/1", At(2013, 3, 17, 23)},
        {L"http://b.example/2", At(2013, 3, 17, 1)},
        {L"http://a.example/3", At(2013, 3, 16, 12)},
        {L"http://none.example/", 0},
        {L"http://a.example/4", At(2013, 3, 14, 8)},
    });
    Window.ThreadDoneEx(nullptr, Entries, 0);
    const TActivityStrip& Strip = Window.Activity->Strip();
    ASSERT_EQ(Strip.Bars().size(), 4u);
    EXPECT_EQ(Strip.Bars()[3], (TActivityBar{Day(2013, 3, 17), Day(2013, 3, 17), 2}));
    EXPECT_EQ(Strip.Bars()[1].Count, 0u);

    Window.Activity->ClickBar(3);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"http://a.example/1", L"http://b.example/2"}));
    EXPECT_TRUE(Window.mnuShowAllDays->Visible());
    Window.SetFilterText(L"a.example");
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"http://a.example/1"}));
    Window.Activity->ClickBar(1); // a day without entries
    EXPECT_TRUE(Names().empty());
    Window.Activity->ClickBar(1);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"http://a.example/1", L"http://a.example/3",
                                                  L"http://a.example/4"}));
    EXPECT_FALSE(Window.mnuShowAllDays->Visible());
    Window.SetFilterText(L"");
    EXPECT_EQ(Names().size(), 5u);

    // From the keyboard: End, Left, Space, then Esc.
    const HWND Chart = Window.Activity->Handle();
    for (const WPARAM Key : {VK_END, VK_LEFT, VK_SPACE})
        SendMessageW(Chart, WM_KEYDOWN, Key, 0);
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"http://a.example/3"});
    SendMessageW(Chart, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(Names().size(), 5u);

    // Esc in the list goes to its menu's item while days are chosen, and nowhere otherwise.
    Window.Activity->ClickBar(0);
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"http://a.example/4"});
    EXPECT_TRUE(Window.PopupMenuList->IsShortCut(forms::ShortCut(VK_ESCAPE, 0)));
    EXPECT_EQ(Names().size(), 5u);
    EXPECT_FALSE(Window.PopupMenuList->IsShortCut(forms::ShortCut(VK_ESCAPE, 0)));

    Window.Activity->ClickBar(0);
    TUrlEntryStore Next =
        MakeEntries({{L"http://next.example/", At(2014, 1, 1)}, {L"http://n2/", At(2014, 1, 2)}});
    Window.ThreadDoneEx(nullptr, Next, 0);
    EXPECT_FALSE(Window.Activity->Chosen());
    EXPECT_EQ(Names().size(), 2u);

    // A strip made too narrow for a bar a day shows weeks; the chosen day stays chosen, and the rows on it.
    Window.Activity->ClickBar(1);
    const int Width = Window.Activity->Width();
    Window.Activity->SetWidth(5);
    EXPECT_EQ(Window.Activity->Strip().Unit(), auWeek);
    EXPECT_TRUE(Window.Activity->Chosen());
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"http://n2/"});
    Window.Activity->SetWidth(Width);

    // Hidden, the strip gives its room to the list and lets go of its days.
    Window.Activity->ClickBar(0);
    const int TreeTop = Window.GVST->Top();
    Window.SetActivityVisible(false);
    EXPECT_LT(Window.GVST->Top(), TreeTop);
    EXPECT_EQ(Names().size(), 2u);
    Window.SetActivityVisible(true);
    EXPECT_EQ(Window.GVST->Top(), TreeTop);
}

// The hint of the bar under the mouse: a click answers it and it goes, not to come back on that bar; it
// shows on another bar, and goes when the mouse leaves the strip.
TEST_F(TActivityWindow, TheHintGoesWhenABarIsClickedOrTheMouseLeavesTheStrip) {
    TUrlEntryStore Entries = MakeEntries(
        {{L"http://a.example/1", At(2013, 3, 17, 23)}, {L"http://a.example/2", At(2013, 3, 14, 8)}});
    Window.ThreadDoneEx(nullptr, Entries, 0);
    TActivityChart& Chart = *Window.Activity;
    const HWND Strip = Chart.Handle();
    ASSERT_EQ(Chart.Strip().Bars().size(), 4u);
    const auto Mouse = [&](UINT Message, int Bar) {
        const RECT R = Chart.BarRect(Bar);
        SendMessageW(Strip, Message, Message == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                     MAKELPARAM((R.left + R.right) / 2, R.bottom - 1));
    };
    // What the strip's tooltip would show now.
    const auto Hint = [&] {
        struct TFound {
            HWND Strip;
            std::wstring Text;
            bool Found = false;
        } Found{Strip, L"", false};
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND Window, LPARAM Param) -> BOOL {
                auto& F = *reinterpret_cast<TFound*>(Param);
                wchar_t Class[32] = {}, Text[512] = {};
                GetClassNameW(Window, Class, 32);
                TTTOOLINFOW Tool{};
                Tool.cbSize = TTTOOLINFOW_V2_SIZE;
                Tool.hwnd = F.Strip;
                Tool.uId = 1;
                Tool.lpszText = Text;
                if (std::wstring(Class) != TOOLTIPS_CLASSW ||
                    !SendMessageW(Window, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&Tool)))
                    return TRUE;
                SendMessageW(Window, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&Tool));
                F.Text = Text;
                F.Found = true;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&Found));
        EXPECT_TRUE(Found.Found) << "the strip has no tooltip";
        return Found.Text;
    };

    Mouse(WM_MOUSEMOVE, 3);
    EXPECT_EQ(Hint(), Chart.BarHint(3));
    Mouse(WM_LBUTTONDOWN, 3);
    EXPECT_EQ(Hint(), L"");
    Mouse(WM_LBUTTONUP, 3);
    EXPECT_TRUE(Chart.Chosen());
    Mouse(WM_MOUSEMOVE, 3);
    EXPECT_EQ(Hint(), L"") << "not again on the bar clicked";
    Mouse(WM_MOUSEMOVE, 0);
    EXPECT_EQ(Hint(), Chart.BarHint(0));
    SendMessageW(Strip, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(Hint(), L"");
}

} // namespace
