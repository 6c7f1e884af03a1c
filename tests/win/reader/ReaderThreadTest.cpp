#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <random>

#include "reader/IndexTime.h"
#include "reader/SpecialFolders.h"
#include "reader/UrlOrder.h"
#include "reader/uIndexDatReaderThreaded.h"
#include "support/IndexDatWriter.h"
#include "support/TempFolder.h"

namespace {

using W = TIndexDatWriter;
namespace fs = std::filesystem;

struct TReport {
    int32_t Percent;
    int32_t EntryCount;
    std::wstring FileName;
    bool operator==(const TReport&) const = default;
};

// Runs one reading on a real thread and pumps this (user-interface) thread's messages until it is done.
struct TRun {
    std::vector<TReport> Reports;
    TUrlEntryList Entries;
    uint32_t Elapsed = 0;
    int Completions = 0;
    bool ProgressOnUiThread = true;

    explicit TRun(const std::wstring& Folder, std::function<void(TRecordedUrlThread&)> Prepare = nullptr) {
        auto* Thread = new TRecordedUrlThread;
        Thread->Folder = Folder;
        const DWORD Ui = GetCurrentThreadId();
        Thread->OnProgress = [this, Ui](TRecordedUrlThread*, int32_t Percent, int32_t Count, const std::wstring& File) {
            ProgressOnUiThread = ProgressOnUiThread && GetCurrentThreadId() == Ui;
            Reports.push_back({Percent, Count, File});
        };
        Thread->OnDoneEx = [this](TRecordedUrlThread*, TUrlEntryList& List, uint32_t Ms) {
            ++Completions;
            Entries = std::move(List);
            Elapsed = Ms;
        };
        if (Prepare)
            Prepare(*Thread);
        Thread->Start();
        const DWORD Deadline = GetTickCount() + 60000;
        MSG Msg;
        while (Completions == 0 && GetTickCount() < Deadline) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&Msg);
        }
    }
};

std::wstring P(const fs::path& Path) { return Path.wstring(); }

TEST(ReaderThread, ReportsFromTheUserInterfaceThreadInOrder) {
    TTempFolder T;
    W().Empty(2).Url("http://a/").Empty(1).Save((T / "index.dat").string());
    W().Url("http://b/", 0, W::Time(2014, 2, 3) + 1).Save((T.MakeFolder("x/y") / "index.dat").string());
    TRun Run(P(T.Path()));
    const std::wstring Top = P(T / "index.dat"), Deep = P(T.Path() / "x" / "y" / "index.dat");
    // 5 blocks measured: 20% a block.
    const std::vector<TReport> Expected = {{0, 0, L""},   {0, 0, Top},  {20, 0, Top},  {40, 0, Top},
                                           {60, 1, Top},  {80, 1, Top}, {80, 1, Deep}, {100, 2, Deep}};
    EXPECT_EQ(Run.Reports, Expected);
    EXPECT_TRUE(Run.ProgressOnUiThread);
    EXPECT_EQ(Run.Completions, 1);
    ASSERT_EQ(Run.Entries.size(), 2u);
    EXPECT_EQ(Run.Entries[0]->Url, L"http://a/");
    EXPECT_EQ(Run.Entries[1]->LastAccessed, IndexTimeToDateTime(W::Time(2014, 2, 3) + 1));
}

TEST(ReaderThread, CustomFolderEdgeCases) {
    TTempFolder T;
    TRun Missing(P(T / "nope"));
    EXPECT_EQ(Missing.Reports, (std::vector<TReport>{{0, 0, L""}}));
    EXPECT_EQ(Missing.Completions, 1);
    EXPECT_TRUE(Missing.Entries.empty());

    const fs::path Small = T.MakeFolder("small");
    W().Raw(std::string(100, 'q')).Save((Small / "index.dat").string());
    TRun Tiny(P(Small));
    EXPECT_EQ(Tiny.Reports.back(), (TReport{-1, 0, P(Small / "index.dat")}));

    // A folder named index.dat counts by its own size (0 here) but is entered and its file read.
    const fs::path Odd = T.MakeFolder("odd");
    W().Empty(4).Save((Odd / "index.dat").string());
    fs::create_directories(Odd / "sub" / "index.dat");
    W().Empty(4).Save((Odd / "sub" / "index.dat" / "index.dat").string());
    TRun Twice(P(Odd));
    EXPECT_EQ(Twice.Reports.back().Percent, 200);
}

TEST(ReaderThread, SkipsAFileItCannotOpenAndGoesOn) {
    TTempFolder T;
    W().Url("http://locked/").Save((T / "index.dat").string());
    W().Url("http://open/").Save((T.MakeFolder("b") / "index.dat").string());
    HANDLE Lock = CreateFileW(P(T / "index.dat").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(Lock, INVALID_HANDLE_VALUE);
    TRun Run(P(T.Path()));
    CloseHandle(Lock);
    EXPECT_EQ(Run.Completions, 1);
    ASSERT_EQ(Run.Entries.size(), 1u);
    EXPECT_EQ(Run.Entries[0]->Url, L"http://open/");
}

TEST(ReaderThread, ElapsedTimeSurvivesATickCounterWrap) {
    TTempFolder T;
    uint32_t Ticks[] = {0xFFFFFF00u, 0x00000100u};
    int Call = 0;
    TRun Run(P(T.Path()), [&](TRecordedUrlThread& Thread) { Thread.TickCount = [&] { return Ticks[Call++ % 2]; }; });
    EXPECT_EQ(Run.Elapsed, 0x200u);
}

TEST(ReaderThread, DefaultModeReadsTheUsersOwnFolders) {
    const TSpecialFolders F = LookUpSpecialFolders();
    ASSERT_FALSE(F.Cookies.empty());
    ASSERT_FALSE(F.History.empty());
    ASSERT_FALSE(F.InternetCache.empty());
    const fs::path Cookies = F.Cookies, Cache = fs::path(F.InternetCache) / "Content.IE5",
                   History = fs::path(F.History) / "History.IE5";
    for (const fs::path& Folder : {Cookies / "low", Cache, History / "MSHist012013031020130311"})
        fs::create_directories(Folder);
    W().Url("http://cookie/").Save((Cookies / "index.dat").string());
    W().Url("http://low/").Save((Cookies / "low" / "index.dat").string());
    W().Url("http://cache/").Save((Cache / "index.dat").string());
    W().Url("http://day/").Save((History / "MSHist012013031020130311" / "index.dat").string());

    TRun Run(L"");
    std::vector<std::wstring> Files;
    for (const TReport& R : Run.Reports)
        if (!R.FileName.empty() && (Files.empty() || Files.back() != R.FileName))
            Files.push_back(R.FileName);
    const std::vector<std::wstring> Expected = {P(Cookies) + L"\\index.dat", P(Cookies) + L"\\low\\index.dat",
                                                P(Cache) + L"\\index.dat",
                                                P(History) + L"\\MSHist012013031020130311\\index.dat"};
    EXPECT_EQ(Files, Expected);
    EXPECT_EQ(Run.Entries.size(), 4u);
    EXPECT_EQ(Run.Reports.back().Percent, 100);
    for (const fs::path& File : {Cookies / "index.dat", Cookies / "low" / "index.dat", Cache / "index.dat",
                                 History / "MSHist012013031020130311" / "index.dat"})
        fs::remove(File);
}

TEST(ReaderThread, SortKeysOrderExactlyAsTheLocaleComparison) {
    std::mt19937 Random(7);
    const std::wstring Alphabet = L"aAbBzZ09-_./:?=&%~ \u00e9\u00c9\u00df\u00e6\u0153'";
    std::vector<std::wstring> Texts;
    for (int i = 0; i < 3000; ++i) {
        std::wstring T = i % 3 ? L"http://" : L"";
        const int Length = static_cast<int>(Random() % 12);
        for (int j = 0; j < Length; ++j)
            T += Alphabet[Random() % Alphabet.size()];
        Texts.push_back(T);
    }
    std::vector<const std::wstring*> Pointers;
    for (const auto& T : Texts)
        Pointers.push_back(&T);
    const std::vector<size_t> Order = UrlSortOrder(Pointers);
    for (size_t i = 1; i < Order.size(); ++i)
        ASSERT_LE(CompareUrlText(Texts[Order[i - 1]], Texts[Order[i]]), 0)
            << i << ": '" << std::string(Texts[Order[i - 1]].begin(), Texts[Order[i - 1]].end()) << "'";
}

TEST(ReaderThread, TimeConversionMatchesTheSystem) {
    std::mt19937_64 Random(11);
    for (int i = 0; i < 20000; ++i) {
        const uint64_t Stored = Random() >> (Random() % 8);
        FILETIME Ft{static_cast<DWORD>(Stored), static_cast<DWORD>(Stored >> 32)};
        SYSTEMTIME St;
        TCalendarTime Ours;
        const bool SystemOk = FileTimeToSystemTime(&Ft, &St) != FALSE;
        ASSERT_EQ(FileTimeToCalendar(Stored, Ours), SystemOk) << Stored;
        if (!SystemOk)
            continue;
        ASSERT_EQ(std::tie(Ours.Year, Ours.Month, Ours.Day, Ours.Hour, Ours.Minute, Ours.Second, Ours.Millisecond),
                      std::make_tuple(int{St.wYear}, int{St.wMonth}, int{St.wDay}, int{St.wHour}, int{St.wMinute},
                                  int{St.wSecond}, int{St.wMilliseconds}))
            << Stored;
    }
}

} // namespace
