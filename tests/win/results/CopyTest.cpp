/*
 * Checks what the results window's copy commands put on the clipboard, and when those commands can
 * be used. The fixture hands the window a finished reading of five entries; its tests then select
 * rows, click menu items and compare the clipboard with lines built from the tree's own cells. The
 * function that builds the copied text is also called without a window, to see how it treats tabs
 * and line breaks inside an address. The clipboard keeps its text between commands, so an
 * expectation depends on the last command that wrote to it.
 */
#include <gtest/gtest.h>

#include "ResultsTestSupport.h"
#include "forms/Clipboard.h"
#include "results/CellText.h"
#include "results/CopiedRows.h"

namespace {

// At 321 characters, 21 before the run of x, this address tells a copy of the entry's address from
// a copy of the text its cell shows.
const std::wstring LongUrl = L"http://today.example/" + std::wstring(300, L'x');

// Two groups: Today (three entries, the first with an address longer than its cell) and Older (two).
struct TCopyingWindow : ::testing::Test {
    TOrdanel2 Window{nullptr};
    TGroupedVirtualStringTree& Tree = *Window.GVST;

    void SetUp() override {
        // Date values count in days, so a millisecond is 1/86400000. The three recent entries get
        // distinct times, each a millisecond before the last, in the order the tests expect their
        // rows.
        const double Now = NowDateValue(), Ms = 1.0 / 86400000;
        TUrlEntryStore Entries = MakeEntries({
            {LongUrl, Now, At(2020, 1, 2, 3, 4, 5)},
            {L"http://today.example/two", Now - Ms, 0},
            {L"http://today.example/three", Now - 2 * Ms, At(2021, 6, 7)},
            {L"http://old.example/keep", At(2010, 5, 2, 10, 0, 0), At(2010, 5, 1)},
            {L"http://gone.test/drop", At(2010, 5, 1, 9, 0, 0), 0},
        });
        Window.ThreadDoneEx(nullptr, Entries, 0);
        // A known text to start from: a command that wrongly copies nothing leaves it in place,
        // and the comparison fails.
        forms::SetClipboardText(L"left from before");
    }

    // Index counts from 0 along the top rows, so Group(1) takes one step from the first. Entry
    // counts the same way among a group's children.
    vtree::PVirtualNode Group(int Index) {
        vtree::PVirtualNode Node = Tree.GetFirst();
        while (Index-- > 0)
            Node = Tree.GetNextSibling(Node);
        return Node;
    }
    vtree::PVirtualNode Entry(int GroupIndex, int Index) {
        vtree::PVirtualNode Node = Tree.GetFirstChild(Group(GroupIndex));
        while (Index-- > 0)
            Node = Tree.GetNextSibling(Node);
        return Node;
    }
    // The line Copy makes of a row: the whole address, then the time texts its cells show.
    std::wstring Line(vtree::PVirtualNode Node, const std::wstring& Address) {
        return Address + L"\t" + Tree.GetText(Node, 1) + L"\t" + Tree.GetText(Node, 2) + L"\r\n";
    }
};

TEST_F(TCopyingWindow, CopiesEachSelectedEntryOnceInTheTreesOrderAsTheCellsShowIt) {
    // An entry, and a group row standing for its entries.
    Tree.SetSelected(Entry(0, 2), true);
    Tree.SetSelected(Group(1), true);
    Window.mnuCopy->Click();
    EXPECT_EQ(forms::ClipboardText(), Line(Entry(0, 2), L"http://today.example/three") +
                                          Line(Entry(1, 0), L"http://old.example/keep") +
                                          Line(Entry(1, 1), L"http://gone.test/drop"));

    // The filter hides one entry of the Older group; an entry selected itself and through its group
    // is copied once.
    Window.SetFilterText(L"example");
    // Rows are selected from the bottom up, and an entry before its own group, so a copy made in
    // order of selection would begin with the Older entry and fail.
    Tree.SetSelected(Group(1), true);
    Tree.SetSelected(Entry(0, 1), true);
    Tree.SetSelected(Group(0), true);
    Window.mnuCopy->Click();
    EXPECT_EQ(forms::ClipboardText(), Line(Entry(0, 0), LongUrl) +
                                          Line(Entry(0, 1), L"http://today.example/two") +
                                          Line(Entry(0, 2), L"http://today.example/three") +
                                          Line(Entry(1, 0), L"http://old.example/keep"));
    EXPECT_NE(Tree.GetText(Entry(0, 0), 1), L"") << "a time is shown and copied";

    Window.mnuCopyAddress->Click();
    EXPECT_EQ(forms::ClipboardText(), LongUrl +
                                          L"\r\nhttp://today.example/two\r\nhttp://today.example/three\r\n"
                                          L"http://old.example/keep\r\n");

    // The clipboard still holds the bare addresses of the command before, so a Copy that wrote
    // anything, even an empty text, would show here.
    Tree.ClearSelection();
    Window.mnuCopy->Click();
    EXPECT_EQ(forms::ClipboardText(), LongUrl +
                                          L"\r\nhttp://today.example/two\r\nhttp://today.example/three\r\n"
                                          L"http://old.example/keep\r\n")
        << "nothing selected leaves the clipboard alone";
}

TEST_F(TCopyingWindow, SelectAllTakesEveryShownRow) {
    Window.SetFilterText(L"today");
    Window.mnuSelectAll->Click();
    Window.mnuCopyAddress->Click();
    EXPECT_EQ(forms::ClipboardText(),
              LongUrl + L"\r\nhttp://today.example/two\r\nhttp://today.example/three\r\n");
}

TEST(CopiedRows, ATabOrLineBreakInAFieldBecomesASpaceSoEveryRowKeepsItsLineAndColumns) {
    const struct {
        const wchar_t* Address;
        // Each tab, carriage return or line feed gives one space of its own: CR LF becomes two,
        // and one at either end is kept and not trimmed.
        const wchar_t* Copied;
    } Cases[] = {
        {L"http://tab.example/a\tb", L"http://tab.example/a b"},
        {L"http://crlf.example/\r\nnext", L"http://crlf.example/  next"},
        {L"http://lf.example/\n", L"http://lf.example/ "},
        {L"\thttp://leading.example/", L" http://leading.example/"},
        {L"http://plain.example/?a=1&b=2", L"http://plain.example/?a=1&b=2"},
    };
    std::vector<TEntrySpec> Specs;
    for (const auto& Case : Cases)
        Specs.push_back({Case.Address, At(2020, 1, 2), At(2019, 3, 4)});
    const TUrlEntryStore Store = MakeEntries(Specs);
    // These are pointers into Store, which therefore has to outlive them and stay unchanged until
    // both texts are made.
    std::vector<const TUrlEntry*> Entries;
    for (const TUrlEntry& Entry : Store)
        Entries.push_back(&Entry);

    // The copied columns run opposite to the spec's fields: the third field, 2019, comes first and
    // the second, 2020, last.
    const std::wstring Times = L"\t" + TimeCellText(At(2019, 3, 4)) + L"\t" + TimeCellText(At(2020, 1, 2));
    std::wstring Rows, Addresses;
    for (const auto& Case : Cases) {
        Rows += Case.Copied + Times + L"\r\n";
        Addresses += Case.Copied + std::wstring(L"\r\n");
    }
    EXPECT_EQ(CopiedRowsText(Entries, false), Rows);
    EXPECT_EQ(CopiedRowsText(Entries, true), Addresses);
}

TEST(ResultsWindowCommands, WaitForAFinishedReading) {
    TOrdanel2 Window(nullptr);
    for (forms::TMenuItem* Item :
         {Window.mnuCopy, Window.mnuCopyAddress, Window.mnuSelectAll, Window.mnuSaveList})
        EXPECT_FALSE(Item->Enabled());
    // An empty list is enough: the commands wait for a reading to end, not for rows to work on.
    TUrlEntryStore None;
    Window.ThreadDoneEx(nullptr, None, 0);
    for (forms::TMenuItem* Item :
         {Window.mnuCopy, Window.mnuCopyAddress, Window.mnuSelectAll, Window.mnuSaveList})
        EXPECT_TRUE(Item->Enabled());
    EXPECT_EQ(forms::ShortCutToText(Window.mnuCopy->ShortCut()), L"Ctrl+C");
    EXPECT_EQ(forms::ShortCutToText(Window.mnuSaveList->ShortCut()), L"Ctrl+S");
}

} // namespace
