#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "AppDriver.h"
#include "forms/Clipboard.h"

namespace e2e {
namespace {

std::string FileBytes(const std::wstring& Path) {
    std::ifstream In(std::filesystem::path(Path), std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}

std::wstring Widened(const std::string& Utf8) {
    std::wstring Wide(Utf8.size(), L'\0');
    Wide.resize(static_cast<size_t>(MultiByteToWideChar(
        CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), Wide.data(), static_cast<int>(Wide.size()))));
    return Wide;
}

// The lines of a text whose every line ends with CR LF.
std::vector<std::wstring> LinesOf(const std::wstring& Text) {
    std::vector<std::wstring> Lines;
    for (size_t At = 0, End; (End = Text.find(L"\r\n", At)) != std::wstring::npos; At = End + 2)
        Lines.push_back(Text.substr(At, End - At));
    return Lines;
}

std::vector<std::wstring> FieldsOf(const std::wstring& Line) {
    std::vector<std::wstring> Fields;
    std::wistringstream In(Line);
    for (std::wstring Field; std::getline(In, Field, L'\t');)
        Fields.push_back(Field);
    if (!Line.empty() && Line.back() == L'\t')
        Fields.emplace_back();
    return Fields;
}

// The first reading has ended when the results window's caption tells what it found.
bool WaitForFinishedReading(TApp& App) {
    return WaitUntil([&] { return App.ResultsCaption().find(L" - Found ") != std::wstring::npos; }, 60s);
}

// Presses Ctrl+C and reads back what the program put on the clipboard.
std::vector<std::wstring> CopyWithCtrlC() {
    const std::wstring Before = L"(nothing copied yet)";
    forms::SetClipboardText(Before);
    TApp::PressKeys({VK_CONTROL, 'C'});
    std::wstring Text = Before;
    WaitUntil([&] { return (Text = forms::ClipboardText()) != Before; }, 10s);
    return LinesOf(Text);
}

// Where rows of the results tree are on the screen: a point in a row, and the rows' height.
struct TRowsArea {
    int Left, Top, Height;
    POINT Row(int Y) const { return {Left + 60, Top + Y}; }
};

TRowsArea RowsArea(TApp& App) {
    const RECT Tree = Find(App.ReadMain(), {.Role = ROLE_SYSTEM_OUTLINE}).Screen;
    return {Tree.left, Tree.top, Tree.bottom - Tree.top};
}

// Whether the filter has narrowed the tree's rows, of which there were Unfiltered, to those holding Text:
// fewer rows, and every entry row among them (group rows are of level 0) holding it.
bool ShowsOnlyRowsHolding(HWND Tree, const std::wstring& Text, long Unfiltered) {
    const TClient Rows(Tree);
    const long Count = Rows.Count();
    if (Count >= Unfiltered)
        return false;
    for (long Id = 1; Id <= Count; ++Id)
        if (Rows.Value(Id) != L"0" && Rows.Name(Id).find(Text) == std::wstring::npos)
            return false;
    return true;
}

bool MenuShown(TApp& App, TDuration Timeout) {
    return App.WaitForWindow(nullptr, L"#32768", Timeout) != nullptr;
}

TEST(CopyAndSave, CtrlCCopiesTheSelectedRowsInTheTreesOrderAsTabSeparatedLines) {
    const std::vector<std::wstring> Exported = LinesOf(Widened(FileBytes(Environment(L"E2E_EXPORTED_TSV"))));
    ASSERT_GT(Exported.size(), 10u) << "run-e2e.sh writes the exporter's output for the demo files";
    TApp App;
    ASSERT_NE(App.MainWindow(), nullptr);
    ASSERT_TRUE(WaitForFinishedReading(App));
    // Tall enough to show a second period's group row below the first period's entries.
    ShowWindow(App.MainWindow(), SW_MAXIMIZE);
    SetForegroundWindow(App.MainWindow());
    ASSERT_TRUE(WaitUntil(
        [&] { return IsZoomed(App.MainWindow()) && GetForegroundWindow() == App.MainWindow(); }, 10s));
    const TRowsArea Rows = RowsArea(App);

    // Every row: address, last-modified text and last-accessed text, in the exporter's order.
    TApp::MouseClickAt(Rows.Row(4));
    TApp::PressKeys({VK_CONTROL, 'A'});
    const std::vector<std::wstring> All = CopyWithCtrlC();
    ASSERT_EQ(All.size(), Exported.size() - 1);
    for (size_t i = 0; i < All.size(); ++i) {
        const std::vector<std::wstring> Fields = FieldsOf(All[i]), Row = FieldsOf(Exported[i + 1]);
        ASSERT_EQ(Fields.size(), 3u) << testing::PrintToString(All[i]);
        EXPECT_EQ(Fields[0], Row.at(0));
        // A cell shows no time (0) as the day the date values count from.
        for (const int Time : {1, 2})
            EXPECT_EQ(!Row.at(Time).empty(),
                      Fields[Time].find(L"1899") == std::wstring::npos && !Fields[Time].empty())
                << testing::PrintToString(All[i]);
    }

    // What each row copies alone, found by pressing on it (a press at the last place waits, so as not to
    // make a double-click, which folds a group): a group row copies its entries, the first the first
    // of the list; an entry row copies its own line.
    Sleep(GetDoubleClickTime() + 200);
    std::vector<std::pair<int, std::vector<std::wstring>>> Probed;
    for (int Y = 4; Y < Rows.Height - 40; Y += 9) {
        TApp::MouseClickAt(Rows.Row(Y));
        Probed.emplace_back(Y, CopyWithCtrlC());
    }
    ASSERT_GT(Probed.front().second.size(), 1u);
    EXPECT_TRUE(std::equal(Probed.front().second.begin(), Probed.front().second.end(), All.begin()));
    // The lowest group row on the screen and two entries outside it, each with a line of its own (the
    // demo files hold some addresses twice with the same times).
    const auto Group =
        std::find_if(Probed.rbegin(), Probed.rend(), [](const auto& P) { return P.second.size() > 1; });
    std::vector<int> Picked;
    std::set<std::wstring> Entries;
    for (const auto& [Y, Lines] : Probed)
        if (Lines.size() == 1 && Picked.size() < 2 && std::count(All.begin(), All.end(), Lines[0]) == 1 &&
            std::find(Group->second.begin(), Group->second.end(), Lines[0]) == Group->second.end() &&
            Entries.insert(Lines[0]).second)
            Picked.push_back(Y);
    ASSERT_EQ(Picked.size(), 2u);

    // The group and the two entries, with Ctrl: each entry once, in the tree's order.
    TApp::MouseClickAt(Rows.Row(Group->first));
    for (int Y : Picked)
        TApp::MouseClickAt(Rows.Row(Y), false, {VK_CONTROL});
    std::vector<std::wstring> Expected;
    for (const std::wstring& Line : All)
        if (Entries.count(Line) ||
            std::find(Group->second.begin(), Group->second.end(), Line) != Group->second.end())
            Expected.push_back(Line);
    ASSERT_EQ(Expected.size(), Group->second.size() + 2);
    EXPECT_EQ(CopyWithCtrlC(), Expected);

    // The context menu opens on the selection at the mouse; its "Copy address" takes the addresses.
    TApp::MouseClickAt(Rows.Row(Picked[0]), true);
    ASSERT_TRUE(MenuShown(App, 5s));
    Screenshot(L"context-menu");
    forms::SetClipboardText(L"");
    TApp::PressKeys({'A'});
    std::vector<std::wstring> Addresses;
    WaitUntil([&] { return !(Addresses = LinesOf(forms::ClipboardText())).empty(); }, 10s);
    ASSERT_EQ(Addresses.size(), Expected.size());
    for (size_t i = 0; i < Expected.size(); ++i)
        EXPECT_EQ(Addresses[i], FieldsOf(Expected[i])[0]);

    // Shift+F10 and the Menu key open it too.
    for (const std::initializer_list<WORD> Keys :
         {std::initializer_list<WORD>{VK_SHIFT, VK_F10}, {VK_APPS}}) {
        TApp::PressKeys(Keys);
        EXPECT_TRUE(MenuShown(App, 5s));
        TApp::PressKeys({VK_ESCAPE});
        EXPECT_TRUE(WaitUntil([&] { return !MenuShown(App, 0ms); }, 5s));
    }
    PostMessageW(App.MainWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(App.WaitForExit(15s), 0u);
}

// Saves through the Save dialog that Ctrl+S opens, into a file of the temporary folder.
std::wstring SaveWithCtrlS(TApp& App, const wchar_t* Name) {
    wchar_t Temp[MAX_PATH];
    const std::wstring Path = std::wstring(Temp, GetTempPathW(MAX_PATH, Temp)) + Name;
    DeleteFileW(Path.c_str());
    TApp::PressKeys({VK_CONTROL, 'S'});
    HWND Dialog = App.WaitForWindow(nullptr, L"#32770");
    EXPECT_NE(Dialog, nullptr) << "no save dialog";
    if (!Dialog)
        return Path;
    // The file name box: a combo box in the Explorer-style dialog, an edit in the old one.
    if (!SetDlgItemTextW(Dialog, 1148, Path.c_str()))
        SetDlgItemTextW(Dialog, 1152, Path.c_str());
    PostMessageW(Dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_TRUE(WaitUntil([&] { return GetFileAttributesW(Path.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20s));
    return Path;
}

TEST(CopyAndSave, SaveListAsWritesWhatTheExporterWritesAndWithAFilterOnlyTheRowsShown) {
    const std::string Exported = FileBytes(Environment(L"E2E_EXPORTED_CSV"));
    ASSERT_GT(Exported.size(), 100u) << "run-e2e.sh writes the exporter's output for the demo files";
    TApp App;
    ASSERT_NE(App.MainWindow(), nullptr);
    ASSERT_TRUE(WaitForFinishedReading(App));
    SetForegroundWindow(App.MainWindow());
    TApp::MouseClickAt(RowsArea(App).Row(4));

    const std::wstring All = SaveWithCtrlS(App, L"ordanel-e2e-list.csv");
    EXPECT_EQ(FileBytes(All), Exported);

    // The filter box has the focus: Ctrl+S is the main menu's there.
    const TElement Filter = Find(App.ReadMain(), {.Class = L"Edit", .Name = L"Filter"});
    TApp::MouseClickAt(TApp::Centre(Filter.Screen));
    const HWND Tree = Find(App.ReadMain(), {.Role = ROLE_SYSTEM_OUTLINE}).Window;
    const long Unfiltered = TClient(Tree).Count();
    TApp::TypeInto(Filter.Window, L"weather");
    ASSERT_TRUE(WaitUntil([&] { return ShowsOnlyRowsHolding(Tree, L"weather", Unfiltered); }, 10s));
    const std::wstring Shown = SaveWithCtrlS(App, L"ordanel-e2e-weather.csv");
    std::istringstream Lines(Exported);
    std::string Expected, Line;
    std::getline(Lines, Line);
    Expected = Line + "\n";
    while (std::getline(Lines, Line))
        if (Line.find("weather") != std::string::npos)
            Expected += Line + "\n";
    EXPECT_EQ(FileBytes(Shown), Expected);
    EXPECT_EQ(std::count(Expected.begin(), Expected.end(), '\n'), 2);
    PostMessageW(App.MainWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(App.WaitForExit(15s), 0u);
}

} // namespace
} // namespace e2e
