#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "ExporterRun.h"
#include "ResultsTestSupport.h"
#include "support/TempFolder.h"

namespace {

// The public sample files, read from where they are kept (a folder of the host system, which Wine shows as
// drive Z:); empty without them.
std::filesystem::path Samples() {
    const char* Fixtures = std::getenv("ORDANEL_FIXTURES_DIR");
    std::wstring Path = Fixtures ? std::filesystem::path(Fixtures).wstring() : L"";
    if (Path.rfind(L"/", 0) == 0)
        Path = L"Z:" + Path;
    return Path.empty() || !std::filesystem::exists(Path) ? std::filesystem::path()
                                                          : std::filesystem::path(Path);
}

// Each sample file read in the window: its strip's bars hold, bar by bar, the rows the exporter writes
// for the same file by the date of their last access.
TEST(ActivityOfARealFile, TheBarsHoldTheExportedRowsByDay) {
    if (Samples().empty())
        GTEST_SKIP() << "the real samples are not here";
    for (const auto& Sample : std::filesystem::directory_iterator(Samples())) {
        if (Sample.path().extension() != L".dat")
            continue;
        SCOPED_TRACE(Sample.path().filename().string());
        TTempFolder T;
        TOrdanel2 Window(nullptr);
        Window.StartReading((T / "nothing-else").wstring(), Sample.path().wstring());
        ASSERT_TRUE(PumpUntil([&] { return ReadingFinished(Window); }));
        const TActivityStrip& Strip = Window.Activity->Strip();

        std::map<int64_t, uint32_t> Expected; // by a bar's first day
        std::istringstream Lines(ExporterOutput(L"--format jsonl \"" + Sample.path().wstring() + L"\"", T));
        size_t Rows = 0;
        for (std::string Line; std::getline(Lines, Line); ++Rows) {
            const std::string Key = "\"last_accessed\":\"";
            const size_t Field = Line.find(Key);
            if (Field == std::string::npos)
                continue;
            const std::string Date = Line.substr(Field + Key.size(), 10);
            const auto Day = static_cast<int64_t>(
                At(std::stoi(Date.substr(0, 4)), std::stoi(Date.substr(5, 2)), std::stoi(Date.substr(8, 2))));
            const auto Bar =
                std::find_if(Strip.Bars().begin(), Strip.Bars().end(),
                             [&](const TActivityBar& B) { return B.FirstDay <= Day && Day <= B.LastDay; });
            ASSERT_NE(Bar, Strip.Bars().end()) << Date;
            ++Expected[Bar->FirstDay];
        }
        EXPECT_EQ(Rows, Window.ShownEntries().size());
        EXPECT_GT(Expected.size(), 0u);
        for (const TActivityBar& Bar : Strip.Bars())
            EXPECT_EQ(Bar.Count, Expected.count(Bar.FirstDay) ? Expected[Bar.FirstDay] : 0u)
                << TActivityStrip::SpanName(Strip.Unit(), Bar.FirstDay, Bar.LastDay);
    }
}

} // namespace
