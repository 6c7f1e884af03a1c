// Compares the reader with the peer parser of Debian's libmsiecf-utils on the real sample files:
// every URL, LEAK and REDR record it finds (allocated or recovered) must be among our entries, at its
// offset, deleted where the peer recovered it, with the details the peer prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "ReadingProbe.h"
#include "export/ExportFormat.h"
#include "reader/AnsiText.h"
#include "reader/IndexTime.h"
#include "reader/RecordDetails.h"
#include "reader/RecordWalker.h"

namespace {

// One record as the peer prints it, the values still text. A field whose line the peer leaves out
// stays empty, and the test then expects ours to be empty too.
struct TPeerRecord {
    std::string Type, Location, Primary, Secondary, Expires, LastChecked, Filename, CacheFolder;
    uint32_t Offset = 0;
    bool Recovered = false;
};

// Runs the peer on one file and gathers its records line by line: a "Record type" line opens a
// record, and the lines after it fill the last one opened.
std::vector<TPeerRecord> PeerRecords(const std::string& File) {
    std::vector<TPeerRecord> Records;
    // If the pipe cannot be opened the list comes back empty; the count of compared records at the
    // end of the test keeps that from passing as agreement.
    FILE* Pipe = popen(("msiecfexport -m all '" + File + "' 2>/dev/null").c_str(), "r");
    if (!Pipe)
        return Records;
    std::array<char, 8192> Line;
    // Cuts at the first colon only, so the colons inside a time or an address stay in the value.
    auto Value = [](const std::string& L) {
        std::string V = L.substr(L.find(':') + 1);
        V.erase(0, V.find_first_not_of(" \t"));
        while (!V.empty() && (V.back() == '\n' || V.back() == '\r'))
            V.pop_back();
        return V;
    };
    // Set by the peer's heading for recovered items and not cleared again, so each record after
    // that heading counts as recovered.
    bool Recovered = false;
    while (fgets(Line.data(), Line.size(), Pipe)) {
        const std::string L = Line.data();
        if (L.rfind("Exporting recovered items", 0) == 0)
            Recovered = true;
        if (L.rfind("Record type", 0) == 0) {
            Records.emplace_back();
            Records.back().Type = Value(L);
            Records.back().Recovered = Recovered;
        } else if (Records.empty()) {
            // Lines before the first record belong to none, and Records.back() below needs a
            // record to exist.
            continue;
        }
        // Taken anew for each line, because emplace_back may move the records and leave an older
        // reference dangling.
        TPeerRecord& R = Records.back();
        const std::pair<const char*, std::string*> Fields[] = {{"Location", &R.Location},
                                                               {"Primary time", &R.Primary},
                                                               {"Secondary time", &R.Secondary},
                                                               {"Expiration time", &R.Expires},
                                                               {"Last checked time", &R.LastChecked},
                                                               {"Filename", &R.Filename}};
        for (const auto& [Name, Field] : Fields)
            if (L.rfind(Name, 0) == 0)
                *Field = Value(L);
        // stoul stops at the first character that is no digit, so only the start of the range is
        // kept; that is the offset our entries are looked up by.
        if (L.rfind("Offset range", 0) == 0)
            R.Offset = static_cast<uint32_t>(std::stoul(Value(L)));
        // "0 (0x00)(ENG3X4ZR)": the folder's name is in the last brackets.
        if (L.rfind("Cache directory index", 0) == 0 && Value(L).find(")(") != std::string::npos) {
            const std::string V = Value(L);
            // In the example above ")(" is at 7 of 18 characters: the name starts at 9 and is 18 -
            // 7 - 3 = 8 long, which leaves off the closing bracket.
            R.CacheFolder = V.substr(V.find(")(") + 2, V.size() - V.find(")(") - 3);
        }
    }
    pclose(Pipe);
    return Records;
}

// "Aug 25, 2015 11:05:20.262000000" as our export writes it.
std::string PeerTime(const std::string& Text) {
    // A time that is not set becomes an empty string, the same as FatText gives for a missing one,
    // so the two compare equal.
    if (Text.empty() || Text.find("Not set") != std::string::npos)
        return "";
    static const std::map<std::string, int> Months = {{"Jan", 1}, {"Feb", 2},  {"Mar", 3},  {"Apr", 4},
                                                      {"May", 5}, {"Jun", 6},  {"Jul", 7},  {"Aug", 8},
                                                      {"Sep", 9}, {"Oct", 10}, {"Nov", 11}, {"Dec", 12}};
    int Day, Year, H, M, S;
    char Fraction[16] = "000"; // times the peer prints to the second have none
    char Month[4] = {};
    // Six fields are required and the fraction is an optional seventh. Text in any other form
    // comes back behind a "?", so the comparison fails and shows what the peer printed.
    if (std::sscanf(Text.c_str(), "%3s %d, %d %d:%d:%d.%9s", Month, &Day, &Year, &H, &M, &S, Fraction) < 6)
        return "?" + Text;
    char Out[32];
    // "%.3s" cuts the fraction to milliseconds without rounding: 262000000 becomes 262, and the
    // example above 2015-08-25T11:05:20.262.
    std::snprintf(Out, sizeof Out, "%04d-%02d-%02dT%02d:%02d:%02d.%.3s", Year, Months.at(Month), Day, H, M, S,
                  Fraction);
    return Out;
}

// Has is tested first, so the raw value is not converted when the record holds no such time.
std::string FatText(bool Has, uint32_t Fat) {
    double Value = 0;
    return Has && FatTimeToDateTime(Fat, Value) ? FormatStoredTime(Value) : "";
}

TEST(PeerParser, EveryRecordItFindsIsAmongOurEntriesWithWhatItHolds) {
    const char* Fixtures = std::getenv("ORDANEL_FIXTURES_DIR");
    if (!Fixtures || !std::filesystem::is_directory(Fixtures))
        GTEST_SKIP() << "sample files not present";
    if (std::system("command -v msiecfexport >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "msiecfexport not installed";

    int Compared = 0, Recovered = 0;
    for (const auto& File : std::filesystem::directory_iterator(Fixtures)) {
        if (File.path().extension() != ".dat")
            continue;
        TReadingProbe Ours;
        // Set before the file is read, as the details of each entry are compared further down.
        Ours.KeepDetails = true;
        Ours.ReadIndexDatFile(Wide(File.path().string()));
        // Points into the entries of Ours, so it must not outlive that reading. Of two entries at
        // one offset the later one is kept.
        std::map<uint32_t, const TUrlEntry*> ByOffset;
        for (const auto& E : Ours.Entries())
            ByOffset[E.Offset] = &E;

        for (const TPeerRecord& R : PeerRecords(File.path().string())) {
            if (R.Location.empty())
                continue;
            const std::string Where = File.path().filename().string() + " at " + std::to_string(R.Offset);
            // The peer prints the stored text; our clean-up turns it into the address we list.
            TUrlEntryStore CleanUp;
            const TUrlEntry* Cleaned =
                AddCleanedUrl(CleanUp, AnsiToUtf16(R.Location.data(), R.Location.size()), 0, 0);
            // When the clean-up makes no address of the peer's text, there is nothing to expect in
            // our list.
            if (!Cleaned)
                continue;
            // Counted only after both skips, so the total checked at the end is of records really
            // compared.
            ++Compared;
            Recovered += R.Recovered;
            // Has to stop the test rather than just report: operator[] below would add a null
            // pointer for an unknown offset, and it is dereferenced at once.
            ASSERT_TRUE(ByOffset.count(R.Offset)) << Where << ": " << R.Location;
            const TUrlEntry& E = *ByOffset[R.Offset];
            EXPECT_EQ(E.Url.Wide(), Cleaned->Url.Wide()) << Where;
            EXPECT_EQ(E.State, R.Recovered ? rsDeleted : rsAllocated) << Where;
            EXPECT_EQ(RecordTypeName(E.Record), R.Type) << Where;
            // Redirects are compared by address, state and type only; the times and cache names
            // below are for the other types.
            if (R.Type == "REDR")
                continue;
            const TEntryDetails& D = *Ours.Entries().DetailsOf(E);
            // The names cross over: the peer's secondary time is our last modification, its
            // primary time our last access.
            EXPECT_EQ(FormatStoredTime(E.LastModified), PeerTime(R.Secondary)) << Where;
            EXPECT_EQ(FormatStoredTime(E.LastAccessed), PeerTime(R.Primary)) << Where;
            EXPECT_EQ(FatText(D.HasExpires, D.Expires), PeerTime(R.Expires)) << Where;
            EXPECT_EQ(FatText(D.HasLastChecked, D.LastChecked), PeerTime(R.LastChecked)) << Where;
            EXPECT_EQ(Utf16ToUtf8(D.CacheFile().Wide()), R.Filename) << Where;
            EXPECT_EQ(Utf16ToUtf8(D.CacheFolder().Wide()), R.CacheFolder) << Where;
        }
    }
    // Guards against a run that compares little or nothing, for instance when the peer prints no
    // records, and would otherwise pass.
    EXPECT_GT(Compared, 60);
    // Summed over all the sample files, so adding a sample with recovered records changes this
    // number.
    EXPECT_EQ(Recovered, 2) << "the history sample's two deleted records";
}

// What the samples' records hold that the peer does not print: hit counts, accounts, titles, the cached
// file's size (which the server's Content-Length confirms), the entry flags and the response headers.
TEST(PeerParser, TheSamplesHitCountsAccountsTitlesAndCachedResponses) {
    const char* Fixtures = std::getenv("ORDANEL_FIXTURES_DIR");
    if (!Fixtures || !std::filesystem::is_directory(Fixtures))
        GTEST_SKIP() << "sample files not present";
    // Stands for a record without a cached file's size, which keeps it apart from a stored size of
    // 0.
    constexpr int64_t NoFile = -1;
    // Each row names a record by file and offset. The history rows expect no cached file and no
    // headers, yet their flags must still be present.
    const struct {
        const char* File;
        uint32_t Offset, Hits;
        const wchar_t *Account, *Title;
        int64_t Size;
        uint32_t Flags;
        const wchar_t* Headers;
    } Cases[] = {
        {"content-ie5-index.dat", 24576, 1, L"gold_administrator", L"", 4286, 0x45,
         L"HTTP/1.1 200 OK\r\nContent-Type: image/x-icon\r\nETag: \"0969961ef57d01:0\"\r\n"
         L"Access-Control-Allow-Origin: *\r\nX-Powered-By: ASP.NET\r\nAccess-Control-Allow-Methods: "
         L"HEAD,GET,OPTIONS\r\nX-XSS-Protection: 1\r\nContent-Length: 4286"},
        {"content-ie5-index.dat", 25472, 3, L"gold_administrator", L"", 1150, 0x41,
         L"HTTP/1.1 200 OK\r\nContent-Type: image/x-icon\r\nContent-Length: 1150"},
        {"history-ie5-index.dat", 25600, 7, L"gold_administrator",
         L"Download Internet Explorer 11 for IT Professionals and Developers--Windows 7 64-bit Edition and "
         L"Windows "
         L"Server 2008 R2 64-bit Edition from Official Microsoft Download Center",
         NoFile, 0x200001, L""},
        {"history-ie5-index.dat", 22144, 16, L"gold_administrator",
         L"MSN Schweiz - mit Hotmail Nachfolger Outlook und Messenger Skype", NoFile, 0x200001, L""},
        {"mshist-2013031020130311-index.dat", 22272, 2, L"-", L"", NoFile, 0x200004, L""},
    };
    for (const auto& C : Cases) {
        TReadingProbe Ours;
        Ours.KeepDetails = true;
        Ours.ReadIndexDatFile(Wide(std::string(Fixtures) + "/" + C.File));
        const TUrlEntryStore& Entries = Ours.Entries();
        const auto E = std::find_if(Entries.begin(), Entries.end(),
                                    [&](const TUrlEntry& E) { return E.Offset == C.Offset; });
        // Stops here if no entry has the offset, since the end iterator must not be dereferenced
        // below.
        ASSERT_NE(E, Entries.end()) << C.File << " " << C.Offset;
        const TEntryDetails& D = *Entries.DetailsOf(*E);
        // The expected texts are made into std::wstring so that the tuples compare characters and
        // not pointers. Comparing the presence flag together with the value makes a hit count that
        // was never stored fail.
        EXPECT_EQ(std::make_tuple(bool{D.HasHits}, D.Hits, D.Account().Wide(), D.Title().Wide()),
                  std::make_tuple(true, C.Hits, std::wstring(C.Account), std::wstring(C.Title)))
            << C.File << " " << C.Offset;
        EXPECT_EQ(D.HasCacheFileSize ? static_cast<int64_t>(D.CacheFileSize) : NoFile, C.Size)
            << C.File << " " << C.Offset;
        EXPECT_EQ(std::make_tuple(bool{D.HasFlags}, D.Flags, D.HttpHeaders().Wide()),
                  std::make_tuple(true, C.Flags, std::wstring(C.Headers)))
            << C.File << " " << C.Offset;
    }
}

} // namespace
