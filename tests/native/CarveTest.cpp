// Searching bytes of any kind for records: what is taken, what is passed over, and that records planted
// among noise are found where they lie with the addresses the file reading gives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "ExporterRun.h"
#include "ReadingProbe.h"
#include "reader/FileClock.h"
#include "reader/RecordCarver.h"
#include "support/IndexDatWriter.h"
#include "support/TempFolder.h"

namespace {

using W = TIndexDatWriter;

// A reading that searches files for records, its second thread starting where a test says.
class TCarving : public TReadingProbe {
  public:
    std::optional<uint64_t> SecondStart;

  protected:
    uint64_t SecondCarveStart(uint64_t Size) const override {
        return SecondStart ? *SecondStart : TReadingProbe::SecondCarveStart(Size);
    }
};

// What a row says of its record: offset, address, both times, kind and state.
using TRow = std::tuple<uint64_t, std::wstring, double, double, uint32_t, uint32_t>;

std::vector<TRow> RowsOf(TIndexDatReading& Reading) {
    std::vector<TRow> Rows;
    for (const TUrlEntry& E : Reading.Entries())
        Rows.emplace_back(E.FileOffset(), E.Url.Wide(), E.LastModified, E.LastAccessed, E.Record, E.State);
    return Rows;
}

std::vector<TRow> Carve(const std::string& Path, std::optional<uint64_t> SecondStart = std::nullopt) {
    TCarving Reading;
    Reading.SecondStart = SecondStart;
    Reading.Carve({Wide(Path)});
    EXPECT_TRUE(Reading.Damaged.empty())
        << (Reading.Damaged.empty() ? "" : std::string(Reading.Damaged[0].begin(), Reading.Damaged[0].end()));
    EXPECT_TRUE(Reading.Errors.empty())
        << (Reading.Errors.empty() ? "" : std::string(Reading.Errors[0].begin(), Reading.Errors[0].end()));
    return RowsOf(Reading);
}

void Save(const std::string& Path, const std::vector<uint8_t>& Bytes) {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
}

// Bytes with one record, as the writer makes it, at offset 4096 of 16 KiB of zeros.
std::vector<uint8_t> WithRecordAt4096(const W& Record) {
    std::vector<uint8_t> Bytes(16384, 0);
    std::copy(Record.Bytes().begin(), Record.Bytes().end(), Bytes.begin() + 4096);
    return Bytes;
}

W::TUrl UrlOf(const std::string& Text) {
    W::TUrl U;
    U.Text = Text;
    U.LastModified = W::Time(2011, 3, 4, 5, 6, 7);
    U.LastAccessed = W::Time(2011, 3, 5, 6, 7, 8);
    return U;
}

} // namespace

// Each of these lies at a 128-byte boundary and looks like a record at first sight; none may give a row.
TEST(Carve, NearMissesGiveNothing) {
    struct TCase {
        const char* Name;
        W Record;
    };
    const auto Url = [](auto Change) {
        W::TUrl U = UrlOf("http://example.com/near");
        Change(U);
        W Made;
        Made.Url(U);
        return Made;
    };
    const auto Raw = [](const std::string& Bytes) {
        W Made;
        Made.Raw(Bytes);
        return Made;
    };
    const std::vector<TCase> Cases = {
        {"block count 2^32 - 1", Url([](W::TUrl& U) { U.StoredBlocks = 0xFFFFFFFF, U.Blocks = 1; })},
        {"block count 0 stored", Raw(std::string("URL \0\0\0\0", 8) + std::string(120, 'a'))},
        {"block count past 8,192", Url([](W::TUrl& U) { U.StoredBlocks = 8193; })},
        {"span past the bytes", Url([](W::TUrl& U) { U.StoredBlocks = 97; })},
        {"address before offset 0x68",
         Url([](W::TUrl& U) { U.OverrideOffset = true, U.TextOffset = 0x60, U.Blocks = 1; })},
        {"address offset at the span's end",
         Url([](W::TUrl& U) { U.OverrideOffset = true, U.TextOffset = 256, U.Blocks = 2, U.Text = ""; })},
        {"address offset of no text",
         Url([](W::TUrl& U) { U.OverrideOffset = true, U.TextOffset = 0x0BADF00D, U.Blocks = 1; })},
        {"no zero byte in the span",
         Url([](W::TUrl& U) { U.Text = std::string(128 - 0x68, 'a'), U.Blocks = 1, U.Terminate = false; })},
        {"empty address", Url([](W::TUrl& U) { U.Text = ""; })},
        {"spaces only", Url([](W::TUrl& U) { U.Text = "   "; })},
        {"nothing after the clean-up", Url([](W::TUrl& U) { U.Text = "Visited: user@"; })},
        {"control byte", Url([](W::TUrl& U) { U.Text = "http://example.com/\x01"; })},
        {"escape", Url([](W::TUrl& U) { U.Text = "http://exa\x1b[2Jmple.com/"; })},
        {"delete", Url([](W::TUrl& U) { U.Text = "http://example.com/\x7f"; })},
        {"signature in lower case", Url([](W::TUrl& U) { U.Signature = "url "; })},
        {"hash record", Url([](W::TUrl& U) { U.Signature = "HASH"; })},
        {"text line that begins URL", Raw("URL http://example.com/ 200 OK\r\nURL http://example.com/2\r\n")},
        {"redirect without its zero", Raw(std::string("REDR\1\0\0\0", 8) + std::string(120, 'b'))},
        {"redirect with a control byte", Raw(std::string("REDR\1\0\0\0", 8) + std::string(8, '\0') +
                                             "http://a/\x02" + std::string(101, '\0'))},
    };
    TTempFolder T;
    const std::string Path = (T / "near.bin").string();
    for (const TCase& C : Cases) {
        Save(Path, WithRecordAt4096(C.Record));
        EXPECT_TRUE(Carve(Path).empty()) << C.Name;
    }
}

// The same records as taken: found at their offsets, as the file reading gives them; tab, CR and LF may
// lie in an address.
TEST(Carve, RecordsOfEachKindAreFoundAtTheirOffsets) {
    W Records;
    Records.Url(UrlOf("Visited: jdoe@http://example.com/visited"));
    W::TUrl Leak = UrlOf("http://example.com/leak\tpage");
    Leak.Signature = "LEAK";
    Records.Url(Leak);
    Records.Redirect("http://example.com/redirected");
    W::TUrl Large = UrlOf("http://example.com/large");
    Large.Blocks = 8192;
    Records.Url(Large);
    std::vector<uint8_t> Bytes(512 + Records.Bytes().size(), 0x5A);
    std::copy(Records.Bytes().begin(), Records.Bytes().end(), Bytes.begin() + 512);
    TTempFolder T;
    const std::string Path = (T / "kinds.bin").string();
    Save(Path, Bytes);

    TReadingProbe Reading;
    Reading.Carve({Wide(Path)});
    const double Modified = RowsOf(Reading).empty() ? 0 : std::get<2>(RowsOf(Reading)[0]);
    const double Accessed = RowsOf(Reading).empty() ? 0 : std::get<3>(RowsOf(Reading)[0]);
    EXPECT_GT(Modified, 40000);
    const std::vector<TRow> Expected = {
        {512, L"http://example.com/visited", Modified, Accessed, rtUrl, rsCarved},
        {768, L"http://example.com/leak\tpage", Modified, Accessed, rtLeak, rsCarved},
        {1024, L"http://example.com/redirected", 0, 0, rtRedirect, rsCarved},
        {1152, L"http://example.com/large", Modified, Accessed, rtUrl, rsCarved},
    };
    EXPECT_EQ(RowsOf(Reading), Expected);
    EXPECT_TRUE(Reading.Errors.empty() && Reading.Damaged.empty());
    // The source is the file, once for each kind of file the addresses tell.
    TIndexFileKind Kind;
    ASSERT_EQ(Reading.Sources().size(), 2u);
    EXPECT_EQ(Reading.Sources()[0], Wide(Path));
    EXPECT_TRUE(Reading.CarvedKind(Reading.Entries()[0].Source, Kind));
    EXPECT_EQ(Kind, TIndexFileKind::MainHistory);
    EXPECT_TRUE(Reading.CarvedKind(Reading.Entries()[1].Source, Kind));
    EXPECT_EQ(Kind, TIndexFileKind::Cache);
}

// A record is taken only when its whole span lies in the bytes: one that ends with them is, one that
// runs one block past them is not, and a header cut by the end is nothing.
TEST(Carve, RecordsCutByTheEndOfTheBytes) {
    W::TUrl Two = UrlOf("http://example.com/two-blocks");
    Two.Blocks = 2;
    W Record;
    Record.Url(Two);
    TTempFolder T;
    const std::string Path = (T / "cut.bin").string();
    for (const size_t Cut : {size_t{256}, size_t{255}, size_t{128}, size_t{7}}) {
        std::vector<uint8_t> Bytes(1024, 0);
        Bytes.insert(Bytes.end(), Record.Bytes().begin(), Record.Bytes().begin() + static_cast<long>(Cut));
        Save(Path, Bytes);
        EXPECT_EQ(Carve(Path).size(), Cut == 256 ? 1u : 0u) << Cut << " bytes of the record";
    }
}

namespace {

std::vector<uint8_t> ReadAll(const std::filesystem::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(In), {});
}

// Noise of the kinds a disk or a memory dump holds, 4 KiB of one kind: random bytes, zeros, all ones,
// text lines (some of them beginning "URL "), and stray signatures with block counts and addresses that
// do not hold together.
std::vector<uint8_t> Noise(std::mt19937& Random, size_t Pages) {
    std::vector<uint8_t> Bytes;
    for (size_t p = 0; p < Pages; ++p) {
        std::vector<uint8_t> Page(4096, 0);
        switch (Random() % 5) {
        case 0:
            for (uint8_t& B : Page)
                B = static_cast<uint8_t>(Random());
            break;
        case 1:
            break;
        case 2:
            std::fill(Page.begin(), Page.end(), 0xFF);
            break;
        case 3: {
            std::string Text;
            while (Text.size() < Page.size())
                Text += (Random() % 2 ? "URL http://example.org/" : "GET /index.html HTTP/1.1 ") +
                        std::to_string(Random()) + "\r\n";
            std::copy(Text.begin(), Text.begin() + 4096, Page.begin());
            break;
        }
        default:
            // Each fails one test: a block count of 0 or past 8,192, or an address with no zero byte.
            static const char* const Signatures[] = {"URL ", "LEAK", "REDR", "HASH"};
            for (size_t At = 0; At < Page.size(); At += 128) {
                std::memcpy(&Page[At], Signatures[Random() % 4], 4);
                const uint32_t Counts[] = {0, 1, static_cast<uint32_t>(8193 + Random() % 1000)};
                const uint32_t Blocks = Counts[Random() % 3];
                const uint32_t TextAt = 0x68 + Random() % 24;
                std::memcpy(&Page[At + 4], &Blocks, 4);
                for (size_t i = 8; i < 128; ++i)
                    Page[At + i] = static_cast<uint8_t>('a' + Random() % 26);
                if (std::memcmp(&Page[At], "REDR", 4) != 0) // a redirect's address runs on through it
                    std::memcpy(&Page[At + 52], &TextAt, 4);
            }
        }
        Bytes.insert(Bytes.end(), Page.begin(), Page.end());
    }
    return Bytes;
}

struct TPlanted {
    std::string Sample;
    uint64_t From, To; // the bytes of the sample, from and to
    uint64_t At;       // where they lie in the image
};

} // namespace

// The real samples' pages, in runs of one to four, lie at 4 KiB boundaries among noise, out of their
// order. Every record of theirs whose whole span was planted is found where it lies, with the address
// and times the file reading gives it; nothing is found anywhere else; and two threads find what one finds.
TEST(Carve, RealSamplesPlantedAmongNoiseAreFoundWhereTheyLie) {
    const char* Fixtures = std::getenv("ORDANEL_FIXTURES_DIR");
    if (!Fixtures || !std::filesystem::is_directory(Fixtures))
        GTEST_SKIP() << "no real samples";
    std::mt19937 Random(31);
    std::vector<TPlanted> Runs;
    std::map<std::string, std::vector<uint8_t>> Samples;
    for (const auto& File : std::filesystem::directory_iterator(Fixtures)) {
        if (File.path().extension() != ".dat")
            continue;
        const std::string Name = File.path().string();
        Samples[Name] = ReadAll(File.path());
        for (uint64_t From = 0; From < Samples[Name].size();) {
            const uint64_t To = std::min<uint64_t>(From + 4096 * (1 + Random() % 4), Samples[Name].size());
            Runs.push_back({Name, From, To, 0});
            From = To;
        }
    }
    ASSERT_FALSE(Runs.empty());
    std::shuffle(Runs.begin(), Runs.end(), Random);
    std::vector<uint8_t> Image = Noise(Random, 3);
    for (TPlanted& Run : Runs) {
        Run.At = Image.size();
        const std::vector<uint8_t>& Sample = Samples[Run.Sample];
        Image.insert(Image.end(), Sample.begin() + static_cast<long>(Run.From),
                     Sample.begin() + static_cast<long>(Run.To));
        Image.resize((Image.size() + 4095) / 4096 * 4096, 0);
        const std::vector<uint8_t> Between = Noise(Random, Random() % 3);
        Image.insert(Image.end(), Between.begin(), Between.end());
    }
    TTempFolder T;
    const std::string Path = (T / "image.bin").string();
    Save(Path, Image);

    // Where the file reading finds each record of the samples, in the image; and whether it lies whole there.
    std::map<uint64_t, std::pair<TRow, bool>> Planted;
    for (const auto& [Name, Sample] : Samples) {
        TReadingProbe Reading;
        Reading.ReadIndexDatFile(Wide(Name));
        for (const TUrlEntry& E : Reading.Entries()) {
            const uint64_t Offset = E.FileOffset();
            uint32_t Blocks;
            std::memcpy(&Blocks, &Sample[Offset + 4], 4);
            for (const TPlanted& Run : Runs)
                if (Run.Sample == Name && Offset >= Run.From && Offset < Run.To) {
                    const uint64_t At = Run.At + Offset - Run.From;
                    Planted[At] = {{At, E.Url.Wide(), E.LastModified, E.LastAccessed, E.Record, rsCarved},
                                   Offset + uint64_t{Blocks} * 128 <= Run.To};
                }
        }
    }
    const std::vector<TRow> Rows = Carve(Path);
    size_t Whole = 0;
    for (const auto& [At, Record] : Planted)
        if (Record.second) {
            ++Whole;
            EXPECT_NE(std::find(Rows.begin(), Rows.end(), Record.first), Rows.end())
                << "the planted record at " << At << " is not found";
        }
    for (const TRow& Row : Rows) {
        const auto Found = Planted.find(std::get<0>(Row));
        ASSERT_NE(Found, Planted.end())
            << "a record is found at " << std::get<0>(Row) << ", where none was planted";
        EXPECT_EQ(Row, Found->second.first);
    }
    EXPECT_GT(Whole, 50u);
    // A second thread, wherever it starts, finds the same.
    for (const uint64_t Start : {uint64_t{128}, uint64_t{4096}, Planted.begin()->first + 128,
                                 uint64_t{Image.size() / 2}, uint64_t{Image.size() - 128}})
        EXPECT_EQ(Carve(Path, Start), Rows) << "second thread from " << Start;
}

// Offsets past 4 GiB are kept whole, in a sparse file larger than that, searched on two threads.
TEST(Carve, SparseFileLargerThanFourGiB) {
    TTempFolder T;
    const std::string Path = (T / "sparse.bin").string();
    const uint64_t Size = (uint64_t{4} << 30) + (64 << 10);
    // Two blocks: the one before 4 GiB reaches past it.
    W::TUrl Far = UrlOf("http://example.com/far");
    Far.Blocks = 2;
    W Record;
    Record.Url(Far);
    { std::ofstream Out(Path, std::ios::binary); }
    std::filesystem::resize_file(Path, Size);
    const std::vector<uint64_t> Offsets = {4096, (uint64_t{4} << 30) - 128, (uint64_t{4} << 30) + 4096,
                                           Size - Record.Size()};
    {
        std::fstream Out(Path, std::ios::binary | std::ios::in | std::ios::out);
        for (const uint64_t At : Offsets) {
            Out.seekp(static_cast<std::streamoff>(At));
            Out.write(reinterpret_cast<const char*>(Record.Bytes().data()),
                      static_cast<std::streamsize>(Record.Size()));
        }
    }
    TCarving Reading;
    Reading.Carve({Wide(Path)});
    std::vector<uint64_t> Found;
    for (const TUrlEntry& E : Reading.Entries())
        Found.push_back(E.FileOffset());
    EXPECT_EQ(Found, Offsets);
    EXPECT_EQ(Reading.CarvedBytes(), Size);
    EXPECT_EQ(Reading.Percent(), 100);
    EXPECT_TRUE(Reading.Errors.empty() && Reading.Damaged.empty());
}

// A stop asked for from elsewhere ends the search within a megabyte, keeping what was found before it.
TEST(Carve, StopKeepsWhatWasFound) {
    TTempFolder T;
    const std::string Path = (T / "stop.bin").string();
    W Record;
    Record.Url(UrlOf("http://example.com/early"));
    std::vector<uint8_t> Bytes(size_t{16} << 20, 0);
    std::copy(Record.Bytes().begin(), Record.Bytes().end(), Bytes.begin() + 4096);
    std::copy(Record.Bytes().begin(), Record.Bytes().end(), Bytes.end() - 4096);
    Save(Path, Bytes);
    class TStopped : public TCarving {
      protected:
        void DoProgress() override {
            if (FCarvedBytes > 0)
                *StopCarving = true;
        }
    } Reading;
    Reading.SecondStart = 0;
    Reading.Carve({Wide(Path)});
    EXPECT_TRUE(Reading.CarvingStopped());
    ASSERT_EQ(Reading.Entries().size(), 1u);
    EXPECT_EQ(Reading.Entries()[0].FileOffset(), 4096u);
    EXPECT_LE(Reading.CarvedBytes(), uint64_t{2} << 20);
}

// The exporter's --carve: every format and option as for files, the state carved and no cache folder;
// a missing PATH or a folder is named and the others still searched; no PATH is bad usage.
TEST(Carve, ExporterSearchesEachPath) {
    TTempFolder T;
    W Records;
    Records.Url(UrlOf("http://example.com/one"));
    Records.Url(UrlOf(":2011022820110307: jdoe@http://example.com/weekly"));
    std::vector<uint8_t> Bytes(1000, 'x');
    Bytes.resize(1024, 0);
    Bytes.insert(Bytes.end(), Records.Bytes().begin(), Records.Bytes().end());
    const std::string Path = (T / "dump.raw").string();
    Save(Path, Bytes);

    const TRun Csv = RunExporter("--carve --details --format csv " + Path, T);
    EXPECT_EQ(Csv.Code, 0) << Csv.Err;
    EXPECT_NE(Csv.Out.find("http://example.com/one,2011-03-04T05:06:07.000,2011-03-05T06:07:08.000," + Path +
                           ",1024,URL,cache,carved,"),
              std::string::npos)
        << Csv.Out;
    const TRun Json = RunExporter("--carve --details " + Path, T);
    EXPECT_NE(Json.Out.find("\"state\":\"carved\""), std::string::npos);
    EXPECT_NE(Json.Out.find("\"cache_folder\":null"), std::string::npos) << Json.Out;

    // The weekly history record's offset-8 time is local: left out and counted without an offset, placed
    // with one. The cache record's times are UTC either way.
    const TRun Timeline = RunExporter("--carve --format bodyfile " + Path, T);
    EXPECT_EQ(Timeline.Code, 0) << Timeline.Err;
    EXPECT_NE(Timeline.Err.find("1 local time was left out"), std::string::npos) << Timeline.Err;
    const TRun Placed = RunExporter("--carve --format timesketch --utc-offset +01:00 " + Path, T);
    EXPECT_EQ(Placed.Err.find("left out"), std::string::npos) << Placed.Err;
    EXPECT_NE(Placed.Err.find("local time of the weekly history records carved out of " + Path +
                              " is taken as UTC+01:00, as --utc-offset gives it"),
              std::string::npos)
        << Placed.Err;
    EXPECT_NE(Placed.Out.find("\"datetime\":\"2011-03-04T04:06:07"), std::string::npos) << Placed.Out;

    const TRun Missing = RunExporter("--carve --with-source " + (T / "none.raw").string() + " " + Path, T);
    EXPECT_EQ(Missing.Code, 1);
    EXPECT_NE(Missing.Err.find("no such file or folder"), std::string::npos);
    EXPECT_NE(Missing.Out.find("\"offset\":1152"), std::string::npos) << Missing.Out;
    const TRun Folder = RunExporter("--carve " + T.Path().string(), T);
    EXPECT_EQ(Folder.Code, 1);
    EXPECT_NE(Folder.Err.find("it is a folder"), std::string::npos) << Folder.Err;
    EXPECT_EQ(RunExporter("--carve", T).Code, 2);
    // Noise alone is no failure: nothing is found, and that is all.
    const std::string Noise = (T / "noise.raw").string();
    Save(Noise, std::vector<uint8_t>(4096, 'U'));
    const TRun Nothing = RunExporter("--carve " + Noise, T);
    EXPECT_EQ(Nothing.Code, 0);
    EXPECT_EQ(Nothing.Out, "");
}
