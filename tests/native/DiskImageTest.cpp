// The exporter given disk images: the images are made here, with the tools an examiner's lab has (mkntfs
// and ntfscp, mkfs.fat and mtools, ewfacquire), and read as the files inside them are read on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ExporterRun.h"
#include "image/DiskImage.h"
#include "reader/NativePath.h"
#include "support/IndexDatWriter.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

bool HaveTools(const std::vector<std::string>& Tools) {
    for (const std::string& Tool : Tools)
        if (std::system(("command -v " + Tool + " >/dev/null 2>&1").c_str()) != 0)
            return false;
    return true;
}

#define SKIP_WITHOUT(...)                                                                                    \
    if (!HaveTools({__VA_ARGS__}))                                                                           \
    GTEST_SKIP() << "needs the tools that scripts/setup installs"

std::string Quoted(const std::string& Text) {
    std::string Out = "'";
    for (const char c : Text)
        Out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return Out + "'";
}

void Make(const std::string& Command) {
    ASSERT_EQ(std::system(("(" + Command + ") >/dev/null 2>&1").c_str()), 0) << Command;
}

void ReplaceAll(std::string& Text, const std::string& From, const std::string& To) {
    for (size_t At = Text.find(From); At != std::string::npos; At = Text.find(From, At + To.size()))
        Text.replace(At, From.size(), To);
}

// A Windows 7 profile's index.dat files, by their paths from the root of the volume.
struct TProfileFile {
    std::string Path;
    TIndexDatWriter File;
};

const std::string Local = "Users/jdoe/AppData/Local/Microsoft/Windows/";
const std::string DeletedCache = Local + "Temporary Internet Files/Low/Content.IE5/index.dat";

std::vector<TProfileFile> Win7Profile() {
    const uint64_t Visit = TIndexDatWriter::Time(2013, 3, 10, 14, 5, 6);
    const uint64_t Hour = uint64_t{36000000000};
    std::vector<TProfileFile> Files;
    auto Add = [&](const std::string& Path) -> TIndexDatWriter& {
        Files.push_back({Path, TIndexDatWriter()});
        return Files.back().File.Header();
    };
    Add(Local + "Temporary Internet Files/Content.IE5/index.dat")
        .Url("http://example.com/page.html", Visit - 9 * Hour, Visit)
        .Url("http://example.com/given-up.css", Visit - 2 * Hour, Visit - Hour)
        .Deleted();
    Add(Local + "History/History.IE5/index.dat")
        .Url("Visited: jdoe@http://example.com/page.html", Visit, Visit);
    Add(Local + "History/History.IE5/MSHist012013031020130311/index.dat")
        .Url(":2013031020130311: jdoe@http://example.com/page.html", Visit + Hour, Visit);
    Add("Users/jdoe/AppData/Roaming/Microsoft/Windows/Cookies/index.dat")
        .Url("Cookie:jdoe@example.com/", Visit - Hour, Visit);
    Add(DeletedCache)
        .Url("http://deleted.example/secret.html", Visit - 3 * Hour, Visit - 2 * Hour)
        .Url("http://deleted.example/more.html", Visit - 4 * Hour, Visit - 3 * Hour);
    for (TProfileFile& F : Files)
        F.File.FinishHeader().AllocationTable();
    return Files;
}

// A disk of Sectors sectors with an MBR partition table: each partition of its type, at its first sector,
// holding the bytes of its file.
struct TPartition {
    uint8_t Type;
    uint32_t First;
    fs::path Content;
};

void WriteMbrDisk(const fs::path& Disk, uint32_t Sectors, const std::vector<TPartition>& Partitions) {
    std::vector<char> Bytes(size_t{Sectors} * 512, 0);
    auto Put32 = [&](size_t At, uint32_t V) {
        for (int i = 0; i < 4; ++i)
            Bytes[At + i] = static_cast<char>(V >> (8 * i));
    };
    for (size_t p = 0; p < Partitions.size(); ++p) {
        const TPartition& P = Partitions[p];
        std::ifstream In(P.Content, std::ios::binary);
        const std::vector<char> Content((std::istreambuf_iterator<char>(In)),
                                        std::istreambuf_iterator<char>());
        std::copy(Content.begin(), Content.end(), Bytes.begin() + size_t{P.First} * 512);
        const size_t Entry = 446 + 16 * p;
        Bytes[Entry + 1] = Bytes[Entry + 5] = static_cast<char>(0xFE); // CHS: past what CHS can say
        Bytes[Entry + 2] = Bytes[Entry + 3] = Bytes[Entry + 6] = Bytes[Entry + 7] = static_cast<char>(0xFF);
        Bytes[Entry + 4] = static_cast<char>(P.Type);
        Put32(Entry + 8, P.First);
        Put32(Entry + 12, static_cast<uint32_t>(Content.size() / 512));
    }
    Bytes[510] = 0x55;
    Bytes[511] = static_cast<char>(0xAA);
    std::ofstream(Disk, std::ios::binary).write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

#ifdef NTFS_TREE_EXE
// An NTFS file system of 8 MiB holding Files, made with mkntfs; folders and deletions through ntfs-tree.
void MakeNtfsVolume(const TTempFolder& T, const fs::path& Volume, const std::vector<TProfileFile>& Files,
                    const std::string& Deleted) {
    Make("truncate -s 8M " + Quoted(Volume) + " && mkntfs -q -F -f -p 2048 " + Quoted(Volume));
    std::vector<std::string> Made;
    for (const TProfileFile& F : Files) {
        for (size_t Cut = F.Path.find('/'); Cut != std::string::npos; Cut = F.Path.find('/', Cut + 1)) {
            const std::string Folder = "/" + F.Path.substr(0, Cut);
            if (std::find(Made.begin(), Made.end(), Folder) != Made.end())
                continue;
            Make(std::string(NTFS_TREE_EXE) + " " + Quoted(Volume) + " mkdir " + Quoted(Folder));
            Made.push_back(Folder);
        }
        const fs::path Local = T / "one.dat";
        F.File.Save(Local);
        Make("ntfscp -q " + Quoted(Volume) + " " + Quoted(Local) + " " + Quoted(F.Path));
    }
    if (!Deleted.empty())
        Make(std::string(NTFS_TREE_EXE) + " " + Quoted(Volume) + " delete " + Quoted("/" + Deleted));
}
#endif

// A FAT file system of 4 MiB at Volume holding one index.dat file of one address at its root.
void MakeFatWithOneFile(const TTempFolder& T, const fs::path& Volume) {
    TIndexDatWriter File;
    File.Header().Url("http://example.com/", 0x01CE1D6A00000000, 0x01CE1D6B00000000).FinishHeader();
    File.Save(T / "one.dat");
    Make("truncate -s 4M " + Quoted(Volume) + " && mkfs.fat " + Quoted(Volume) + " && mcopy -i " +
         Quoted(Volume) + " " + Quoted(T / "one.dat") + " ::/index.dat");
}

#ifdef NTFS_TREE_EXE
// disk.dd, an MBR disk whose NTFS volume at 1 MiB holds Files, the deleted cache's deleted, and disk.E01 of
// it.
void MakeProfileDisk(const TTempFolder& T, const std::vector<TProfileFile>& Files) {
    MakeNtfsVolume(T, T / "volume.ntfs", Files, DeletedCache);
    WriteMbrDisk(T / "disk.dd", 2048 + 16384 + 2048, {{0x07, 2048, T / "volume.ntfs"}});
    Make("ewfacquire -u -q -c fast -t " + Quoted(T / "disk") + " " + Quoted(T / "disk.dd"));
}
#endif

// The same files on disk, under Root.
void SaveFiles(const fs::path& Root, const std::vector<TProfileFile>& Files) {
    for (const TProfileFile& F : Files) {
        fs::create_directories((Root / F.Path).parent_path());
        F.File.Save(Root / F.Path);
    }
}

} // namespace

// The rows of a profile's files read inside a raw disk and an E01 of it are the rows of the same files
// read on disk, each naming its path inside; the deleted file's rows are marked.
TEST(DiskImage, ProfileOnAnMbrDiskReadsAsItsFiles) {
#ifndef NTFS_TREE_EXE
    GTEST_SKIP() << "needs libntfs-3g, which scripts/setup installs";
#else
    SKIP_WITHOUT("mkntfs", "ntfscp", "ewfacquire");
    TTempFolder T;
    const std::vector<TProfileFile> Files = Win7Profile();
    MakeProfileDisk(T, Files);
    SaveFiles(T / "profile", Files);

    for (const std::string Format : {"jsonl --details", "timesketch"}) {
        const TRun OnDisk = RunExporter("--format " + Format + " " + Quoted(T / "profile"), T);
        ASSERT_EQ(OnDisk.Code, 0) << OnDisk.Err;
        std::string Expected = OnDisk.Out;
        ReplaceAll(Expected, (T / "profile").string() + "/", "VOLUME/");
        std::vector<std::string> ExpectedRows = Lines(Expected);
        std::sort(ExpectedRows.begin(), ExpectedRows.end());
        ASSERT_GE(ExpectedRows.size(), 6u);

        for (const std::string Image : {"disk.dd", "disk.E01"}) {
            SCOPED_TRACE(Image + " " + Format);
            const TRun Read = RunExporter("--format " + Format + " " + Quoted(T / Image), T);
            EXPECT_EQ(Read.Code, 0) << Read.Err;
            const std::string Volume = (T / Image).string() + "@1048576/";
            size_t Deleted = 0;
            for (const std::string& Row : Lines(Read.Out)) {
                const bool FromDeleted = Row.find("deleted.example") != std::string::npos;
                EXPECT_EQ(FromDeleted, Row.find(DeletedCache + " (deleted)\"") != std::string::npos) << Row;
                Deleted += FromDeleted;
            }
            EXPECT_GE(Deleted, 2u);
            std::string Got = Read.Out;
            ReplaceAll(Got, " (deleted)\"", "\"");
            ReplaceAll(Got, Volume, "VOLUME/");
            std::vector<std::string> Rows = Lines(Got);
            std::sort(Rows.begin(), Rows.end());
            EXPECT_EQ(Rows, ExpectedRows);
        }
    }
#endif
}

// FAT without a partition table: a file in a folder, named in capitals, and a deleted one, whose first
// letter the file system gave up.
TEST(DiskImage, FatVolumeWithADeletedFile) {
    SKIP_WITHOUT("mkfs.fat", "mmd", "mcopy", "mdel");
    TTempFolder T;
    const fs::path Volume = T / "stick.img";
    TIndexDatWriter Cookies, Gone;
    Cookies.Header().Url("Cookie:jdoe@example.com/", 0x01CE1D6A00000000, 0x01CE1D6B00000000).FinishHeader();
    Gone.Header().Url("http://deleted.example/", 0x01CE1D6A00000000, 0x01CE1D6B00000000).FinishHeader();
    Cookies.Save(T / "cookies.dat");
    Gone.Save(T / "gone.dat");
    Make("truncate -s 4M " + Quoted(Volume) + " && mkfs.fat " + Quoted(Volume));
    Make("mmd -i " + Quoted(Volume) + " ::/Cookies");
    Make("mcopy -i " + Quoted(Volume) + " " + Quoted(T / "cookies.dat") + " ::/Cookies/INDEX.DAT");
    Make("mcopy -i " + Quoted(Volume) + " " + Quoted(T / "gone.dat") + " ::/index.dat");
    Make("mdel -i " + Quoted(Volume) + " ::/index.dat");

    const TRun Read = RunExporter("--details " + Quoted(Volume), T);
    EXPECT_EQ(Read.Code, 0) << Read.Err;
    const std::vector<std::string> Rows = Lines(Read.Out);
    ASSERT_EQ(Rows.size(), 2u) << Read.Out;
    const std::string Source = Volume.string() + "@0/";
    EXPECT_NE(Read.Out.find("\"source\":\"" + Source + "Cookies/INDEX.DAT\""), std::string::npos) << Read.Out;
    EXPECT_NE(Read.Out.find("ndex.dat (deleted)\",\"offset\":16384"), std::string::npos) << Read.Out;
    for (const std::string& Row : Rows)
        EXPECT_EQ(Row.find("deleted.example") != std::string::npos,
                  Row.find("(deleted)") != std::string::npos);
}

// A volume in which no file system can be read is named as a note, and the others are read; an image of
// no file system at all holds no index.dat file.
TEST(DiskImage, VolumesWithoutAFileSystem) {
    SKIP_WITHOUT("mkfs.fat", "mcopy", "ewfacquire");
    TTempFolder T;
    Make("truncate -s 1M " + Quoted(T / "zeros"));
    MakeFatWithOneFile(T, T / "fat");
    WriteMbrDisk(T / "disk.dd", 4096 + 8192, {{0x07, 2048, T / "zeros"}, {0x0C, 4096, T / "fat"}});

    const TRun Read = RunExporter("--with-source " + Quoted(T / "disk.dd"), T);
    EXPECT_EQ(Read.Code, 0) << Read.Err;
    EXPECT_NE(Read.Err.find("note: no file system that can be read in the volume at offset 1048576 of " +
                            (T / "disk.dd").string()),
              std::string::npos)
        << Read.Err;
    EXPECT_NE(Read.Out.find("\"source\":\"" + (T / "disk.dd").string() + "@2097152/index.dat\""),
              std::string::npos)
        << Read.Out;

    Make("ewfacquire -u -q -c fast -t " + Quoted(T / "blank") + " " + Quoted(T / "zeros"));
    const TRun Blank = RunExporter(Quoted(T / "blank.E01"), T);
    EXPECT_EQ(Blank.Code, 1);
    EXPECT_NE(Blank.Err.find("note: no partition table or file system that can be read in"),
              std::string::npos)
        << Blank.Err;
    EXPECT_NE(Blank.Err.find("no index.dat file in the disk image: " + (T / "blank.E01").string()),
              std::string::npos)
        << Blank.Err;
    EXPECT_EQ(Blank.Out, "");
}

// An E01 cut short is an error that names it; images in a folder are never walked into.
TEST(DiskImage, DamagedE01AndImagesInAFolder) {
    SKIP_WITHOUT("mkfs.fat", "mcopy", "ewfacquire");
    TTempFolder T;
    const fs::path Images = T.MakeFolder("evidence");
    MakeFatWithOneFile(T, Images / "stick.dd");
    Make("ewfacquire -u -q -c none -t " + Quoted(Images / "stick") + " " + Quoted(Images / "stick.dd"));
    ASSERT_EQ(RunExporter(Quoted(Images / "stick.E01"), T).Code, 0);

    const TRun InFolder = RunExporter(Quoted(Images), T);
    EXPECT_EQ(InFolder.Code, 1);
    EXPECT_NE(InFolder.Err.find("no index.dat file in or below"), std::string::npos) << InFolder.Err;
    EXPECT_EQ(InFolder.Out, "");

    // Cut inside its first sections, the library cannot open it; cut after its first chunks, it opens,
    // and the library reads what it has lost as zeros: no file system is left to read. Either is an error.
    fs::resize_file(Images / "stick.E01", fs::file_size(Images / "stick.E01") / 2);
    const TRun Half = RunExporter(Quoted(Images / "stick.E01"), T);
    EXPECT_EQ(Half.Code, 1) << Half.Err;
    EXPECT_NE(Half.Err.find((Images / "stick.E01").string()), std::string::npos) << Half.Err;
    fs::resize_file(Images / "stick.E01", 1000);
    const TRun Damaged = RunExporter(Quoted(Images / "stick.E01"), T);
    EXPECT_EQ(Damaged.Code, 1) << Damaged.Err;
    EXPECT_NE(Damaged.Err.find("cannot read " + (Images / "stick.E01").string() + ": "), std::string::npos)
        << Damaged.Err;
}

// What carving is handed of a disk: the deleted file's clusters lie in its file system's unallocated space,
// and no live file's bytes lie in any of it; a volume without a file system is handed whole.
TEST(DiskImage, CarvingIsHandedWhatNoLiveFileHolds) {
#ifndef NTFS_TREE_EXE
    GTEST_SKIP() << "needs libntfs-3g, which scripts/setup installs";
#else
    SKIP_WITHOUT("mkntfs", "ntfscp");
    TTempFolder T;
    MakeNtfsVolume(T, T / "volume.ntfs", Win7Profile(), DeletedCache);
    Make("truncate -s 1M " + Quoted(T / "zeros"));
    WriteMbrDisk(T / "disk.dd", 2048 + 16384 + 2048 + 2048,
                 {{0x07, 2048, T / "volume.ntfs"}, {0x07, 2048 + 16384 + 2048, T / "zeros"}});
    std::ifstream In(T / "disk.dd", std::ios::binary);
    const std::string Disk((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());

    TDiskImage Image;
    std::wstring Why;
    ASSERT_EQ(Image.Open(NativePathToWide((T / "disk.dd").string()), Why), TDiskImage::TOpened::Image);
    const std::vector<TCarveArea> Areas = Image.CarveAreas();
    const auto Where = [&](uint64_t Offset) -> std::wstring {
        for (const TCarveArea& Area : Areas)
            for (const TByteRange& R : Area.Ranges)
                if (Offset >= R.First && Offset < R.End)
                    return Area.Source.substr(Area.Source.find(L'@'));
        return L"";
    };
    const auto Offsets = [&](const std::string& Text) {
        std::vector<uint64_t> Found;
        for (size_t At = Disk.find(Text); At != std::string::npos; At = Disk.find(Text, At + 1))
            Found.push_back(At);
        return Found;
    };
    ASSERT_EQ(Offsets("deleted.example/secret.html").size(), 1u);
    EXPECT_EQ(Where(Offsets("deleted.example/secret.html")[0]), L"@1048576/$Unallocated");
    ASSERT_FALSE(Offsets("jdoe@http://example.com/page.html").empty());
    for (const uint64_t Live : Offsets("jdoe@http://example.com/page.html"))
        EXPECT_EQ(Where(Live), L"") << Live;
    EXPECT_EQ(Where(uint64_t{2048 + 16384 + 2048} * 512 + 4096), L"@10485760");
#endif
}

// An image in segments is named by its first: the library finds the others beside it.
TEST(DiskImage, ImagesInSegments) {
    SKIP_WITHOUT("mkfs.fat", "mcopy", "ewfacquire", "split");
    TTempFolder T;
    MakeFatWithOneFile(T, T / "stick.dd");
    Make("split -b 1M -d -a 3 --numeric-suffixes=1 " + Quoted(T / "stick.dd") + " " + Quoted(T / "raw."));
    Make("ewfacquire -u -q -c none -S 1MiB -t " + Quoted(T / "stick") + " " + Quoted(T / "stick.dd"));
    ASSERT_TRUE(fs::exists(T / "raw.004") && fs::exists(T / "stick.E02"));
    for (const std::string First : {"raw.001", "stick.E01"}) {
        const TRun Read = RunExporter("--with-source " + Quoted(T / First), T);
        EXPECT_EQ(Read.Code, 0) << Read.Err;
        EXPECT_NE(Read.Out.find("\"source\":\"" + (T / First).string() + "@0/index.dat\""), std::string::npos)
            << Read.Out;
    }
}

// Carving a disk searches where no live file lies: it finds the deleted file's records at their offsets in
// the media, and none of the live files'.
TEST(DiskImage, CarvingFindsTheDeletedFileAndNoLiveOne) {
#ifndef NTFS_TREE_EXE
    GTEST_SKIP() << "needs libntfs-3g, which scripts/setup installs";
#else
    SKIP_WITHOUT("mkntfs", "ntfscp", "ewfacquire");
    TTempFolder T;
    MakeProfileDisk(T, Win7Profile());
    std::ifstream In(T / "disk.dd", std::ios::binary);
    const std::string Disk((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    for (const std::string Image : {"disk.dd", "disk.E01"}) {
        SCOPED_TRACE(Image);
        const TRun Carved = RunExporter("--carve --with-source --format tsv " + Quoted(T / Image), T);
        EXPECT_EQ(Carved.Code, 0) << Carved.Err;
        std::vector<std::string> Rows = Lines(Carved.Out);
        ASSERT_EQ(Rows.size(), 3u) << Carved.Out;
        Rows.erase(Rows.begin());
        std::sort(Rows.begin(), Rows.end());
        for (size_t r = 0; r < Rows.size(); ++r) {
            const std::string Url =
                r == 0 ? "http://deleted.example/more.html" : "http://deleted.example/secret.html";
            EXPECT_EQ(Rows[r].substr(0, Rows[r].find('\t')), Url);
            EXPECT_NE(Rows[r].find("\t" + (T / Image).string() + "@1048576/$Unallocated\t"),
                      std::string::npos)
                << Rows[r];
            // The offset, the row's fifth field, is where the record's block lies in the disk.
            std::istringstream Fields(Rows[r]);
            std::string Field;
            for (int f = 0; f < 5; ++f)
                std::getline(Fields, Field, '\t');
            const size_t Offset = std::stoull(Field);
            EXPECT_EQ(Disk.substr(Offset, 4), "URL ");
            EXPECT_EQ(Disk.find(Url, Offset), Offset + 0x68);
        }
    }
#endif
}
