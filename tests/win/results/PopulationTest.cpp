/*
 * Checks what the results window shows for a finished or running reading, by calling the window's
 * own entry points directly instead of starting a reading. Each test fills a store with
 * MakeEntries, hands it to ThreadDoneEx with an elapsed time in milliseconds, then reads back tree
 * rows, cell texts, labels and the caption. Expected dates, times and separators are built from
 * the user's locale by the small helpers, so the tests hold under regional settings other than
 * English. The last test feeds ThreadProgress instead.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ResultsTestSupport.h"
#include "forms/Handles.h"
#include "results/CellText.h"

namespace {

// A null format makes Windows use the user's own short date pattern; the zeroed buffer yields an
// empty string if the call fails.
std::wstring ShortDate(const SYSTEMTIME& St) {
    wchar_t Buffer[128] = {};
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &St, nullptr, Buffer, 128);
    return Buffer;
}

// With flags of 0 and no format string, the user's time pattern applies in full, seconds included.
std::wstring LongTime(const SYSTEMTIME& St) {
    wchar_t Buffer[128] = {};
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &St, nullptr, Buffer, 128);
    return Buffer;
}

// The weekday stays 0, which does no harm: GetDateFormatW works it out from the date itself.
SYSTEMTIME Calendar(int Y, int M, int D, int h = 0, int m = 0, int s = 0, int ms = 0) {
    SYSTEMTIME St{};
    St.wYear = static_cast<WORD>(Y);
    St.wMonth = static_cast<WORD>(M);
    St.wDay = static_cast<WORD>(D);
    St.wHour = static_cast<WORD>(h);
    St.wMinute = static_cast<WORD>(m);
    St.wSecond = static_cast<WORD>(s);
    St.wMilliseconds = static_cast<WORD>(ms);
    return St;
}

// Takes the two parts as text, so a caller can put a thousands separator into the whole part
// first.
std::wstring Seconds(const std::wstring& Whole, const std::wstring& Fraction) {
    return Whole + LocaleText(LOCALE_SDECIMAL) + Fraction;
}

TEST(Population, GroupsInListOrderWithCountsAllExpandedNewestFirst) {
    // Midnight today, in days. The offsets below are fractions of a day: 0.00001 is just under a
    // second past midnight, and -0.5 is noon yesterday.
    const double Today = std::trunc(NowDateValue());
    TTestForm<TOrdanel2> Window(nullptr);
    TUrlEntryStore Entries = MakeEntries({
        {L"http://older/", Today - 400},
        {L"http://today/one", Today + 0.00001},
        {L"http://never/", 0},
        {L"http://yesterday/", Today - 0.5},
        {L"http://future/", Today + 30},
        {L"http://today/two", Today + 0.00002},
    });
    Window.ThreadDoneEx(nullptr, Entries, 10);

    // A time ahead of the clock is "Last week", so it opens the list above Today.
    const std::vector<TGroupRow> Expected = {
        {L"Last week (1)", true, {L"http://future/"}},
        {L"Today (2)", true, {L"http://today/two", L"http://today/one"}},
        {L"Yesterday (1)", true, {L"http://yesterday/"}},
        {L"Older (2)", true, {L"http://older/", L"http://never/"}},
    };
    EXPECT_EQ(Rows(Window), Expected);
    // Group rows count as nodes too: 4 groups and 6 entries make 10, while the label counts
    // entries alone.
    EXPECT_EQ(Window.GVST->TotalCount(), 10);
    EXPECT_EQ(Window.Label3->Caption(), L"6");
}

TEST(Population, LongAddressesShowTheirFirst255Characters) {
    // 20 characters of prefix and 280 of filling make 300, so 45 are cut from the cell. Both
    // entries have time 0, and the expected rows keep them in the order given.
    const std::wstring Long = L"http://long.example/" + std::wstring(280, L'x');
    TTestForm<TOrdanel2> Window(nullptr);
    TUrlEntryStore Entries = MakeEntries({{Long, 0}, {L"http://short/", 0}});
    Window.ThreadDoneEx(nullptr, Entries, 0);
    const std::vector<TGroupRow> Expected = {{L"Older (2)", true, {Long.substr(0, 255), L"http://short/"}}};
    EXPECT_EQ(Rows(Window), Expected);
}

TEST(Population, TimeTextsShortDateAndLongTimeMidnightWithoutTime) {
    TTestForm<TOrdanel2> Window(nullptr);
    TUrlEntryStore Entries = MakeEntries({
        {L"http://a/", At(2013, 3, 11), At(2013, 3, 10, 14, 5, 6, 789)},
        {L"http://never/", 0, 0},
    });
    Window.ThreadDoneEx(nullptr, Entries, 0);
    TGroupedVirtualStringTree& Tree = *Window.GVST;
    const vtree::PVirtualNode Group = Tree.GetFirst();
    ASSERT_NE(Group, nullptr);
    // A group row has text in its first column only; the time columns stay blank.
    EXPECT_EQ(Tree.GetText(Group, 1), L"");
    EXPECT_EQ(Tree.GetText(Group, 2), L"");

    const vtree::PVirtualNode Dated = Tree.GetFirstChild(Group);
    ASSERT_NE(Dated, nullptr);
    const SYSTEMTIME Modified = Calendar(2013, 3, 10, 14, 5, 6, 789);
    // Column 1 shows the third field of the entry and column 2 the second. The two differ by a
    // day, so swapped columns would fail. The 789 milliseconds must not round the time up to the
    // next second.
    EXPECT_EQ(Tree.GetText(Dated, 1), ThroughAnsi(ShortDate(Modified) + L" " + LongTime(Modified), 30));
    // This time is exactly midnight, so the cell holds the date with no time after it.
    EXPECT_EQ(Tree.GetText(Dated, 2), ThroughAnsi(ShortDate(Calendar(2013, 3, 11)), 30));

    const vtree::PVirtualNode Never = Tree.GetNextSibling(Dated);
    ASSERT_NE(Never, nullptr);
    // A time of 0 is not blank: it shows as day zero of the date values, 30 December 1899, and
    // being midnight it has no time part.
    const std::wstring DayZero = ThroughAnsi(ShortDate(Calendar(1899, 12, 30)), 30);
    EXPECT_EQ(Tree.GetText(Never, 1), DayZero);
    EXPECT_EQ(Tree.GetText(Never, 2), DayZero);
    EXPECT_EQ(Tree.GetText(Never, 3), L"");
}

TEST(ResultsWindow, CompletionStepAfterEveryFinishedReading) {
    TTestForm<TOrdanel2> Window(nullptr);
    // The state showing the window puts it in while the first reading runs.
    Window.PanelReading->SetVisible(true);
    Window.PanelTop->SetEnabled(false);
    // Checked before the reading ends, so that the enabled button further down is proved to be the
    // work of ThreadDoneEx.
    EXPECT_FALSE(Window.btnClose->Enabled());

    TUrlEntryStore Two = MakeEntries({{L"http://a/", 1}, {L"http://b/", 2}});
    Window.ThreadDoneEx(nullptr, Two, 5);
    EXPECT_FALSE(Window.PanelReading->Visible());
    EXPECT_FALSE(Window.ProgressBar1->Visible());
    EXPECT_FALSE(Window.Label1->Visible());
    EXPECT_TRUE(Window.PanelTop->Enabled());
    EXPECT_TRUE(Window.btnClose->Enabled());
    EXPECT_EQ(Window.Label3->Caption(), L"2");

    // A later reading that finds nothing must not leave the earlier folder's rows passing for its own.
    TUrlEntryStore None;
    Window.ThreadDoneEx(nullptr, None, 5);
    // Zero nodes means the group rows are gone as well, not just the entries under them.
    EXPECT_EQ(Window.GVST->TotalCount(), 0);
    EXPECT_TRUE(Window.ShownEntries().empty());
    EXPECT_EQ(Window.Label3->Caption(), L"0");
    EXPECT_TRUE(Window.btnClose->Enabled());
}

TEST(ResultsWindow, CaptionGainsOneSuffixPerReadingWithTheUsersSeparators) {
    TTestForm<TOrdanel2> Window(nullptr);
    // Four digits, to show that the count is written without a thousands separator, unlike the
    // seconds in the last case.
    std::vector<TEntrySpec> Many(1234, TEntrySpec{L"http://x/", 0});
    TUrlEntryStore First = MakeEntries(Many);
    Window.ThreadDoneEx(nullptr, First, 1500);
    EXPECT_EQ(Window.Caption(), L"Ordanel - Found 1234 entries in " + Seconds(L"1", L"50") + L" seconds");

    TUrlEntryStore Second;
    Window.ThreadDoneEx(nullptr, Second, 0);
    // The second suffix is added behind the first, which stays; the caption is not built anew for
    // each reading.
    EXPECT_EQ(Window.Caption(), L"Ordanel - Found 1234 entries in " + Seconds(L"1", L"50") +
                                    L" seconds - Found 0 entries in " + Seconds(L"0", L"00") + L" seconds");

    TTestForm<TOrdanel2> Long(nullptr);
    TUrlEntryStore One = MakeEntries({{L"http://x/", 0}});
    // 1,234,567 ms is 1234.567 s, which rounds to two decimals as 1234.57 and is long enough to
    // need the thousands separator.
    Long.ThreadDoneEx(nullptr, One, 1234567);
    EXPECT_EQ(Long.Caption(), L"Ordanel - Found 1 entries in " +
                                  Seconds(L"1" + LocaleText(LOCALE_STHOUSAND) + L"234", L"57") + L" seconds");
}

TEST(ResultsWindow, TimeColumnsShowTheWholeTimeAndTheCountStandsApartFromItsLabel) {
    TTestForm<TOrdanel2> Window(nullptr);
    // The screen's device context lets text be measured without showing the window. It is declared
    // before the canvas that uses its handle, so it is destroyed after it.
    forms::TWindowDC Screen(nullptr);
    vtree::TCanvas Canvas(Screen.Handle());
    // Without the tree's own font the widths would be measured in whatever font the device context
    // holds.
    Canvas.Font().Assign(Window.GVST->Font());
    // A wide time of the user's format: two-digit month, day and hour, afternoon.
    const std::wstring Wide = TimeCellText(At(2026, 12, 28, 22, 58, 58));
    for (const vtree::TColumnIndex Column : {1, 2}) {
        const int Width = Window.GVST->Header.Columns.Items(Column)->Width;
        EXPECT_GE(Width, 120) << Column;
        // The margin counts twice, once on each side of the text.
        EXPECT_LE(Canvas.TextWidth(Wide) + 2 * Window.GVST->TextMargin, Width) << Column;
    }
    EXPECT_GT(Window.Label3->Left(), Window.Label2->Left() + Window.Label2->Width())
        << "\"Items Found:\" touches its count";
}

TEST(ResultsWindow, ProgressKeepsTheBarInItsRange) {
    TTestForm<TOrdanel2> Window(nullptr);
    // Values outside 0 to 100 are clamped to the nearer end: -1 shows as 0 and 250 as 100.
    const struct { int32_t Percent, Shown; } Cases[] = {{-1, 0}, {0, 0}, {42, 42}, {100, 100}, {250, 100}};
    for (const auto& C : Cases) {
        Window.ThreadProgress(nullptr, C.Percent, 7, L"C:\\Users\\u\\Cookies\\index.dat");
        EXPECT_EQ(Window.ProgressBar1->Position(), C.Shown) << C.Percent;
    }
    EXPECT_EQ(Window.Label1->Caption(), L"C:\\Users\\u\\Cookies\\index.dat");
    EXPECT_EQ(Window.Label3->Caption(), L"7");
    // An empty path and a count of 0 must replace the earlier texts, not leave them standing.
    Window.ThreadProgress(nullptr, 0, 0, L"");
    EXPECT_EQ(Window.Label1->Caption(), L"");
    EXPECT_EQ(Window.Label3->Caption(), L"0");
}

} // namespace
