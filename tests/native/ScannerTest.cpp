#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <set>

#include "ReadingProbe.h"
#include "reader/IndexDatReading.h"
#include "reader/IndexTime.h"
#include "support/IndexDatWriter.h"
#include "support/TempFolder.h"

namespace {

using W = TIndexDatWriter;

std::vector<std::wstring> UrlsOf(TIndexDatReading& R) {
    std::vector<std::wstring> Out;
    for (const auto& E : R.Entries())
        Out.emplace_back(E.Url);
    return Out;
}

struct TScan {
    TTempFolder Folder;
    TReadingProbe Reading;
    std::wstring Path;

    explicit TScan(const W& File) {
        File.Save((Folder / "index.dat").string());
        Path = Wide((Folder / "index.dat").string());
        Reading.Folder = Wide(Folder.Path().string());
        Reading.Read({});
    }
};

struct TCleanUpCase {
    const char* Stored;
    bool Yields;
    const wchar_t* Url;
};

TEST(Scanner, CleansUpAddressTexts) {
    const TCleanUpCase Cases[] = {
        {"Visited: someone@http://example.com/a", true, L"http://example.com/a"},
        {"visited: someone@http://example.com/a", true, L"visited: someone@http://example.com/a"},
        {":2013031020130311: someone@http://example.com/", true, L"http://example.com/"},
        {":no at sign here", true, L":no at sign here"},
        {"http://user@example.com/", true, L"http://user@example.com/"},
        {"  \t http://example.com/  \x01", true, L"http://example.com/"},
        {" \t\x01\x1f  ", false, L""},
        {"Visited: someone@", true, L""},
        {"Visited: a@ http://example.com", true, L" http://example.com"},
        {"Cookie:someone@example.com/", true, L"Cookie:someone@example.com/"},
        {" Visited: j\xe9r\xf4me@http://caf\xe9.example/ \x01", true, L"http://caf\u00e9.example/"},
    };
    for (const TCleanUpCase& C : Cases) {
        TScan S(W().Header(2).Url(C.Stored));
        ASSERT_EQ(S.Reading.Entries().size(), C.Yields ? 1u : 0u) << C.Stored;
        EXPECT_EQ(S.Reading.EntryCount(), C.Yields ? 1 : 0) << C.Stored;
        if (C.Yields) {
            EXPECT_EQ(S.Reading.Entries()[0].Url, C.Url) << C.Stored;
            EXPECT_EQ(S.Reading.Urls().at(0), C.Url) << C.Stored;
        }
    }
}

TEST(Scanner, TextsEndAtTheirZeroOrAtTheRecordsEnd) {
    // Texts of every length around the sixteen bytes looked at together, ended by a zero with a byte
    // beyond ASCII after it (which is not the text's), or holding such a byte at their last place, or
    // running without a zero to the record's very end. The byte is 0x80, the euro sign in the code page
    // (Windows-1252), and U+0080 if it were taken as it stands.
    W File;
    std::multiset<std::wstring> Expected;
    const auto Text = [](size_t Length) {
        std::string T = "h";
        while (T.size() < Length)
            T += static_cast<char>('a' + T.size() % 26);
        return T.substr(0, Length);
    };
    for (size_t Length = 1; Length <= 70; ++Length) {
        const std::string Plain = Text(Length);
        File.Url(Plain + std::string("\0\x80", 2));
        Expected.insert(std::wstring(Plain.begin(), Plain.end()));
        File.Url(Plain.substr(0, Length - 1) + "\x80");
        Expected.insert(std::wstring(Plain.begin(), Plain.end() - 1) + L"\u20ac");
    }
    for (const size_t Length : {24, 152, 280}) { // 0x68 + Length bytes: whole blocks
        W::TUrl U;
        U.Text = Text(Length);
        U.Blocks = static_cast<uint32_t>((0x68 + Length) / W::Block);
        U.Terminate = false;
        File.Url(U);
        Expected.insert(std::wstring(U.Text.begin(), U.Text.end()));
        U.Text.back() = '\x80';
        File.Url(U);
        Expected.insert(std::wstring(U.Text.begin(), U.Text.end() - 1) + L"\u20ac");
    }
    TScan S(File);
    const std::vector<std::wstring> Read = UrlsOf(S.Reading);
    EXPECT_EQ(std::multiset<std::wstring>(Read.begin(), Read.end()), Expected);
}

TEST(Scanner, WidensTextFromTheCodePage) {
    TScan S(W().Url("http://example.com/caf\xe9/\x80"));
    ASSERT_EQ(S.Reading.Entries().size(), 1u);
    EXPECT_EQ(S.Reading.Entries()[0].Url, L"http://example.com/caf\u00e9/\u20ac");
}

struct TRecordCase {
    const char* What;
    W File;
    std::vector<std::wstring> Urls;
    int32_t Blocks;
    // Where the reading says a record claims more than the file holds; none: it says nothing.
    std::optional<uint32_t> DamagedAt = std::nullopt;
};

W UrlWithOffset(uint32_t Offset, uint32_t Blocks = 2) {
    W::TUrl U;
    U.Text = "http://a/";
    U.OverrideOffset = true;
    U.TextOffset = Offset;
    U.Blocks = Blocks;
    return W().Url(U);
}

TEST(Scanner, WalksRecordsByTheirRules) {
    W::TUrl Leak;
    Leak.Text = "http://leak/";
    Leak.Signature = "LEAK";
    W::TUrl Unended;
    Unended.Text = "http://unended/";
    Unended.Blocks = 1;
    Unended.Terminate = false;
    std::string LongText = "http://long/" + std::string(300, 'a');
    W::TUrl Overclaiming = Unended;
    Overclaiming.StoredBlocks = 1000;

    const TRecordCase Cases[] = {
        {"text offset 0", UrlWithOffset(0), {}, 2},
        {"text offset 0x0BADF00D", UrlWithOffset(0x0BADF00D), {}, 2},
        {"text offset below 8", UrlWithOffset(7), {}, 2},
        {"text offset 8 reads from the first time field",
         W().Url(W::TUrl{"", 'A', 0, 1, "URL ", true, 8}),
         {L"A"},
         1},
        {"text offset at the record's size", UrlWithOffset(256), {}, 2},
        {"text offset on the record's last byte", UrlWithOffset(255), {L"h"}, 2},
        {"LEAK records yield like URL records", W().Url(Leak), {L"http://leak/"}, 1},
        {"a record larger than the first buffer", W().Url(LongText), {Wide(LongText)}, 4},
        {"two records with one address give two entries",
         W().Url("http://a/").Url("http://a/"),
         {L"http://a/", L"http://a/"},
         2},
        {"HASH records are stepped over whole", W().Hash(3).Url("http://b/"), {L"http://b/"}, 4},
        {"blocks without a signature count one each",
         W().Empty(5).Raw(std::string(128, 'z')).Url("http://c/"),
         {L"http://c/"},
         7},
        {"signatures are case-sensitive", W().Record("url ", 2, 2).Url("http://d/"), {L"http://d/"}, 3},
        {"a block count of 0 steps one block", W().Record("HASH", 1, 0).Url("http://e/"), {L"http://e/"}, 2},
        {"a size beyond 32 bits is stepped over as one block",
         W().Record("HASH", 1, 0x02000000).Url("http://f/"),
         {L"http://f/"},
         2,
         0},
        {"a record claiming past 4 GiB is stepped over as one block",
         W().Url("http://g/").Record("HASH", 1, 0x01FFFFFF).Url("http://g2/"),
         {L"http://g/", L"http://g2/"},
         3,
         128},
        {"a record claiming past the end is stepped over as one block",
         W().Record("HASH", 1, 50).Url("http://inside/").Url("http://i2/"),
         {L"http://inside/", L"http://i2/"},
         3,
         0},
        {"a record claiming past the end ends at the record inside its span",
         W().Url(Overclaiming).Url("http://next/"),
         {L"http://unended/" + std::wstring(128 - 0x68 - 15, L'x'), L"http://next/"},
         2,
         0},
        {"a text with no zero byte is cut at the record's end",
         W().Url(Unended),
         {L"http://unended/" + std::wstring(128 - 0x68 - 15, L'x')},
         1},
        {"a redirect's address starts at byte 16 and has no times",
         W().Redirect("http://go.example.com/fwlink/?LinkId=299196"),
         {L"http://go.example.com/fwlink/?LinkId=299196"},
         1},
        {"a redirect with no zero byte is cut at the record's end",
         W().Redirect("http://r/", 1, false),
         {L"http://r/" + std::wstring(128 - 16 - 9, L'x')},
         1},
        {"a record running past the end yields from the bytes read",
         W().Url(W::TUrl{"http://past/", 0, 0, 40}).Truncate(256),
         {L"http://past/"},
         2,
         0},
        {"a record cut before its text yields nothing",
         W().Url(W::TUrl{"http://cut/", 0, 0, 40}).Truncate(100),
         {},
         1,
         0},
        {"a header cut short ends the file", W().Url("http://h/").Raw("URL "), {L"http://h/"}, 1},
    };
    for (const TRecordCase& C : Cases) {
        TScan S(C.File);
        std::vector<std::wstring> Expected = C.Urls;
        std::sort(Expected.begin(), Expected.end());
        std::vector<std::wstring> Got = UrlsOf(S.Reading);
        std::sort(Got.begin(), Got.end());
        EXPECT_EQ(Got, Expected) << C.What;
        EXPECT_EQ(S.Reading.ProcessedBlocks(), C.Blocks) << C.What;
        const std::vector<std::wstring> Damage =
            C.DamagedAt
                ? std::vector<
                      std::wstring>{S.Path + L": the record at offset " + std::to_wstring(*C.DamagedAt) +
                                    L" claims more than the file holds; what lies after it was still read"}
                : std::vector<std::wstring>{};
        EXPECT_EQ(S.Reading.Damaged, Damage) << C.What;
    }
}

TEST(Scanner, NamesAFileShorterThanItsHeaderSays) {
    // A copy cut short inside a record: the header still states the whole size, and the record that ran
    // on is taken as far as it goes.
    W Whole;
    Whole.Header().Url("http://a/").Url(W::TUrl{"http://b/", 0, 0, 3}).FinishHeader();
    const size_t Size = Whole.Bytes().size();
    TScan S(W(Whole).Truncate(Size - 200));
    EXPECT_EQ(UrlsOf(S.Reading), (std::vector<std::wstring>{L"http://a/", L"http://b/"}));
    EXPECT_EQ(S.Reading.Damaged,
              std::vector<std::wstring>{S.Path +
                                        L": the record at offset 16512 claims more than the file holds; "
                                        L"what lies after it was still read; the file is shorter than its "
                                        L"header says (" +
                                        std::to_wstring(Size - 200) + L" of " + std::to_wstring(Size) +
                                        L" bytes): it was cut short"});
    TScan Intact(Whole);
    EXPECT_TRUE(Intact.Reading.Damaged.empty());
}

TEST(Scanner, CountsTheRecordsWhoseAddressLiesOutsideThem) {
    // 0 and 0x0BADF00D say that there is no address; below 8 or from the record's size on, it is outside.
    W File;
    for (const uint32_t Offset : {0u, 0x0BADF00Du, 7u, 256u, 0x68u, 0xFFFFFFFFu}) {
        W::TUrl U;
        U.Text = "http://a/";
        U.OverrideOffset = true;
        U.TextOffset = Offset;
        U.Blocks = 2;
        File.Url(U);
    }
    TScan S(File);
    EXPECT_EQ(UrlsOf(S.Reading), std::vector<std::wstring>{L"http://a/"});
    EXPECT_EQ(S.Reading.AddressesOutside(), 3u);
}

TEST(Scanner, NamesAFileCutShortWhileItIsRead) {
    // Another program cuts the file once the reading is half-way, beyond where it has read so far: the
    // records before the cut are read, and the cut is named with both sizes.
    W File;
    for (int i = 0; i < 30000; ++i)
        File.Url("http://e.com/" + std::to_string(i)); // a block each
    const size_t Whole = File.Bytes().size(), Cut = 23437 * 128;
    struct TCutting : TReadingProbe {
        std::string Path;
        off_t CutTo = 0;
        void DoProgress() override {
            TReadingProbe::DoProgress();
            if (FPercent == 50) {
                ASSERT_EQ(::truncate(Path.c_str(), CutTo), 0);
            }
        }
    } Reading;
    TTempFolder Folder;
    Reading.Path = (Folder / "index.dat").string();
    Reading.CutTo = static_cast<off_t>(Cut);
    File.Save(Reading.Path);
    Reading.Folder = Wide(Folder.Path().string());
    Reading.Read({});
    EXPECT_EQ(Reading.Entries().size(), 23437u);
    EXPECT_EQ(Reading.Damaged,
              std::vector<std::wstring>{Wide(Reading.Path) + L": it was cut short while it was read: " +
                                        std::to_wstring(Cut) + L" of " + std::to_wstring(Whole) + L" bytes"});
}

TEST(Scanner, RecordsLargerThanAMebibyteOneAfterAnother) {
    // Read whole into a buffer of their own, which a large one gives up once its text is widened.
    const std::string Latin = "http://l/" + std::string(size_t{3} << 19, '\xe9');
    const std::string Plain = "http://p/" + std::string(size_t{3} << 19, 'p');
    TScan S(W().Url(Latin).Url(Plain).Url(Latin + "x"));
    std::wstring Wide(Latin.size(), L'\u00e9');
    std::copy(Latin.begin(), Latin.begin() + 9, Wide.begin());
    const std::vector<std::wstring> Urls = UrlsOf(S.Reading);
    ASSERT_EQ(Urls.size(), 3u);
    EXPECT_TRUE(Urls[0] == Wide && Urls[1] == std::wstring(Plain.begin(), Plain.end()) &&
                Urls[2] == Wide + L"x");
}

TEST(Scanner, TakesTimesFromUrlRecordsOnly) {
    const uint64_t Modified = W::Time(2013, 3, 10, 8, 30), Accessed = W::Time(2015, 8, 25, 11, 9, 44, 326);
    TScan S(W().Url("http://a/", Modified, Accessed).Redirect("http://b/"));
    ASSERT_EQ(S.Reading.Entries().size(), 2u);
    const TUrlEntry& Url = S.Reading.Entries()[0];
    const TUrlEntry& Redirect = S.Reading.Entries()[1];
    EXPECT_DOUBLE_EQ(Url.LastModified, 41343 + 8.5 / 24);
    EXPECT_NEAR(Url.LastAccessed, 42241.4651, 1e-4);
    EXPECT_EQ(Redirect.LastModified, 0);
    EXPECT_EQ(Redirect.LastAccessed, 0);
}

TEST(Scanner, ReportsTheFileThenEveryChangeOfPercent) {
    // 4 blocks measured: each block walked moves the percentage by 25.
    TScan S(W().Empty(2).Url("http://a/").Empty(1));
    const std::wstring& P = S.Path;
    const std::vector<TReport> Expected = {{0, 0, L""}, {0, 0, P},  {25, 0, P},
                                           {50, 0, P},  {75, 1, P}, {100, 1, P}};
    EXPECT_EQ(S.Reading.Reports, Expected);
}

TEST(Scanner, EdgeFilesOfNoInterest) {
    // A file of 16384 bytes holding no record: 128 blocks, no entries.
    TScan Blank(W().Empty(128));
    EXPECT_EQ(Blank.Reading.ProcessedBlocks(), 128);
    EXPECT_TRUE(Blank.Reading.Entries().empty());

    // An empty file: one report naming it, no blocks.
    TScan Empty{W()};
    EXPECT_EQ(Empty.Reading.Reports, (std::vector<TReport>{{0, 0, L""}, {0, 0, Empty.Path}}));
    EXPECT_EQ(Empty.Reading.ProcessedBlocks(), 0);

    // No file: nothing at all.
    TTempFolder Folder;
    TReadingProbe Missing;
    Missing.ReadIndexDatFile(Wide((Folder / "index.dat").string()));
    Missing.ReadIndexDatFile(Wide(Folder.Path().string()));
    EXPECT_TRUE(Missing.Reports.empty());
}

TEST(Scanner, RecordsAcrossAndBeyondTheReadAheadWindow) {
    // Records are decoded where they lie in a 1 MiB read-ahead window: one that starts just before the
    // window's end, and one larger than the whole window, must read as any other.
    W::TUrl Huge;
    Huge.Text = "http://huge/";
    Huge.Blocks = 9000; // 1,152,000 bytes
    Huge.LastAccessed = W::Time(2014, 1, 1) + 1;
    TScan S(W().Empty(8190).Url("http://straddles/" + std::string(300, 'x')).Url(Huge).Url("http://after/"));
    EXPECT_EQ(UrlsOf(S.Reading), (std::vector<std::wstring>{L"http://straddles/" + std::wstring(300, L'x'),
                                                            L"http://huge/", L"http://after/"}));
    EXPECT_EQ(S.Reading.Entries()[1].LastAccessed, IndexTimeToDateTime(W::Time(2014, 1, 1) + 1));
}

TEST(Scanner, PercentIsMulDivOfTheMeasuredWork) {
    const struct {
        int32_t Done, Total, Percent;
    } Cases[] = {{0, 0, -1},    {1, 0, -1},  {1, 3, 33},      {2, 3, 67},          {1, 200, 1},  {1, 201, 0},
                 {-1, 200, -1}, {5, 4, 125}, {300, 1, 30000}, {0x7FFFFFFF, 1, -1}, {-3, 200, -2}};
    for (const auto& C : Cases)
        EXPECT_EQ(MulDivRounded(C.Done, 100, C.Total), C.Percent) << C.Done << "/" << C.Total;
}

TEST(Scanner, PercentKeptBetweenStepsIsTheMulDivOfEachCount) {
    // Counts that grow a block or many at a time, start over, go below zero, wrap past the largest
    // signed 32-bit count, or are measured against a total that changes: every answer must be the
    // division's own.
    const int32_t Totals[] = {1,   2,   3,    7,       99,         100, 101, 199,
                              200, 201, 4096, 1000003, 0x7FFFFFFF, 0,   -1,  -300};
    for (const int32_t Total : Totals) {
        TPercentOf PercentOf;
        const auto Expect = [&](int32_t Done) {
            ASSERT_EQ(PercentOf(Done, Total), MulDivRounded(Done, 100, Total)) << Done << "/" << Total;
        };
        for (int32_t Done = -5; Done < 2000; ++Done)
            Expect(Done);
        for (int64_t Done = 0; Done < 0x7FFFFFFF; Done += 9973 + Done / 7)
            Expect(static_cast<int32_t>(Done));
        for (int32_t Done = 0x7FFFFFF0; Done != static_cast<int32_t>(0x80000010u);
             Done = static_cast<int32_t>(static_cast<uint32_t>(Done) + 1))
            Expect(Done);
        for (int32_t Done = 500; Done > -500; Done -= 3)
            Expect(Done);
    }
    TPercentOf PercentOf; // one counter asked about totals in turn, as readings come one after another
    for (const int32_t Total : Totals)
        for (const int32_t Done : {0, 1, 50, 150, 1000})
            EXPECT_EQ(PercentOf(Done, Total), MulDivRounded(Done, 100, Total)) << Done << "/" << Total;
}

} // namespace
