#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "AppDriver.h"
#include "support/IndexDatWriter.h"

namespace e2e {
namespace {

constexpr const wchar_t* FoundSuffix = L" - Found ";

// What a screen reader finds in the results window: the list, the filter box (named so), the Close
// button, and the count beside the label "Items Found:".
const TWanted Tree{.Role = ROLE_SYSTEM_OUTLINE};
const TWanted Filter{.Class = L"Edit", .Name = L"Filter"};
const TWanted CloseButton{.Class = L"Button", .Name = L"Close"};
std::wstring ItemsFound(const TElements& Shown) {
    return TextAfter(Shown, L"Items Found:");
}

size_t Occurrences(const std::wstring& Text, const std::wstring& Part) {
    size_t Count = 0;
    for (size_t At = Text.find(Part); At != std::wstring::npos; At = Text.find(Part, At + 1))
        ++Count;
    return Count;
}

TOutline RowsOf(const TElements& Shown) {
    return ReadOutline(Find(Shown, Tree).Window);
}

COLORREF ScreenPixel(POINT At) {
    HDC Screen = GetDC(nullptr);
    const COLORREF Colour = GetPixel(Screen, At.x, At.y);
    ReleaseDC(nullptr, Screen);
    return Colour;
}

long DemoEntries() {
    return std::wcstol(Environment(L"E2E_DEMO_ENTRIES").c_str(), nullptr, 10);
}

TEST(Reading, ListsEveryEntryOfTheDemoFilesAndTellsTheCount) {
    const long Expected = DemoEntries();
    ASSERT_GT(Expected, 0) << "E2E_DEMO_ENTRIES: the number of entries run-e2e.sh placed";
    TApp App;
    ASSERT_NE(App.MainWindow(), nullptr);
    const TElements Shown = WaitForReadings(App, 1);
    const std::wstring Caption = App.ResultsCaption();
    EXPECT_EQ(Caption.rfind(L"Ordanel - Found " + std::to_wstring(Expected) + L" entries in ", 0), 0u)
        << Caption;
    EXPECT_EQ(Caption.substr(Caption.size() - 8), L" seconds");
    // The count and its label, as a screen reader finds them beside the list: static texts.
    EXPECT_EQ(ItemsFound(Shown), std::to_wstring(Expected));
    EXPECT_EQ(Find(Shown, {.Name = L"Items Found:"}).Role, ROLE_SYSTEM_STATICTEXT);
    const TOutline Rows = RowsOf(Shown);
    EXPECT_GT(Rows.Count, Expected) << "every entry and its period's group row";
    EXPECT_TRUE(Find(Shown, Filter).Usable);
    EXPECT_TRUE(Find(Shown, CloseButton).Usable);
    Screenshot(L"main-after-reading");
    CloseAndExpectCleanExit(App);
}

TEST(Reading, FilterNarrowsTheRowsAsTheUserTypesAndClearingBringsThemBack) {
    TApp App;
    ASSERT_NE(App.MainWindow(), nullptr);
    const TElements Before = WaitForReadings(App, 1);
    const HWND List = Find(Before, Tree).Window;
    const TOutline All = ReadOutline(List);
    ASSERT_GT(All.Count, 2);

    const HWND Edit = Find(Before, Filter).Window;
    TApp::TypeInto(Edit, L"WEATHER");
    TOutline Narrowed;
    EXPECT_TRUE(WaitUntil([&] { return (Narrowed = ReadOutline(List)).Count < All.Count; }, 10s));
    ASSERT_EQ(Narrowed.Count, 2) << "one group row and the one address with weather in it";
    EXPECT_NE(Narrowed.Names.at(1).find(L"weather"), std::wstring::npos) << Narrowed.Names.at(1);
    EXPECT_EQ(ItemsFound(App.ReadMain()), ItemsFound(Before));

    TApp::TypeInto(Edit, std::wstring(7, L'\b'));
    EXPECT_TRUE(WaitUntil([&] { return ReadOutline(List).Count == All.Count; }, 10s));
    CloseAndExpectCleanExit(App);
}

TEST(Reading, RestingTheMouseOnACutAddressShowsItWhole) {
    // The newest address of the demo files is far wider than its column: it opens the Today group.
    const std::wstring Address =
        L"http://search.example.net/"
        L"results?q=how+to+read+internet+explorer+index.dat+files+by+hand&lang=en&page=2";
    TApp App;
    ASSERT_NE(App.MainWindow(), nullptr);
    const RECT Rows = Find(WaitForReadings(App, 1), Tree).Screen;
    std::wstring Shown;
    for (int y = Rows.top + 20; y < Rows.top + 100 && Shown.empty(); y += 6) {
        SetCursorPos(Rows.left + 150, y); // the pointer itself moves: the program sees real mouse input
        WaitUntil(
            [&] {
                HWND Hint = FindWindowW(L"VTreeHint", nullptr);
                wchar_t Text[512] = {};
                if (Hint && IsWindowVisible(Hint))
                    GetWindowTextW(Hint, Text, 512);
                Shown = Text;
                return !Shown.empty();
            },
            1500ms);
    }
    EXPECT_EQ(Shown, Address);
    Screenshot(L"hint");
    CloseAndExpectCleanExit(App);
}

std::filesystem::path WriteCustomFolder() {
    wchar_t Temp[MAX_PATH];
    const std::filesystem::path Folder =
        std::filesystem::path(std::wstring(Temp, GetTempPathW(MAX_PATH, Temp))) / L"ordanel-e2e-custom";
    std::filesystem::create_directories(Folder / L"below");
    const auto Write = [](const std::filesystem::path& File, int Count) {
        TIndexDatWriter Writer;
        Writer.Header(128);
        for (int i = 0; i < Count; ++i)
            Writer.Url("http://custom.example/" + std::to_string(i), 130000000000000000ull + i,
                       130000000000000000ull + i);
        Writer.FinishHeader(0);
        Writer.Save(File.string());
    };
    Write(Folder / L"index.dat", 5);
    Write(Folder / L"below" / L"index.dat", 3);
    Write(Folder / L"case42-index.dat", 2); // a renamed copy: read only when it is the file chosen
    return Folder;
}

TEST(Reading, CustomFolderCommandReadsTheChosenFolderAndEverythingBelowIt) {
    const std::filesystem::path Folder = WriteCustomFolder();
    TApp App;
    ASSERT_NE(App.MainWindow(), nullptr);
    WaitForReadings(App, 1);

    App.ChooseMenu(BrowseCustomFolder);
    HWND Dialog = App.WaitForWindow(nullptr, L"#32770");
    ASSERT_NE(Dialog, nullptr) << "no open dialog";
    ChooseInOpenDialog(Dialog, (Folder / L"index.dat").wstring());

    const TElements Shown = WaitForReadings(App, 2);
    const std::wstring Caption = App.ResultsCaption();
    ASSERT_EQ(Occurrences(Caption, FoundSuffix), 2u) << Caption;
    EXPECT_NE(Caption.find(L" - Found 8 entries in ", Caption.rfind(FoundSuffix)), std::wstring::npos)
        << Caption;
    EXPECT_EQ(ItemsFound(Shown), L"8");
    CloseAndExpectCleanExit(App);
}

TEST(Reading, ARenamedFileChosenInTheCustomFolderDialogIsReadBesideTheIndexDatFilesOfItsFolder) {
    const std::filesystem::path Folder = WriteCustomFolder();
    TApp App;
    ASSERT_NE(App.MainWindow(), nullptr);
    WaitForReadings(App, 1);

    App.ChooseMenu(BrowseCustomFolder);
    HWND Dialog = App.WaitForWindow(nullptr, L"#32770");
    ASSERT_NE(Dialog, nullptr) << "no open dialog";
    EXPECT_EQ(SendDlgItemMessageW(Dialog, 1136, CB_GETCOUNT, 0, 0), 2) << "index.dat files, and all files";
    ChooseInOpenDialog(Dialog, (Folder / L"case42-index.dat").wstring());

    const TElements Shown = WaitForReadings(App, 2);
    const std::wstring Caption = App.ResultsCaption();
    EXPECT_NE(Caption.find(L" - Found 10 entries in ", Caption.rfind(FoundSuffix)), std::wstring::npos)
        << Caption;
    EXPECT_EQ(ItemsFound(Shown), L"10");
    CloseAndExpectCleanExit(App);
}

TEST(Links, CheckForUpdatesOpensTheUpdateAddressWithTheBrowserCommand) {
    const std::wstring Recorder = BesideDriver(L"e2e_recorder.exe");
    const std::wstring Record = BesideDriver(L"recorded-arguments.txt");
    DeleteFileW(Record.c_str());
    TRegistryValue Browser(HKEY_CLASSES_ROOT, L"http\\shell\\open\\command", nullptr,
                           L"\"" + Recorder + L"\" -nohome \"%1\"");
    TApp App;
    ASSERT_NE(App.MainWindow(), nullptr);
    // A link at the foot of the main window, told to a screen reader as a link.
    TElement Link;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const TElement* Found = FindIf(App.ReadMain(), {.Name = L"Check for Updates"});
            return Found && (Link = *Found).Role == ROLE_SYSTEM_LINK;
        },
        10s))
        << "role " << Link.Role;
    TApp::ClickAt(TApp::Centre(Link.Screen));

    std::wstring Arguments;
    EXPECT_TRUE(WaitUntil(
        [&] {
            std::ifstream Raw(std::filesystem::path(Record), std::ios::binary);
            std::string Data((std::istreambuf_iterator<char>(Raw)), std::istreambuf_iterator<char>());
            Arguments.assign(reinterpret_cast<const wchar_t*>(Data.data()), Data.size() / sizeof(wchar_t));
            return !Arguments.empty();
        },
        15s));
    EXPECT_EQ(Arguments,
              L"http://www.merrowind.example/go/check-for-update/?product=ordanel&version=4.0.0.51\n");
    CloseAndExpectCleanExit(App);
}

// The build date as the About box shows it: the day of the program file's header time stamp (UTC).
std::wstring BuildDateText() {
    std::ifstream File(std::filesystem::path(Environment(L"ORDANEL_EXE")), std::ios::binary);
    IMAGE_DOS_HEADER Dos{};
    File.read(reinterpret_cast<char*>(&Dos), sizeof Dos);
    File.seekg(Dos.e_lfanew + 4 + offsetof(IMAGE_FILE_HEADER, TimeDateStamp));
    DWORD Stamp = 0;
    File.read(reinterpret_cast<char*>(&Stamp), sizeof Stamp);
    const ULONGLONG Ticks = (ULONGLONG{Stamp} + 11644473600ull) * 10000000ull;
    const FILETIME Time{static_cast<DWORD>(Ticks), static_cast<DWORD>(Ticks >> 32)};
    SYSTEMTIME Day{};
    FileTimeToSystemTime(&Time, &Day);
    // The month's full name as the regional settings give it (a date format could give another form of
    // it in some languages), the day and the year.
    wchar_t Month[80] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1 + Day.wMonth - 1, Month, 80);
    return std::wstring(Month) + L" " + std::to_wstring(Day.wDay) + L", " + std::to_wstring(Day.wYear);
}

TEST(About, ShowsTheVersionWithItsBuildLetterAndBuildDateAndItsLinksAsLinks) {
    TApp App;
    ASSERT_NE(App.MainWindow(), nullptr);
    App.ChooseMenu(HelpAbout);
    HWND About = App.WaitForWindow(L"About");
    ASSERT_NE(About, nullptr);
    const TElements Shown = ReadElements(About);
    EXPECT_EQ(Find(Shown, {.NameStart = L"Version "}).Name, L"Version 4.00c (" + BuildDateText() + L")");
    // A screen reader reads each link's caption and knows it for a link.
    for (const wchar_t* Caption : {L"http://www.merrowind.example", L"http://www.merrowind.example/support",
                                   L"Download Sweepstead and protect your privacy today!"}) {
        const TElement Link = Find(Shown, {.Name = Caption});
        EXPECT_EQ(Link.Role, ROLE_SYSTEM_LINK) << testing::PrintToString(std::wstring(Caption));
        EXPECT_TRUE(Link.State & STATE_SYSTEM_LINKED) << testing::PrintToString(std::wstring(Caption));
    }
    Screenshot(L"about");
    PostMessageW(About, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(About); }, 10s));
    CloseAndExpectCleanExit(App);
}

struct TGateCase {
    const char* Name;
    const wchar_t* Key;
    const wchar_t* Value;
    const wchar_t* Data;
};

class VersionGate : public testing::TestWithParam<TGateCase> {};

TEST_P(VersionGate, ShowsTheNoticeAndReadsNothing) {
    const TGateCase& Case = GetParam();
    HKEY Root = wcsncmp(Case.Key, L"Software\\Wine", 13) == 0 ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    TRegistryValue Setting(Root, Case.Key, Case.Value, Case.Data);
    TApp App;
    ASSERT_NE(App.MainWindow(), nullptr);
    const TWanted Notice{.NameStart = L"No index.dat files where found on your PC."};
    TElements Shown;
    ASSERT_TRUE(WaitUntil([&] { return FindIf(Shown = App.ReadMain(), Notice) != nullptr; }, 10s))
        << "no notice is told of";
    const TElement Told = Find(Shown, Notice);
    EXPECT_TRUE(Told.Visible());
    EXPECT_EQ(Told.Role, ROLE_SYSTEM_STATICTEXT);
    // The notice lies on the white container panel, below the header: the panel must be painted.
    RECT Panel{};
    GetWindowRect(Told.Window, &Panel);
    EXPECT_EQ(ScreenPixel({Panel.left + 4, Told.Screen.top - 8}), RGB(255, 255, 255))
        << "container not painted";
    if (std::string(Case.Name) == "Windows10")
        Screenshot(L"notice");
    // The one command that starts a reading by hand finds nothing to read with either. Once its dialog
    // has closed the program has handled the choice, and a results window would be there by now.
    App.ChooseMenu(BrowseCustomFolder);
    HWND Dialog = App.WaitForWindow(nullptr, L"#32770");
    ASSERT_NE(Dialog, nullptr) << "no open dialog";
    ChooseInOpenDialog(Dialog, (WriteCustomFolder() / L"index.dat").wstring());
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(Dialog); }, 10s));
    const TElements After = App.ReadMain();
    ASSERT_NE(FindIf(After, Notice), nullptr) << "the main window stopped answering";
    EXPECT_EQ(App.ResultsCaption(), L"") << "a results window";
    EXPECT_EQ(FindIf(After, {.Name = L"Items Found:"}), nullptr) << "a results window";
    EXPECT_EQ(FindIf(After, Tree), nullptr) << "a list";
    CloseAndExpectCleanExit(App);
}

INSTANTIATE_TEST_SUITE_P(, VersionGate,
                         testing::Values(TGateCase{"Windows8", L"Software\\Wine", L"Version", L"win8"},
                                         TGateCase{"Windows10", L"Software\\Wine", L"Version", L"win10"},
                                         TGateCase{"InternetExplorer11",
                                                   L"Software\\Microsoft\\Internet Explorer", L"svcVersion",
                                                   L"11.0.9600.19036"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(LongReading, ClosingWhileAReadingRunsEndsTheProgramPromptly) {
    if (Environment(L"E2E_LONG_READING").empty())
        GTEST_SKIP() << "needs the demo files with a million extra entries (run-e2e.sh)";
    TApp App;
    ASSERT_NE(App.MainWindow(), nullptr);
    // The reading is short: little is asked while it runs. The Close button, the filter box, and the
    // panel that holds the button and the count.
    HWND Close = nullptr, FilterBox = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            return (Close = FindWindowIn(App.MainWindow(), L"Button", L"Close")) &&
                   (FilterBox = FindWindowIn(App.MainWindow(), L"Edit", L"Filter"));
        },
        20s));
    ASSERT_TRUE(WaitUntil(
        [&] { return std::wcstol(ItemsFound(ReadElements(GetParent(Close))).c_str(), nullptr, 10) > 0; },
        60s));
    const bool FilterUsable = Usable(FilterBox), CloseUsable = Usable(Close);
    ASSERT_EQ(Occurrences(App.ResultsCaption(), FoundSuffix), 0u) << "the reading ended before the close";
    EXPECT_FALSE(FilterUsable) << "the filter box cannot be used while the first reading runs";
    EXPECT_FALSE(CloseUsable);
    CloseAndExpectCleanExit(App);
}

// Types one character into the edit and waits for the program to have handled it, change of the
// filter included; false when it did not within Patience. Prints how long each took.
bool TypeAndWait(HWND Edit, wchar_t Character, DWORD Patience) {
    DWORD_PTR Ignored = 0;
    const DWORD Start = GetTickCount();
    const bool Handled =
        SendMessageTimeoutW(Edit, WM_CHAR, Character, 1, SMTO_NORMAL, Patience, &Ignored) != 0;
    std::printf("  keystroke %s: %lu ms\n",
                Character == L'\b' ? "backspace" : std::string(1, char(Character)).c_str(),
                GetTickCount() - Start);
    return Handled;
}

TEST(LongReading, TypingAFilterOverAMillionRowsKeepsTheWindowAnsweringAndTheCountsRight) {
    if (Environment(L"E2E_LONG_READING").empty())
        GTEST_SKIP() << "needs the demo files with a million extra entries (run-e2e.sh)";
    const long Expected = std::wcstol(Environment(L"E2E_LONG_ENTRIES").c_str(), nullptr, 10);
    ASSERT_GT(Expected, 1000000);
    TApp App;
    ASSERT_NE(App.MainWindow(), nullptr);
    const TElements Before = WaitForReadings(App, 1, 180s);
    ASSERT_EQ(ItemsFound(Before), std::to_wstring(Expected));
    const HWND List = Find(Before, Tree).Window;
    const TOutline All = ReadOutline(List);
    ASSERT_GT(All.Count, Expected);

    // The demo's bulk addresses are http://bulkN.example.com/item/i with N = i % 97: "bulk42." is in
    // 10,309 of them, under at most seven period rows. Typed at once, the text may wait for the filter's
    // copy of the addresses, while the window goes on answering.
    const HWND Edit = Find(Before, Filter).Window;
    for (const wchar_t c : std::wstring(L"bulk42."))
        ASSERT_TRUE(TypeAndWait(Edit, c, 60000)) << "the window stopped answering";
    ASSERT_TRUE(WaitUntil([&] { return ReadOutline(List, 0).Count <= 10309 + 7; }, 60s))
        << "the list never narrowed";
    const TOutline Narrowed = ReadOutline(List);
    EXPECT_GT(Narrowed.Count, 10309);
    EXPECT_LE(Narrowed.Count, 10309 + 7);
    for (const std::wstring& Text : Narrowed.Names)
        EXPECT_TRUE(Text.find(L"bulk42.") != std::wstring::npos || Text.back() == L')') << Text;

    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(TypeAndWait(Edit, L'\b', 60000)) << "the window stopped answering";
    EXPECT_EQ(ReadOutline(List).Count, All.Count);
    EXPECT_EQ(ItemsFound(App.ReadMain()), std::to_wstring(Expected));
    EXPECT_EQ(Occurrences(App.ResultsCaption(), FoundSuffix), 1u);
    CloseAndExpectCleanExit(App);
}

} // namespace
} // namespace e2e
