#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ExporterRun.h"
#include "reader/FileClock.h"
#include "support/CivilTime.h"
#include "support/IndexDatWriter.h"
#include "support/TempFolder.h"

namespace {

using W = TIndexDatWriter;

std::vector<std::string> Fields(const std::string& Line, char Separator) {
    std::vector<std::string> Out(1);
    for (const char c : Line)
        if (c == Separator)
            Out.emplace_back();
        else
            Out.back().push_back(c);
    return Out;
}

// The text value of Key in a JSON line whose strings hold no escapes.
std::string Value(const std::string& Line, const std::string& Key) {
    const size_t At = Line.find("\"" + Key + "\":");
    if (At == std::string::npos)
        return "<none>";
    size_t From = At + Key.size() + 3;
    if (Line[From] != '"')
        return Line.substr(From, Line.find_first_of(",}", From) - From);
    ++From;
    return Line.substr(From, Line.find('"', From) - From);
}

void Save(W& File, const std::filesystem::path& Path) {
    std::filesystem::create_directories(Path.parent_path());
    File.FinishHeader().AllocationTable().Save(Path.string());
}

TEST(FileClock, OffsetsAreWrittenAndReadAsPlusOrMinusHoursAndMinutes) {
    struct TCase {
        const wchar_t* Text;
        bool Valid;
        int32_t Minutes;
    };
    const TCase Cases[] = {{L"+01:00", true, 60},  {L"-05:30", true, -330}, {L"+00:00", true, 0},
                           {L"+14:00", true, 840}, {L"-12:00", true, -720}, {L"+14:15", false, 0},
                           {L"-12:45", false, 0},  {L"+1:00", false, 0},    {L"01:00", false, 0},
                           {L"+01:60", false, 0},  {L"+01-00", false, 0},   {L"", false, 0}};
    for (const TCase& C : Cases) {
        int32_t Minutes = 0;
        EXPECT_EQ(ParseOffsetText(C.Text, Minutes), C.Valid) << std::wstring(C.Text).size();
        if (C.Valid) {
            EXPECT_EQ(Minutes, C.Minutes);
            EXPECT_EQ(OffsetText(Minutes), std::string(C.Text, C.Text + 6));
        }
    }
}

// A History folder as the browser keeps it: a daily file whose records show UTC+01:00 (three of four:
// the fourth visit came after the clocks moved), a weekly file beside it, a weekly file in another
// History folder with no daily file, and a daily file copied out under another name, known by its
// addresses, from a machine on UTC-05:00.
struct THistory {
    TTempFolder T;
    std::string Daily, Weekly, LoneWeekly, Copied;
    THistory() {
        const uint64_t Hour = uint64_t{36'000'000'000};
        W D;
        D.Header();
        for (int i = 0; i < 4; ++i) {
            W::TUrl U;
            U.Text = ":2013031020130311: someone@http://daily/" + std::to_string(i);
            U.LastAccessed =
                W::Time(2013, 3, 10, 9 + i, 15, 2, 281) + 9'999; // a stored time past the millisecond
            U.LastModified = U.LastAccessed + (i == 3 ? 2 : 1) * Hour;
            D.Url(U);
        }
        Daily = (T / "History.IE5/MSHist012013031020130311/index.dat").string();
        Save(D, Daily);
        W Wk;
        Wk.Header();
        W::TUrl U;
        U.Text = ":2013030420130311: someone@http://weekly/";
        U.LastModified = W::Time(2013, 3, 5, 20, 0, 0);
        U.LastAccessed = W::Time(2013, 3, 11, 8, 0, 0);
        Wk.Url(U);
        Weekly = (T / "History.IE5/MSHist012013030420130311/index.dat").string();
        Save(Wk, Weekly);
        LoneWeekly = (T / "Other/History.IE5/MSHist012013030420130311/index.dat").string();
        Save(Wk, LoneWeekly);
        W C;
        C.Header();
        U.Text = ":2013031020130311: someone@http://copied/";
        U.LastAccessed = W::Time(2013, 3, 10, 15, 0, 0);
        U.LastModified = W::Time(2013, 3, 10, 10, 0, 0);
        C.Url(U);
        Copied = (T / "copy/index.dat").string();
        Save(C, Copied);
    }
    std::string All() const { return T.Path().string(); }
};

TEST(Timeline, EachHistoryFileIsPlacedWithTheOffsetItsOwnOrItsFoldersDailyRecordsShow) {
    THistory H;
    const TRun R = RunExporter("--format timesketch " + H.All(), H.T);
    EXPECT_EQ(R.Code, 0) << R.Err;
    for (const std::string& Said : std::vector<std::string>{
             "local time is UTC+01:00, shown by 3 of 4 records of " + H.Daily + "\n",
             "local time of " + H.Weekly + " is taken as UTC+01:00, shown by 3 of 4 records of " + H.Daily +
                 ", a daily history file of the same History folder\n",
             "no offset from UTC is known for " + H.LoneWeekly +
                 ": no daily history file of the same History folder shows one\n",
             "local time is UTC-05:00, shown by 1 of 1 records of " + H.Copied + "\n",
             "1 local time was left out: no offset from UTC is known for its history file (give --utc-offset "
             "+HH:MM or -HH:MM)\n"})
        EXPECT_NE(R.Err.find("ordanel-export: " + Said), std::string::npos) << Said << "\nin:\n" << R.Err;

    std::map<std::string, std::vector<std::string>> Events; // by url: "desc datetime"
    for (const std::string& Line : Lines(R.Out)) {
        for (const char* Key :
             {"message", "datetime", "timestamp_desc", "url", "source", "offset", "record", "state", "hits",
              "account", "cache_folder", "cache_file", "expires", "last_checked", "title"})
            EXPECT_NE(Value(Line, Key), "<none>") << Key << " in " << Line;
        Events[Value(Line, "url") + " " + Value(Line, "source")].push_back(Value(Line, "timestamp_desc") +
                                                                           " " + Value(Line, "datetime"));
    }
    const auto Of = [&](const std::string& Url, const std::string& File) { return Events[Url + " " + File]; };
    // A daily visit is one event, at its UTC time, cut (never rounded) to the microsecond; the visit
    // after the clocks moved too.
    EXPECT_EQ(Of(":Host: daily", H.Daily).size(), 0u);
    EXPECT_EQ(Of("http://daily/0", H.Daily),
              std::vector<std::string>{"Last Visited 2013-03-10T09:15:02.281999+00:00"});
    EXPECT_EQ(Of("http://daily/3", H.Daily),
              std::vector<std::string>{"Last Visited 2013-03-10T12:15:02.281999+00:00"});
    // A weekly file's visit is local: placed with the offset of its folder's daily file, or left out.
    EXPECT_EQ(Of("http://weekly/", H.Weekly),
              (std::vector<std::string>{"Last Visited 2013-03-05T19:00:00.000000+00:00",
                                        "Weekly File Made 2013-03-11T08:00:00.000000+00:00"}));
    EXPECT_EQ(Of("http://weekly/", H.LoneWeekly),
              std::vector<std::string>{"Weekly File Made 2013-03-11T08:00:00.000000+00:00"});
    EXPECT_EQ(Of("http://copied/", H.Copied),
              std::vector<std::string>{"Last Visited 2013-03-10T15:00:00.000000+00:00"});

    // Given, an offset holds for every history file, and nothing is left out.
    const TRun Given = RunExporter("--format timesketch --utc-offset -05:00 " + H.All(), H.T);
    EXPECT_NE(
        Given.Err.find("local time of " + H.LoneWeekly + " is taken as UTC-05:00, as --utc-offset gives it"),
        std::string::npos)
        << Given.Err;
    EXPECT_EQ(Given.Err.find("left out"), std::string::npos) << Given.Err;
    // A given offset that a daily file's own records contradict is used, with a warning naming both.
    EXPECT_NE(Given.Err.find("ordanel-export: warning: --utc-offset -05:00 disagrees with " + H.Daily +
                             ", whose records show UTC+01:00 (3 of 4 records); the given offset is used\n"),
              std::string::npos)
        << Given.Err;
    EXPECT_EQ(Given.Err.find("disagrees with " + H.Copied), std::string::npos) << Given.Err;
    EXPECT_NE(
        Given.Out.find("\"datetime\":\"2013-03-06T01:00:00.000000+00:00\",\"timestamp\":1362531600000000,"
                       "\"timestamp_desc\":\"Last Visited\",\"url\":\"http://weekly/\""),
        std::string::npos);
    EXPECT_EQ(RunExporter("--format timesketch --utc-offset 1", H.T).Code, 2);
}

TEST(Timeline, AWeeklyFileTakesWhatTheRecordsOfItsFoldersDailyFilesShowTogether) {
    // Two daily files: one whose three records show UTC+01:00, one whose two of three show UTC+02:00.
    // Counted together, four of six records show UTC+01:00. A weekly visit in the first hour of 1601
    // would be placed before stored times begin.
    TTempFolder T;
    const auto Daily = [&](const std::string& Folder, const std::vector<int>& Hours) {
        W D;
        D.Header();
        for (size_t i = 0; i < Hours.size(); ++i) {
            W::TUrl U;
            U.Text = ":2013031020130311: someone@http://daily/" + std::to_string(i);
            U.LastAccessed = W::Time(2013, 3, 10, 9 + static_cast<int>(i), 15);
            U.LastModified = U.LastAccessed + static_cast<uint64_t>(Hours[i]) * 36'000'000'000;
            D.Url(U);
        }
        Save(D, T / "History.IE5" / Folder / "index.dat");
    };
    Daily("MSHist012013031020130311", {1, 1, 1});
    Daily("MSHist012013031120130312", {2, 2, 1});
    W Wk;
    Wk.Header();
    W::TUrl U;
    U.Text = ":2013030420130311: someone@http://weekly/";
    U.LastModified = W::Time(1601, 1, 1, 0, 30);
    U.LastAccessed = W::Time(2013, 3, 11, 8, 0, 0);
    Wk.Url(U);
    const std::filesystem::path Weekly = T / "History.IE5/MSHist012013030420130311/index.dat";
    Save(Wk, Weekly);
    const TRun R = RunExporter("--format timesketch " + T.Path().string(), T);
    for (const std::string& Said : std::vector<std::string>{
             "local time of " + Weekly.string() +
                 " is taken as UTC+01:00, shown by 4 of 6 records of 2 daily history files of the same "
                 "History folder\n",
             "1 local time was left out: placed in UTC with the offset of its history file, it would lie "
             "before 1601, where stored times begin\n"})
        EXPECT_NE(R.Err.find("ordanel-export: " + Said), std::string::npos) << Said << "\nin:\n" << R.Err;
    EXPECT_EQ(R.Err.find("no offset from UTC is known"), std::string::npos) << R.Err;
}

TEST(Timeline, BodyFileLinesHoldElevenFieldsWithTheirTimesInUtc) {
    THistory H;
    TTempFolder& T = H.T;
    W Cache;
    Cache.Header();
    W::TUrl U;
    U.Text = "http://cache/a|b%20c";
    U.LastModified = W::Time(2015, 6, 2, 23, 14, 42);
    U.LastAccessed = W::Time(2015, 8, 25, 11, 9, 44, 326);
    U.LastChecked = 0x58aa4719; // 2015-08-25 11:05:20
    Cache.Url(U);
    Save(Cache, T / "Content.IE5/index.dat");

    const TRun R = RunExporter("--format bodyfile " + H.All(), T);
    std::map<std::string, std::vector<std::string>> ByName;
    for (const std::string& Line : Lines(R.Out)) {
        const std::vector<std::string> F = Fields(Line, '|');
        ASSERT_EQ(F.size(), 11u) << Line;
        ByName[F[1]] = F;
    }
    const auto Times = [&](const std::string& Name) {
        const std::vector<std::string>& F = ByName[Name];
        return F.empty() ? std::string("<none>") : F[7] + " " + F[8] + " " + F[9];
    };
    // atime, mtime, ctime: a cache record's two UTC times and its last check.
    // Its name as mactime decodes it: '|' and '%' written %XX, so that the address comes out exact.
    const std::string CacheName = "http://cache/a%7Cb%2520c (" + (T / "Content.IE5/index.dat").string() + ")";
    EXPECT_EQ(Times(CacheName), "1440500984 1433286882 1440500720");
    EXPECT_EQ(ByName[CacheName][2], "16384") << "the record's offset is the inode";
    // A daily visit's local time, placed with the file's offset: the same second as its UTC time.
    EXPECT_EQ(Times("http://daily/0 (" + H.Daily + ")"), "1362906902 1362906902 0");
    // A weekly file's offset-16 time is when it was made, not an access; without an offset its visit is 0.
    EXPECT_EQ(Times("http://weekly/ (" + H.Weekly + ")"), "0 1362510000 0");
    EXPECT_EQ(Times("http://weekly/ (" + H.LoneWeekly + ")"), "0 0 0");
}

// mactime, which decodes every %XX of a body file's names, shows every address exactly as the record holds
// it, and keeps two rows of the same name and times apart by their inode, the record's offset.
TEST(Timeline, MactimeShowsEveryAddressExactlyAndLosesNoRow) {
    if (std::system("mactime -h >/dev/null 2>&1") == 127)
        GTEST_SKIP() << "the Sleuth Kit's mactime is not installed";
    TTempFolder T;
    W Cache;
    Cache.Header();
    const std::vector<std::string> Addresses = {"http://a/x%20y", "http://b/|z%", "http://c/100%25",
                                                "http://a/x%20y"};
    for (const std::string& Address : Addresses) {
        W::TUrl U;
        U.Text = Address;
        U.LastModified = W::Time(2015, 6, 2, 23, 14, 42);
        U.LastAccessed = W::Time(2015, 8, 25, 11, 9, 44);
        Cache.Url(U);
    }
    const std::filesystem::path File = T / "Content.IE5/index.dat";
    Save(Cache, File);
    const TRun Body = RunExporter("--format bodyfile " + File.string(), T);
    ASSERT_EQ(Body.Code, 0) << Body.Err;
    {
        std::ofstream Out((T / "body.txt").string(), std::ios::binary);
        Out << Body.Out;
    }
    const std::string Listed = (T / "mactime.csv").string();
    ASSERT_EQ(std::system(("mactime -b " + (T / "body.txt").string() + " -z UTC -d > " + Listed).c_str()), 0);
    std::ifstream In(Listed);
    std::set<std::pair<std::string, std::string>> Shown; // inode and name
    for (std::string Line; std::getline(In, Line);) {
        const size_t Name = Line.find(",\"");
        if (Name == std::string::npos)
            continue; // the header
        const size_t Meta = Line.rfind(',', Name - 1);
        Shown.insert({Line.substr(Meta + 1, Name - Meta - 1), Line.substr(Name + 2, Line.size() - Name - 3)});
    }
    const std::string InFile = " (" + File.string() + ")";
    EXPECT_EQ(Shown, (std::set<std::pair<std::string, std::string>>{{"16384", "http://a/x%20y" + InFile},
                                                                    {"16512", "http://b/|z%" + InFile},
                                                                    {"16640", "http://c/100%25" + InFile},
                                                                    {"16768", "http://a/x%20y" + InFile}}));
}

// On the public samples every stored time of every row has its event, in UTC.
TEST(Timeline, EveryStoredTimeOfTheSamplesHasItsEvent) {
    const char* Fixtures = std::getenv("ORDANEL_FIXTURES_DIR");
    if (!Fixtures || !std::filesystem::exists(Fixtures))
        GTEST_SKIP() << "the public samples are not here";
    TTempFolder T;
    // Each file's rows, and their events: one for each stored time a row holds (a history file's two
    // equal times are one visit, a daily file's row is one visit), one for its expiry and one for its last
    // check.
    const struct {
        const char* Name;
        size_t Rows, Events;
    } Samples[] = {{"content-ie5-index.dat", 35, 68},
                   {"history-ie5-index.dat", 17, 51},
                   {"mshist-2013031020130311-index.dat", 23, 60}};
    for (const auto& [Name, Rows, Expected] : Samples) {
        const std::string File = (std::filesystem::path(Fixtures) / Name).string();
        const TRun Events = RunExporter("--format timesketch " + File, T);
        EXPECT_EQ(Events.Code, 0) << Events.Err;
        const std::vector<std::string> Got = Lines(Events.Out);
        EXPECT_EQ(Got.size(), Expected) << Name;
        for (const std::string& Line : Got) {
            const std::string When = Value(Line, "datetime");
            EXPECT_EQ(When.size(), 32u) << Line;
            EXPECT_EQ(When.substr(26), "+00:00") << Line;
            EXPECT_EQ(Value(Line, "timestamp"), UnixMicrosecondsOf(When)) << Line;
            EXPECT_FALSE(Value(Line, "message").empty());
            EXPECT_FALSE(Value(Line, "timestamp_desc").empty());
        }
        const TRun Body = RunExporter("--format bodyfile " + File, T);
        EXPECT_EQ(Lines(Body.Out).size(), Rows) << Name;
    }
}

} // namespace
