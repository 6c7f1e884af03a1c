// Compares the reader with the peer parser of Debian's libmsiecf-utils on the real sample files:
// every URL, LEAK and REDR record it finds (allocated or recovered) must be among our entries.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "ReadingProbe.h"
#include "cli/ExportFormat.h"
#include "reader/AnsiText.h"
#include "reader/IndexTime.h"
#include "reader/RecordWalker.h"

namespace {

struct TPeerRecord {
    std::string Type, Location, Primary, Secondary;
};

std::vector<TPeerRecord> PeerRecords(const std::string& File) {
    std::vector<TPeerRecord> Records;
    FILE* Pipe = popen(("msiecfexport -m all '" + File + "' 2>/dev/null").c_str(), "r");
    if (!Pipe)
        return Records;
    std::array<char, 8192> Line;
    auto Value = [](const std::string& L) {
        std::string V = L.substr(L.find(':') + 1);
        V.erase(0, V.find_first_not_of(" \t"));
        while (!V.empty() && (V.back() == '\n' || V.back() == '\r'))
            V.pop_back();
        return V;
    };
    while (fgets(Line.data(), Line.size(), Pipe)) {
        const std::string L = Line.data();
        if (L.rfind("Record type", 0) == 0)
            Records.push_back({Value(L), "", "", ""});
        else if (Records.empty())
            continue;
        else if (L.rfind("Location", 0) == 0)
            Records.back().Location = Value(L);
        else if (L.rfind("Primary time", 0) == 0)
            Records.back().Primary = Value(L);
        else if (L.rfind("Secondary time", 0) == 0)
            Records.back().Secondary = Value(L);
    }
    pclose(Pipe);
    return Records;
}

// "Aug 25, 2015 11:05:20.262000000" as our export writes it.
std::string PeerTime(const std::string& Text) {
    if (Text.empty() || Text.find("Not set") != std::string::npos)
        return "";
    static const std::map<std::string, int> Months = {{"Jan", 1}, {"Feb", 2}, {"Mar", 3}, {"Apr", 4},
                                                      {"May", 5}, {"Jun", 6}, {"Jul", 7}, {"Aug", 8},
                                                      {"Sep", 9}, {"Oct", 10}, {"Nov", 11}, {"Dec", 12}};
    int Day, Year, H, M, S;
    char Fraction[16] = {};
    char Month[4] = {};
    if (std::sscanf(Text.c_str(), "%3s %d, %d %d:%d:%d.%9s", Month, &Day, &Year, &H, &M, &S, Fraction) != 7)
        return "?" + Text;
    char Out[32];
    std::snprintf(Out, sizeof Out, "%04d-%02d-%02dT%02d:%02d:%02d.%.3s", Year, Months.at(Month), Day, H, M, S,
                  Fraction);
    return Out;
}

using TRow = std::tuple<std::wstring, std::string, std::string>;

TEST(PeerParser, EveryRecordItFindsIsAmongOurEntries) {
    const char* Fixtures = std::getenv("ORDANEL_FIXTURES_DIR");
    if (!Fixtures || !std::filesystem::is_directory(Fixtures))
        GTEST_SKIP() << "sample files not present";
    if (std::system("command -v msiecfexport >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "msiecfexport not installed";

    int Compared = 0;
    for (const auto& File : std::filesystem::directory_iterator(Fixtures)) {
        if (File.path().extension() != ".dat")
            continue;
        TReadingProbe Ours;
        Ours.ReadIndexDatFile(Wide(File.path().string()));
        std::multiset<TRow> OurRows;
        std::multiset<std::wstring> OurUrls;
        for (const auto& E : Ours.Entries()) {
            OurRows.insert({std::wstring(E.Url), FormatStoredTime(E.LastModified), FormatStoredTime(E.LastAccessed)});
            OurUrls.emplace(E.Url);
        }

        for (const TPeerRecord& R : PeerRecords(File.path().string())) {
            if (R.Location.empty())
                continue;
            // The peer prints the stored text; our clean-up turns it into the address we list.
            TUrlEntryStore CleanUp;
            const TUrlEntry* Cleaned =
                AddCleanedUrl(CleanUp, AnsiToUtf16(R.Location.data(), R.Location.size()), 0, 0);
            if (!Cleaned)
                continue;
            const std::wstring Url(Cleaned->Url);
            ++Compared;
            if (R.Type == "REDR") {
                EXPECT_TRUE(OurUrls.count(Url)) << File.path() << ": " << R.Location;
            } else {
                const TRow Row{Url, PeerTime(R.Secondary), PeerTime(R.Primary)};
                EXPECT_TRUE(OurRows.count(Row)) << File.path() << ": " << R.Type << " " << R.Location << " "
                                                << std::get<1>(Row) << " " << std::get<2>(Row);
            }
        }
    }
    EXPECT_GT(Compared, 30);
}

} // namespace
