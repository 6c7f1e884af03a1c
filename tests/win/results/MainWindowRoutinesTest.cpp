#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <utility>

#include "ResultsTestSupport.h"
#include "app/frmMain.h"

namespace {

using forms::TColor;

TEST(MainWindow, BrightnessAndContrastTextColour) {
    const struct {
        uint32_t Color;
        int Brightness;
        uint32_t Text;
    } Cases[] = {
        {RGB(25, 93, 163), 80, 0xFFFFFF},
        {RGB(128, 128, 128), 128, 0x000000},
        {RGB(127, 127, 127), 127, 0xFFFFFF},
        {RGB(0, 0, 0), 0, 0xFFFFFF},
        {RGB(255, 255, 255), 255, 0x000000},
        {RGB(255, 0, 0), 76, 0xFFFFFF},
        {RGB(0, 255, 0), 150, 0x000000},
        {RGB(0, 0, 255), 27, 0xFFFFFF},
        // A system colour constant is taken as it is stored: 0xFF00000F has R = 15, G = B = 0.
        {0xFF00000Fu, 4, 0xFFFFFF},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(BrightnessOf(static_cast<TColor>(C.Color)), C.Brightness) << std::hex << C.Color;
        EXPECT_EQ(static_cast<uint32_t>(ContrastTextColor(static_cast<TColor>(C.Color))), C.Text)
            << std::hex << C.Color;
    }
}

TEST(VersionGate, MajorVersionOfAVersionText) {
    const struct {
        const wchar_t* Text;
        int Major;
    } Cases[] = {
        {L"11.0.9600.16428", 11},
        {L"9.0", 9},
        {L"8.0.7601.17514", 8},
        {L"10", 0},
        {L"abc.1", 0},
        {L".5", 0},
        {L"", 0},
        {L"1x.0", 0},
        {L"10.", 10},
        {L"99999999999.0", 0},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(MajorVersionOf(C.Text), C.Major) << std::wstring(C.Text).size();
}

TEST(VersionGate, IndexDatFilesPossible) {
    const struct {
        TSystemVersion Windows;
        std::optional<std::wstring> Ie; // none: the registry must not be consulted
        bool Possible;
    } Cases[] = {
        {{6, 1}, L"8.0.7601.17514", true},
        {{6, 1}, L"9.0", true},
        {{6, 1}, L"", true},
        {{6, 1}, L"10", true},
        {{6, 1}, L"10.0", false},
        {{6, 1}, L"11.0.9600", false},
        {{6, 0}, L"7.0", true},
        {{5, 1}, L"6.0", true},
        {{6, 2}, std::nullopt, false},
        {{6, 3}, std::nullopt, false},
        {{10, 0}, std::nullopt, false},
    };
    for (const auto& C : Cases) {
        const auto Ie = [&C]() -> std::wstring {
            if (!C.Ie)
                ADD_FAILURE() << "IE version read on Windows " << C.Windows.Major << "." << C.Windows.Minor;
            return C.Ie.value_or(L"");
        };
        EXPECT_EQ(IndexDatFilesPossible(C.Windows, Ie), C.Possible)
            << C.Windows.Major << "." << C.Windows.Minor;
    }
}

// HKEY_LOCAL_MACHINE replaced, for this process, by a volatile key of the current user, so the gate
// reads what a test writes without touching the prefix's own machine settings.
class TScratchMachine {
  public:
    TScratchMachine() {
        FName = L"Software\\OrdanelTests\\Machine" + std::to_wstring(GetCurrentProcessId());
        RegCreateKeyExW(HKEY_CURRENT_USER, FName.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &FRoot, nullptr);
        Ready = FRoot && RegOverridePredefKey(HKEY_LOCAL_MACHINE, FRoot) == ERROR_SUCCESS;
    }
    ~TScratchMachine() {
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        if (FRoot) {
            RegDeleteTreeW(FRoot, nullptr);
            RegCloseKey(FRoot);
        }
        RegDeleteKeyW(HKEY_CURRENT_USER, FName.c_str());
    }
    TScratchMachine(const TScratchMachine&) = delete;
    TScratchMachine& operator=(const TScratchMachine&) = delete;

    void Set(const wchar_t* Name, const std::wstring& Text) {
        Write(Name, REG_SZ, Text.c_str(), static_cast<DWORD>((Text.size() + 1) * sizeof(wchar_t)));
    }
    void SetNumber(const wchar_t* Name, DWORD Value) { Write(Name, REG_DWORD, &Value, sizeof Value); }

    bool Ready = false;

  private:
    void Write(const wchar_t* Name, DWORD Type, const void* Data, DWORD Size) {
        HKEY Key = nullptr;
        RegCreateKeyExW(FRoot, L"SOFTWARE\\Microsoft\\Internet Explorer", 0, nullptr, REG_OPTION_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &Key, nullptr);
        RegSetValueExW(Key, Name, 0, Type, static_cast<const BYTE*>(Data), Size);
        RegCloseKey(Key);
    }
    std::wstring FName;
    HKEY FRoot = nullptr;
};

TEST(VersionGate, InternetExplorerVersionFromTheRegistry) {
    {
        TScratchMachine Machine;
        ASSERT_TRUE(Machine.Ready);
        EXPECT_EQ(InternetExplorerVersionText(), L"") << "no Internet Explorer key";
        Machine.Set(L"Version", L"9.0.8112.16421");
        EXPECT_EQ(InternetExplorerVersionText(), L"9.0.8112.16421");
        Machine.Set(L"svcVersion", L"11.0.9600.16428");
        EXPECT_EQ(InternetExplorerVersionText(), L"11.0.9600.16428");
        Machine.Set(L"svcVersion", L"");
        EXPECT_EQ(InternetExplorerVersionText(), L"") << "an empty svcVersion still hides Version";
        Machine.SetNumber(L"svcVersion", 11);
        EXPECT_EQ(InternetExplorerVersionText(), L"") << "a svcVersion that is no text counts as no version";
    }
    {
        TScratchMachine Machine;
        Machine.SetNumber(L"Version", 9);
        EXPECT_EQ(InternetExplorerVersionText(), L"");
    }
}

// On Windows 7 the Internet Explorer version alone decides: 8 gets the results window, 11 the notice.
// (CTest runs this program as on Windows 7; on a later Windows the notice would come from that alone.)
TEST(MainWindow, OnWindows7InternetExplorer11ShowsTheNoticeAndEightTheResults) {
    const TSystemVersion Windows = WindowsVersion();
    ASSERT_TRUE(Windows.Major == 6 && Windows.Minor == 1)
        << "runs as Windows " << Windows.Major << "." << Windows.Minor << ", not as Windows 7";
    for (const auto& [Version, Results] :
         {std::pair{L"8.0.7601.17514", true}, std::pair{L"11.0.9600.16428", false}}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(Version)));
        TScratchMachine Machine;
        ASSERT_TRUE(Machine.Ready);
        Machine.Set(L"svcVersion", Version);
        TTestForm<TfrmOrdanelMain> Main(nullptr);
        EXPECT_EQ(Main.ResultsWindow() != nullptr, Results);
        EXPECT_EQ(Main.lblIndexDatNotAvailble->Visible(), !Results);
        Main.Show();
        EXPECT_EQ(static_cast<uint32_t>(Main.Label1->Font().Color()), 0xFFFFFFu);
        EXPECT_EQ(static_cast<uint32_t>(Main.Label2->Font().Color()), 0xFFFFFFu);
    }
}

// View > Details hides and shows the results window's details pane; its check mark, in the menu bar
// the user sees, tells which. Shown or not, the list and the pane share the room above "Items Found:".
TEST(MainWindow, ViewDetailsHidesAndShowsTheDetailsPane) {
    TScratchMachine Machine;
    ASSERT_TRUE(Machine.Ready);
    Machine.Set(L"svcVersion", L"8.0.7601.17514");
    TTestForm<TfrmOrdanelMain> Main(nullptr);
    Main.Show();
    TOrdanel2& Results = *Main.ResultsWindow();
    const auto Checked = [&] {
        const UINT State = GetMenuState(GetMenu(Main.Handle()), Main.Details1->Command(), MF_BYCOMMAND);
        EXPECT_EQ((State & MF_CHECKED) != 0, Main.Details1->Checked());
        return Main.Details1->Checked();
    };
    const auto Bottom = [](const forms::TControl* C) { return C->Top() + C->Height(); };
    // The pane under the list, about eight lines high, and "Items Found:" below both.
    const auto ExpectSharedRoom = [&](bool Pane) {
        EXPECT_EQ(Results.memDetails->Visible(), Pane);
        EXPECT_GT(Results.GVST->Height(), 0);
        const int Room = Results.Label2->Top() - Results.GVST->Top();
        if (Pane) {
            EXPECT_GT(Results.memDetails->Height(), 0);
            EXPECT_LE(Bottom(Results.GVST), Results.memDetails->Top());
            EXPECT_LE(Bottom(Results.memDetails), Results.Label2->Top());
            EXPECT_GT(Bottom(Results.memDetails), Results.Label2->Top() - 12)
                << "the pane sits at the bottom";
        } else {
            EXPECT_GT(Bottom(Results.GVST), Results.GVST->Top() + Room - 12)
                << "the list takes all of the room";
        }
    };

    HMENU Bar = GetMenu(Main.Handle());
    ASSERT_EQ(GetMenuItemCount(Bar), 3);
    const std::wstring Names[] = {L"File", L"&View", L"Help"};
    for (int i = 0; i < 3; ++i) {
        wchar_t Caption[32] = {};
        GetMenuStringW(Bar, static_cast<UINT>(i), Caption, 32, MF_BYPOSITION);
        EXPECT_EQ(Caption, Names[i]);
    }
    EXPECT_TRUE(Main.Details1->Enabled());
    EXPECT_TRUE(Checked());
    ExpectSharedRoom(true);
    const int PaneHeight = Results.memDetails->Height();
    const int Line = -Results.memDetails->Font().Height();
    EXPECT_GE(PaneHeight, 7 * Line);
    EXPECT_LE(PaneHeight, 12 * Line);

    for (const bool Shown : {false, true}) {
        SendMessageW(Main.Handle(), WM_COMMAND, Main.Details1->Command(), 0);
        EXPECT_EQ(Checked(), Shown);
        ExpectSharedRoom(Shown);
    }
    EXPECT_EQ(Results.memDetails->Height(), PaneHeight);

    // Taller, then so low that the list and the pane have to share what little room there is.
    for (const int Height : {800, 260, 547}) {
        SCOPED_TRACE(Height);
        Main.SetClientHeight(Height);
        ExpectSharedRoom(true);
        if (Height != 260) {
            EXPECT_EQ(Results.memDetails->Height(), PaneHeight);
        }
    }
}

// The splitter between the list and the pane gives the pane what it is moved to, as far as the list keeps
// its header and a couple of rows, also when the window is made lower afterwards; hidden with the pane, it
// leaves the list all of the room; a double click puts the pane back at its own height.
TEST(MainWindow, TheSplitterGivesThePaneTheRoomTheListCanSpare) {
    TScratchMachine Machine;
    ASSERT_TRUE(Machine.Ready);
    Machine.Set(L"svcVersion", L"8.0.7601.17514");
    TTestForm<TfrmOrdanelMain> Main(nullptr);
    Main.Show();
    TOrdanel2& Results = *Main.ResultsWindow();
    const HWND Bar = Results.splDetails->Handle();
    const int Own = Results.memDetails->Height(), Step = Results.splDetails->Step;
    const auto Touching = [&] {
        EXPECT_EQ(Results.GVST->Top() + Results.GVST->Height(), Results.splDetails->Top());
        EXPECT_EQ(Results.splDetails->Top() + Results.splDetails->Height(), Results.memDetails->Top());
    };
    SendMessageW(Bar, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(Results.memDetails->Height(), Own + Step);
    Touching();
    for (int i = 0; i < 40; ++i)
        SendMessageW(Bar, WM_KEYDOWN, VK_PRIOR, 0);
    const int Row = -Results.GVST->Font().Height();
    EXPECT_GE(Results.GVST->Height(), 3 * Row) << "the list keeps its header and a couple of rows";
    EXPECT_LE(Results.GVST->Height(), 3 * (Row + 8)) << "and no more: the pane takes the rest";
    EXPECT_GT(Results.memDetails->Height(), Own + Step);
    Touching();
    Main.SetClientHeight(Main.ClientHeight() - 100);
    EXPECT_GE(Results.GVST->Height(), 3 * Row);
    Touching();
    for (int i = 0; i < 40; ++i)
        SendMessageW(Bar, WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_GT(Results.memDetails->Height(), 0) << "a line of the pane stays, to drag it back";
    EXPECT_LT(Results.memDetails->Height(), Own);
    Touching();

    Results.SetDetailsVisible(false);
    EXPECT_FALSE(Results.splDetails->Visible());
    EXPECT_EQ(Results.GVST->Top() + Results.GVST->Height(), Results.Label2->Top() - 6);
    Results.SetDetailsVisible(true);
    EXPECT_TRUE(Results.splDetails->Visible());
    Main.SetClientHeight(Main.ClientHeight() + 100);
    SendMessageW(Bar, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 2));
    SendMessageW(Bar, WM_LBUTTONUP, 0, MAKELPARAM(10, 2));
    EXPECT_EQ(Results.memDetails->Height(), Own);
    Touching();
}

} // namespace
