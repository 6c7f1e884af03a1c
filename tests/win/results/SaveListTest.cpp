/*
 * Writes small index.dat files, lets a window read them, saves its list and compares the saved
 * bytes with the exporter's output for the same files. The fixture does the writing and reading in
 * SetUp and gathers error texts through the application's ErrorBox hook, while the tests without
 * it build a folder and window of their own. A reading ends by messages, so the tests pump until
 * ReadingFinished before they save; the dialog test hands over an empty store instead. That last
 * test answers the modal Save dialog from a timer callback, which finds its instructions through
 * the global DialogRun.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ExporterRun.h"
#include "ResultsTestSupport.h"
#include "reader/FileSystem.h"
#include "results/SaveWholeFile.h"
#include "support/IndexDatWriter.h"
#include "support/TempFolder.h"

namespace {

using W = TIndexDatWriter;

// Binary mode keeps the line ends as they were written, so that a comparison is one of bytes. A
// file that cannot be opened gives an empty text.
std::string Slurp(const std::filesystem::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}

// A reading of two index.dat files, one below the other, with what a list must carry whole: commas and
// quotes, an address longer than its cell, a byte of the ANSI code page, no modified time, and entries
// that share their last-accessed time.
struct TSavingWindow : ::testing::Test {
    // Declared before the window and so destroyed after it: the files are still there while the
    // window goes.
    TTempFolder T;
    std::wstring Folder;
    TOrdanel2 Window{nullptr};
    // The last text given to the error box. It stays until a test clears it, and empty means that
    // no error was told.
    std::wstring Reported;

    void SetUp() override {
        const auto Top = T.MakeFolder("read");
        W Writer;
        // Url takes the address, the modified time and then the last-accessed time. This address
        // has a comma and quotes, which a CSV field must escape.
        Writer.Url("http://a.example/x,y?q=\"1\"", W::Time(2013, 3, 10),
                   W::Time(2013, 3, 11, 9, 30, 15, 250));
        Writer.Url("http://needle.example/" + std::string(300, 'n'), W::Time(2014, 1, 1),
                   W::Time(2014, 2, 1));
        // Written in the order c, a, b with one shared last-accessed time, which the café entry
        // below has too. As the tests compare whole files, rows that tie must also come out in the
        // exporter's order.
        for (const char* Tie : {"http://tie.example/c", "http://tie.example/a", "http://tie.example/b"})
            Writer.Url(Tie, 0, W::Time(2012, 7, 7, 7, 7, 7));
        Writer.Save((Top / "index.dat").string());
        W Below;
        // One raw byte, 0xE9, and not UTF-8. The address also holds "needle", so that a filter for
        // it matches a row from each of the two files.
        Below.Url("http://caf\xe9.example/needle", W::Time(2011, 1, 1), W::Time(2012, 7, 7, 7, 7, 7));
        Below.Url("http://below.example/", W::Time(2011, 1, 1), W::Time(2015, 5, 5));
        Below.Save((T.MakeFolder("read/below") / "index.dat").string());
        Folder = Top.wstring();

        // StartReading returns before the rows are there, and they arrive only while messages are
        // handled. If the wait runs out, the fatal assertion keeps the test body from running.
        Window.StartReading(Folder);
        ASSERT_TRUE(PumpUntil([&] { return ReadingFinished(Window); }));
        // Set after the reading, so that Reported tells only of what the test itself does.
        forms::Application->ErrorBox = [this](HWND, const std::wstring& Text, const std::wstring&, UINT) {
            Reported = Text;
        };
    }
    // The hook outlives the fixture but captures its address, so it has to go before the fixture
    // does.
    void TearDown() override { forms::Application->ErrorBox = nullptr; }
};

TEST_F(TSavingWindow, EachTypeHoldsWhatTheExporterWritesForTheSameFiles) {
    const struct {
        TExportFormat Format;
        const wchar_t* Option;
    } Types[] = {{TExportFormat::Csv, L"csv"},
                 {TExportFormat::JsonLines, L"jsonl"},
                 {TExportFormat::TabSeparated, L"tsv"}};
    // One path without an extension serves all three types: the type comes from the argument
    // alone, and each save must fully replace the list before it.
    const std::filesystem::path Saved = T / "list";
    for (const auto& Type : Types) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(Type.Option)));
        ASSERT_TRUE(Window.SaveList(Saved.wstring(), Type.Format)) << testing::PrintToString(Reported);
        const std::string Expected =
            ExporterOutput(L"--format " + std::wstring(Type.Option) + L" \"" + Folder + L"\"", T);
        // Two empty texts would be equal as well, so the exporter must first be seen to have
        // written rows.
        EXPECT_NE(Expected.find("tie.example"), std::string::npos) << Expected;
        EXPECT_EQ(Slurp(Saved), Expected);
    }
    EXPECT_EQ(Reported, L"");
}

// With details, each row also carries its state, its source, its offset and its file's kind: what the
// exporter's --details writes, read again from the same files.
TEST_F(TSavingWindow, EachTypeWithDetailsHoldsWhatTheExporterWritesWithDetails) {
    const std::filesystem::path Saved = T / "list";
    // The first pair is spelt out because the list's type is deduced from it; the other braces
    // then convert to that type, which holds a plain pointer and so takes option names of any
    // length.
    for (const auto& [Format, Option] : {std::pair{TExportFormat::Csv, L"csv"},
                                         {TExportFormat::JsonLines, L"jsonl"},
                                         {TExportFormat::TabSeparated, L"tsv"}}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(Option)));
        ASSERT_TRUE(Window.SaveList(Saved.wstring(), Format, true)) << testing::PrintToString(Reported);
        const std::string Expected =
            ExporterOutput(L"--details --format " + std::wstring(Option) + L" \"" + Folder + L"\"", T);
        EXPECT_NE(Expected.find("index.dat"), std::string::npos) << "each row names its file";
        EXPECT_EQ(Slurp(Saved), Expected);
    }
    EXPECT_EQ(Reported, L"");
}

TEST_F(TSavingWindow, WithAFilterSetOnlyTheShownRowsAreSaved) {
    // Capitals on purpose: the addresses have the word in small letters, and the filter must match
    // them all the same.
    Window.SetFilterText(L"NEEDLE");
    for (const bool Details : {false, true}) {
        SCOPED_TRACE(Details ? "with details" : "plain");
        const std::filesystem::path Saved = T / "list.csv";
        ASSERT_TRUE(Window.SaveList(Saved.wstring(), TExportFormat::Csv, Details));
        // The expected list is the exporter's full one, cut down here: its heading line, then the
        // lines that hold "needle". This works line by line because no field in these files
        // contains a line break.
        std::istringstream All(ExporterOutput(
            std::wstring(Details ? L"--details " : L"") + L"--format csv \"" + Folder + L"\"", T));
        std::string Expected, Line;
        std::getline(All, Line);
        Expected = Line + "\n";
        while (std::getline(All, Line))
            if (Line.find("needle") != std::string::npos)
                Expected += Line + "\n";
        EXPECT_EQ(Slurp(Saved), Expected);
        // The heading and two rows, one from each file. Without this count, a list with nothing
        // but its heading could pass.
        EXPECT_EQ(std::count(Expected.begin(), Expected.end(), '\n'), 3);
    }
}

// The window keeps no details: a save with them reads the records again. A file changed since the
// reading (a live profile) no longer holds the rows shown, and is not mixed into them: the save says so.
TEST_F(TSavingWindow, WithDetailsAFileChangedSinceTheReadingIsNamedAndNothingIsSaved) {
    // A well-formed index.dat with another record takes the place of the lower file. The upper one
    // is unchanged, yet the whole save must be refused rather than written in part.
    W Changed;
    Changed.Url("http://other.example/", W::Time(2013, 3, 10), W::Time(2013, 3, 11));
    Changed.Save((std::filesystem::path(Folder) / "below" / "index.dat").string());
    const std::filesystem::path Saved = T / "changed.csv";
    EXPECT_FALSE(Window.SaveList(Saved.wstring(), TExportFormat::Csv, true));
    EXPECT_NE(Reported.find(L"has changed since"), std::wstring::npos) << testing::PrintToString(Reported);
    EXPECT_NE(Reported.find(L"below"), std::wstring::npos) << testing::PrintToString(Reported);
    EXPECT_FALSE(std::filesystem::exists(Saved));
    std::filesystem::remove_all(std::filesystem::path(Folder) / "below");
    // Cleared so that the text checked next can only come from the second save, which meets a
    // missing file instead of a changed one.
    Reported.clear();
    EXPECT_FALSE(Window.SaveList(Saved.wstring(), TExportFormat::Csv, true));
    EXPECT_NE(Reported.find(L"is no longer there"), std::wstring::npos) << testing::PrintToString(Reported);
}

// A searched file's rows are searched for again: what --carve --details writes for it.
TEST(SavingAList, WithDetailsOfASearchedFileHoldsWhatTheExporterWritesForIt) {
    TTempFolder T;
    // 256 KB of filler with two bare records in it and no index.dat header, so that only a search
    // can find them.
    std::vector<uint8_t> Bytes(size_t{1} << 18, 0x55);
    // Copies a record over the filler without checking the bounds: At plus the record's length
    // must stay within Bytes.
    const auto Put = [&](size_t At, const W& Record) {
        std::copy(Record.Bytes().begin(), Record.Bytes().end(), Bytes.begin() + static_cast<long>(At));
    };
    Put(4096, W().Url("Visited: demo@http://carved.example/history", W::Time(2012, 5, 6, 7),
                      W::Time(2012, 5, 6, 7)));
    Put(65536, W().Url("http://carved.example/cache", W::Time(2012, 5, 1), W::Time(2012, 5, 7)));
    const std::filesystem::path Dump = T / "memory.dmp";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the search opens it.
    std::ofstream(Dump, std::ios::binary)
        .write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    TOrdanel2 Window(nullptr);
    Window.StartSearching(Dump.wstring());
    ASSERT_TRUE(PumpUntil([&] { return ReadingFinished(Window); }));
    const std::filesystem::path Saved = T / "list.csv";
    ASSERT_TRUE(Window.SaveList(Saved.wstring(), TExportFormat::Csv, true));
    const std::string Expected =
        ExporterOutput(L"--carve --details --format csv \"" + Dump.wstring() + L"\"", T);
    // If the exporter found nothing, two lists without rows would match and prove little.
    EXPECT_NE(Expected.find("carved"), std::string::npos) << Expected;
    EXPECT_EQ(Slurp(Saved), Expected);
}

TEST_F(TSavingWindow, AFailedSaveKeepsTheOldFileAndSaysWhy) {
    const std::filesystem::path Kept = T.MakeFolder("kept") / "list.csv";
    std::ofstream(Kept, std::ios::binary) << "what was there";
    // Read-only, so that replacing the file fails although its folder can be written to.
    SetFileAttributesW(Kept.c_str(), FILE_ATTRIBUTE_READONLY);
    const std::filesystem::path Missing = T / "no such folder" / "list.csv";
    for (const std::filesystem::path& Target : {Kept, Missing}) {
        SCOPED_TRACE(Target.string());
        Reported.clear();
        EXPECT_FALSE(Window.SaveList(Target.wstring(), TExportFormat::Csv));
        EXPECT_NE(Reported.find(L"\"" + Target.wstring() + L"\""), std::wstring::npos)
            << testing::PrintToString(Reported);
        // A rough measure: the text must run more than 60 characters beyond the path, which leaves
        // room for a reason in whatever language the system speaks.
        EXPECT_GT(Reported.size(), Target.wstring().size() + 60) << "and the system's reason";
    }
    // Reported now holds the text of the last target, the one in the missing folder, whose reason
    // is known exactly.
    EXPECT_NE(Reported.find(SystemErrorText(ERROR_PATH_NOT_FOUND)), std::wstring::npos)
        << testing::PrintToString(Reported);
    EXPECT_EQ(Slurp(Kept), "what was there");
    // Counts the folder's entries; the one allowed is the old list itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Kept.parent_path()), {}), 1)
        << "no half-written file is left beside it";
    EXPECT_FALSE(std::filesystem::exists(Missing.parent_path()));
    // Windows refuses to delete a read-only file, so the attribute comes off before the temporary
    // folder goes.
    SetFileAttributesW(Kept.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A spreadsheet runs a cell that begins with =, +, - or @: a saved CSV list starts such an address with
// an apostrophe, as the exporter does.
TEST(SavingAList, StartsAnAddressThatASpreadsheetWouldRunWithAnApostropheInCsv) {
    TTempFolder T;
    // The first four begin with one of the four characters and gain an apostrophe. The last has
    // its = further in and must stay as it is.
    const struct {
        const char* Address;
        const char* Field;
    } Cases[] = {
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"+1+2", "'+1+2"},
        {"-2+3", "'-2+3"},
        {"@SUM(1)", "'@SUM(1)"},
        {"http://plain.example/=x", "http://plain.example/=x"},
    };
    W Writer;
    int Day = 0;
    for (const auto& C : Cases) {
        ++Day;
        Writer.Url(C.Address, W::Time(2014, 1, Day), W::Time(2014, 1, Day));
    }
    Writer.Save((T / "index.dat").string());
    TOrdanel2 Window(nullptr);
    Window.StartReading(T.Path().wstring());
    ASSERT_TRUE(PumpUntil([&] { return ReadingFinished(Window); }));

    const std::filesystem::path Saved = T / "list.csv";
    ASSERT_TRUE(Window.SaveList(Saved.wstring(), TExportFormat::Csv));
    const std::string Text = Slurp(Saved);
    // The line break before and the comma after pin the field to a whole first cell, so an
    // apostrophe too many is noticed as well as one too few.
    for (const auto& C : Cases)
        EXPECT_NE(Text.find(std::string("\n") + C.Field + ","), std::string::npos) << C.Address << "\n"
                                                                                   << Text;
}

// The Save dialog, as the window opens it: each time, where it opens is noted and then a file name
// is typed and saved, or the dialog is cancelled.
struct TDialogRun {
    std::wstring SaveAs; // empty: cancel
    std::wstring OpenedIn;
};
// A timer callback gets no pointer of the caller's, so the run is passed here. Null while no
// dialog is expected.
TDialogRun* DialogRun = nullptr;

// Runs inside the dialog's own message loop, while SaveListAs is still waiting. Each tick looks
// for a visible dialog of this thread; until there is one, the timer is left running to try again.
void CALLBACK AnswerDialog(HWND, UINT, UINT_PTR Timer, DWORD) {
    HWND Dialog = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND Window, LPARAM Found) {
            wchar_t Class[16] = {};
            GetClassNameW(Window, Class, 16);
            if (std::wstring(Class) == L"#32770" && IsWindowVisible(Window))
                *reinterpret_cast<HWND*>(Found) = Window;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&Dialog));
    if (!Dialog || !DialogRun)
        return;
    // Stopped before anything is sent to the dialog, so that one dialog is answered once. Timer is
    // the id the system chose, as the timer belongs to no window.
    KillTimer(nullptr, Timer);
    wchar_t Folder[MAX_PATH] = {};
    SendMessageW(Dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(Folder));
    DialogRun->OpenedIn = Folder;
    if (DialogRun->SaveAs.empty()) {
        // Posted, not sent: the callback returns before the dialog begins to close.
        PostMessageW(Dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return;
    }
    // The call fails if the dialog has no control with the first id, and then the second is tried.
    if (!SetDlgItemTextW(Dialog, 1148, DialogRun->SaveAs.c_str()))
        SetDlgItemTextW(Dialog, 1152, DialogRun->SaveAs.c_str());
    PostMessageW(Dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// Brings two spellings of one folder to the same form before they are compared. The path need not
// exist in full, and an error is not thrown.
std::wstring Canonical(const std::wstring& Folder) {
    std::error_code Ignored;
    return std::filesystem::weakly_canonical(std::filesystem::path(Folder), Ignored).wstring();
}

TEST(SavingAList, TheDialogOpensInDocumentsFirstAndThenWhereTheListWasSavedLast) {
    TTempFolder T;
    const std::filesystem::path Elsewhere = T.MakeFolder("elsewhere"), Working = T.MakeFolder("working");
    wchar_t WasWorking[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, WasWorking);
    // A third folder, neither Documents nor the one saved to, so that a dialog opening in the
    // working folder would show up.
    SetCurrentDirectoryW(Working.c_str());
    wchar_t Documents[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, Documents), S_OK);

    TOrdanel2 Window(nullptr);
    TUrlEntryStore None;
    // An empty store handed over as a finished reading, which makes the list ready to save without
    // any files or waiting.
    Window.ThreadDoneEx(nullptr, None, 0);
    const std::wstring Saved = (Elsewhere / "list.csv").wstring();
    // The order matters: the cancelled dialog must leave the starting folder alone, so the second
    // still opens in Documents, and only the save moves the third to the other folder.
    const struct {
        const wchar_t* What;
        std::wstring SaveAs;
        std::wstring OpensIn;
    } Steps[] = {
        {L"first, cancelled", L"", Documents},
        {L"first saved", Saved, Documents},
        {L"after the save", L"", Elsewhere.wstring()},
    };
    for (const auto& Step : Steps) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(Step.What)));
        TDialogRun This{Step.SaveAs, L""};
        DialogRun = &This;
        // Set before SaveListAs, which does not return until the dialog has been answered.
        SetTimer(nullptr, 0, 100, AnswerDialog);
        Window.SaveListAs();
        // This ends with the loop's pass, so the pointer to it is dropped first.
        DialogRun = nullptr;
        EXPECT_EQ(Canonical(This.OpenedIn), Canonical(Step.OpensIn));
    }
    EXPECT_TRUE(std::filesystem::exists(Saved));
    wchar_t Now[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, Now);
    EXPECT_EQ(Canonical(Now), Canonical(Working.wstring()))
        << "the dialog leaves the working folder as it was";
    // The working folder belongs to the whole process, and Windows will not delete a folder that
    // is in use as one.
    SetCurrentDirectoryW(WasWorking);
}

} // namespace
