#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "ReadingProbe.h"
#include "cli/ExportFormat.h"
#include "support/IndexDatWriter.h"
#include "support/TempFolder.h"

namespace {

using W = TIndexDatWriter;

TEST(ExportFormat, WritesJsonLinesAndCsv) {
    TUrlEntry Plain{L"http://example.com/a?b=1,2", 41343.5, 42241.465};
    TUrlEntry Quoted{L"http://x/\"q\"\\\u00e9\x01\n", 0, -1.25};
    const std::vector<const TUrlEntry*> Rows = {&Plain, &Quoted};

    EXPECT_EQ(FormatRows(Rows, TExportFormat::JsonLines),
              "{\"url\":\"http://example.com/a?b=1,2\",\"last_modified\":\"2013-03-10T12:00:00.000\","
              "\"last_accessed\":\"2015-08-25T11:09:36.000\"}\n"
              "{\"url\":\"http://x/\\\"q\\\"\\\\\xC3\xA9\\u0001\\n\",\"last_modified\":null,"
              "\"last_accessed\":\"1899-12-29T06:00:00.000\"}\n");
    EXPECT_EQ(FormatRows(Rows, TExportFormat::Csv),
              "URL,Last Modified,Last Accessed\r\n"
              "\"http://example.com/a?b=1,2\",2013-03-10T12:00:00.000,2015-08-25T11:09:36.000\r\n"
              "\"http://x/\"\"q\"\"\\\xC3\xA9\x01\n\",,1899-12-29T06:00:00.000\r\n");
}

TEST(ExportFormat, OrdersNewestAccessedFirstThenByAddress) {
    TUrlEntry A{L"http://b/", 0, 2}, B{L"http://a/", 0, 2}, C{L"http://c/", 0, 3}, D{L"http://d/", 0, 0};
    std::vector<const TUrlEntry*> Rows = {&D, &A, &B, &C};
    SortForExport(Rows);
    EXPECT_EQ(Rows, (std::vector<const TUrlEntry*>{&C, &B, &A, &D}));
}

struct TRun {
    int Code;
    std::string Out, Err;
};

TRun RunExporter(const std::string& Args, const TTempFolder& T) {
    const std::string OutPath = (T / "out.txt").string(), ErrPath = (T / "err.txt").string();
    const std::string Command = std::string(ORDANEL_EXPORT_EXE) + " " + Args + " >" + OutPath + " 2>" + ErrPath;
    const int Status = std::system(Command.c_str());
    auto Slurp = [](const std::string& Path) {
        std::ifstream In(Path, std::ios::binary);
        std::stringstream S;
        S << In.rdbuf();
        return S.str();
    };
    return {WEXITSTATUS(Status), Slurp(OutPath), Slurp(ErrPath)};
}

TEST(Exporter, ReadsFilesAndFoldersAndReportsMissingPaths) {
    TTempFolder T;
    W().Url("http://one/", 0, W::Time(2014, 1, 1) + 1).Save((T / "a.dat").string());
    W().Url("http://two/", 0, W::Time(2015, 1, 1) + 1).Save((T.MakeFolder("tree/x") / "index.dat").string());
    const std::string Tree = (T / "tree").string(), File = (T / "a.dat").string();

    const TRun Both = RunExporter(File + " " + Tree + " " + (T / "missing").string(), T);
    EXPECT_EQ(Both.Code, 1);
    EXPECT_EQ(Both.Out, "{\"url\":\"http://two/\",\"last_modified\":null,\"last_accessed\":\"2015-01-01T00:00:00.000\"}\n"
                        "{\"url\":\"http://one/\",\"last_modified\":null,\"last_accessed\":\"2014-01-01T00:00:00.000\"}\n");
    EXPECT_EQ(Both.Err, "ordanel-export: no such file or folder: " + (T / "missing").string() + "\n")
        << "no progress bar when standard error is not a terminal";

    const TRun Csv = RunExporter("--format csv --dedupe " + File + " " + File, T);
    EXPECT_EQ(Csv.Code, 0);
    EXPECT_EQ(Csv.Out, "URL,Last Modified,Last Accessed\r\nhttp://one/,,2014-01-01T00:00:00.000\r\n");

    const struct {
        const char* Args;
        int Code;
    } Usage[] = {{"", 2}, {"--format xml x", 2}, {"--codepage", 2}, {"--bogus", 2}, {"--help", 0}};
    for (const auto& U : Usage) {
        const TRun R = RunExporter(U.Args, T);
        EXPECT_EQ(R.Code, U.Code) << U.Args;
        EXPECT_EQ(R.Code == 0, R.Err.empty()) << U.Args;
    }
}

TEST(Exporter, ConvertsFromTheCodePageGiven) {
    TTempFolder T;
    W().Url("http://\xE0\xE1/").Save((T / "index.dat").string());
    EXPECT_EQ(RunExporter((T / "index.dat").string(), T).Out.substr(0, 20), "{\"url\":\"http://\xC3\xA0\xC3\xA1/");
    EXPECT_EQ(RunExporter("--codepage 1251 " + (T / "index.dat").string(), T).Out.substr(0, 20),
              "{\"url\":\"http://\xD0\xB0\xD0\xB1/");
}

} // namespace
