#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <new>

#include "ReadingProbe.h"
#include "reader/NativePath.h"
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
    EXPECT_EQ(R.Urls(), (std::vector<std::wstring>{L"http://top/", L"http://mid/", L"http://deep/"}));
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
    const auto Cookies = T.MakeFolder("Cookies"), History = T.MakeFolder("History"),
               Cache = T.MakeFolder("Cache");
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
        W().Url("http://decoy/")
            .Save((T.MakeFolder(fs::path(File).parent_path().string()) / "index.dat").string());
    for (const std::string& File : Sources)
        W().Url("http://source/")
            .Save((T.MakeFolder(fs::path(File).parent_path().string()) / "index.dat").string());

    TReadingProbe R;
    R.Read({Wide(Cookies.string()), Wide(History.string()), Wide(Cache.string()), {}});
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
    Unnamed.Read({L"", L"", Wide(Cache.string()), {}});
    EXPECT_EQ(FilesReported(Unnamed), (std::vector<std::wstring>{Expected[2], Expected[4]}));

    TReadingProbe Nothing;
    Nothing.Read({});
    EXPECT_EQ(Nothing.Reports, (std::vector<TReport>{{0, 0, L""}}));
}

TEST(FolderWalk, NamesAreTheSystemsBytesFromTheWalkToTheFile) {
    // A folder whose name is not UTF-8 (Latin-1 "cafe" with an acute e) beside a plain one: both are read,
    // and the name comes back as its own bytes.
    TTempFolder T;
    W().Url("http://plain/").Save((T.MakeFolder("plain") / "index.dat").string());
    W().Url("http://latin/").Save((T.MakeFolder("caf\xe9") / "index.dat").string());
    TReadingProbe R;
    R.Folder = Wide(T.Path().string());
    R.Read({});
    EXPECT_EQ(R.Urls(), (std::vector<std::wstring>{L"http://latin/", L"http://plain/"}));
    EXPECT_TRUE(R.Errors.empty());
    const std::wstring Latin = R.Folder + L"/caf\xDCE9/index.dat";
    EXPECT_NE(std::find(R.Sources().begin(), R.Sources().end(), Latin), R.Sources().end());
    EXPECT_EQ(WidePathToNative(Latin), T.Path().string() + "/caf\xe9/index.dat");
    // Valid UTF-8 is its characters; every byte that is not part of it comes back as it was.
    for (const std::string Name :
         {"caf\xc3\xa9", "\xed\xb2\x80", "\xc0\xaf", "a\xf4\x90\x80\x80", "\xe2\x82"})
        EXPECT_EQ(WidePathToNative(NativePathToWide(Name)), Name);
    EXPECT_EQ(NativePathToWide("caf\xc3\xa9"), L"caf\u00e9");
}

TEST(FolderWalk, LinkedFoldersAreNamedAndNeverEntered) {
    TTempFolder T;
    W().Url("http://a/").Save((T.MakeFolder("a") / "index.dat").string());
    fs::create_directory_symlink(".", T / "loop");
    fs::create_directory_symlink("..", T / "a" / "up");
    fs::create_symlink("nowhere", T / "index.dat"); // a file link that leads nowhere
    fs::create_symlink("a/index.dat", T / "b.dat"); // not an index.dat name: not read either way
    TReadingProbe R;
    R.Folder = Wide(T.Path().string());
    R.Read({});
    EXPECT_EQ(R.Urls(), std::vector<std::wstring>{L"http://a/"}) << "every file once";
    std::vector<std::wstring> Links = R.Links;
    std::sort(Links.begin(), Links.end());
    EXPECT_EQ(Links, (std::vector<std::wstring>{R.Folder + L"/a/up", R.Folder + L"/loop"}));
    EXPECT_EQ(
        R.Errors,
        std::vector<std::wstring>{
            R.Folder + L"/index.dat: it leads nowhere (a link to a missing file, or removed while read)"});
}

TEST(FolderWalk, ATreeThousandsDeepIsWalkedAndWhatLiesPastThePathLimitIsNamed) {
    // 3000 folders deep, made folder by folder through open folders: past about 2000 the path is longer
    // than the system takes. The file within the limit is read; the first folder past it is named.
    TTempFolder T;
    W().Url("http://deep/").Save((T / "deep.dat").string());
    const std::string Data = [&] {
        std::ifstream In(T / "deep.dat", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(In), {});
    }();
    int Folder = ::open(T.Path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(Folder, 0);
    size_t Length = T.Path().string().size();
    for (int Depth = 0; Depth < 3000; ++Depth, Length += 2) {
        if (Length + 10 < 4000 && Length + 12 >= 4000) {
            const int File = ::openat(Folder, "index.dat", O_WRONLY | O_CREAT, 0644);
            ASSERT_EQ(::write(File, Data.data(), Data.size()), static_cast<ssize_t>(Data.size()));
            ::close(File);
        }
        ASSERT_EQ(::mkdirat(Folder, "d", 0755), 0);
        const int Inner = ::openat(Folder, "d", O_RDONLY | O_DIRECTORY);
        ::close(Folder);
        Folder = Inner;
    }
    ::close(Folder);
    TReadingProbe R;
    R.Folder = Wide(T.Path().string());
    R.Read({});
    EXPECT_EQ(R.Urls(), std::vector<std::wstring>{L"http://deep/"});
    ASSERT_EQ(R.Errors.size(), 1u);
    EXPECT_NE(R.Errors[0].find(L"/d/d: File name too long"), std::wstring::npos) << R.Errors[0].substr(0, 40);
}

TEST(FolderWalk, MemoryThatRunsOutCostsOnlyItsFile) {
    TTempFolder T;
    W().Url("http://a/").Save((T.MakeFolder("a") / "index.dat").string());
    W().Url("http://b/").Save((T.MakeFolder("b") / "index.dat").string());
    struct TShortOfMemory : TReadingProbe {
        void DoProgress() override {
            if (FCurrentFile.ends_with(L"/a/index.dat"))
                throw std::bad_alloc();
        }
    } R;
    R.Folder = Wide(T.Path().string());
    R.Read({});
    EXPECT_EQ(R.Urls(), std::vector<std::wstring>{L"http://b/"});
    EXPECT_EQ(R.Errors, std::vector<std::wstring>{R.Folder + L"/a/index.dat: not enough memory"});
}

} // namespace
