#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>

#include <filesystem>
#include <string>

#include "AppDriver.h"
#include "support/IndexDatWriter.h"

namespace e2e {
namespace {

using W = TIndexDatWriter;

const TWanted DetailsPane{.Class = L"Edit", .Name = L"Details"};
const TWanted Splitter{.Name = L"Details pane height"};
const TWanted WhatWasRead{.NameStart = L"Read: "};

// A collected profile: index.dat files two and three folders down, as an examiner copies them.
std::filesystem::path WriteProfile() {
    wchar_t Temp[MAX_PATH];
    const std::filesystem::path Top =
        std::filesystem::path(std::wstring(Temp, GetTempPathW(MAX_PATH, Temp))) / L"ordanel-e2e-profile";
    std::filesystem::remove_all(Top);
    const std::filesystem::path Cache = Top / L"Local" / L"Content.IE5",
                                History = Top / L"History" / L"History.IE5";
    std::filesystem::create_directories(Cache);
    std::filesystem::create_directories(History);
    W().Url("http://collected.example/a", W::Time(2012, 5, 1), W::Time(2012, 5, 7))
        .Url("http://collected.example/b", W::Time(2012, 5, 2), W::Time(2012, 5, 8))
        .Save((Cache / L"index.dat").string());
    W().Url("Visited: jdoe@http://collected.example/", W::Time(2012, 5, 6, 7), W::Time(2012, 5, 6, 7))
        .Save((History / L"index.dat").string());
    return Top;
}

// The first reading names the account's folders; Read a folder... reads every index.dat file in and
// below the folder chosen, and names it.
TEST(Casework, ReadAFolderReadsEveryIndexDatBelowItAndNamesIt) {
    const std::filesystem::path Profile = WriteProfile();
    TApp App;
    ASSERT_NE(App.MainWindow(), nullptr);
    const TElements First = WaitForReadings(App, 1);
    EXPECT_EQ(Find(First, WhatWasRead).Name, L"Read: the account's folders");

    App.ChooseMenu(ReadAFolder);
    HWND Dialog = App.WaitForWindow(nullptr, L"#32770");
    ASSERT_NE(Dialog, nullptr) << "no folder dialog";
    ChooseInFolderDialog(Dialog, Profile.wstring());
    const TElements Shown = WaitForReadings(App, 2);
    EXPECT_EQ(TextAfter(Shown, L"Items Found:"), L"3");
    EXPECT_EQ(Find(Shown, WhatWasRead).Name, L"Read: " + Profile.wstring());
    const TClient Tree(Find(Shown, {.Role = ROLE_SYSTEM_OUTLINE}).Window);
    ASSERT_TRUE(Tree);
    EXPECT_NE(Tree.ChildNamed(L"http://collected.example/b"), 0);
    Screenshot(L"read-a-folder");
    CloseAndExpectCleanExit(App);
    std::filesystem::remove_all(Profile);
}

RECT ScreenRect(HWND Window) {
    RECT R{};
    GetWindowRect(Window, &R);
    return R;
}

// In a window as large as the screen the splitter gives the pane the room the mouse drags it to, and the
// keyboard moves it a step; the list keeps the rest, and a double click puts the pane back as it was.
TEST(Casework, TheSplitterGivesTheDetailsPaneTheRoomItIsDraggedTo) {
    TApp App;
    ASSERT_NE(App.MainWindow(), nullptr);
    // As large as the screen (a maximised window on a display without a window manager is not drawn
    // whole, which the screenshot would show).
    MoveWindow(App.MainWindow(), 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - 40,
               TRUE);
    const TElements Shown = WaitForReadings(App, 1);
    HWND Pane = Find(Shown, DetailsPane).Window, Bar = Find(Shown, Splitter).Window,
         Tree = Find(Shown, {.Role = ROLE_SYSTEM_OUTLINE}).Window;
    ASSERT_TRUE(Pane && Bar && Tree);
    const auto Height = [](HWND Window) {
        const RECT R = ScreenRect(Window);
        return static_cast<int>(R.bottom - R.top);
    };
    const int Was = Height(Pane), TreeWas = Height(Tree);
    const POINT From = TApp::Centre(ScreenRect(Bar));
    TApp::MouseDrag(From, {From.x, From.y - 200});
    EXPECT_TRUE(WaitUntil([&] { return Height(Pane) == Was + 200; }, 5s)) << Height(Pane) << " from " << Was;
    EXPECT_EQ(Height(Tree), TreeWas - 200);
    EXPECT_EQ(ScreenRect(Bar).bottom, ScreenRect(Pane).top);
    RedrawWindow(App.MainWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Screenshot(L"details-pane-dragged-taller");

    // The drag left the focus on the bar: Up gives the pane a step more, Down takes it back.
    SetForegroundWindow(App.MainWindow());
    TApp::PressKeys({VK_UP});
    EXPECT_TRUE(WaitUntil([&] { return Height(Pane) > Was + 200; }, 5s)) << Height(Pane);
    TApp::PressKeys({VK_DOWN});
    EXPECT_TRUE(WaitUntil([&] { return Height(Pane) == Was + 200; }, 5s)) << Height(Pane);

    // Dragged far down, the pane keeps a line; a double click puts it back at its own height.
    const POINT Now = TApp::Centre(ScreenRect(Bar));
    TApp::MouseDrag(Now, {Now.x, Now.y + 2000});
    EXPECT_TRUE(WaitUntil([&] { return Height(Pane) < Was; }, 5s)) << Height(Pane);
    EXPECT_GT(Height(Pane), 0);
    const POINT Last = TApp::Centre(ScreenRect(Bar));
    TApp::MouseClickAt(Last);
    TApp::MouseClickAt(Last);
    EXPECT_TRUE(WaitUntil([&] { return Height(Pane) == Was; }, 5s)) << Height(Pane) << " for " << Was;
    CloseAndExpectCleanExit(App);
}

} // namespace
} // namespace e2e
