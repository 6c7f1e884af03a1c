/*
 * Checks the text that describes one entry by reading its record again from the index file, and
 * the pane that shows this text for the focused row. Tests of the text write small index files
 * into temporary folders, build an entry that points at a record's offset, and compare single
 * lines or the whole text. The pane's tests run a reading into a window that is not shown, move
 * the focus, and look at the pane, at what assistive tools are told and at the painted pixels.
 * Folder names matter throughout, because the kind of file, and with it the meaning of the times,
 * is judged from the path.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "ResultsTestSupport.h"
#include "reader/RecordWalker.h"
#include "results/DetailsText.h"
#include "support/IndexDatWriter.h"
#include "support/TempFolder.h"
#include "vtree/TreeAccessible.h"

namespace {

using W = TIndexDatWriter;

// Blocks are 128 bytes long, so 128 of them take 16384 bytes, which is 0x4000.
constexpr uint32_t FirstRecord = 0x4000; // after a header of 128 blocks

// A FAT date in the low 16 bits and a FAT time in the high 16, as records keep expiry and last checked.
uint32_t Fat(int Y, int M, int D, int h, int m, int s) {
    // Years count from 1980 in the top seven bits, then four bits of month and five of day. 10
    // April 2013 gives 33 << 9 | 4 << 5 | 10 = 0x428A.
    const uint32_t Date = static_cast<uint32_t>(((Y - 1980) << 9) | (M << 5) | D);
    // Seconds are stored halved, so an odd second would come back one lower; the times used here
    // have even seconds. 12:00:00 gives 0x6000, and with the date above the whole value is
    // 0x6000428A.
    const uint32_t Time = static_cast<uint32_t>((h << 11) | (m << 5) | (s / 2));
    return Date | (Time << 16);
}

// The folder is part of the test's input, not just a place to write: the details text takes the
// kind of file from it. Saving twice to the same folder of one Temp replaces the first file.
std::wstring Saved(const TTempFolder& Temp, const std::string& Folder, const W& Writer) {
    const std::filesystem::path Path = Temp.MakeFolder(Folder) / "index.dat";
    Writer.Save(Path.string());
    return Path.wstring();
}

// An entry as a reading makes it, in a store of its own.
struct TOneEntry {
    // State is unknown unless a test sets it, so a text that says "allocated" or "deleted" for
    // such an entry must have got it from the file.
    TOneEntry(const std::wstring& Url, uint32_t Offset, uint32_t State = rsUnknown) {
        TUrlEntry& E = Store.Add(Url);
        E.Offset = Offset;
        E.State = State;
    }
    // The reference points into Store. A temporary TOneEntry may be used inside a call, since it
    // lives until the full expression ends, but the reference must not be kept after that.
    const TUrlEntry& Entry() const { return Store[0]; }
    TUrlEntryStore Store;
};

// The value of the line "Label: value" of a details text; "(no line)" when there is none.
std::wstring Field(const std::wstring& Text, const std::wstring& Label) {
    // The colon and space belong to the match, so that asking for "Cache file" does not find the
    // line "Cache file size: ...".
    const std::wstring Start = Label + L": ";
    for (size_t At = 0; At < Text.size();) {
        // On a last line without a line break End is npos; the length End - At is then larger than
        // what is left, and substr stops at the end of the text.
        const size_t End = Text.find(L"\r\n", At);
        const std::wstring Line = Text.substr(At, End - At);
        if (Line.rfind(Start, 0) == 0)
            return Line.substr(Start.size());
        if (End == std::wstring::npos)
            break;
        // Steps over both characters of the line break. After a closing line break At equals the
        // size and the loop ends.
        At = End + 2;
    }
    return L"(no line)";
}

TEST(DetailsText, BothTimesSayWhatTheyMeanInTheirKindOfFile) {
    const struct {
        const char* Folder;
        // The address as the record holds it, prefix included. For a file outside its usual folder
        // the prefix is the remaining clue: "Visited: " tells history, while the dated form leaves
        // the kind unknown.
        const char* Stored;
        const wchar_t* Kind;
        const wchar_t* Modified;
        const wchar_t* Accessed;
    } Cases[] = {
        {"Temporary Internet Files/Content.IE5", "http://a.example/", L"cache",
         L"when the web server last modified the file, UTC",
         L"when this computer last fetched or checked it, UTC"},
        {"History/History.IE5", "Visited: user@http://a.example/", L"history", L"last visit, UTC",
         L"the same last visit, UTC"},
        {"History/History.IE5/MSHist012013031020130311", ":2013031020130311: user@http://a.example/",
         L"daily history", L"last visit, local time", L"the same visit, UTC"},
        {"History/History.IE5/MSHist012013031120130318", ":2013031120130318: user@http://a.example/",
         L"weekly history", L"last visit, local time",
         L"when this weekly file was created, UTC; not a visit"},
        {"Cookies", "Cookie:user@a.example/", L"cookies", L"when the cookie was last modified, UTC",
         L"when the cookie was last accessed, UTC"},
        // Copied away from its folder, a file is known by its addresses where they tell.
        {"copied", "Visited: user@http://a.example/", L"history", L"last visit, UTC",
         L"the same last visit, UTC"},
        {"copied", ":2013031020130315: user@http://a.example/", L"unknown",
         L"what this time means in this file is not known",
         L"what this time means in this file is not known"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(C.Folder) + " " + C.Stored);
        // A new folder for each case, as two cases share the name "copied" and must not meet each
        // other's file.
        TTempFolder Temp;
        W Writer;
        // The two times lie an hour apart, so a text that swapped them would fail.
        Writer.Header().Url(W::TUrl{.Text = C.Stored,
                                    .LastModified = W::Time(2013, 3, 10, 15, 5, 6),
                                    .LastAccessed = W::Time(2013, 3, 10, 14, 5, 6)});
        Writer.FinishHeader().AllocationTable();
        // The entry as the reading lists it: its address cleaned up.
        const std::string Stored = C.Stored;
        TUrlEntryStore Listed;
        // The entry needs the cleaned address because a record whose address does not match the
        // entry's is reported as one that could not be read again. Widening character by character
        // is enough for these ASCII addresses.
        const std::wstring Url =
            AddCleanedUrl(Listed, std::wstring(Stored.begin(), Stored.end()), 0, 0)->Url.Wide();
        const std::wstring Text =
            ReadDetailsText(TOneEntry(Url, FirstRecord).Entry(), Saved(Temp, C.Folder, Writer), 0);
        EXPECT_EQ(Field(Text, L"Kind of file"), C.Kind);
        EXPECT_EQ(Field(Text, L"Last Modified Date"),
                  DateTimeText(At(2013, 3, 10, 15, 5, 6)) + L" (" + C.Modified + L")");
        EXPECT_EQ(Field(Text, L"Last Accessed Date"),
                  DateTimeText(At(2013, 3, 10, 14, 5, 6)) + L" (" + C.Accessed + L")");
    }
}

TEST(DetailsText, EveryFieldOfAHistoryRecordInOrder) {
    TTempFolder Temp;
    W Writer;
    // Each optional field is given a value of its own, so that a line filled from the wrong field
    // shows. The account has no field here: "user" comes from the stored address, between the
    // prefix and the @.
    Writer.Header().Url(W::TUrl{.Text = "Visited: user@http://weather.example/today",
                                .LastModified = W::Time(2013, 3, 10, 14, 5, 6),
                                .LastAccessed = W::Time(2013, 3, 10, 14, 5, 6),
                                .Blocks = 3,
                                .Expires = Fat(2013, 4, 10, 12, 0, 0),
                                .LastChecked = Fat(2013, 3, 10, 15, 5, 6),
                                .Hits = 7,
                                .CacheFolder = 0xFE,
                                .Data = W::HistoryData(u"Weather today")});
    Writer.FinishHeader().AllocationTable();
    const std::wstring Path = Saved(Temp, "History.IE5", Writer);
    const std::wstring Time = DateTimeText(At(2013, 3, 10, 14, 5, 6));
    // Compares the whole text, so a line added, dropped or moved fails even if its own content is
    // right. Three blocks of 128 bytes make the 384 bytes of the Record line.
    EXPECT_EQ(ReadDetailsText(TOneEntry(L"http://weather.example/today", FirstRecord).Entry(), Path, 0),
              L"Address: http://weather.example/today\r\n"
              L"Stored as: Visited: user@http://weather.example/today\r\n"
              L"State: allocated\r\n"
              L"Last Modified Date: " +
                  Time +
                  L" (last visit, UTC)\r\n"
                  L"Last Accessed Date: " +
                  Time +
                  L" (the same last visit, UTC)\r\n"
                  L"Title: Weather today\r\n"
                  L"Hits: 7\r\n"
                  L"Expires: " +
                  DateTimeText(At(2013, 4, 10, 12)) +
                  L"\r\n"
                  L"Last checked: " +
                  DateTimeText(At(2013, 3, 10, 15, 5, 6)) +
                  L"\r\n"
                  L"Account: user\r\n"
                  L"Cache folder: none\r\n"
                  L"Cache file: none\r\n"
                  L"Cache file size: none\r\n"
                  L"Flags: 0x00000000\r\n"
                  L"HTTP headers: none\r\n"
                  L"Record: URL, 3 blocks (384 bytes)\r\n"
                  L"Kind of file: history\r\n"
                  L"Source: " +
                  Path +
                  L"\r\n"
                  L"Offset: 16384 (0x4000)\r\n");
}

TEST(DetailsText, StatesCachedFilesAndAbsentFields) {
    TTempFolder Temp;
    W Writer;
    Writer.Header();
    // This record has a cached file, a folder and headers, but no modified time, title, expiry or
    // last check. Its data goes on after the blank line that ends the headers, with a line that
    // must not be shown as a header.
    Writer.Url(W::TUrl{.Text = "http://live.example/page",
                       .LastAccessed = W::Time(2013, 3, 10),
                       .CacheFolder = 0,
                       .CacheFile = "page[1].htm",
                       .Data = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n~U:someone\r\n",
                       .CacheFileSize = 4286,
                       .Flags = 0x45});
    Writer
        .Url(W::TUrl{.Text = "http://gone.example/",
                     .LastAccessed = W::Time(2013, 3, 10),
                     .Expires = 0xFFFFFFFF,
                     .CacheFolder = 0xFE})
        .Deleted();
    // A deleted record that claims four blocks; the browser has reused its last two.
    Writer.Url(W::TUrl{.Text = "http://cut.example/", .Blocks = 2, .StoredBlocks = 4}).Deleted();
    // Written right after the two stored blocks of the record before, so it starts inside the four
    // blocks which that one claims. This start is where the deleted record is cut short.
    Writer.Url(W::TUrl{.Text = "http://inside.example/", .Blocks = 2});
    Writer.Redirect("http://redirect.example/");
    // Live names folder 0, the first and only entry of this list, and so is expected to show
    // QWERTY12.
    Writer.FinishHeader().CacheFolders({"QWERTY12"}).AllocationTable();
    const std::wstring Path = Saved(Temp, "Content.IE5", Writer);
    // Where the records lie: two blocks, one, two (claiming four), two, one.
    const uint32_t GoneAt = FirstRecord + 256, CutAt = GoneAt + 128, InsideAt = CutAt + 256,
                   RedirectAt = InsideAt + 256;
    // Makes the details for the record at an offset. The offsets above follow the order of
    // writing, so a change to one record's length moves those after it: the records begin at
    // 16384, 16640, 16768, 17024 and 17280.
    const auto Details = [&](uint32_t Offset, const wchar_t* Url) {
        TOneEntry One(Url, Offset);
        // The type is set on the entry, as a reading would leave it, before the text is made; only
        // the redirect differs from a URL record.
        One.Store[0].Record = Offset == RedirectAt ? rtRedirect : rtUrl;
        return ReadDetailsText(One.Entry(), Path, 0);
    };

    const std::wstring Live = Details(FirstRecord, L"http://live.example/page");
    EXPECT_EQ(Field(Live, L"State"), L"allocated");
    EXPECT_EQ(Field(Live, L"Cache folder"), L"QWERTY12");
    EXPECT_EQ(Field(Live, L"Cache file"), L"page[1].htm");
    EXPECT_EQ(Field(Live, L"Last Modified Date"), L"none") << "a time of 0 is no time";
    for (const wchar_t* Absent : {L"Title", L"Expires", L"Last checked"})
        EXPECT_EQ(Field(Live, Absent), L"none") << Absent;
    EXPECT_EQ(Field(Live, L"Cache file size"), L"4286 bytes");
    EXPECT_EQ(Field(Live, L"Flags"), L"0x00000045");
    // Field cannot be used here, since the heading has nothing after its colon and the headers
    // follow on indented lines. With "Record: " required straight after the last header, neither
    // the blank line nor the ~U: line can slip in.
    EXPECT_NE(
        Live.find(L"\r\nHTTP headers:\r\n    HTTP/1.1 200 OK\r\n    Content-Type: text/html\r\nRecord: "),
        std::wstring::npos)
        << testing::PrintToString(Live);

    const std::wstring Gone = Details(GoneAt, L"http://gone.example/");
    // An expiry with all bits set reads "never", unlike the live record's missing expiry, which
    // reads "none".
    EXPECT_EQ(Field(Gone, L"Expires"), L"never");
    EXPECT_EQ(Field(Gone, L"Cache file size"), L"none") << "it names no cached file";
    EXPECT_EQ(Field(Gone, L"State"), L"deleted");
    EXPECT_EQ(Field(Gone, L"Cache folder"), L"none");
    EXPECT_EQ(Field(Gone, L"Cache file"), L"none");

    const std::wstring Cut = Details(CutAt, L"http://cut.example/");
    // The expected offset is 17024, where the next record starts: 16384 + 256 + 128 + 256.
    EXPECT_EQ(Field(Cut, L"State"),
              L"deleted, cut short by the record at offset " + std::to_wstring(InsideAt));
    // The size is given twice: the 4 blocks the record claims, 512 bytes, and the 256 bytes
    // between its start and the record that cuts it short.
    EXPECT_EQ(Field(Cut, L"Record"),
              L"URL, 4 blocks (512 bytes), of which the first 256 bytes hold the record");

    const std::wstring Redirect = Details(RedirectAt, L"http://redirect.example/");
    EXPECT_EQ(Field(Redirect, L"Record"), L"REDR, 1 block (128 bytes)");
    // The reason is spelled out for a redirect, so that a reader does not take it for a URL record
    // whose time happens to be missing.
    EXPECT_EQ(Field(Redirect, L"Last Modified Date"), L"none (a redirect record holds no times)");
    EXPECT_EQ(Field(Redirect, L"Hits"), L"none");

    // Without an allocation table that agrees with the header, no record's state is known.
    W Foreign;
    // FinishHeader and AllocationTable are left out on purpose. The record itself can still be
    // read; only its state cannot be told.
    Foreign.Header().Url("http://foreign.example/", W::Time(2013, 3, 10), W::Time(2013, 3, 10));
    const std::wstring Unknown = ReadDetailsText(TOneEntry(L"http://foreign.example/", FirstRecord).Entry(),
                                                 Saved(Temp, "foreign/Content.IE5", Foreign), 0);
    EXPECT_EQ(Field(Unknown, L"State"),
              L"unknown (the file's allocation table does not agree with its header)");
}

// Four ways for the second reading to fail: the file is gone, it no longer has the record, another
// record took its place, or no source is known. Each time the text opens with the reason and falls
// back on the entry's own values, while the kind of file still comes from the path.
TEST(DetailsText, ARecordThatCannotBeReadAgainSaysWhyAndShowsWhatTheEntryHolds) {
    TTempFolder Temp;
    W Writer;
    Writer.Header().Url("http://a.example/", W::Time(2013, 3, 10), W::Time(2013, 3, 11));
    Writer.FinishHeader();
    const std::wstring Changed = Saved(Temp, "changed/Cookies", Writer);
    W Shorter;
    Shorter.Header().FinishHeader();
    // Replaces the file just saved with one that has a header and no records, as if it had been
    // emptied after the list was made.
    Shorter.Save(std::filesystem::path(Changed).string());
    // This folder is not created. The path alone is enough to call the file a cache.
    const std::wstring Gone = (Temp.Path() / "gone" / "Content.IE5" / "index.dat").wstring();
    // Another record where the entry's lay: the browser has reused its blocks since the reading.
    W Reused;
    Reused.Header().Url("Visited: user@http://another.example/", W::Time(2013, 3, 10), W::Time(2013, 3, 11));
    const std::wstring Another = Saved(Temp, "reused/History.IE5", Reused.FinishHeader());

    const struct {
        std::wstring Source;
        const wchar_t* Kind;
        const wchar_t* Modified;
    } Cases[] = {
        {Gone, L"cache", L"when the web server last modified the file, UTC"},
        {Changed, L"cookies", L"when the cookie was last modified, UTC"},
        {Another, L"history", L"last visit, UTC"},
        {L"", L"unknown", L"what this time means in this file is not known"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::PrintToString(C.Source));
        TOneEntry One(L"http://a.example/", FirstRecord, rsDeleted);
        // No file written here has a LEAK record, so this type in the text can only come from the
        // entry. The same goes for 14:00 as the modified time, as the records written here have no
        // such time.
        One.Store[0].Record = rtLeak;
        One.Store[0].LastModified = At(2013, 3, 10, 14);
        const std::wstring Text = ReadDetailsText(One.Entry(), C.Source, 0);
        const std::wstring Why = L"The record could not be read again: ";
        // The later checks only make sense for the fallback text, so a text without this opening
        // ends the test at once.
        ASSERT_EQ(Text.rfind(Why, 0), 0u) << testing::PrintToString(Text);
        EXPECT_GT(Text.find(L".\r\n"), Why.size()) << "a reason follows";
        EXPECT_EQ(Field(Text, L"Address"), L"http://a.example/");
        EXPECT_EQ(Field(Text, L"State"), L"deleted");
        EXPECT_EQ(Field(Text, L"Last Modified Date"),
                  DateTimeText(At(2013, 3, 10, 14)) + L" (" + C.Modified + L")");
        EXPECT_EQ(Field(Text, L"Last Accessed Date"), L"none");
        EXPECT_EQ(Field(Text, L"Record"), L"LEAK");
        EXPECT_EQ(Field(Text, L"Kind of file"), C.Kind);
        EXPECT_EQ(Field(Text, L"Source"), C.Source.empty() ? L"not known" : C.Source);
        EXPECT_EQ(Field(Text, L"Offset"), L"16384 (0x4000)");
    }
}

// The public sample of a main history index holds two deleted records.
TEST(DetailsText, TheDeletedRecordsOfARealHistoryFile) {
    const char* Fixtures = std::getenv("ORDANEL_FIXTURES_DIR");
    // Without the variable the path stays empty and the test is skipped, not failed, so the suite
    // can run on a machine that lacks the samples.
    std::wstring Path =
        Fixtures ? std::filesystem::path(Fixtures).wstring() + L"/history-ie5-index.dat" : L"";
    if (Path.rfind(L"/", 0) == 0)
        Path = L"Z:" + Path; // a path of the host system, which Wine shows as drive Z:
    if (Path.empty() || !std::filesystem::exists(Path))
        GTEST_SKIP() << "the real samples are not here";
    // Offsets of the two records with their addresses as a reading lists them, without the
    // "Visited: " prefix and account. Both offsets are multiples of the 128-byte block: 200 and
    // 229 blocks.
    const std::pair<uint32_t, const wchar_t*> Deleted[] = {
        {25600, L"http://www.microsoft.com/en-us/download/confirmation.aspx?id=40901"},
        {29312, L"http://www.microsoft.com/de-ch/download/confirmation.aspx?id=40901"}};
    for (const auto& [Offset, Url] : Deleted) {
        const std::wstring Text = ReadDetailsText(TOneEntry(Url, Offset).Entry(), Path, 0);
        // Only the start is compared, because a deleted record may also be reported as cut short
        // by another one.
        EXPECT_EQ(Field(Text, L"State").rfind(L"deleted", 0), 0u) << testing::PrintToString(Text);
        EXPECT_EQ(Field(Text, L"Kind of file"), L"history");
        EXPECT_EQ(Field(Text, L"Stored as").rfind(L"Visited: ", 0), 0u) << testing::PrintToString(Text);
    }
}

// A reading of one main history file with a live and a deleted record, into a window that has its
// windows but is not shown (shown, it would read the account's own files).
class DetailsPane : public ::testing::Test {
  protected:
    // The order matters: the file has to exist before the reading starts, and the rows can be
    // looked up only once it has finished. If an ASSERT fails here, the test's body is not run,
    // but TearDown still is, which keeps the COM calls in pairs.
    void SetUp() override {
        CoInitialize(nullptr); // assistive tools reach the window's objects through COM
        W Writer;
        Writer.Header();
        Writer.Url(W::TUrl{.Text = "Visited: user@http://live.example/",
                           .LastModified = W::Time(2013, 3, 11),
                           .LastAccessed = W::Time(2013, 3, 11)});
        Writer
            .Url(W::TUrl{.Text = "Visited: user@http://deleted.example/",
                         .LastModified = W::Time(2013, 3, 10),
                         .LastAccessed = W::Time(2013, 3, 10)})
            .Deleted();
        Writer.FinishHeader().AllocationTable();
        File = Saved(Temp, "History.IE5", Writer);
        // Asking for the handle creates the window without showing it.
        Window.Handle();
        // The reading is given the folder, not the file, and has to find index.dat in it; a test
        // later compares the Source line with File.
        Window.StartReading(Temp.Path().wstring());
        ASSERT_TRUE(PumpUntil([&] { return ReadingFinished(Window); }));
        Live = Row(L"http://live.example/");
        Deleted = Row(L"http://deleted.example/");
        ASSERT_TRUE(Live && Deleted);
    }

    void TearDown() override { CoUninitialize(); }

    // Walks the visible rows and compares the first column, so a row hidden by the filter is not
    // found and gives null. Period rows are passed over because their captions are not addresses.
    vtree::PVirtualNode Row(const std::wstring& Name) {
        for (vtree::PVirtualNode Node = Tree().GetFirstVisible(); Node; Node = Tree().GetNextVisible(Node))
            if (Tree().GetText(Node, 0) == Name)
                return Node;
        return nullptr;
    }
    TGroupedVirtualStringTree& Tree() { return *Window.GVST; }
    std::wstring Pane() { return Window.memDetails->Text(); }

    // Declared before Window, so it is destroyed after it: members go in reverse order, and the
    // folder is still there while the window closes.
    TTempFolder Temp;
    std::wstring File;
    TTestForm<TOrdanel2> Window{nullptr};
    vtree::PVirtualNode Live = nullptr, Deleted = nullptr;
};

TEST_F(DetailsPane, FollowsTheFocusedEntryAndReadsItsRecordAgain) {
    EXPECT_EQ(Pane(), NoEntryDetailsText);
    Tree().SetFocusedNode(Deleted);
    EXPECT_EQ(Field(Pane(), L"Address"), L"http://deleted.example/");
    EXPECT_EQ(Field(Pane(), L"State"), L"deleted");
    EXPECT_EQ(Field(Pane(), L"Source"), File);
    Tree().SetFocusedNode(Live);
    EXPECT_EQ(Field(Pane(), L"Address"), L"http://live.example/");
    EXPECT_EQ(Field(Pane(), L"State"), L"allocated");
    Tree().SetFocusedNode(Live->Parent);
    EXPECT_EQ(Pane(), NoEntryDetailsText) << "a period row has no record";

    // A filter that hides the focused row takes the focus, and the details, with it.
    Tree().SetFocusedNode(Live);
    Window.SetFilterText(L"deleted");
    EXPECT_EQ(Pane(), NoEntryDetailsText);
    Window.SetFilterText(L"");

    // The record is read when the entry is focused, not when the list was made.
    ASSERT_TRUE(std::filesystem::remove(std::filesystem::path(File)));
    // The filter took the focus away, so this is a new focus and the record is read again, now
    // without a file. The row is looked up afresh after the two filter changes.
    Tree().SetFocusedNode(Row(L"http://deleted.example/"));
    EXPECT_EQ(Pane().rfind(L"The record could not be read again: ", 0), 0u) << testing::PrintToString(Pane());
    EXPECT_EQ(Field(Pane(), L"State"), L"deleted") << "as the reading found it";
}

TEST_F(DetailsPane, IsAReadOnlyTextAScreenReaderKnowsAsDetails) {
    Tree().SetFocusedNode(Live);
    // This local name hides the fixture's Pane(), which is why the text is read through
    // Window.memDetails below.
    HWND Pane = Window.memDetails->Handle();
    const LONG_PTR Style = GetWindowLongPtrW(Pane, GWL_STYLE);
    EXPECT_TRUE((Style & ES_MULTILINE) && (Style & ES_READONLY) && (Style & WS_VSCROLL));
    // The call hands over a reference that has to be released at the end, and it needs the COM set
    // up by the fixture.
    IAccessible* Object = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(Pane, OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&Object)),
              S_OK);
    VARIANT Self;
    Self.vt = VT_I4;
    // CHILDID_SELF asks about the pane itself and not about one of its children.
    Self.lVal = CHILDID_SELF;
    BSTR Name = nullptr, Value = nullptr;
    EXPECT_EQ(Object->get_accName(Self, &Name), S_OK);
    EXPECT_EQ(Object->get_accValue(Self, &Value), S_OK);
    // A failed call leaves the string null, and a std::wstring must not be built from null.
    // SysFreeString accepts null, so the frees need no check.
    EXPECT_EQ(std::wstring(Name ? Name : L""), L"Details");
    EXPECT_EQ(std::wstring(Value ? Value : L""), Window.memDetails->Text());
    SysFreeString(Name);
    SysFreeString(Value);
    Object->Release();
}

TEST_F(DetailsPane, ADeletedRowIsTold) {
    IAccessible* Object = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(Tree().Handle(), OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&Object)),
              S_OK);
    // Turns a row into the child number the tree's accessible object uses, and copies the
    // description before freeing it, as the caller owns the returned string.
    const auto Description = [&](vtree::PVirtualNode Node) {
        VARIANT Child;
        Child.vt = VT_I4;
        Child.lVal = vtree::AccessibleChildId(Tree(), Node);
        BSTR Text = nullptr;
        Object->get_accDescription(Child, &Text);
        std::wstring Out = Text ? Text : L"";
        SysFreeString(Text);
        return Out;
    };
    const std::wstring Times = L"Last Modified Date: " + Tree().GetText(Deleted, 1) +
                               L", Last Accessed Date: " + Tree().GetText(Deleted, 2);
    EXPECT_EQ(Description(Deleted), Times + L", State: deleted");
    // Only the deleted state is announced; an allocated row gets no State part at all.
    EXPECT_EQ(Description(Live).find(L"State"), std::wstring::npos)
        << testing::PrintToString(Description(Live));
    Object->Release();
}

// The rows as painted, in 32-bit pixels.
class TRowsPicture {
  public:
    explicit TRowsPicture(TGroupedVirtualStringTree& Tree) : FWidth(Tree.RowsClientWidth()) {
        BITMAPINFO Info{};
        Info.bmiHeader.biSize = sizeof Info.bmiHeader;
        Info.bmiHeader.biWidth = FWidth;
        // A negative height stores the top row first, so y counts downwards in memory as it does
        // in the tree's row rectangles.
        Info.bmiHeader.biHeight = -Height;
        Info.bmiHeader.biPlanes = 1;
        Info.bmiHeader.biBitCount = 32;
        void* Bits = nullptr;
        FDC = CreateCompatibleDC(nullptr);
        // The bitmap owns the pixel memory that Bits points to, so FBits is good only until the
        // destructor deletes the bitmap. At 32 bits a pixel the rows have no padding, which lets
        // Count index with y * FWidth + x.
        FBitmap = CreateDIBSection(FDC, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
        FOld = SelectObject(FDC, FBitmap);
        Tree.PaintRows(FDC, FWidth, 0, Height);
        // GDI may hold drawing calls back in a batch; without the flush the pixels could be read
        // before they are drawn.
        GdiFlush();
        FBits = static_cast<const DWORD*>(Bits);
    }
    ~TRowsPicture() {
        // The old bitmap goes back first, because one still selected into a device context cannot
        // be deleted.
        SelectObject(FDC, FOld);
        DeleteObject(FBitmap);
        DeleteDC(FDC);
    }
    // How many pixels of a row, between Left and Right, have the colour.
    int Count(const RECT& Row, int Left, int Right, COLORREF Colour) const {
        // A COLORREF keeps red in its low byte, but a pixel here keeps blue there, so the two are
        // swapped: RGB(1, 2, 3) is 0x030201 as a COLORREF and 0x010203 as a pixel. The pixel's top
        // byte is no colour and is masked off when comparing.
        const DWORD Wanted = (GetRValue(Colour) << 16) | (GetGValue(Colour) << 8) | GetBValue(Colour);
        int Count = 0;
        // Limits the row to the picture. A row below the first 200 pixels counts 0 for any colour,
        // so tested rows have to lie within Height.
        for (LONG y = std::max<LONG>(Row.top, 0); y < std::min<LONG>(Row.bottom, Height); ++y)
            for (int x = std::max(Left, 0); x < std::min(Right, FWidth); ++x)
                Count += (FBits[y * FWidth + x] & 0xFFFFFF) == Wanted;
        return Count;
    }
    static constexpr int Height = 200;

  private:
    int FWidth;
    HDC FDC;
    HBITMAP FBitmap;
    HGDIOBJ FOld;
    const DWORD* FBits = nullptr;
};

TEST_F(DetailsPane, ADeletedRowIsDrawnInGreyTextButOnTheFocusedHighlight) {
    const COLORREF Grey = GetSysColor(COLOR_GRAYTEXT), Text = GetSysColor(COLOR_WINDOWTEXT),
                   Highlight = GetSysColor(COLOR_HIGHLIGHTTEXT);
    // The time cells: text alone, no check box or other drawing beside it.
    const vtree::TVirtualTreeColumn* Modified = Tree().Header.Columns.Items(1);
    const vtree::TVirtualTreeColumn* Accessed = Tree().Header.Columns.Items(2);
    // The range runs from the left edge of the first time column to the right edge of the second.
    const int Left = Modified->Left, Right = Accessed->Left + Accessed->Width;
    for (const bool Selected : {false, true}) {
        SCOPED_TRACE(Selected ? "selected" : "not selected");
        Tree().SetSelected(Deleted, Selected);
        // A picture holds the pixels of the moment it was made, so each pass paints a new one
        // after changing the selection. The limit of 20 asks for real text without depending on
        // the exact shape of the font.
        const TRowsPicture Rows(Tree());
        EXPECT_GT(Rows.Count(Tree().GetDisplayRect(Deleted), Left, Right, Grey), 20);
        EXPECT_EQ(Rows.Count(Tree().GetDisplayRect(Deleted), Left, Right, Text), 0);
        EXPECT_GT(Rows.Count(Tree().GetDisplayRect(Live), Left, Right, Text), 20);
        EXPECT_EQ(Rows.Count(Tree().GetDisplayRect(Live), Left, Right, Grey), 0);
    }
    // Drawn as the focused list draws its selection: the highlight's text colour, which can be read.
    Tree().TreeOptions.PaintOptions.Include(vtree::toPopupMode);
    const TRowsPicture Focused(Tree());
    // The option can be taken back before counting, as the pixels are already in the picture.
    Tree().TreeOptions.PaintOptions.Exclude(vtree::toPopupMode);
    EXPECT_GT(Focused.Count(Tree().GetDisplayRect(Deleted), Left, Right, Highlight), 20);
    EXPECT_EQ(Focused.Count(Tree().GetDisplayRect(Deleted), Left, Right, Grey), 0);
}

} // namespace
