#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "ReadingProbe.h"
#include "support/IndexDatWriter.h"
#include "support/TempFolder.h"

namespace {

using W = TIndexDatWriter;
namespace fs = std::filesystem;

std::vector<std::wstring> FilesReported(const TReadingProbe& R) {
    std::vector<std::wstring> Files;
    for (const TReport& Report : R.Reports)
        if (!Report.FileName.empty() && (Files.empty() || Files.back() != Report.FileName))
            Files.push_back(Report.FileName);
    return Files;
}

TEST(FolderWalk, ReadsTheFoldersOwnFileFirstThenEverySubfolder) {
    TTempFolder T;
    W().Url("http://top/").Save((T / "index.dat").string());
    W().Url("http://deep/").Save((T.MakeFolder("a/b/c") / "index.dat").string());
    W().Url("http://mid/").Save((T.MakeFolder("a") / "INDEX.DAT").string());
    W().Url("http://ignored/").Save((T.MakeFolder("d") / "other.dat").string());

    TReadingProbe R;
    R.Folder = Wide(T.Path().string());
    R.Read({});

    const std::wstring Top = R.Folder + L"/index.dat";
    const std::vector<std::wstring> Files = FilesReported(R);
    ASSERT_FALSE(Files.empty());
    EXPECT_EQ(Files.front(), Top);
    EXPECT_NE(std::find(Files.begin(), Files.end(), R.Folder + L"/a/b/c/index.dat"), Files.end());
    // A file named INDEX.DAT is its folder's index.dat, as on Windows, though names here keep their case.
    EXPECT_NE(std::find(Files.begin(), Files.end(), R.Folder + L"/a/INDEX.DAT"), Files.end());
    EXPECT_EQ(R.TotalBlocks(), 3u);
    EXPECT_EQ(R.ProcessedBlocks(), 3);
    EXPECT_EQ(R.Reports.front(), (TReport{0, 0, L""}));
    EXPECT_EQ(R.Urls(), (std::vector<std::wstring>{L"http://deep/", L"http://mid/", L"http://top/"}));
}

TEST(FolderWalk, AFolderNamedIndexDatIsMeasuredByItsOwnSizeButEntered) {
    TTempFolder T;
    W().Empty(4).Save((T / "index.dat").string());
    W().Empty(4).Save((T.MakeFolder("sub/index.dat") / "index.dat").string());

    TReadingProbe R;
    R.Folder = Wide(T.Path().string());
    R.Read({});
    // Measured: the file's 512 bytes plus the folder entry's own size. Walked: both files' 8 blocks.
    struct stat Folder {};
    ASSERT_EQ(::stat((T / "sub/index.dat").c_str(), &Folder), 0);
    const uint32_t Measured = static_cast<uint32_t>(512 + Folder.st_size) / 128;
    EXPECT_EQ(R.TotalBlocks(), Measured);
    EXPECT_EQ(R.ProcessedBlocks(), 8);
    EXPECT_EQ(R.Reports.back().Percent, MulDivRounded(8, 100, static_cast<int32_t>(Measured)));
}

TEST(FolderWalk, MissingFolderAndTinyFile) {
    TTempFolder T;
    TReadingProbe Missing;
    Missing.Folder = Wide((T / "nope").string());
    Missing.Read({});
    EXPECT_EQ(Missing.Reports, (std::vector<TReport>{{0, 0, L""}}));
    EXPECT_TRUE(Missing.Entries().empty());

    // A 100-byte file measures as no work: the first block walked makes the percentage -1.
    W().Raw(std::string(100, 'q')).Save((T / "index.dat").string());
    TReadingProbe Tiny;
    Tiny.Folder = Wide(T.Path().string());
    Tiny.Read({});
    const std::wstring P = Tiny.Folder + L"/index.dat";
    EXPECT_EQ(Tiny.Reports, (std::vector<TReport>{{0, 0, L""}, {0, 0, P}, {-1, 0, P}}));
    EXPECT_EQ(Tiny.ProcessedBlocks(), 1);

    // More blocks walked than measured (a last partial block) pass 100.
    W().Raw(std::string(200, 'q')).Save((T / "index.dat").string());
    TReadingProbe Over;
    Over.Folder = Tiny.Folder;
    Over.Read({});
    EXPECT_EQ(Over.Reports, (std::vector<TReport>{{0, 0, L""}, {0, 0, P}, {100, 0, P}, {200, 0, P}}));
}

TEST(FolderWalk, DefaultModeReadsTheUsualSourcesThenTheProtectedModeOnes) {
    TTempFolder T;
    const auto Cookies = T.MakeFolder("Cookies"), History = T.MakeFolder("History"), Cache = T.MakeFolder("Cache");
    // In the order the reading must take them; the Low folders in letter cases unlike the names asked for.
    const std::string Sources[] = {
        "Cookies/index.dat",
        "Cookies/Low/index.dat",
        "Cache/Content.IE5/index.dat",
        "History/History.IE5/MSHist012013031020130311/index.dat",
        "Cache/low/content.IE5/index.dat",
        "History/LOW/history.ie5/index.dat",
        "History/LOW/history.ie5/MSHist012013031020130311/index.dat",
    };
    // Where no browser keeps an index.dat the reading must read: none of these is read.
    const std::string Decoys[] = {"History/index.dat", "Cache/low/index.dat", "History/LOW/Other/index.dat",
                                  "Cookies/low2/index.dat"};
    for (const std::string& File : Decoys)
        W().Url("http://decoy/").Save((T.MakeFolder(fs::path(File).parent_path().string()) / "index.dat").string());
    for (const std::string& File : Sources)
        W().Url("http://source/").Save((T.MakeFolder(fs::path(File).parent_path().string()) / "index.dat").string());

    TReadingProbe R;
    R.Read({Wide(Cookies.string()), Wide(History.string()), Wide(Cache.string())});
    std::vector<std::wstring> Expected;
    for (const std::string& File : Sources)
        Expected.push_back(Wide((T / File).string()));
    EXPECT_EQ(FilesReported(R), Expected);
    EXPECT_EQ(R.Entries().size(), 7u);
    // The Low folders' sizes join the work total before any file is read: the percentage ends at 100.
    EXPECT_EQ(R.TotalBlocks(), 7u);
    EXPECT_EQ(R.Reports.back().Percent, 100);

    // A folder the system could not name is skipped, not probed as a path built from nothing.
    TReadingProbe Unnamed;
    Unnamed.Read({L"", L"", Wide(Cache.string())});
    EXPECT_EQ(FilesReported(Unnamed), (std::vector<std::wstring>{Expected[2], Expected[4]}));

    TReadingProbe Nothing;
    Nothing.Read({});
    EXPECT_EQ(Nothing.Reports, (std::vector<TReport>{{0, 0, L""}}));
}

TEST(FolderWalk, RemovesDuplicatesFoldingAsciiLettersOnly) {
    TTempFolder T;
    W().Url("http://Example.com/").Url("http://\xC9t\xE9/").Url("").Save((T / "index.dat").string());
    W().Url("http://example.COM/").Url("http://\xE9t\xE9/").Save((T.MakeFolder("x") / "index.dat").string());

    for (const bool Remove : {false, true}) {
        TReadingProbe R;
        R.Folder = Wide(T.Path().string());
        R.RemoveDuplicates = Remove;
        R.Read({});
        EXPECT_EQ(R.EntryCount(), 4) << "counts every entry made";
        EXPECT_EQ(R.Entries().size(), Remove ? 3u : 4u);
        EXPECT_EQ(R.Urls().size(), Remove ? 3u : 4u);
    }
}

} // namespace
