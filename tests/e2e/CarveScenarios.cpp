#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppDriver.h"
#include "support/IndexDatWriter.h"

namespace e2e {
namespace {

using W = TIndexDatWriter;

const TWanted DetailsPane{.Class = L"Edit", .Name = L"Details"};
const TWanted CancelButton{.Class = L"Button", .Name = L"Cancel"};

std::filesystem::path TempPath(const wchar_t* Name) {
    wchar_t Temp[MAX_PATH];
    return std::filesystem::path(std::wstring(Temp, GetTempPathW(MAX_PATH, Temp))) / Name;
}

// A memory dump, as far as carving can tell: bytes of no kind with a history record, a cache record and
// a redirect among them, at 128-byte boundaries.
std::filesystem::path WriteDump() {
    std::vector<uint8_t> Bytes(size_t{1} << 20, 0x55);
    const auto Put = [&](size_t At, const W& Record) {
        std::copy(Record.Bytes().begin(), Record.Bytes().end(), Bytes.begin() + static_cast<long>(At));
    };
    Put(4096, W().Url("Visited: demo@http://carved.example/history", W::Time(2012, 5, 6, 7),
                      W::Time(2012, 5, 6, 7)));
    Put(65536, W().Url("http://carved.example/cache", W::Time(2012, 5, 1), W::Time(2012, 5, 7)));
    Put(200704, W().Redirect("http://carved.example/moved"));
    const std::filesystem::path Path = TempPath(L"ordanel-e2e-memory.dmp");
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    return Path;
}

// Once the program's first reading is shown, chooses Path in the dialog that Command opens.
void ChooseAfterFirstReading(TApp& App, const TMenuCommand& Command, const std::filesystem::path& Path) {
    ASSERT_NE(App.MainWindow(), nullptr);
    WaitForReadings(App, 1);
    App.ChooseMenu(Command);
    HWND Dialog = App.WaitForWindow(nullptr, L"#32770");
    ASSERT_NE(Dialog, nullptr) << "no open dialog";
    ChooseInOpenDialog(Dialog, Path.wstring());
}

// The rows of the dump: three, the cache record's details telling it carved, at its offset.
void ExpectTheDumpsRows(TApp& App) {
    const TElements Shown = WaitForReadings(App, 2);
    EXPECT_EQ(TextAfter(Shown, L"Items Found:"), L"3");
    const TClient Tree(Find(Shown, {.Role = ROLE_SYSTEM_OUTLINE}).Window);
    const TClient Pane(Find(Shown, DetailsPane).Window);
    ASSERT_TRUE(Tree && Pane);
    const long Cached = Tree.ChildNamed(L"http://carved.example/cache");
    ASSERT_NE(Cached, 0);
    Tree.Select(Cached, SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION);
    std::wstring Text;
    EXPECT_TRUE(WaitUntil(
        [&] { return (Text = Pane.Value()).rfind(L"Address: http://carved.example/cache", 0) == 0; }, 10s))
        << Text;
    for (const wchar_t* Line :
         {L"\r\nState: carved\r\n", L"\r\nOffset: 65536 (", L"\r\nKind of file: cache\r\n"})
        EXPECT_NE(Text.find(Line), std::wstring::npos)
            << testing::PrintToString(std::wstring(Line)) << " in " << Text;
}

TEST(Carving, SearchAFileForRecordsShowsItsRowsAsAReadingDoes) {
    TApp App;
    ChooseAfterFirstReading(App, SearchAFile, WriteDump());
    ExpectTheDumpsRows(App);
    Screenshot(L"search-a-file-for-records");
    CloseAndExpectCleanExit(App);
}

TEST(Carving, AFileChosenAsACustomFolderThatIsNoIndexDatIsOfferedTheSearch) {
    TApp App;
    ChooseAfterFirstReading(App, BrowseCustomFolder, WriteDump());
    HWND Question = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            Question = App.WaitForWindow(L"Ordanel", L"#32770", 1s);
            return Question && IsWindowVisible(Question);
        },
        20s))
        << "no question";
    PostMessageW(Question, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
    ExpectTheDumpsRows(App);
    CloseAndExpectCleanExit(App);
}

// An image of 8 GiB, sparse: Cancel stops the search at once, and the rows found before it are shown.
TEST(Carving, CancelStopsTheSearchAndShowsWhatWasFound) {
    const std::filesystem::path Image = TempPath(L"ordanel-e2e-image.bin");
    {
        W Record;
        Record.Url("http://carved.example/early", W::Time(2012, 5, 1), W::Time(2012, 5, 7));
        std::ofstream Out(Image, std::ios::binary | std::ios::trunc);
        Out.seekp(4096);
        Out.write(reinterpret_cast<const char*>(Record.Bytes().data()),
                  static_cast<std::streamsize>(Record.Size()));
    }
    std::filesystem::resize_file(Image, uintmax_t{8} << 30);
    TApp App;
    ChooseAfterFirstReading(App, SearchAFile, Image);
    HWND Cancel = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const TElement* Shown = FindIf(App.ReadMain(), CancelButton);
            Cancel = Shown && Shown->Visible() ? Shown->Window : nullptr;
            return Cancel != nullptr;
        },
        20s));
    Screenshot(L"search-a-file-in-progress");
    const auto Clicked = std::chrono::steady_clock::now();
    PostMessageW(Cancel, BM_CLICK, 0, 0);
    // How soon the window answers is measured, not asserted: it is told for the benchmarks' notes. The
    // caption is looked at every few milliseconds, so that the figure is not the polling's.
    const auto Deadline = Clicked + 20s;
    while (ReadingsShown(App) < 2 && std::chrono::steady_clock::now() < Deadline)
        Sleep(2);
    std::printf("the search ended, its rows shown, %lld ms after Cancel was clicked\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - Clicked)
                                           .count()));
    const TElements Shown = App.ReadMain();
    EXPECT_NE(App.ResultsCaption().find(L"(the search was stopped at "), std::wstring::npos)
        << App.ResultsCaption();
    EXPECT_EQ(TextAfter(Shown, L"Items Found:"), L"1");
    CloseAndExpectCleanExit(App);
    std::error_code Ignored;
    std::filesystem::remove(Image, Ignored);
}

} // namespace
} // namespace e2e
