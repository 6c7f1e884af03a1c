#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "ReadingProbe.h"
#include "support/IndexDatWriter.h"
#include "support/TempFolder.h"

namespace {

using W = TIndexDatWriter;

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
    // The measuring walk counts INDEX.DAT in any case; the reading walk opens "index.dat" as named,
    // which on a case-sensitive file system misses it.
    EXPECT_EQ(R.TotalBlocks(), 3u);
    EXPECT_EQ(R.Reports.front(), (TReport{0, 0, L""}));
    ASSERT_EQ(R.Urls().size(), 2u);
    EXPECT_EQ(R.Urls(), (std::vector<std::wstring>{L"http://deep/", L"http://top/"}));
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

TEST(FolderWalk, DefaultModeReadsCookiesThenCacheThenHistory) {
    TTempFolder T;
    const auto Cookies = T.MakeFolder("Cookies"), History = T.MakeFolder("History"), Cache = T.MakeFolder("Cache");
    W().Url("http://cookie/").Save((Cookies / "index.dat").string());
    W().Url("http://low/").Save((T.MakeFolder("Cookies/low") / "index.dat").string());
    W().Url("http://cache/").Save((T.MakeFolder("Cache/Content.IE5") / "index.dat").string());
    W().Url("http://history/").Save((T.MakeFolder("History/History.IE5/MSHist012013031020130311") / "index.dat").string());
    W().Url("http://elsewhere/").Save((History / "index.dat").string());

    TReadingProbe R;
    R.Read({Wide(Cookies.string()), Wide(History.string()), Wide(Cache.string())});
    const std::vector<std::wstring> Files = FilesReported(R);
    ASSERT_EQ(Files.size(), 4u);
    EXPECT_EQ(Files[0], Wide((Cookies / "index.dat").string()));
    EXPECT_EQ(Files[1], Wide((Cookies / "low" / "index.dat").string()));
    EXPECT_EQ(Files[2], Wide((Cache / "Content.IE5" / "index.dat").string()));
    EXPECT_EQ(Files[3], Wide((History / "History.IE5" / "MSHist012013031020130311" / "index.dat").string()));
    EXPECT_EQ(R.TotalBlocks(), 4u);
    EXPECT_EQ(R.Reports.back().Percent, 100);

    // A folder the system could not name is skipped, not probed as a path built from nothing.
    TReadingProbe Unnamed;
    Unnamed.Read({L"", L"", Wide(Cache.string())});
    EXPECT_EQ(FilesReported(Unnamed), (std::vector<std::wstring>{Files[2]}));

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
