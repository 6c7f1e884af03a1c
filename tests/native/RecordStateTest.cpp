// Deleted records and what every record holds beside its address: the allocation table, the walk
// inside a deleted record's span, and the fields an examiner reads.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <tuple>

#include "ReadingProbe.h"
#include "reader/FileHeader.h"
#include "reader/IndexFileKind.h"
#include "reader/RecordDetails.h"
#include "support/IndexDatWriter.h"
#include "support/TempFolder.h"

namespace {

using W = TIndexDatWriter;

// A FAT date and time as the record stores them: the date in the low 16 bits, the time in the high 16.
uint32_t Fat(int Y, int M, int D, int h, int m, int s) {
    return static_cast<uint32_t>((Y - 1980) << 9 | M << 5 | D) |
           static_cast<uint32_t>(h << 11 | m << 5 | s / 2) << 16;
}

struct TFound {
    std::wstring Url;
    uint32_t Offset;
    uint32_t State;
    bool operator==(const TFound&) const = default;
};

std::vector<TFound> Read(const W& File, TReadingProbe& Reading, TTempFolder& T) {
    File.Save((T / "index.dat").string());
    Reading.ReadIndexDatFile(Wide((T / "index.dat").string()));
    std::vector<TFound> Found;
    for (const TUrlEntry& E : Reading.Entries())
        Found.push_back({E.Url.Wide(), E.Offset, E.State});
    return Found;
}

// A deleted record that claims three blocks, of which only its first is still its own: a live record of
// two blocks was written over the other two after it was given up.
W LiveInsideDeleted() {
    W::TUrl Old;
    Old.Text = "http://old.example/" + std::string(40, 'o'); // runs past its one block, into the live one
    Old.Blocks = 1;
    Old.StoredBlocks = 3;
    Old.Hits = 9;
    W::TUrl Live;
    Live.Text = "http://live/";
    Live.Blocks = 2;
    W File;
    File.Header().Url("http://before/").Url(Old).Deleted().Url(Live).Url("http://after/").FinishHeader();
    return File;
}

TEST(RecordState, ALiveRecordInsideADeletedOnesSpanIsFound) {
    TTempFolder T;
    TReadingProbe Reading;
    const std::vector<TFound> Found = Read(W(LiveInsideDeleted()).AllocationTable(), Reading, T);
    // The deleted record is cut where the live one begins: its address stops at its block's end.
    const std::wstring OldUrl = L"http://old.example/" + std::wstring(128 - 0x68 - 19, L'o');
    EXPECT_EQ(Found, (std::vector<TFound>{{L"http://before/", 0x4000, rsAllocated},
                                          {OldUrl, 0x4080, rsDeleted},
                                          {L"http://live/", 0x4100, rsAllocated},
                                          {L"http://after/", 0x4200, rsAllocated}}));
    EXPECT_EQ(Reading.ProcessedBlocks(), 128 + 5) << "every block is walked once";

    TRecordDetails D;
    std::wstring Why;
    ASSERT_TRUE(ReadRecordDetails(Wide((T / "index.dat").string()), 0x4080, 0, D, Why)) << Why;
    EXPECT_EQ(
        std::make_tuple(D.State, bool{D.Partial}, D.Blocks, D.Length, D.Address, bool{D.HasHits}, D.Hits),
        std::make_tuple(uint32_t{rsDeleted}, true, 3u, 128u, OldUrl, true, 9u));
}

TEST(RecordState, WithATableThatDoesNotAgreeTheReadingIsAsBefore) {
    // The same bytes, with a header that does not agree with its table: the deleted record's span is
    // stepped over whole, as in a file whose table cannot be trusted, and no state is known.
    const auto Spoil = [](uint32_t At, uint32_t Value) {
        W File = W(LiveInsideDeleted()).AllocationTable();
        std::vector<uint8_t> Bytes = File.Bytes();
        for (int i = 0; i < 4; ++i)
            Bytes[At + i] = static_cast<uint8_t>(Value >> (8 * i));
        return W().Raw(std::string(Bytes.begin(), Bytes.end()));
    };
    const struct {
        const char* Why;
        W File;
    } Cases[] = {
        {"no table at all", LiveInsideDeleted()},
        {"more blocks allocated than the table has set", Spoil(40, 5)},
        {"a block count that is not the file's", Spoil(36, 131)},
    };
    for (const auto& C : Cases) {
        TTempFolder T;
        TReadingProbe Reading;
        std::vector<TFound> Found = Read(C.File, Reading, T);
        for (TFound& F : Found)
            F.Url
                .clear(); // the deleted record's address runs on into the live one's header, as it always did
        EXPECT_EQ(Found, (std::vector<TFound>{
                             {L"", 0x4000, rsUnknown}, {L"", 0x4080, rsUnknown}, {L"", 0x4200, rsUnknown}}))
            << C.Why;
    }
}

TEST(RecordState, DeletedRecordsThatHideNothingGiveTheSameRows) {
    // Deleted records of every kind, HASH included, between live ones: the same rows as when the table
    // is not trusted, each deleted one marked so.
    W File;
    File.Header()
        .Url("http://a/")
        .Url("http://gone/")
        .Deleted()
        .Hash(3)
        .Deleted()
        .Redirect("http://r/")
        .Deleted();
    File.Url("http://b/").Empty(2).Url("http://c/").FinishHeader();
    TTempFolder T1, T2;
    TReadingProbe Trusted, Plain;
    std::vector<TFound> WithTable = Read(W(File).AllocationTable(), Trusted, T1),
                        Without = Read(File, Plain, T2);
    ASSERT_EQ(WithTable.size(), Without.size());
    for (size_t i = 0; i < WithTable.size(); ++i) {
        EXPECT_EQ(std::tie(WithTable[i].Url, WithTable[i].Offset),
                  std::tie(Without[i].Url, Without[i].Offset));
        const bool Gone = WithTable[i].Url == L"http://gone/" || WithTable[i].Url == L"http://r/";
        EXPECT_EQ(WithTable[i].State, Gone ? rsDeleted : rsAllocated) << WithTable[i].Url;
    }
    EXPECT_EQ(Trusted.ProcessedBlocks(), Plain.ProcessedBlocks());
}

TEST(RecordState, ADeletedRecordClaimingMoreThanTheFileHoldsDoesNotEndTheReading) {
    W::TUrl Huge;
    Huge.Text = "http://huge/";
    Huge.StoredBlocks = 0xFFFFFFFF;
    W File;
    File.Header().Url(Huge).Deleted().Url("http://after/").FinishHeader().AllocationTable();
    TTempFolder T;
    TReadingProbe Reading;
    EXPECT_EQ(Read(File, Reading, T), (std::vector<TFound>{{L"http://huge/", 0x4000, rsDeleted},
                                                           {L"http://after/", 0x4080, rsAllocated}}));
}

// One record's fields, read two ways: kept by a reading for an export, and read again for the window.
struct TFields {
    bool HasExpires, HasLastChecked, HasHits;
    uint32_t Hits;
    std::wstring Account, CacheFolder, CacheFile, Title;
    bool operator==(const TFields&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const TFields& F) {
    return Out << F.HasExpires << F.HasLastChecked << F.HasHits << " " << F.Hits << " ["
               << std::string(F.Account.begin(), F.Account.end()) << "] ["
               << std::string(F.CacheFolder.begin(), F.CacheFolder.end()) << "] ["
               << std::string(F.CacheFile.begin(), F.CacheFile.end()) << "] ["
               << std::string(F.Title.begin(), F.Title.end()) << "]";
}

TEST(RecordDetails, EachFieldIsReadWhereTheRecordHoldsItAndAbsentOutsideIt) {
    const uint32_t When = Fat(2015, 9, 20, 10, 58, 10);
    const auto Url = [&](const std::string& Text) {
        W::TUrl U;
        U.Text = Text;
        U.Expires = When;
        U.LastChecked = When;
        U.Hits = 3;
        U.CacheFolder = 1;
        return U;
    };
    const std::string Cache = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n~U:someone\r\n";
    struct TCase {
        const char* Why;
        W::TUrl Record;
        TFields Expected;
    };
    std::vector<TCase> Cases;
    {
        W::TUrl U = Url("http://cache/");
        U.CacheFile = "page[1].htm";
        U.Data = Cache;
        Cases.push_back(
            {"a cache record", U, {true, true, true, 3, L"someone", L"FOLDER01", L"page[1].htm", L""}});
    }
    {
        W::TUrl U = Url("Visited: J\xE9r\xF4me@http://history/");
        U.CacheFolder = 0xFE;
        U.Data = W::HistoryData(u"A title \u20AC");
        Cases.push_back(
            {"a history record", U, {true, true, true, 3, L"J\u00e9r\u00f4me", L"", L"", L"A title \u20AC"}});
    }
    {
        W::TUrl U = Url(":2013031020130311: -@http://daily/");
        U.Expires = 0;
        U.LastChecked = 0xFFFFFFFF;
        U.CacheFolder = 7; // beyond the folder table
        Cases.push_back(
            {"no times, a folder the table does not have", U, {false, false, true, 3, L"-", L"", L"", L""}});
    }
    {
        W::TUrl U = Url("http://bad-times/");
        U.Expires = Fat(2015, 2, 29, 0, 0, 0);
        U.LastChecked = Fat(2015, 13, 1, 0, 0, 0);
        Cases.push_back({"dates that are no dates", U, {false, false, true, 3, L"", L"FOLDER01", L"", L""}});
    }
    for (const TCase& C : Cases) {
        W File;
        File.Header().CacheFolders({"FOLDER00", "FOLDER01"}).Url(C.Record);
        TTempFolder T;
        File.Save((T / "index.dat").string());
        const std::wstring Path = Wide((T / "index.dat").string());

        TReadingProbe Reading;
        Reading.KeepDetails = true;
        Reading.ReadIndexDatFile(Path);
        ASSERT_EQ(Reading.Entries().size(), 1u) << C.Why;
        const TEntryDetails& K = *Reading.Entries().DetailsOf(Reading.Entries()[0]);
        const TFields Kept{
            K.HasExpires,           K.HasLastChecked,     K.HasHits,       K.Hits, K.Account().Wide(),
            K.CacheFolder().Wide(), K.CacheFile().Wide(), K.Title().Wide()};
        EXPECT_EQ(Kept, C.Expected) << C.Why;
        if (C.Expected.HasExpires) {
            EXPECT_EQ(K.Expires, When) << C.Why;
        }

        TRecordDetails D;
        std::wstring Why;
        ASSERT_TRUE(ReadRecordDetails(Path, 0x4000, 0, D, Why))
            << C.Why << ": " << std::string(Why.begin(), Why.end());
        EXPECT_EQ((TFields{D.HasExpires, D.HasLastChecked, D.HasHits, D.Hits, D.Account, D.CacheFolder,
                           D.CacheFile, D.Title}),
                  C.Expected)
            << C.Why;
    }
}

TEST(RecordDetails, OffsetsAndSizesAreCheckedAgainstTheRecordsOwnBytes) {
    // A one-block record: its file name and its data at the very end of the block, and just past it.
    std::vector<uint8_t> Block(128, 0);
    std::memcpy(Block.data(), "URL \x01\0\0\0", 8);
    const auto Put32 = [&](size_t At, uint32_t V) {
        for (int i = 0; i < 4; ++i)
            Block[At + i] = static_cast<uint8_t>(V >> (8 * i));
    };
    std::memcpy(&Block[120], "~U:abcde", 8); // no zero before the block's end
    const struct {
        uint32_t FileAt, DataAt, DataSize;
        std::string_view File, Account;
    } Cases[] = {
        {120, 120, 8, "~U:abcde", "abcde"}, // both end where the record ends
        {128, 120, 9, "", ""},              // the name starts past it; the data runs past it
        {7, 4, 8, "", ""},                  // inside the record's own header
        {0xFFFFFFF0, 0xFFFFFFF0, 0x20, "", ""},
    };
    for (const auto& C : Cases) {
        Put32(60, C.FileAt);
        Put32(68, C.DataAt);
        Put32(72, C.DataSize);
        std::u16string Title;
        const TRecordFields F = DecodeRecordFields(Block.data(), 128, Title);
        EXPECT_EQ(F.CacheFile, C.File) << C.FileAt;
        EXPECT_EQ(F.DataAccount, C.Account) << C.DataAt;
        // The same record cut to its first 84 bytes: the hit count (at 84) is no longer its own.
        EXPECT_FALSE(DecodeRecordFields(Block.data(), 84, Title).HasHits);
        EXPECT_TRUE(DecodeRecordFields(Block.data(), 88, Title).HasHits);
    }
}

TEST(RecordDetails, TheAccountIsTheNameBeforeTheAddress) {
    const std::pair<const wchar_t*, const wchar_t*> Cases[] = {
        {L"Visited: someone@http://a/", L"someone"},
        {L"Visited:someone@http://a/", L"someone"},
        {L":2013031020130311: someone@http://a/", L"someone"},
        {L"Cookie:someone@example.com/", L"someone"},
        {L"Visited: @http://a/", L""},
        {L"Visited: no-at-sign", L""},
        {L":Host: example.com", L""},
        {L":20130310201303xx: someone@http://a/", L""},
        {L"http://user@example.com/", L""},
    };
    for (const auto& [Address, Account] : Cases)
        EXPECT_EQ(AccountOfAddress(Address), Account) << std::string(Address, Address + wcslen(Address));
}

TEST(RecordDetails, FatTimesAreReadAsDateAndTime) {
    double Value = 0;
    ASSERT_TRUE(FatTimeToDateTime(Fat(2015, 9, 20, 10, 58, 10), Value));
    EXPECT_DOUBLE_EQ(Value, 42267.0 + (10 * 3600 + 58 * 60 + 10) / 86400.0);
    EXPECT_TRUE(FatTimeToDateTime(Fat(2016, 2, 29, 23, 59, 58), Value));
    for (const uint32_t None :
         {0u, 0xFFFFFFFFu, Fat(2015, 2, 29, 0, 0, 0), Fat(2015, 0, 1, 0, 0, 0), Fat(2015, 1, 0, 0, 0, 0),
          Fat(2015, 1, 1, 24, 0, 0), Fat(2015, 1, 1, 0, 60, 0)})
        EXPECT_FALSE(FatTimeToDateTime(None, Value)) << std::hex << None;
}

TEST(IndexFileKind, ComesFromWhereTheFileLiesElseFromItsAddresses) {
    using K = TIndexFileKind;
    const std::tuple<const wchar_t*, const wchar_t*, K> Cases[] = {
        {L"C:\\Users\\a\\AppData\\Local\\Microsoft\\Windows\\Temporary Internet "
         L"Files\\Content.IE5\\index.dat",
         L"http://x/", K::Cache},
        {L"C:\\Users\\a\\History\\History.IE5\\index.dat", L"Visited: a@http://x/", K::MainHistory},
        {L"C:\\Users\\a\\History\\Low\\History.IE5\\MSHist012013031020130311\\index.dat", L"",
         K::DailyHistory},
        {L"/case/History.IE5/mshist012013031120130318/index.dat", L"", K::WeeklyHistory},
        {L"C:\\Users\\a\\Cookies\\Low\\index.dat", L"Cookie:a@x/", K::Cookies},
        {L"C:\\Users\\a\\AppData\\Roaming\\Microsoft\\Windows\\IEDownloadHistory\\index.dat", L"http://x/",
         K::DownloadHistory},
        {L"C:\\Users\\a\\AppData\\LocalLow\\Microsoft\\Internet Explorer\\DOMStore\\index.dat", L"",
         K::DomStorage},
        {L"C:\\Users\\a\\AppData\\Roaming\\Microsoft\\Internet Explorer\\UserData\\Low\\index.dat", L"",
         K::UserData},
        {L"C:\\Users\\a\\AppData\\Roaming\\Microsoft\\Windows\\PrivacIE\\index.dat", L"", K::Privacy},
        {L"C:\\Users\\a\\AppData\\Local\\Microsoft\\Windows\\IECompatCache\\Low\\index.dat", L"",
         K::Compatibility},
        {L"C:\\Users\\a\\AppData\\Local\\Microsoft\\Windows\\IETldCache\\index.dat", L"", K::DomainCache},
        {L"C:\\Users\\a\\AppData\\Local\\Microsoft\\Feeds Cache\\index.dat", L"", K::Feeds},
        {L"/evidence/copy.dat", L"Visited: a@http://x/", K::MainHistory},
        {L"/evidence/copy.dat", L":2013031020130311: a@http://x/", K::DailyHistory},
        {L"/evidence/copy.dat", L":2013031120130318: a@http://x/", K::WeeklyHistory},
        {L"/evidence/copy.dat", L"Cookie:a@x/", K::Cookies},
        {L"/evidence/copy.dat", L"http://x/", K::Cache},
        {L"/evidence/copy.dat", L":2013013120130201: a@http://x/", K::DailyHistory},  // across a month's end
        {L"/evidence/copy.dat", L":2012122620130102: a@http://x/", K::WeeklyHistory}, // and a year's
        {L"/evidence/copy.dat", L":2013031020130320: a@http://x/", K::Unknown},
        {L"/evidence/copy.dat", L":20130310-0130311: a@http://x/", K::Unknown},
        {L"/evidence/copy.dat", L":not a span", K::Cache},
        {L"/evidence/copy.dat", L"", K::Unknown},
    };
    for (const auto& [Path, Address, Kind] : Cases)
        EXPECT_EQ(KindOfIndexFile(Path, Address), Kind) << std::string(Path, Path + wcslen(Path));
}

} // namespace
