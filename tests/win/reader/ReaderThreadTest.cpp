/*
 * Runs readings of index.dat files made up for each test on a real reader thread and compares what
 * comes back: progress reports, entries, their order and the elapsed time. TRun starts the thread
 * and dispatches messages until the completion callback has moved the entries into it, so a test
 * can examine its fields as soon as it is constructed. The readings cover a given folder, a single
 * file searched for records, and the default mode with its folder lookup replaced. One test sets
 * the threaded reading of a large file against a plain reading on the test's own thread, and the
 * last compares the time conversion with the system's.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "reader/AsciiFold.h"
#include "reader/BlockFile.h"
#include "reader/IndexFileKind.h"
#include "reader/IndexTime.h"
#include "reader/SpecialFolders.h"
#include "reader/uIndexDatReaderThreaded.h"
#include "support/IndexDatWriter.h"
#include "support/TempFolder.h"

namespace {

using W = TIndexDatWriter;
namespace fs = std::filesystem;

// One progress callback's arguments. The defaulted comparison lets whole sequences of reports be
// compared at once.
struct TReport {
    int32_t Percent;
    int32_t EntryCount;
    std::wstring FileName;
    bool operator==(const TReport&) const = default;
};

// Runs one reading on a real thread and pumps this (user-interface) thread's messages until it is done.
struct TRun {
    std::vector<TReport> Reports;
    TUrlEntryStore Entries;
    uint32_t Elapsed = 0;
    int Completions = 0;
    // Turns false at the first callback that arrives on another thread and stays so.
    bool ProgressOnUiThread = true;
    // What the reading told before it handed its entries over: how many it found, each time.
    std::vector<size_t> Found;

    // Returns when the reading has completed or after 60 seconds. A reading that never completes
    // leaves Completions at 0 and Entries empty, which the tests then see.
    explicit TRun(const std::wstring& Folder, std::function<void(TRecordedUrlThread&)> Prepare = nullptr) {
        auto* Thread = new TRecordedUrlThread;
        Thread->Folder = Folder;
        Thread->ProgressEvery = 0; // every report, to be compared
        const DWORD Ui = GetCurrentThreadId();
        // The callbacks write into this object, so they are set before Start, and the object must
        // stay where it is until the reading is done.
        Thread->OnProgress = [this, Ui](TRecordedUrlThread*, int32_t Percent, int32_t Count,
                                        const std::wstring& File) {
            ProgressOnUiThread = ProgressOnUiThread && GetCurrentThreadId() == Ui;
            Reports.push_back({Percent, Count, File});
        };
        Thread->OnFound = [this, Ui](TRecordedUrlThread*, size_t Count) {
            ProgressOnUiThread = ProgressOnUiThread && GetCurrentThreadId() == Ui;
            // Counts told after the entries were handed over are left out, so Found shows just
            // what came before completion.
            if (Completions == 0)
                Found.push_back(Count);
        };
        Thread->OnDoneEx = [this](TRecordedUrlThread*, TUrlEntryStore& List, uint32_t Ms) {
            ++Completions;
            // Takes the entries out of the thread's list, so they can be examined after the
            // callback has returned.
            Entries = std::move(List);
            Elapsed = Ms;
        };
        // Runs after the defaults are set and before the thread starts, so a test can replace any
        // of them, OnProgress included.
        if (Prepare)
            Prepare(*Thread);
        Thread->Start();
        const DWORD Deadline = GetTickCount() + 60000;
        MSG Msg;
        while (Completions == 0 && GetTickCount() < Deadline) {
            // Waits for messages alone, with no handles, and at most 50 ms, so that the deadline
            // is checked even when none arrive.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            // Empties the queue before waiting again: messages already seen by a peek but left
            // there would not end the next wait.
            while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&Msg);
        }
    }
};

std::wstring P(const fs::path& Path) {
    return Path.wstring();
}

TEST(ReaderThread, ReportsFromTheUserInterfaceThreadInOrder) {
    TTempFolder T;
    // Two empty blocks, a record of one block and another empty one: 4 blocks here and 1 in the
    // deeper file make the 5 measured.
    W().Empty(2).Url("http://a/").Empty(1).Save((T / "index.dat").string());
    W().Url("http://b/", 0, W::Time(2014, 2, 3) + 1).Save((T.MakeFolder("x/y") / "index.dat").string());
    TRun Run(P(T.Path()));
    const std::wstring Top = P(T / "index.dat"), Deep = P(T.Path() / "x" / "y" / "index.dat");
    // 5 blocks measured: 20% a block.
    const std::vector<TReport> Expected = {{0, 0, L""},  {0, 0, Top},  {20, 0, Top},  {40, 0, Top},
                                           {60, 1, Top}, {80, 1, Top}, {80, 1, Deep}, {100, 2, Deep}};
    // The opening report names no file. Each file is then reported once before its first block, at
    // the percentage reached so far, and once after each block; the count rises with the block
    // that held the record, as at 60% in the first file.
    EXPECT_EQ(Run.Reports, Expected);
    EXPECT_TRUE(Run.ProgressOnUiThread);
    // Told once before completion, with the total of both files.
    EXPECT_EQ(Run.Found, std::vector<size_t>{2});
    EXPECT_EQ(Run.Completions, 1);
    ASSERT_EQ(Run.Entries.size(), 2u);
    EXPECT_EQ(Run.Entries[0].Url, L"http://a/");
    EXPECT_EQ(Run.Entries[1].LastAccessed, IndexTimeToDateTime(W::Time(2014, 2, 3) + 1));
}

// Reports that come faster than ProgressEvery are not all shown: only the first, and the first of each
// new file.
TEST(ReaderThread, ReportsEachNewFileButNotEveryPercentThatComesSoonAfter) {
    TTempFolder T;
    W().Empty(2).Url("http://a/").Empty(1).Save((T / "index.dat").string());
    W().Url("http://b/").Save((T.MakeFolder("x/y") / "index.dat").string());
    // An interval longer than TRun waits at all, so no report can be let through because enough
    // time has passed.
    TRun Run(P(T.Path()), [](TRecordedUrlThread& Thread) { Thread.ProgressEvery = 600000; });
    const std::wstring Top = P(T / "index.dat"), Deep = P(T.Path() / "x" / "y" / "index.dat");
    // The second file's report still carries 80% and one entry: the reports in between were
    // dropped, not the progress they stood for. The closing 100% is dropped too.
    EXPECT_EQ(Run.Reports, (std::vector<TReport>{{0, 0, L""}, {0, 0, Top}, {80, 1, Deep}}));
    EXPECT_EQ(Run.Entries.size(), 2u);
}

// A missing folder is no failure: the reading completes once, with its opening report and no
// entries. The other two cases show that a percentage may lie outside 0 to 100.
TEST(ReaderThread, CustomFolderEdgeCases) {
    TTempFolder T;
    TRun Missing(P(T / "nope"));
    EXPECT_EQ(Missing.Reports, (std::vector<TReport>{{0, 0, L""}}));
    EXPECT_EQ(Missing.Completions, 1);
    EXPECT_TRUE(Missing.Entries.empty());

    const fs::path Small = T.MakeFolder("small");
    W().Raw(std::string(100, 'q')).Save((Small / "index.dat").string());
    TRun Tiny(P(Small));
    // With just 100 bytes to read, the percentage ends at -1 instead of a share of the work.
    EXPECT_EQ(Tiny.Reports.back(), (TReport{-1, 0, P(Small / "index.dat")}));

    // A folder named index.dat counts by its own size (0 here) but is entered and its file read.
    const fs::path Odd = T.MakeFolder("odd");
    W().Empty(4).Save((Odd / "index.dat").string());
    fs::create_directories(Odd / "sub" / "index.dat");
    W().Empty(4).Save((Odd / "sub" / "index.dat" / "index.dat").string());
    TRun Twice(P(Odd));
    // 4 blocks were measured, those of the plain file, but 8 were read: 8 / 4 gives 200%.
    EXPECT_EQ(Twice.Reports.back().Percent, 200);
}

TEST(ReaderThread, SkipsAFileItCannotOpenAndGoesOn) {
    TTempFolder T;
    W().Url("http://locked/").Save((T / "index.dat").string());
    W().Url("http://open/").Save((T.MakeFolder("b") / "index.dat").string());
    // A share mode of 0 makes any other attempt to open the file fail while this handle is open,
    // even from the same process.
    HANDLE Lock = CreateFileW(P(T / "index.dat").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(Lock, INVALID_HANDLE_VALUE);
    TRun Run(P(T.Path()));
    // Closed only after TRun has returned, when the reading is over, and before the temporary
    // folder goes.
    CloseHandle(Lock);
    EXPECT_EQ(Run.Completions, 1);
    ASSERT_EQ(Run.Entries.size(), 1u);
    EXPECT_EQ(Run.Entries[0].Url, L"http://open/");
}

// The clock is replaced by one that gives a start just before the 32-bit counter wraps and an end
// just after it.
TEST(ReaderThread, ElapsedTimeSurvivesATickCounterWrap) {
    TTempFolder T;
    uint32_t Ticks[] = {0xFFFFFF00u, 0x00000100u};
    int Call = 0;
    TRun Run(P(T.Path()),
             [&](TRecordedUrlThread& Thread) { Thread.TickCount = [&] { return Ticks[Call++ % 2]; }; });
    // In unsigned 32-bit arithmetic 0x100 - 0xFFFFFF00 is 0x200: 0x100 ticks up to the wrap and
    // 0x100 after it.
    EXPECT_EQ(Run.Elapsed, 0x200u);
}

TEST(ReaderThread, ALargeFileWalkedByTwoThreadsReadsAsOneWalk) {
    // A file large enough to be walked from its middle as well, with a record that looks like several
    // at every 97th place; against a reading on this thread that walks it once.
    TTempFolder T;
    W File;
    for (int i = 0; File.Size() < (size_t{9} << 20); ++i) {
        W::TUrl U;
        U.Text = "http://example.com/" + std::to_string(i);
        // One second later for each record, in units of 100 ns, so that entries swapped or taken
        // twice show in their times as well.
        U.LastAccessed = W::Time(2014, 1, 1) + uint64_t(i) * 10000000;
        // Bytes shaped like the start of a record, inside the text of a real one. A walk that
        // begins in the middle of the file may land among them, and must not add entries that a
        // walk from the start would not find. The lengths are given because the strings hold zero
        // bytes, at which they would otherwise end.
        if (i % 97 == 0)
            U.Text += "/" + std::string(120, 'p') + std::string("URL \x02\0\0\0", 8) + std::string(44, 'q') +
                      std::string("\x40\0\0\0", 4) + std::string(90, 'r');
        File.Url(U);
    }
    File.Save((T / "index.dat").string());

    // The reading to compare with: it notes each progress step as TRun does, and a second walk's
    // start of 0 keeps it to a single walk.
    struct TOneWalk : TIndexDatReading {
        std::vector<TReport> Reports;
        void DoProgress() override { Reports.push_back({FPercent, FEntryCount, FCurrentFile}); }
        uint64_t SecondWalkStart(uint64_t) const override { return 0; }
    } OneWalk;
    OneWalk.Folder = P(T.Path());
    OneWalk.Read({});
    TRun Run(P(T.Path()));
    // Equal reports mean that percentages, counts and their order do not betray the second thread.
    EXPECT_EQ(Run.Reports, OneWalk.Reports);
    ASSERT_EQ(Run.Entries.size(), OneWalk.Entries().size());
    for (size_t i = 0; i < Run.Entries.size(); ++i) {
        // Stops at the first difference, as one lost or extra entry would make all those after it
        // differ.
        ASSERT_EQ(Run.Entries[i].Url, OneWalk.Entries()[i].Url) << i;
        ASSERT_EQ(Run.Entries[i].Offset, OneWalk.Entries()[i].Offset) << i;
        ASSERT_EQ(Run.Entries[i].LastAccessed, OneWalk.Entries()[i].LastAccessed) << i;
    }

    // The second walker reads through a handle of its own on the same file.
    TBlockFile First, Second;
    ASSERT_TRUE(First.Open(P(T / "index.dat")));
    ASSERT_TRUE(Second.OpenSame(First));
    uint32_t Got;
    EXPECT_EQ(Second.Size(), First.Size());
    // The file was saved without a header, so its first record begins at offset 0.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Second.Peek(0, 4, Got)), 4), "URL ");
}

// A file of any kind searched for records on the reader thread: progress in bytes from the user-interface
// thread, the file searched in two halves on two threads, and a stop asked for from the user-interface
// thread that keeps the rows found before it.
TEST(ReaderThread, SearchesAFileForRecordsAndStopsWhenAsked) {
    TTempFolder T;
    W Record;
    Record.Url("http://example.com/carved", W::Time(2014, 1, 1), W::Time(2014, 1, 2));
    std::vector<uint8_t> Bytes(size_t{24} << 20, 0x55);
    // One record near each end, and one that starts 128 bytes before the 12 MiB middle, where the
    // halves meet: it must be found, and not by both threads.
    const std::vector<size_t> Offsets = {4096, (size_t{12} << 20) - 128, Bytes.size() - 4096};
    for (const size_t At : Offsets)
        std::copy(Record.Bytes().begin(), Record.Bytes().end(), Bytes.begin() + static_cast<long>(At));
    const std::wstring Path = P(T / "memory.dmp");
    {
        // The inner block closes the stream, so that all bytes are written before the search opens
        // the file.
        std::ofstream Out(T / "memory.dmp", std::ios::binary);
        Out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    }

    TRun Run(L"", [&](TRecordedUrlThread& Thread) { Thread.SearchedFile = Path; });
    EXPECT_TRUE(Run.ProgressOnUiThread);
    ASSERT_EQ(Run.Entries.size(), Offsets.size());
    for (size_t i = 0; i < Offsets.size(); ++i) {
        // The rows come in the order of the file, although the two halves are searched at the same
        // time.
        EXPECT_EQ(Run.Entries[i].FileOffset(), Offsets[i]);
        EXPECT_EQ(Run.Entries[i].State, rsCarved);
    }
    ASSERT_FALSE(Run.Reports.empty());
    EXPECT_EQ(Run.Reports.back(), (TReport{100, 3, Path}));
    // Two threads add to the progress, yet the percentage may stay the same but never fall.
    EXPECT_TRUE(std::is_sorted(Run.Reports.begin(), Run.Reports.end(),
                               [](const TReport& A, const TReport& B) { return A.Percent < B.Percent; }));

    // Stopped at the first progress past 0: a file large enough that neither half can reach the next
    // record between that report and the stop, however the threads are scheduled (a sparse file of
    // 4 GiB: its bytes cost nothing on disk).
    const uint64_t Large = uint64_t{4} << 30;
    // The first half meets its second record just before 2 GiB, and the second half its only one
    // 4096 bytes before the end.
    const std::vector<uint64_t> Far = {4096, Large / 2 - 128, Large - 4096};
    {
        std::ofstream Out(T / "large.dmp", std::ios::binary);
        for (const uint64_t At : Far) {
            Out.seekp(static_cast<std::streamoff>(At));
            Out.write(reinterpret_cast<const char*>(Record.Bytes().data()),
                      static_cast<std::streamsize>(Record.Bytes().size()));
        }
        // A last byte written at 4 GiB - 1 gives the file its full size.
        Out.seekp(static_cast<std::streamoff>(Large - 1));
        Out.put('\0');
    }
    TRun Stopped(L"", [&](TRecordedUrlThread& Thread) {
        Thread.SearchedFile = P(T / "large.dmp");
        // Replaces TRun's own handler, so Stopped.Reports stays empty. The handler holds its own
        // copy of the pointer to the stop flag and so needs nothing from the thread object when it
        // is called.
        Thread.OnProgress = [Stop = Thread.StopCarving](TRecordedUrlThread*, int32_t Percent, int32_t,
                                                        const std::wstring&) {
            if (Percent > 0)
                *Stop = true;
        };
    });
    ASSERT_EQ(Stopped.Entries.size(), 1u) << "the first record only";
    EXPECT_EQ(Stopped.Entries[0].FileOffset(), Far[0]);
}

// Makes paths comparable whatever the case of their ASCII letters, since the reader may spell a
// folder's name otherwise than the test that created it.
std::wstring Lower(std::wstring Text) {
    for (wchar_t& c : Text)
        c = FoldAscii(c);
    return Text;
}

// Default mode over a made-up profile: the user's folders are folders of the test's own, so no real
// profile is touched. Files are read in the order given, and nothing else is read.
TEST(ReaderThread, DefaultModeReadsTheUsualSourcesThenTheProtectedModeOnes) {
    // Real folders are looked up but not read: the lookup must merely find all three.
    const TSpecialFolders Real = LookUpSpecialFolders();
    EXPECT_FALSE(Real.Cookies.empty() || Real.History.empty() || Real.InternetCache.empty());

    // In the order of reading. The low folder of the cookies belongs here and is read right after
    // Cookies, while those of the cache and history come after all the usual ones.
    const std::vector<std::string> Usual = {
        "Cookies\\index.dat",
        "Cookies\\low\\index.dat",
        "Cache\\Content.IE5\\index.dat",
        "History\\History.IE5\\index.dat",
        "History\\History.IE5\\MSHist012013031020130311\\index.dat",
    };
    const std::vector<std::string> Low = {
        "Cache\\Low\\Content.IE5\\index.dat",
        "History\\Low\\History.IE5\\index.dat",
        "History\\Low\\History.IE5\\MSHist012013031020130311\\index.dat",
    };
    auto Join = [](std::vector<std::string> A, const std::vector<std::string>& B) {
        A.insert(A.end(), B.begin(), B.end());
        return A;
    };
    // Where both kinds exist, the Low files are written first, so that the order of reading cannot
    // come from that of creation. Among the decoys just the file below Cache\Content.IE5 is read:
    // that folder is searched in depth, whereas Content.IE5 inside Cookies\Low, or a file directly
    // in Cache\Low, does not count.
    const struct {
        const char* Layout;
        std::vector<std::string> Written; // each with one address
        std::vector<std::string> Read;    // in the order they must be read
    } Cases[] = {
        {"usual and Low folders", Join(Low, Usual), Join(Usual, Low)},
        {"no Low folders", Usual, Usual},
        {"only Low folders", Low, Low},
        {"Low folders in other letter cases",
         {"History\\LOW\\history.ie5\\index.dat", "Cache\\low\\CONTENT.IE5\\index.dat",
          "Cookies\\Low\\index.dat"},
         {"Cookies\\low\\index.dat", "Cache\\Low\\Content.IE5\\index.dat",
          "History\\Low\\History.IE5\\index.dat"}},
        {"decoy Low folders",
         {"Cache\\Low\\index.dat", "History\\Low\\index.dat", "Cache\\Low\\Other\\index.dat",
          "Cookies\\Low\\Content.IE5\\index.dat", "Low\\Content.IE5\\index.dat",
          "Cache\\Content.IE5\\Low\\index.dat"},
         {"Cache\\Content.IE5\\Low\\index.dat"}},
    };
    for (const auto& C : Cases) {
        TTempFolder T;
        for (const std::string& File : C.Written) {
            fs::create_directories((T.Path() / File).parent_path());
            W().Url("http://" + std::to_string(&File - C.Written.data()) + "/").Save((T / File).string());
        }
        // The empty last member names no further folders of the account to search.
        const TSpecialFolders Profile{P(T / "Cookies"), P(T / "History"), P(T / "Cache"), {}};
        TRun Run(L"",
                 [&](TRecordedUrlThread& Thread) { Thread.LookUpFolders = [Profile] { return Profile; }; });

        std::vector<std::wstring> Files, Expected;
        // Reduces the reports to the sequence of files: the opening report without a name is left
        // out, and reports in a row about one file count once. A file read again later would
        // appear twice.
        for (const TReport& R : Run.Reports)
            if (!R.FileName.empty() && (Files.empty() || Files.back() != Lower(R.FileName)))
                Files.push_back(Lower(R.FileName));
        for (const std::string& File : C.Read)
            Expected.push_back(Lower(P(T / File)));
        EXPECT_EQ(Files, Expected) << C.Layout;
        EXPECT_EQ(Run.Entries.size(), C.Read.size()) << C.Layout;
        // The Low folders' sizes join the work total before any file is read.
        EXPECT_EQ(Run.Reports.back().Percent, C.Read.empty() ? 0 : 100) << C.Layout;
    }
}

TEST(ReaderThread, DefaultModeReadsEveryIndexDatOfTheAccountOnce) {
    // As on Windows 7: the cookies lie in the roaming folder, the cache and history in the local one, and
    // the browser's other files in either, or in LocalLow, some in Low folders of their own.
    const struct {
        const char* File;
        TIndexFileKind Kind;
    } Written[] = {
        {"Roaming\\Microsoft\\Windows\\Cookies\\index.dat", TIndexFileKind::Cookies},
        {"Local\\Microsoft\\Windows\\Temporary Internet Files\\Content.IE5\\index.dat",
         TIndexFileKind::Cache},
        {"Roaming\\Microsoft\\Windows\\IEDownloadHistory\\index.dat", TIndexFileKind::DownloadHistory},
        {"LocalLow\\Microsoft\\Internet Explorer\\DOMStore\\index.dat", TIndexFileKind::DomStorage},
        {"Roaming\\Microsoft\\Internet Explorer\\UserData\\Low\\index.dat", TIndexFileKind::UserData},
        {"Roaming\\Microsoft\\Windows\\PrivacIE\\Low\\index.dat", TIndexFileKind::Privacy},
        {"Local\\Microsoft\\Windows\\IECompatCache\\index.dat", TIndexFileKind::Compatibility},
        {"Local\\Microsoft\\Windows\\IETldCache\\Low\\index.dat", TIndexFileKind::DomainCache},
        {"Local\\Microsoft\\Feeds Cache\\index.dat", TIndexFileKind::Feeds},
        {"Local\\Microsoft\\Other\\index.dat", TIndexFileKind::Unknown}, // no folder of the browser's
    };
    TTempFolder T;
    for (const auto& F : Written) {
        fs::create_directories((T.Path() / F.File).parent_path());
        W().Url(std::string("http://") + F.File + "/").Save((T / F.File).string());
    }
    // The cookies and cache folders also lie below Roaming and Local, so a search of those meets
    // their files a second time; they must still be read and measured once. The history folder is
    // named but never created, which must do no harm.
    TSpecialFolders Profile{P(T / "Roaming\\Microsoft\\Windows\\Cookies"),
                            P(T / "Local\\Microsoft\\Windows\\History"),
                            P(T / "Local\\Microsoft\\Windows\\Temporary Internet Files"),
                            {P(T / "Roaming"), P(T / "Local"), P(T / "LocalLow")}};
    TRun Run(L"", [&](TRecordedUrlThread& Thread) { Thread.LookUpFolders = [Profile] { return Profile; }; });

    std::vector<std::wstring> Read;
    for (const TUrlEntry& Entry : Run.Entries)
        Read.push_back(Entry.Url.Wide());
    // Sorted because this test asks which files are read, not in what order; a file read twice
    // still shows as a duplicate.
    std::sort(Read.begin(), Read.end());
    std::vector<std::wstring> Expected;
    for (const auto& F : Written)
        if (F.Kind != TIndexFileKind::Unknown) {
            // Each file's one address holds its own path, so an entry tells which file it came
            // from.
            Expected.push_back(L"http://" + std::wstring(F.File, F.File + std::strlen(F.File)) + L"/");
            EXPECT_EQ(KindOfIndexFile(P(T / F.File), L""), F.Kind) << F.File;
        }
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(Read, Expected) << "each file of the browser's once";
    EXPECT_EQ(Run.Reports.back().Percent, 100) << "each measured once";
}

TEST(ReaderThread, TimeConversionMatchesTheSystem) {
    // A fixed seed gives the same 20,000 values in every run, so a failure can be repeated.
    std::mt19937_64 Random(11);
    for (int i = 0; i < 20000; ++i) {
        // Shifting by 0 to 7 bits spreads the values over different sizes. Unshifted ones may have
        // the top bit set, which the system refuses, so refusals are compared too.
        const uint64_t Stored = Random() >> (Random() % 8);
        FILETIME Ft{static_cast<DWORD>(Stored), static_cast<DWORD>(Stored >> 32)};
        SYSTEMTIME St;
        TCalendarTime Ours;
        const bool SystemOk = FileTimeToSystemTime(&Ft, &St) != FALSE;
        ASSERT_EQ(FileTimeToCalendar(Stored, Ours), SystemOk) << Stored;
        // After a refusal the system has filled in no fields to compare.
        if (!SystemOk)
            continue;
        ASSERT_EQ(
            std::tie(Ours.Year, Ours.Month, Ours.Day, Ours.Hour, Ours.Minute, Ours.Second, Ours.Millisecond),
            std::make_tuple(int{St.wYear}, int{St.wMonth}, int{St.wDay}, int{St.wHour}, int{St.wMinute},
                            int{St.wSecond}, int{St.wMilliseconds}))
            << Stored;
    }
}

} // namespace
