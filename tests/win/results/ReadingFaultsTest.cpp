#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

#include <functional>
#include <set>
#include <stdexcept>

#include "ResultsTestSupport.h"
#include "forms/Thread.h"
#include "support/AllocationFaults.h"
#include "support/IndexDatWriter.h"
#include "support/TempFolder.h"

// Every way a reading can fail, one at a time: each ends in one completion and a usable window that
// shows either its earlier rows or the new ones, never freed ones, with nothing leaked.
namespace {

using W = TIndexDatWriter;

const std::set<std::wstring> Addresses = {L"http://one.example/", L"http://two.example/a",
                                          L"http://three.example/"};

HANDLE WINAPI NoThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD, LPDWORD) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

// What a fault leaves behind, checked once the reading is over.
struct TOutcome {
    int Completions = 0;
    bool ErrorBox = false;
    bool Usable = false;
    std::wstring Caption;
    std::wstring ItemsFound;
    size_t Entries = 0;
    std::vector<std::wstring> Names; // entry rows, as the tree shows them
};

class ReadingFaults : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        Files = new TTempFolder;
        W Writer;
        for (const std::wstring& Url : Addresses)
            Writer.Url(std::string(Url.begin(), Url.end()), W::Time(2013, 3, 10), W::Time(2013, 3, 11));
        Writer.Save((*Files / "index.dat").string());
        forms::Application->ErrorBox = [](HWND, const std::wstring&, const std::wstring&, UINT) {
            ++ErrorBoxes;
        };
    }
    static void TearDownTestSuite() {
        forms::Application->ErrorBox = nullptr;
        delete Files;
    }

    // One reading into a fresh window, or into one that already shows the rows of a reading (Further):
    // Arm runs right before StartReading, Disarm once the reading is over, Check on what the window
    // then shows. The result is the number of blocks left behind once the window and the readers are
    // gone.
    int64_t Read(const std::function<void(TOrdanel2&)>& Arm, const std::function<void()>& Disarm,
                 const std::function<void(const TOutcome&)>& Check, bool Further = false) {
        const std::wstring Folder = Files->Path().wstring();
        const int64_t Before = allocation_faults::LiveBlocks();
        {
            TOutcome Out;
            ErrorBoxes = 0;
            auto* Window = new TOrdanel2(nullptr);
            const DWORD ThreadsBefore = ThreadCount();
            if (Further) {
                Window->StartReading(Folder);
                EXPECT_TRUE(
                    PumpUntil([&] { return Window->btnClose->Enabled() && ThreadCount() <= ThreadsBefore; }));
                // As when the window shows: Close waits for the reading's end.
                Window->btnClose->SetEnabled(false);
            }
            // Made before the fault is armed: the test allocates nothing while it is.
            const std::function<bool()> Over = [&] {
                return Window->btnClose->Enabled() && ThreadCount() <= ThreadsBefore;
            };
            Arm(*Window);
            Window->StartReading(Folder);
            const bool Ended = PumpUntil(Over);
            Disarm();
            EXPECT_TRUE(Ended) << "the reading never ended";
            Out.Usable = !Window->PanelReading->Visible() && Window->btnClose->Enabled() &&
                         Window->PanelTop->Enabled();
            // A late second completion would enable Close again.
            Window->btnClose->SetEnabled(false);
            PumpUntil([] { return false; }, 50);
            Out.Completions = Window->btnClose->Enabled() ? 2 : 1;
            Out.ErrorBox = ErrorBoxes > 0;
            Out.Caption = Window->Caption();
            Out.ItemsFound = Window->Label3->Caption();
            // The count the window shows, which the caption and the rows must agree with.
            Out.Entries = std::stoul(Out.ItemsFound);
            for (const TGroupRow& Row : Rows(*Window))
                Out.Names.insert(Out.Names.end(), Row.Names.begin(), Row.Names.end());
            forms::TComponent::Free(Window);
            Check(Out);
        }
        return allocation_faults::LiveBlocks() - Before;
    }

    static DWORD ThreadCount() {
        DWORD Count = 0;
        PumpUntil([] { return true; });
        HANDLE Snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
        THREADENTRY32 Entry{};
        Entry.dwSize = sizeof Entry;
        for (BOOL More = Thread32First(Snapshot, &Entry); More; More = Thread32Next(Snapshot, &Entry))
            Count += Entry.th32OwnerProcessID == GetCurrentProcessId();
        CloseHandle(Snapshot);
        return Count;
    }

    // The window after a fault: one completion, no error box, usable, a caption with at most this
    // reading's suffix telling what it shows, and rows that are this reading's addresses or none.
    static void ExpectUsable(const TOutcome& Out) {
        EXPECT_EQ(Out.Completions, 1);
        EXPECT_FALSE(Out.ErrorBox);
        EXPECT_TRUE(Out.Usable) << "reading panel hidden, Close and the filter enabled";
        EXPECT_EQ(Out.Caption.rfind(L"Ordanel", 0), 0u) << testing::PrintToString(Out.Caption);
        EXPECT_LE(Suffixes(Out.Caption), 2) << testing::PrintToString(Out.Caption);
        if (Suffixes(Out.Caption) > 0) {
            const std::wstring Last = Out.Caption.substr(Out.Caption.rfind(L" - Found "));
            EXPECT_EQ(Last.rfind(L" - Found " + std::to_wstring(Out.Entries) + L" entries", 0), 0u)
                << testing::PrintToString(Out.Caption);
        }
        EXPECT_TRUE(Out.Names.empty() || Out.Names.size() == Out.Entries) << Out.Names.size();
        for (const std::wstring& Name : Out.Names)
            EXPECT_TRUE(Addresses.count(Name))
                << "a row shows freed or foreign text: " << testing::PrintToString(Name);
    }

    static TTempFolder* Files;
    static inline int ErrorBoxes = 0;
};
TTempFolder* ReadingFaults::Files = nullptr;

const auto Nothing = [](TOrdanel2&) {};
const auto NoDisarm = [] {};
const auto NoCheck = [](const TOutcome&) {};

TEST_F(ReadingFaults, WithoutAFaultTheReadingShowsEveryAddress) {
    Read(Nothing, NoDisarm, NoCheck); // the first reading makes what lives for the whole program
    const int64_t Leaked = Read(Nothing, NoDisarm, [](const TOutcome& Out) {
        ExpectUsable(Out);
        EXPECT_EQ(Out.Entries, Addresses.size());
        EXPECT_EQ(Out.Names.size(), Addresses.size());
        EXPECT_EQ(Suffixes(Out.Caption), 1);
    });
    EXPECT_EQ(Leaked, 0);
}

// Each allocation of the reading's life, from StartReading to the window being usable again, fails in
// turn: on the user-interface thread (start, take-over, population, completion) and on the reader's;
// in a fresh window and in one that shows the rows of an earlier reading.
TEST_F(ReadingFaults, EachAllocationInTurnFails) {
    Read(Nothing, NoDisarm, NoCheck);
    for (const bool Further : {false, true}) {
        bool Failed = true;
        int64_t N = 1;
        for (; Failed && N < 5000 && !HasFailure(); ++N) {
            SCOPED_TRACE(std::string(Further ? "further" : "first") + " reading, allocation " +
                         std::to_string(N) + " fails");
            const int64_t Leaked = Read([N](TOrdanel2&) { allocation_faults::FailNth(N); },
                                        [&Failed] {
                                            Failed = allocation_faults::Failed();
                                            allocation_faults::FailNth(0);
                                        },
                                        ExpectUsable, Further);
            EXPECT_EQ(Leaked, 0);
        }
        EXPECT_FALSE(Failed) << "stopped before a run in which no allocation failed";
        EXPECT_GT(N, 20) << "a reading makes dozens of allocations; the sweep cannot have covered them";
    }
}

TEST_F(ReadingFaults, NoThreadCanBeMade) {
    Read(Nothing, NoDisarm, NoCheck);
    const int64_t Leaked = Read([](TOrdanel2&) { forms::TThread::CreateThreadRoutine = NoThread; },
                                [] { forms::TThread::CreateThreadRoutine = ::CreateThread; },
                                [](const TOutcome& Out) {
                                    ExpectUsable(Out);
                                    EXPECT_EQ(Out.Entries, 0u);
                                    EXPECT_EQ(Suffixes(Out.Caption), 0) << "no reading has finished";
                                });
    EXPECT_EQ(Leaked, 0);
}

// Another program holds the file open without sharing it: the reader cannot open it.
TEST_F(ReadingFaults, TheFileCannotBeOpened) {
    Read(Nothing, NoDisarm, NoCheck);
    HANDLE Held = INVALID_HANDLE_VALUE;
    const int64_t Leaked = Read(
        [&](TOrdanel2&) {
            Held = CreateFileW((Files->Path() / L"index.dat").c_str(), GENERIC_READ, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(Held, INVALID_HANDLE_VALUE);
        },
        [&] { CloseHandle(Held); },
        [](const TOutcome& Out) {
            ExpectUsable(Out);
            EXPECT_EQ(Out.Entries, 0u);
            EXPECT_EQ(Suffixes(Out.Caption), 1) << "a reading that found nothing still tells so";
        });
    EXPECT_EQ(Leaked, 0);
}

// A handler of the tree fails while the rows are being made.
TEST_F(ReadingFaults, PopulationFails) {
    Read(Nothing, NoDisarm, NoCheck);
    const int64_t Leaked = Read(
        [](TOrdanel2& Window) {
            Window.GVST->OnStructureChange = [](vtree::TBaseVirtualTree*, vtree::PVirtualNode,
                                                vtree::TChangeReason) {
                throw std::runtime_error("structure change");
            };
        },
        NoDisarm,
        [](const TOutcome& Out) {
            ExpectUsable(Out);
            EXPECT_EQ(Out.Entries, Addresses.size()) << "the entries are taken over before the rows are made";
            EXPECT_TRUE(Out.Names.empty()) << "no half-made rows";
        });
    EXPECT_EQ(Leaked, 0);
}

} // namespace
