#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "ResultsTestSupport.h"

namespace {

std::vector<std::wstring> EntryNames(TOrdanel2& Window) {
    std::vector<std::wstring> Names;
    for (const TGroupRow& Row : Rows(Window))
        Names.insert(Names.end(), Row.Names.begin(), Row.Names.end());
    return Names;
}

// A window after one reading.
struct TFilteredWindow : ::testing::Test {
    TTestForm<TOrdanel2> Window{nullptr};

    void Load(const std::vector<TEntrySpec>& Specs) {
        TUrlEntryStore Entries = MakeEntries(Specs);
        Window.ThreadDoneEx(nullptr, Entries, 0);
    }
};

const std::wstring Long = L"http://long.example/" + std::wstring(260, L'x') + L"needle";

TEST_F(TFilteredWindow, FilterCases) {
    Load({
        {L"http://www.Example.com/Path", 5},
        {L"http://other.org/a b", 4},
        {L"http://caf\u00e9.example/", 3},
        {Long, 2},
        {L"http://plain.net/", 1},
    });

    Window.SetFilterText(L"eXaMpLe");
    EXPECT_EQ(EntryNames(Window), (std::vector<std::wstring>{L"http://www.Example.com/Path",
                                                             ThroughAnsi(L"http://caf\u00e9.example/", 255),
                                                             Long.substr(0, 255)}));
    EXPECT_EQ(Window.Label3->Caption(), L"5");

    Window.SetFilterText(L" ");
    EXPECT_EQ(EntryNames(Window), std::vector<std::wstring>{L"http://other.org/a b"});

    Window.SetFilterText(L"needle");
    EXPECT_EQ(EntryNames(Window), std::vector<std::wstring>{Long.substr(0, 255)});

    Window.SetFilterText(L"CAF\u00c9");
    EXPECT_EQ(EntryNames(Window), std::vector<std::wstring>{ThroughAnsi(L"http://caf\u00e9.example/", 255)});

    Window.SetFilterText(L"nowhere");
    EXPECT_TRUE(Rows(Window).empty());
    EXPECT_EQ(Window.GVST->GetNodeAt(10, 10), nullptr) << "no row on screen";
    EXPECT_EQ(Window.Label3->Caption(), L"5");

    Window.SetFilterText(L"");
    EXPECT_EQ(EntryNames(Window).size(), 5u);
    EXPECT_EQ(Window.Label3->Caption(), L"5");
}

TEST_F(TFilteredWindow, OnlyAChangeBeyondAsciiCaseAppliesTheFilterAfresh) {
    // Every filter below matches the one entry. A filter applied afresh shows the list as new, with
    // nothing selected; a change of ASCII case alone leaves the list as it is.
    Load({{L"http://abcdx\u00e9/", 1}});
    const struct {
        const wchar_t* Typed;
        bool Rebuilt;
    } Steps[] = {
        {L"", false},      {L"abc", true},    {L"ABC", false},    {L"aBc", false},
        {L"abcd", true},   {L"abc", true},    {L"", true},        {L"", false},
        {L"\u00e9", true}, {L"\u00c9", true}, {L"x\u00e9", true}, {L"X\u00e9", false},
    };
    for (size_t i = 0; i < std::size(Steps); ++i) {
        const vtree::PVirtualNode Row = Window.GVST->GetFirstChild(Window.GVST->GetFirst());
        ASSERT_FALSE(Window.GVST->IsFiltered(Row)) << "step " << i;
        Window.GVST->SetSelected(Row, true);
        Window.SetFilterText(Steps[i].Typed);
        EXPECT_EQ(!Window.GVST->Selected(Row), Steps[i].Rebuilt) << "step " << i;
    }
}

TEST_F(TFilteredWindow, FilterOutlivesReadingsAndTypingSetsIt) {
    Load({{L"http://keep.me/", 2}, {L"http://drop/", 1}});
    Window.txtFilter->Handle();
    Window.txtFilter->SetText(L"KEEP");
    EXPECT_EQ(EntryNames(Window), std::vector<std::wstring>{L"http://keep.me/"});

    TUrlEntryStore Next = MakeEntries({{L"http://keep.too/", 2}, {L"http://gone/", 1}});
    Window.ThreadDoneEx(nullptr, Next, 0);
    EXPECT_EQ(EntryNames(Window), std::vector<std::wstring>{L"http://keep.too/"});
    EXPECT_EQ(Window.Label3->Caption(), L"2");
}

// Over a reading large enough for the filter to make its copy of the addresses on a thread of its own,
// a text typed at once is answered at once: the list shows every row until the copy is made, then
// exactly the rows of the text as it stands, letters typed meanwhile included; clearing shows every row.
TEST_F(TFilteredWindow, ATextTypedBeforeTheFilterIsReadyShowsItsRowsOnceItIs) {
    std::vector<TEntrySpec> Specs;
    for (int i = 0; i < 100000; ++i)
        Specs.push_back(
            {L"http://site" + std::to_wstring(i % 7) + L".example/" + std::to_wstring(i), 1.0 + i % 30});
    Window.Handle();
    Load(Specs);
    const auto Shown = [this] {
        size_t Count = 0;
        for (vtree::PVirtualNode Node = Window.GVST->GetFirstVisible(); Node;
             Node = Window.GVST->GetNextVisible(Node))
            Count += Node->Parent != Window.GVST->RootNode();
        return Count;
    };
    const std::wstring Text = L"SITE3.example/1";
    size_t Expected = 0;
    for (const TEntrySpec& Spec : Specs)
        Expected += Spec.Url.find(L"site3.example/1") != std::wstring::npos;
    Window.SetFilterText(Text.substr(0, 5));
    const size_t Meanwhile = Shown();
    Window.SetFilterText(Text);
    EXPECT_TRUE(Meanwhile == Specs.size() || Meanwhile == Specs.size() / 7 + 1) << Meanwhile;
    const ULONGLONG Deadline = GetTickCount64() + 30000;
    for (MSG Msg; Shown() != Expected && GetTickCount64() < Deadline;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&Msg);
    }
    ASSERT_EQ(Shown(), Expected);
    for (const std::wstring& Name : EntryNames(Window))
        EXPECT_NE(Name.find(L"site3.example/1"), std::wstring::npos) << Name;
    Window.SetFilterText(L"");
    EXPECT_EQ(Shown(), Specs.size());
}

// Types Typed into Filter, following each change it tells in Shown (only changes may be told), and
// counts the rows then shown or hidden otherwise than a plain search of their lowered addresses says.
size_t WrongRowsAfter(TRowFilter& Filter, const std::wstring& Typed, const std::vector<std::wstring>& Lowered,
                      std::vector<bool>& Shown) {
    const std::wstring Text = LowerCase(Typed);
    size_t Told = 0;
    Filter.Apply(Text, [&](size_t Row, bool Now) {
        Told += Shown[Row] == Now;
        Shown[Row] = Now;
    });
    size_t Wrong = Told;
    for (size_t Row = 0; Row < Lowered.size(); ++Row)
        Wrong += Shown[Row] != (Lowered[Row].find(Text) != std::wstring::npos);
    return Wrong;
}

// The filter's rows against a plain search of each lowered address, over thousands of addresses of
// every length, empty ones too, so that matches, row ends and short rows fall at every place of a
// sixteen-byte step.
// Typing on from a text searches only its matches; the other steps search everything. Beyond ASCII
// every unit takes two or three bytes, and the letters chosen share bytes: the second bytes of U+0436
// and U+00F6, the second and third of U+20AC, U+2082 and U+0282; halves of a pair and a lone half.
// Some take bytes of another number once lowered: the Kelvin sign (three bytes, one lowered), U+023A
// (two bytes, three lowered).
TEST(RowFilter, ShowsExactlyTheRowsWhoseAddressHoldsTheText) {
    const std::wstring Letters = L"abAB./-";
    const std::wstring Beyond = L"\u0436\u0416\u00f6\u00d6\u20ac\u2082\u0282\xD83D\xDE00\u212a\u023a";
    // Every address within Latin-1; a few beyond it; every other one beyond it.
    for (const int Kind : {0, 1, 2}) {
        const bool Narrow = Kind == 0;
        std::mt19937 Random(7);
        TUrlEntryStore Store;
        std::vector<std::wstring> Lowered;
        for (int i = 0; i < 4000; ++i) {
            std::wstring Url(1 + Random() % 70, L' ');
            for (wchar_t& c : Url)
                c = Letters[Random() % Letters.size()];
            if (i % 50 == 0) // a zero cannot end a row early
                Url[Random() % Url.size()] = i % 100   ? L'\u00c9'
                                             : Narrow  ? L'\u00ff'
                                             : i % 200 ? L'\u0416'
                                                       : L'\0';
            if (Kind == 2 && i % 2 == 0)
                for (int Times = 0; Times < 3; ++Times)
                    Url[Random() % Url.size()] = Beyond[Random() % Beyond.size()];
            if (i % 37 < 3) // runs of empty rows, whose zeros lie side by side
                Url.clear();
            Store.Add(Url);
            Lowered.push_back(LowerCase(Url));
        }
        // Blocks that hold a few rows each, or one row too long for them; and the usual ones.
        for (const size_t BlockBytes : {size_t{100}, size_t{4} << 20}) {
            TRowFilter Filter(BlockBytes);
            Filter.Reset(Store);
            std::vector<bool> Shown(Store.size(), true);
            for (const std::wstring Typed : {L"a",
                                             L"ab",
                                             L"aba",
                                             L"abab",
                                             L"b.",
                                             L"ab.",
                                             L"-ab.",
                                             L"b./a-",
                                             L"",
                                             L"B",
                                             L"BB",
                                             L"\u00e9",
                                             L"\u00e9a",
                                             L"zz",
                                             L"a",
                                             L"\u0436",
                                             L"/-./",
                                             L"abababababababababab",
                                             L"\u00f6",
                                             L"\u20ac",
                                             L"\u2082",
                                             L"\u0282",
                                             L"\u0436\u00f6",
                                             L"a\u2082",
                                             L"\xD83D\xDE00",
                                             L"\xDE00",
                                             L"\xD83D",
                                             L"k",
                                             L"\u212a",
                                             L"\u023a"}) {
                EXPECT_EQ(WrongRowsAfter(Filter, Typed, Lowered, Shown), 0u)
                    << "rows of kind " << Kind << ", blocks of " << BlockBytes << ", filter "
                    << testing::PrintToString(Typed);
            }
        }
    }
}

// Enough rows to be lowered on a thread of their own and searched in two halves of the blocks at once:
// every row is still found where it is, under texts that match many rows, a few, and rows on both sides
// of the middle, typed on and afresh.
TEST(RowFilter, FindsEveryRowOfAReadingLoweredOnAThreadOfItsOwn) {
    TUrlEntryStore Store;
    std::vector<std::wstring> Lowered;
    for (int i = 0; i < 100001; ++i) {
        const std::wstring Url = L"http://Site" + std::to_wstring(i % 7) +
                                 (i % 3 ? L".example/" : L".\u041f\u0420/") + std::to_wstring(i) + L"#";
        Store.Add(Url);
        Lowered.push_back(LowerCase(Url));
    }
    for (const size_t BlockBytes : {size_t{1000}, size_t{4} << 20}) {
        { // gone, and started over, while the lowering runs
            TRowFilter Gone(BlockBytes);
            Gone.Reset(Store);
            Gone.Apply(L"", nullptr);
        }
        TRowFilter Filter(BlockBytes);
        Filter.Reset(Store);
        Filter.Apply(L"", nullptr);
        Filter.Reset(Store);
        std::vector<bool> Shown(Store.size(), true);
        for (const std::wstring Typed : {L"site3", L"site3.\u043f", L"/5000", L"/50000", L"/50000#", L"0#",
                                         L"", L"\u0440/4", L"http", L"zz"}) {
            EXPECT_EQ(WrongRowsAfter(Filter, Typed, Lowered, Shown), 0u)
                << "blocks of " << BlockBytes << ", filter " << testing::PrintToString(Typed);
        }
    }
}

} // namespace
