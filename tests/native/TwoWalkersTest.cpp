// A file walked from its start and from a second position at once must read exactly as one walk from
// its start: the same entries in the same order, the same progress reports, counts and complaints.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <tuple>

#include "ReadingProbe.h"
#include "support/IndexDatWriter.h"
#include "support/TempFolder.h"

namespace {

using W = TIndexDatWriter;

// A reading with the second walker started where the test says (0: no second walker), that keeps
// everything it is told.
class TSplitProbe : public TReadingProbe {
  public:
    std::optional<uint32_t> SecondStart; // none: where the reading itself would start it
    std::vector<std::tuple<std::wstring, bool, uint32_t>> FilesRead;
    std::vector<std::wstring> Complaints;

    // Measures the file in blocks, as a reading does, so that the percentage moves with each block.
    void ReadFile(const std::wstring& Path) {
        SumFileSize(Path);
        FTotalBlocks /= W::Block;
        ReadIndexDatFile(Path);
    }
    void ReadWholeFolder(const std::wstring& Path) {
        SumFolderSizes(Path);
        FTotalBlocks /= W::Block;
        ReadFolder(Path);
    }

  protected:
    uint64_t SecondWalkStart(uint64_t FileSize) const override {
        return SecondStart ? *SecondStart : TReadingProbe::SecondWalkStart(FileSize);
    }
    void DoFileRead(const std::wstring& Path, bool IndexDatHeader, uint32_t Records) override {
        FilesRead.emplace_back(Path, IndexDatHeader, Records);
    }
    void DoReadError(const std::wstring& Path, const std::wstring& Reason) override {
        Complaints.push_back(Path + L": " + Reason);
    }
};

using TEntrySeen = std::tuple<std::wstring, double, double, uint32_t, uint32_t, uint32_t, uint32_t>;

struct TReadingSeen {
    std::vector<TEntrySeen> Entries;
    std::vector<std::tuple<bool, uint32_t, uint32_t, std::wstring, std::wstring>> Details;
    std::vector<TReport> Reports;
    std::vector<std::tuple<std::wstring, bool, uint32_t>> FilesRead;
    std::vector<std::wstring> Complaints;
    int32_t ProcessedBlocks, EntryCount;
    bool operator==(const TReadingSeen&) const = default;
};

// What the reading found, taken as the exporter takes it (each entry where it lies) and as everyone
// else does (gathered into one store): both must be the same entries in the same order.
TReadingSeen SeenIn(TSplitProbe& Reading) {
    TReadingSeen Seen{{},
                      {},
                      Reading.Reports,
                      Reading.FilesRead,
                      Reading.Complaints,
                      Reading.ProcessedBlocks(),
                      Reading.EntryCount()};
    const auto Take = [](std::vector<TEntrySeen>& To) {
        return [&To](const TUrlEntry& E) {
            To.emplace_back(E.Url, E.LastModified, E.LastAccessed, E.Offset, E.Source, E.Record, E.State);
        };
    };
    Reading.ForEachEntry(Take(Seen.Entries));
    decltype(Seen.Entries) Gathered;
    for (const TUrlEntry& E : Reading.Entries()) {
        Take(Gathered)(E);
        if (const TEntryDetails* D = Reading.Entries().DetailsOf(E))
            Seen.Details.emplace_back(D->HasHits, D->Hits, D->Expires, D->Account().Wide(),
                                      D->CacheFile().Wide());
    }
    EXPECT_EQ(Gathered, Seen.Entries);
    return Seen;
}

TReadingSeen ReadSplit(const std::wstring& Path, std::optional<uint32_t> SecondStart) {
    TSplitProbe Reading;
    Reading.KeepDetails = true;
    Reading.SecondStart = SecondStart;
    Reading.ReadFile(Path);
    return SeenIn(Reading);
}

// Reads the file with the second walker started at every block of it (and past its end), each time
// against the one walk. Gives back what the one walk read.
TReadingSeen ExpectEverySplitReadsAsOneWalk(const std::wstring& Path, uint64_t Size,
                                            const std::string& What) {
    const TReadingSeen OneWalk = ReadSplit(Path, 0);
    EXPECT_FALSE(OneWalk.Reports.empty()) << What;
    for (uint64_t Start = W::Block; Start <= Size + W::Block; Start += W::Block) {
        const TReadingSeen Split = ReadSplit(Path, static_cast<uint32_t>(Start));
        EXPECT_EQ(Split, OneWalk) << What << ", second walker at " << Start;
        if (Split != OneWalk)
            break;
    }
    return OneWalk;
}

// An address whose text runs over block boundaries with what looks like a record at each one, text
// offset and address included: a walker that starts inside it finds records that are not there. The
// counts' zero bytes end the true address early.
W::TUrl AddressWithFalseRecords(uint32_t Seed) {
    static const std::string Headers[] = {
        std::string("URL \x02\0\0\0", 8),       std::string("LEAK\x01\0\0\0", 8),
        std::string("HASH\0\0\0\0", 8),         std::string("REDR\x01\0\0\0", 8),
        std::string("URL \x01\x01\x01\x01", 8), // past the end of the file
        std::string("HASH\x02\x02\x02\x02", 8), // past 32-bit positions
    };
    W::TUrl U;
    U.Text = "http://false.example/" + std::string(128 - 0x68 - 21, 'f');
    for (uint32_t k = 0; k < 1 + Seed % 3; ++k) {
        const std::string Letters(64, static_cast<char>('a' + k));
        U.Text += Headers[(Seed + k) % std::size(Headers)] + Letters.substr(0, 44) +
                  std::string("\x40\0\0\0", 4) + Letters + "/false";
    }
    U.LastModified = W::Time(2013, 3, 10, 8) + Seed;
    U.LastAccessed = W::Time(2015, 8, 25, 11) + uint64_t{Seed} * 10000;
    return U;
}

// A file of many kinds of records, good, damaged and false, in an order the seed picks; for odd seeds
// with an allocation table that marks some of them deleted.
W MixedFile(uint32_t Seed) {
    const bool WithTable = Seed % 2 == 1;
    W File;
    File.Header(WithTable ? 128 : 2).Hash(3);
    uint32_t State = Seed * 2654435761u + 1;
    auto Next = [&State](uint32_t Below) {
        State = State * 1103515245u + 12345u;
        return (State >> 16) % Below;
    };
    for (int i = 0; i < 24; ++i) {
        const uint32_t Choice = Next(9);
        W::TUrl U;
        U.Text = "http://example.com/" + std::to_string(Seed) + "/" + std::to_string(i);
        U.LastAccessed = W::Time(2014, 1, 1) + uint64_t{Next(1000)} * 10000000;
        switch (Choice) {
        case 0:
            U.Blocks = 1 + Next(3);
            File.Url(U);
            break;
        case 1:
            File.Url(AddressWithFalseRecords(Next(100)));
            break;
        case 2:
            U.Signature = "LEAK";
            File.Url(U);
            break;
        case 3:
            File.Redirect(U.Text, 1 + Next(2));
            break;
        case 4:
            File.Empty(1 + Next(3));
            break;
        case 5:
            File.Record(Next(2) ? "HASH" : "URL ", 1, 0);
            break; // a count of 0 steps one block
        case 6:
            U.OverrideOffset = true;
            U.TextOffset = Next(2) ? 0x0BADF00D : 3;
            U.Blocks = 2;
            File.Url(U);
            break;
        case 7:
            File.Raw(std::string(128, "URL LEAKREDR"[Next(12)]));
            break;
        default:
            File.Hash(1 + Next(2));
        }
        if (WithTable && Next(3) == 0)
            File.Deleted(); // a record given up, whose span may be longer than what is left of it
    }
    switch (Seed % 4) {
    case 0:
        break;
    case 1:
        File.Url(W::TUrl{"http://past.example/", 0, 0, 40});
        break; // runs past the end of the file
    case 2:
        File.Raw("URL ");
        break; // a header cut short
    default:
        File.Record("HASH", 1, 0x02000000); // beyond 32-bit positions
    }
    if (WithTable)
        File.FinishHeader().AllocationTable();
    return File;
}

TEST(TwoWalkers, ReadAsOneWalkWhereverTheSecondStarts) {
    TTempFolder Folder;
    const std::string Path = (Folder / "index.dat").string();
    size_t Deleted = 0;
    for (uint32_t Seed = 0; Seed < 24; ++Seed) {
        const W File = MixedFile(Seed);
        File.Save(Path);
        for (const TEntrySeen& E :
             ExpectEverySplitReadsAsOneWalk(Wide(Path), File.Size(), "seed " + std::to_string(Seed)).Entries)
            Deleted += std::get<6>(E) == rsDeleted;
    }
    EXPECT_GT(Deleted, 20u) << "the files with a table hold deleted records";
}

TEST(TwoWalkers, ReadTheRealSamplesAsOneWalk) {
    const char* Fixtures = std::getenv("ORDANEL_FIXTURES_DIR");
    if (!Fixtures || !std::filesystem::is_directory(Fixtures))
        GTEST_SKIP() << "no real samples";
    for (const auto& File : std::filesystem::directory_iterator(Fixtures))
        if (File.path().extension() == ".dat")
            ExpectEverySplitReadsAsOneWalk(Wide(File.path().string()), File.file_size(),
                                           File.path().string());
}

TEST(TwoWalkers, LargeFilesAreSplitWhereTheReadingChooses) {
    // Records of 3 blocks from the file's start: its middle falls inside one, so the walks meet after it.
    TTempFolder Folder;
    const std::string Path = (Folder / "index.dat").string();
    W File;
    for (int i = 0; File.Size() < (size_t{9} << 20); ++i) {
        W::TUrl U;
        U.Text = "http://example.com/" + std::to_string(i);
        U.Blocks = 3;
        File.Url(U);
    }
    File.Save(Path);
    const TReadingSeen Split = ReadSplit(Wide(Path), std::nullopt);
    EXPECT_EQ(Split, ReadSplit(Wide(Path), 0));
    EXPECT_EQ(Split.Entries.size(), File.Size() / (3 * W::Block));
    EXPECT_EQ(Split.Reports.back().Percent, 100);
}

TEST(TwoWalkers, SeveralSplitFilesReadAsOneWalkEach) {
    // Files of a folder, each walked from its middle as well or not, one after another in one reading:
    // the same entries in the same order as with one walk each.
    TTempFolder Folder;
    std::filesystem::create_directories(Folder / "b");
    const std::string Paths[] = {(Folder / "index.dat").string(), (Folder / "b" / "index.dat").string()};
    for (size_t i = 0; i < std::size(Paths); ++i)
        MixedFile(static_cast<uint32_t>(i + 3)).Save(Paths[i]);
    std::filesystem::create_directories(Folder / "c");
    W Small;
    Small.Url(W::TUrl{"http://small.example/"});
    Small.Save((Folder / "c" / "index.dat").string());
    const auto ReadAll = [&](uint32_t SecondStart) {
        TSplitProbe Reading;
        Reading.SecondStart = SecondStart;
        Reading.ReadWholeFolder(Wide(Folder.Path().string()));
        return SeenIn(Reading);
    };
    const TReadingSeen OneWalk = ReadAll(0);
    EXPECT_EQ(OneWalk.FilesRead.size(), 3u);
    for (uint32_t SecondStart = W::Block; SecondStart < 40 * W::Block; SecondStart += W::Block)
        ASSERT_EQ(ReadAll(SecondStart), OneWalk) << "second walkers at " << SecondStart;
}

} // namespace
