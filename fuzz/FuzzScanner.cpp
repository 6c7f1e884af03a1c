// Feeds arbitrary bytes to the scanner as an index.dat file: it must neither crash, read out of
// bounds, loop, nor leave anything behind; and a second walker started on any block must not change
// what is found. Each record's details are decoded too, kept by the scan and read again as the window
// reads them, and the two must agree. The same bytes are searched for records as well: on one thread
// or two, the same records, each of them one that carving takes.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "reader/AnsiText.h"
#include "reader/IndexDatReading.h"
#include "reader/RecordCarver.h"
#include "reader/RecordDetails.h"

namespace {

class TFuzzReading : public TIndexDatReading {
  public:
    uint32_t SecondStart = 0;

  protected:
    void DoProgress() override {}
    uint64_t SecondWalkStart(uint64_t) const override { return SecondStart; }
    uint64_t SecondCarveStart(uint64_t) const override { return SecondStart; }
};

bool SameEntries(TFuzzReading& A, TFuzzReading& B) {
    if (A.Entries().size() != B.Entries().size() || A.ProcessedBlocks() != B.ProcessedBlocks())
        return false;
    for (size_t i = 0; i < A.Entries().size(); ++i) {
        const TUrlEntry &X = A.Entries()[i], &Y = B.Entries()[i];
        if (X.Url != Y.Url || X.FileOffset() != Y.FileOffset() || X.Record != Y.Record ||
            X.LastModified != Y.LastModified || X.LastAccessed != Y.LastAccessed || X.State != Y.State)
            return false;
        const TEntryDetails *D = A.Entries().DetailsOf(X), *E = B.Entries().DetailsOf(Y);
        if (D->Hits != E->Hits || D->Expires != E->Expires || !(D->Account() == E->Account()) ||
            !(D->Title() == E->Title()) || !(D->CacheFile() == E->CacheFile()) ||
            !(D->CacheFolder() == E->CacheFolder()))
            return false;
    }
    return true;
}

// Inputs that begin "TBL:" stand for a file with an allocation table that agrees with its header, which a
// short input could not otherwise reach (the table covers the blocks from 0x4000 on): the next byte L
// and the L bytes after it are the table's first bits (every block after them free), and the rest are
// the records from 0x4000 on.
std::string FileBytes(const uint8_t* Data, size_t Size) {
    constexpr size_t Prefix = 4, RecordsStart = 0x4000, TableAt = 0x250;
    if (Size < Prefix + 1 || std::memcmp(Data, "TBL:", Prefix) != 0)
        return std::string(reinterpret_cast<const char*>(Data), Size);
    const size_t TableBytes = std::min<size_t>(Data[Prefix], Size - Prefix - 1);
    const uint8_t* Records = Data + Prefix + 1 + TableBytes;
    const size_t RecordBytes = Size - Prefix - 1 - TableBytes;
    const size_t Blocks = RecordBytes / 128;
    std::string File(RecordsStart, '\0');
    std::memcpy(File.data(), "Client UrlCache MMF Ver 5.2", 28);
    const auto Put32 = [&](size_t At, uint32_t V) {
        for (int i = 0; i < 4; ++i)
            File[At + i] = static_cast<char>(V >> (8 * i));
    };
    uint32_t Allocated = 0;
    for (size_t Block = 0; Block < Blocks && Block / 8 < TableBytes; ++Block)
        if (Data[Prefix + 1 + Block / 8] >> (Block % 8) & 1) {
            File[TableAt + Block / 8] = static_cast<char>(File[TableAt + Block / 8] | 1 << (Block % 8));
            ++Allocated;
        }
    Put32(36, static_cast<uint32_t>(Blocks));
    Put32(40, Allocated);
    Put32(72, 2); // two cache folders
    std::memcpy(&File[80], "FOLDER00", 8);
    std::memcpy(&File[92], "FOLDER01", 8);
    File.append(reinterpret_cast<const char*>(Records), RecordBytes);
    return File;
}

std::string ScratchPath() {
    static const std::string Path = "/tmp/ordanel-fuzz-" + std::to_string(getpid()) + ".dat";
    return Path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string Path = ScratchPath();
    const std::string Bytes = FileBytes(Data, Size);
    if (FILE* F = std::fopen(Path.c_str(), "wb")) {
        std::fwrite(Bytes.data(), 1, Bytes.size(), F);
        std::fclose(F);
    }
    TFuzzReading Reading, Split;
    Reading.KeepDetails = Split.KeepDetails = true;
    Reading.SumFileSize(Utf8ToUtf16(Path));
    Reading.ReadIndexDatFile(Utf8ToUtf16(Path));
    Split.SecondStart = static_cast<uint32_t>(Size > 0 ? Data[Size - 1] % (Bytes.size() / 128 + 2) * 128 : 0);
    Split.ReadIndexDatFile(Utf8ToUtf16(Path));
    // What the window reads again for an entry is what the scan kept for it.
    for (const TUrlEntry& Entry : Reading.Entries()) {
        TRecordDetails Again;
        std::wstring Why;
        if (!ReadRecordDetails(Utf8ToUtf16(Path), Entry.FileOffset(), 0, Again, Why) ||
            Again.State != Entry.State)
            __builtin_trap();
        const TEntryDetails& Kept = *Reading.Entries().DetailsOf(Entry);
        if (Entry.Record != rtRedirect &&
            (Again.Hits != Kept.Hits || Again.HasHits != Kept.HasHits || !(Kept.Account() == Again.Account) ||
             !(Kept.Title() == std::wstring_view(Again.Title)) || !(Kept.CacheFile() == Again.CacheFile)))
            __builtin_trap();
    }
    TFuzzReading Carved, CarvedSplit;
    Carved.KeepDetails = CarvedSplit.KeepDetails = true;
    Carved.Carve({Utf8ToUtf16(Path)});
    CarvedSplit.SecondStart = Split.SecondStart;
    CarvedSplit.Carve({Utf8ToUtf16(Path)});
    for (const TUrlEntry& Entry : Carved.Entries()) {
        const uint64_t At = Entry.FileOffset();
        TRecordDetails Again;
        std::wstring Why;
        if (At >= Bytes.size() ||
            !IsCarvableRecord(reinterpret_cast<const uint8_t*>(Bytes.data()) + At, Bytes.size() - At) ||
            Entry.Url.empty() || Entry.State != rsCarved ||
            !ReadRecordDetails(Utf8ToUtf16(Path), At, 0, Again, Why, true) || Again.State != rsCarved)
            __builtin_trap();
    }
    std::remove(Path.c_str()); // each input's file goes before the next, and none stays behind
    if (!SameEntries(Carved, CarvedSplit))
        __builtin_trap(); // two threads found other records than one
    if (!SameEntries(Reading, Split))
        __builtin_trap(); // the split walk found other records than the one walk
    return 0;
}
