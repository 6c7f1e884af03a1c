/*
 * Closes windows while their readings run, and overlaps two readings in one window, to see what
 * the windows show afterwards. Folder and the suite's set-up write index.dat files, StartReading
 * sets a reading off, and the tests then pump messages until a caption, label or other condition
 * tells how far it has come. Results are compared through several views of the same reading: the
 * caption's suffixes, Label3, ShownEntries and the rows counted by EntryRows.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

#include <functional>
#include <set>

#include "ResultsTestSupport.h"
#include "support/IndexDatWriter.h"
#include "support/TempFolder.h"

namespace {

using W = TIndexDatWriter;

// The snapshot covers the threads of the whole system, so each entry is kept only if its owner is
// this process. Comparing two results by id tells which threads began in between.
std::set<DWORD> ThreadsOfThisProcess() {
    std::set<DWORD> Ids;
    HANDLE Snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (Snapshot == INVALID_HANDLE_VALUE)
        return Ids;
    THREADENTRY32 Entry{};
    // Thread32First fails unless the structure's size is filled in beforehand.
    Entry.dwSize = sizeof Entry;
    for (BOOL More = Thread32First(Snapshot, &Entry); More; More = Thread32Next(Snapshot, &Entry))
        if (Entry.th32OwnerProcessID == GetCurrentProcessId())
            Ids.insert(Entry.th32ThreadID);
    CloseHandle(Snapshot);
    return Ids;
}

struct THandle {
    HANDLE H = nullptr;
    ~THandle() {
        if (H)
            CloseHandle(H);
    }
};

// Adds up the rows of all groups, so the result can be compared with an entry count that knows
// nothing of groups.
int EntryRows(TOrdanel2& Window) {
    int Count = 0;
    for (const TGroupRow& Row : Rows(Window))
        Count += static_cast<int>(Row.Names.size());
    return Count;
}

// Writes one index.dat into a new subfolder of T and returns that subfolder's path, ready for
// StartReading. The files belong to T, which must outlive the reading.
std::wstring Folder(const TTempFolder& T, const std::string& Name, const std::vector<std::string>& Urls) {
    const auto Path = T.MakeFolder(Name);
    W Writer;
    for (const std::string& Url : Urls)
        Writer.Url(Url, W::Time(2013, 3, 10), W::Time(2013, 3, 11));
    Writer.Save((Path / "index.dat").string());
    return Path.wstring();
}

class ReadingIntoAWindow : public ::testing::Test {
  protected:
    // 300000 entries keep a reading busy long enough for a window to be closed while it runs. The
    // file is written once and used by both passes of the test.
    static void SetUpTestSuite() {
        Big = new TTempFolder;
        W Writer;
        for (int i = 0; i < 300000; ++i)
            Writer.Url("http://www.example.com/page/" + std::to_string(i), W::Time(2013, 3, 10),
                       W::Time(2013, 3, 11, 0, 0, i % 60));
        Writer.Save((*Big / "index.dat").string());
    }
    static void TearDownTestSuite() { delete Big; }
    static TTempFolder* Big;
};
TTempFolder* ReadingIntoAWindow::Big = nullptr;

// The window is destroyed while its reading runs, either before the reader's first report has been
// handled or in the middle of the file; the reading must end without reaching the dead window.
TEST_F(ReadingIntoAWindow, AWindowClosedDuringAReadingIsNotReachedByIt) {
    for (const bool WaitForTheFile : {false, true}) {
        SCOPED_TRACE(WaitForTheFile ? "closed in the middle of the file" : "closed before the first report");
        // Taken before StartReading, so that a thread id absent from this set belongs to a thread
        // begun since.
        const std::set<DWORD> Before = ThreadsOfThisProcess();
        auto* Window = new TOrdanel2(nullptr);
        Window->StartReading(Big->Path().wstring());
        std::vector<std::unique_ptr<THandle>> Readers;
        for (DWORD Id : ThreadsOfThisProcess())
            if (!Before.count(Id))
                Readers.push_back(std::make_unique<THandle>(THandle{OpenThread(SYNCHRONIZE, FALSE, Id)}));
        ASSERT_FALSE(Readers.empty());

        // Without this wait no messages are pumped between StartReading and Free, so the first
        // report is still unhandled when the window goes. Text in Label1 shows that a report has
        // arrived.
        if (WaitForTheFile) {
            ASSERT_TRUE(PumpUntil([&] { return !Window->Label1->Caption().empty(); }));
        }
        // Entries shown here would mean the reading had already finished, and the pass would
        // succeed without having closed anything early.
        ASSERT_TRUE(Window->ShownEntries().empty()) << "the reading ended before the window could be closed";
        forms::TComponent::Free(Window);

        ASSERT_TRUE(PumpUntil(
            [&] {
                for (const auto& Reader : Readers)
                    if (Reader->H && WaitForSingleObject(Reader->H, 0) == WAIT_TIMEOUT)
                        return false;
                return true;
            },
            120000));
    }

    // After both early closes a new window must still complete an ordinary reading: one suffix in
    // its caption and two rows.
    TTempFolder T;
    const std::wstring Small = Folder(T, "small", {"http://one/", "http://two/"});
    TTestForm<TOrdanel2> Next(nullptr);
    Next.StartReading(Small);
    ASSERT_TRUE(PumpUntil([&] { return Suffixes(Next.Caption()) == 1; }));
    EXPECT_EQ(Next.Label3->Caption(), L"2");
    EXPECT_EQ(EntryRows(Next), 2);
}

TEST(ReadingIntoAWindowTwice, OverlappingReadingsLeaveTheLastFinishedOnes) {
    TTempFolder T;
    const std::wstring A = Folder(T, "a", {"http://a/1", "http://a/2"});
    std::vector<std::string> ThreeThousand;
    for (int i = 0; i < 3000; ++i)
        ThreeThousand.push_back("http://b/" + std::to_string(i));
    const std::wstring B = Folder(T, "b", ThreeThousand);

    TTestForm<TOrdanel2> Window(nullptr);
    Window.StartReading(A);
    Window.StartReading(B);
    // Each finished reading adds its own suffix to the caption, so two suffixes mean that both are
    // over.
    ASSERT_TRUE(PumpUntil([&] { return Suffixes(Window.Caption()) == 2; }));

    const std::wstring Caption = Window.Caption();
    const size_t Last = Caption.rfind(L" - Found ");
    // The marker is 9 characters long, so the number starts at Last + 9, and stoi stops at the
    // blank after it: " - Found 3000 entries" gives 3000. Either reading may finish last, hence
    // the two counts accepted below.
    const int LastCount = std::stoi(Caption.substr(Last + 9));
    ASSERT_TRUE(LastCount == 2 || LastCount == 3000) << Caption;
    EXPECT_NE(Caption.find(L" - Found 2 entries"), std::wstring::npos) << Caption;
    EXPECT_NE(Caption.find(L" - Found 3000 entries"), std::wstring::npos) << Caption;
    EXPECT_EQ(static_cast<int>(Window.ShownEntries().size()), LastCount);
    EXPECT_EQ(EntryRows(Window), LastCount);
    EXPECT_EQ(Window.Label3->Caption(), std::to_wstring(LastCount));
    EXPECT_EQ(Window.ShownEntries()[0]->Url.substr(0, 9), LastCount == 2 ? L"http://a/" : L"http://b/");
}

} // namespace
