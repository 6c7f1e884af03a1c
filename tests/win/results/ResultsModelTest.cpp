// The results' model with no window: order, groups, the filter text and the chosen days.
#include <gtest/gtest.h>

#include <tuple>

#include "ResultsTestSupport.h"
#include "results/ActivityStrip.h"
#include "results/ResultsModel.h"
#include "support/IndexDatWriter.h"
#include "support/TempFolder.h"

namespace {

// A fixed moment in place of the clock: 17 December 2026 is today and the 16th yesterday, whenever
// the tests run.
const double Now = At(2026, 12, 17, 15);

// Copies the addresses out in the order given, so that one comparison checks both which entries
// are shown and their order.
std::vector<std::wstring> Addresses(const std::vector<const TUrlEntry*>& Entries) {
    std::vector<std::wstring> Out;
    for (const TUrlEntry* Entry : Entries)
        Out.push_back(Entry->Url.Wide());
    return Out;
}

// A value that DayOf refuses fails the test that asked, and 0 is returned.
int64_t Day(double Value) {
    int64_t Out = 0;
    EXPECT_TRUE(TActivityStrip::DayOf(Value, Out));
    return Out;
}

// Each test starts with four entries already taken over and grouped, with no filter text and all
// days shown.
struct ResultsModel : ::testing::Test {
    TResultsModel Model;

    // Takes over entries in no order: two of yesterday, one of today, one of long ago.
    void SetUp() override {
        TUrlEntryStore Entries = MakeEntries({
            {L"http://old.example/", At(2020, 1, 1)},
            {L"http://Yesterday.example/b", At(2026, 12, 16, 9)},
            {L"http://today.example/caf\u00e9", At(2026, 12, 17, 10)},
            {L"http://yesterday.example/a", At(2026, 12, 16, 20)},
        });
        // TakeOver comes first and Group second: entries taken over have no rows until they are
        // grouped. The list holds the path of each source, which SourceOf looks up for an entry.
        ASSERT_TRUE(Model.TakeOver(Entries, {L"C:\\a\\index.dat"}, 1252));
        Model.Group(Now);
    }

    // Collects what the model reports as (group, index, now shown). Rows whose state stays the
    // same are not reported, so the result is the difference from the previous Apply.
    std::vector<std::tuple<size_t, size_t, bool>> Apply() {
        std::vector<std::tuple<size_t, size_t, bool>> Changes;
        Model.Apply(
            [&](size_t Group, size_t Index, bool Shown) { Changes.emplace_back(Group, Index, Shown); });
        return Changes;
    }
};

TEST_F(ResultsModel, TakesEntriesOverNewestFirstInRunsOfOnePeriod) {
    ASSERT_EQ(Model.Groups().size(), 3u);
    EXPECT_EQ(Model.Groups()[0].Period, dpToday);
    EXPECT_EQ(Model.Groups()[1].Period, dpYesterday);
    EXPECT_EQ(Model.Groups()[2].Period, dpOlder);
    EXPECT_EQ(Model.GroupSize(1), 2u);
    // Within a group the newer entry comes first, 20 o'clock before 9 o'clock, although they were
    // handed over the other way round.
    EXPECT_EQ(Model.EntryAt(1, 0)->Url.Wide(), L"http://yesterday.example/a");
    EXPECT_EQ(Model.EntryAt(1, 1)->Url.Wide(), L"http://Yesterday.example/b");
    // An index or group just past the end gives null.
    EXPECT_EQ(Model.EntryAt(1, 2), nullptr);
    EXPECT_EQ(Model.EntryAt(3, 0), nullptr);
    EXPECT_EQ(Model.ShownEntries().size(), 4u);
    EXPECT_EQ(Model.SourceOf(*Model.EntryAt(0, 0)), L"C:\\a\\index.dat");
    EXPECT_EQ(Model.CodePage(), 1252u);

    // The next reading's entries take the place of these, rows and all.
    TUrlEntryStore Next = MakeEntries({{L"http://next/", At(2026, 12, 17, 11)}});
    // No source paths are passed this time, so the lookup below has nothing to find and gives an
    // empty text.
    ASSERT_TRUE(Model.TakeOver(Next, {}, 0));
    EXPECT_TRUE(Model.Groups().empty());
    EXPECT_TRUE(Model.ShownEntries().empty()) << "no rows until they are grouped";
    Model.Group(Now);
    EXPECT_EQ(Addresses(Model.ShownEntries()), std::vector<std::wstring>{L"http://next/"});
    EXPECT_EQ(Model.SourceOf(*Model.EntryAt(0, 0)), L"") << "a source the reading did not name";
}

TEST_F(ResultsModel, TellsEachChangedRowInOrderAndCountsWhatEachGroupShows) {
    ASSERT_TRUE(Model.SetFilterText(L"YESTERDAY"));
    // Both of yesterday's addresses contain the text in some mix of cases and stay shown, so only
    // the rows of today and of 2020 are reported, as hidden.
    EXPECT_EQ(Apply(), (std::vector<std::tuple<size_t, size_t, bool>>{{0, 0, false}, {2, 0, false}}));
    EXPECT_EQ(Model.ShownInGroup(0), 0u);
    EXPECT_EQ(Model.ShownInGroup(1), 2u);
    EXPECT_FALSE(Model.Shown(0, 0));
    EXPECT_TRUE(Model.Shown(1, 1));

    // Case alone, in ASCII letters, changes nothing; a letter beyond ASCII does.
    EXPECT_FALSE(Model.SetFilterText(L"yesterday"));
    ASSERT_TRUE(Model.SetFilterText(L"CAF\u00c9"));
    EXPECT_EQ(Apply(),
              (std::vector<std::tuple<size_t, size_t, bool>>{{0, 0, true}, {1, 0, false}, {1, 1, false}}));
    EXPECT_EQ(Addresses(Model.ShownEntries()), std::vector<std::wstring>{L"http://today.example/caf\u00e9"});

    ASSERT_TRUE(Model.SetFilterText(L""));
    // One of the four rows was shown, so clearing the text brings back the other three.
    EXPECT_EQ(Apply().size(), 3u);
    EXPECT_EQ(Model.ShownEntries().size(), 4u);
}

TEST_F(ResultsModel, ChosenDaysNarrowTheTextsRowsUntilAllDaysAreShown) {
    const int64_t Yesterday = Day(At(2026, 12, 16));
    // Both ends of the range are included: the same day given twice chooses that one day.
    Model.ChooseDays(Yesterday, Yesterday);
    Apply();
    EXPECT_EQ(Addresses(Model.ShownEntries()),
              (std::vector<std::wstring>{L"http://yesterday.example/a", L"http://Yesterday.example/b"}));

    // The text and the days apply together; a row must satisfy both to be shown.
    Model.SetFilterText(L"/b");
    Apply();
    EXPECT_EQ(Addresses(Model.ShownEntries()), std::vector<std::wstring>{L"http://Yesterday.example/b"});

    Model.ShowAllDays();
    // All four addresses contain this text, so a row missing now could only be held back by the
    // days.
    Model.SetFilterText(L"example/");
    Apply();
    EXPECT_EQ(Model.ShownEntries().size(), 4u);

    // A new grouping starts with every day.
    Model.ChooseDays(Yesterday, Yesterday);
    // Yesterday is chosen again without an Apply in between; Group drops the choice, and all four
    // rows are shown.
    Model.Group(Now);
    Apply();
    EXPECT_EQ(Model.ShownEntries().size(), 4u);
}

TEST(ResultsModelKinds, AFilterTextThatNamesAKindOfFileInWholeWordsShowsThatKindsRows) {
    // A cookie, a cache and a copied file whose path does not tell its kind: its first record, read again
    // from the file, tells it is the main history's.
    TTempFolder Temp;
    const std::wstring Copied = (Temp / "copy.dat").wstring();
    TIndexDatWriter().Url("Visited: someone@http://visited.example/").Save((Temp / "copy.dat").string());
    TUrlEntryStore Entries = MakeEntries({
        {L"someone@cookie.example/", At(2026, 12, 17, 10)},
        {L"http://cached.example/", At(2026, 12, 17, 9)},
        {L"http://visited.example/", At(2026, 12, 17, 8)},
    });
    // Source is an index into the list of paths given to TakeOver below, so the order of that list
    // must match.
    Entries[0].Source = 0;
    Entries[1].Source = 1;
    Entries[2].Source = 2;
    Entries[2].SetFileOffset(0);
    TResultsModel Model;
    ASSERT_TRUE(Model.TakeOver(
        Entries, {L"C:\\p\\Cookies\\index.dat", L"C:\\p\\Content.IE5\\index.dat", Copied}, 1252));
    Model.Group(Now);
    // A row is shown if its address contains the text or if the text names its kind. "Cookies" is
    // in no address, as the cookie's has only "cookie.", so that row is found by its kind; "cook"
    // finds it by its address. "story" is only a part of "history" and in no address, so it finds
    // nothing.
    const struct {
        const wchar_t* Text;
        std::vector<std::wstring> Shown;
    } Cases[] = {
        {L"Cookies", {L"someone@cookie.example/"}},
        {L"CACHE", {L"http://cached.example/"}},
        {L"history", {L"http://visited.example/"}},
        {L"example", {L"someone@cookie.example/", L"http://cached.example/", L"http://visited.example/"}},
        {L"daily", {}},
        // part of a word names no kind: these are typed on the way to an address
        {L"c", {L"someone@cookie.example/", L"http://cached.example/"}},
        {L"cook", {L"someone@cookie.example/"}},
        {L"story", {}},
        {L"", {L"someone@cookie.example/", L"http://cached.example/", L"http://visited.example/"}},
    };
    for (const auto& C : Cases) {
        Model.SetFilterText(C.Text);
        // No callback is needed when only the final state matters. The cases run on one model, so
        // each starts from the rows the previous one left shown.
        Model.Apply(nullptr);
        EXPECT_EQ(Addresses(Model.ShownEntries()), C.Shown) << testing::PrintToString(std::wstring(C.Text));
    }
}

} // namespace
