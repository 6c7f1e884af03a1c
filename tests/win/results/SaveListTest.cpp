#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ResultsTestSupport.h"
#include "reader/FileSystem.h"
#include "results/SaveWholeFile.h"
#include "support/IndexDatWriter.h"
#include "support/TempFolder.h"

namespace {

using W = TIndexDatWriter;

std::string Slurp(const std::filesystem::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}

// What ordanel-export writes for these arguments, run as its own process.
std::string ExporterOutput(const std::wstring& Arguments, const TTempFolder& T) {
    std::wstring Exe = L"Z:" ORDANEL_EXPORT_EXE;
    for (wchar_t& C : Exe)
        if (C == L'/')
            C = L'\\';
    const std::filesystem::path Out = T / "exporter-output";
    SECURITY_ATTRIBUTES Inherit{sizeof Inherit, nullptr, TRUE};
    HANDLE File = CreateFileW(Out.c_str(), GENERIC_WRITE, 0, &Inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    Startup.dwFlags = STARTF_USESTDHANDLES;
    Startup.hStdOutput = File;
    std::wstring CommandLine = L"\"" + Exe + L"\" " + Arguments;
    PROCESS_INFORMATION Info{};
    const bool Started = CreateProcessW(Exe.c_str(), CommandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &Startup, &Info);
    CloseHandle(File);
    EXPECT_TRUE(Started) << "ordanel-export.exe did not start";
    if (!Started)
        return "";
    WaitForSingleObject(Info.hProcess, 60000);
    CloseHandle(Info.hProcess);
    CloseHandle(Info.hThread);
    return Slurp(Out);
}

// A reading of two index.dat files, one below the other, with what a list must carry whole: commas and
// quotes, an address longer than its cell, a byte of the ANSI code page, no modified time, and entries
// that share their last-accessed time.
struct TSavingWindow : ::testing::Test {
    TTempFolder T;
    std::wstring Folder;
    TOrdanel2 Window{nullptr};
    std::wstring Reported;

    void SetUp() override {
        const auto Top = T.MakeFolder("read");
        W Writer;
        Writer.Url("http://a.example/x,y?q=\"1\"", W::Time(2013, 3, 10),
                   W::Time(2013, 3, 11, 9, 30, 15, 250));
        Writer.Url("http://needle.example/" + std::string(300, 'n'), W::Time(2014, 1, 1),
                   W::Time(2014, 2, 1));
        for (const char* Tie : {"http://tie.example/c", "http://tie.example/a", "http://tie.example/b"})
            Writer.Url(Tie, 0, W::Time(2012, 7, 7, 7, 7, 7));
        Writer.Save((Top / "index.dat").string());
        W Below;
        Below.Url("http://caf\xe9.example/needle", W::Time(2011, 1, 1), W::Time(2012, 7, 7, 7, 7, 7));
        Below.Url("http://below.example/", W::Time(2011, 1, 1), W::Time(2015, 5, 5));
        Below.Save((T.MakeFolder("read/below") / "index.dat").string());
        Folder = Top.wstring();

        Window.StartReading(Folder);
        ASSERT_TRUE(PumpUntil([&] { return Window.ReadingFinished(); }));
        forms::Application->ErrorBox = [this](HWND, const std::wstring& Text, const std::wstring&, UINT) {
            Reported = Text;
        };
    }
    void TearDown() override { forms::Application->ErrorBox = nullptr; }
};

TEST_F(TSavingWindow, EachTypeHoldsWhatTheExporterWritesForTheSameFiles) {
    const struct {
        TExportFormat Format;
        const wchar_t* Option;
    } Types[] = {{TExportFormat::Csv, L"csv"},
                 {TExportFormat::JsonLines, L"jsonl"},
                 {TExportFormat::TabSeparated, L"tsv"}};
    const std::filesystem::path Saved = T / "list";
    for (const auto& Type : Types) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(Type.Option)));
        ASSERT_TRUE(Window.SaveList(Saved.wstring(), Type.Format)) << testing::PrintToString(Reported);
        const std::string Expected =
            ExporterOutput(L"--format " + std::wstring(Type.Option) + L" \"" + Folder + L"\"", T);
        EXPECT_NE(Expected.find("tie.example"), std::string::npos) << Expected;
        EXPECT_EQ(Slurp(Saved), Expected);
    }
    EXPECT_EQ(Reported, L"");
}

TEST_F(TSavingWindow, WithAFilterSetOnlyTheShownRowsAreSaved) {
    Window.SetFilterText(L"NEEDLE");
    const std::filesystem::path Saved = T / "list.csv";
    ASSERT_TRUE(Window.SaveList(Saved.wstring(), TExportFormat::Csv));
    std::istringstream All(ExporterOutput(L"--format csv \"" + Folder + L"\"", T));
    std::string Expected, Line;
    std::getline(All, Line);
    Expected = Line + "\n";
    while (std::getline(All, Line))
        if (Line.find("needle") != std::string::npos)
            Expected += Line + "\n";
    EXPECT_EQ(Slurp(Saved), Expected);
    EXPECT_EQ(std::count(Expected.begin(), Expected.end(), '\n'), 3);
}

TEST_F(TSavingWindow, AFailedSaveKeepsTheOldFileAndSaysWhy) {
    const std::filesystem::path Kept = T.MakeFolder("kept") / "list.csv";
    std::ofstream(Kept, std::ios::binary) << "what was there";
    SetFileAttributesW(Kept.c_str(), FILE_ATTRIBUTE_READONLY);
    const std::filesystem::path Missing = T / "no such folder" / "list.csv";
    for (const std::filesystem::path& Target : {Kept, Missing}) {
        SCOPED_TRACE(Target.string());
        Reported.clear();
        EXPECT_FALSE(Window.SaveList(Target.wstring(), TExportFormat::Csv));
        EXPECT_NE(Reported.find(L"\"" + Target.wstring() + L"\""), std::wstring::npos)
            << testing::PrintToString(Reported);
        EXPECT_GT(Reported.size(), Target.wstring().size() + 60) << "and the system's reason";
    }
    EXPECT_NE(Reported.find(SystemErrorText(ERROR_PATH_NOT_FOUND)), std::wstring::npos)
        << testing::PrintToString(Reported);
    EXPECT_EQ(Slurp(Kept), "what was there");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Kept.parent_path()), {}), 1)
        << "no half-written file is left beside it";
    EXPECT_FALSE(std::filesystem::exists(Missing.parent_path()));
    SetFileAttributesW(Kept.c_str(), FILE_ATTRIBUTE_NORMAL);
}

} // namespace
