#include <gtest/gtest.h>

#include <algorithm>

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
    // Every seventh row is site3's, 14,286 of them; 1,588 of those end in a number that begins with 1.
    const size_t Expected = 1588;
    Window.SetFilterText(Text.substr(0, 5));
    const size_t Meanwhile = Shown();
    Window.SetFilterText(Text);
    EXPECT_TRUE(Meanwhile == 100000 || Meanwhile == 14286) << Meanwhile;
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

} // namespace
