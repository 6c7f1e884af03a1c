#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>

#include <string>

#include "AppDriver.h"

namespace e2e {
namespace {

TElements WaitForReading(TApp& App) {
    WaitUntil([&] { return App.ResultsCaption().find(L" - Found ") != std::wstring::npos; }, 60s);
    return App.ReadMain();
}

// The details pane as a screen reader finds it: an edit box named Details.
const TWanted DetailsPane{.Class = L"Edit", .Name = L"Details"};

// Whether the pane is shown; a pane that is not there is not.
bool PaneShown(TApp& App) {
    const TElement* Pane = FindIf(App.ReadMain(), DetailsPane);
    return Pane && Pane->Visible();
}

// The demo's main history holds a visit the browser has deleted since: its record is still in the file,
// greyed in the list, told as deleted, and shown whole in the details pane when focused.
TEST(Details, ThePaneShowsTheFocusedRecordAndADeletedOneIsToldAsDeleted) {
    TApp App;
    ASSERT_NE(App.MainWindow(), nullptr);
    const TElements Shown = WaitForReading(App);
    const TClient Tree(Find(Shown, {.Role = ROLE_SYSTEM_OUTLINE}).Window);
    const TClient Pane(Find(Shown, DetailsPane).Window);
    ASSERT_TRUE(Tree && Pane);
    EXPECT_EQ(Pane.Name(), L"Details");
    EXPECT_TRUE(PaneShown(App));

    const long Deleted = Tree.ChildNamed(L"http://www.example.com/account/settings");
    ASSERT_NE(Deleted, 0);
    const std::wstring Description = Tree.Description(Deleted);
    EXPECT_EQ(Description.substr(Description.rfind(L", ") + 2), L"State: deleted") << Description;
    Tree.Select(Deleted, SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION);
    std::wstring Text;
    EXPECT_TRUE(WaitUntil(
        [&] { return (Text = Pane.Value()).rfind(L"Address: http://www.example.com/account", 0) == 0; }, 10s))
        << Text;
    for (const wchar_t* Line :
         {L"\r\nStored as: Visited: demo@http://www.example.com/account/settings\r\n",
          L"\r\nState: deleted\r\n", L"\r\nTitle: Account settings\r\n", L"\r\nHits: 3\r\n",
          L"\r\nAccount: demo\r\n", L"\r\nKind of file: history\r\n", L" (last visit, UTC)\r\n"})
        EXPECT_NE(Text.find(Line), std::wstring::npos)
            << testing::PrintToString(std::wstring(Line)) << " in " << Text;
    Screenshot(L"details-of-a-deleted-record");

    const long Cached = Tree.ChildNamed(L"http://search.example.net/favicon.ico");
    ASSERT_NE(Cached, 0);
    EXPECT_EQ(Tree.Description(Cached).find(L"State:"), std::wstring::npos) << Tree.Description(Cached);
    Tree.Select(Cached, SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION);
    EXPECT_TRUE(WaitUntil(
        [&] {
            return (Text = Pane.Value()).find(L"\r\nCache file: favicon[1].ico\r\n") != std::wstring::npos;
        },
        10s))
        << Text;
    EXPECT_NE(Text.find(L"\r\nKind of file: cache\r\n"), std::wstring::npos) << Text;
    EXPECT_NE(Text.find(L" (when the web server last modified the file, UTC)\r\n"), std::wstring::npos)
        << Text;

    // View > Details hides the pane and shows it again.
    for (const bool Visible : {false, true}) {
        App.ChooseMenu(ViewDetails);
        EXPECT_TRUE(WaitUntil([&] { return PaneShown(App) == Visible; }, 10s));
    }
    PostMessageW(App.MainWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(App.WaitForExit(15s), 0u);
}

} // namespace
} // namespace e2e
