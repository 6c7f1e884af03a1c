// Feeds arbitrary bytes to the scanner as an index.dat file: it must neither crash, read out of
// bounds, loop, nor leave anything behind; and a second walker started on any block must not change
// what is found.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "reader/AnsiText.h"
#include "reader/IndexDatReading.h"

namespace {

class TFuzzReading : public TIndexDatReading {
public:
    uint32_t SecondStart = 0;

protected:
    void DoProgress() override {}
    uint32_t SecondWalkStart(uint64_t) const override { return SecondStart; }
};

bool SameEntries(TFuzzReading& A, TFuzzReading& B) {
    if (A.Entries().size() != B.Entries().size() || A.ProcessedBlocks() != B.ProcessedBlocks())
        return false;
    for (size_t i = 0; i < A.Entries().size(); ++i) {
        const TUrlEntry &X = A.Entries()[i], &Y = B.Entries()[i];
        if (X.Url != Y.Url || X.Offset != Y.Offset || X.Record != Y.Record || X.LastModified != Y.LastModified ||
            X.LastAccessed != Y.LastAccessed)
            return false;
    }
    return true;
}

std::string ScratchPath() {
    static const std::string Path = "/tmp/ordanel-fuzz-" + std::to_string(getpid()) + ".dat";
    return Path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string Path = ScratchPath();
    if (FILE* F = std::fopen(Path.c_str(), "wb")) {
        std::fwrite(Data, 1, Size, F);
        std::fclose(F);
    }
    TFuzzReading Reading, Split;
    Reading.RemoveDuplicates = Size % 2 == 1;
    Reading.SumFileSize(Utf8ToUtf16(Path));
    Reading.ReadIndexDatFile(Utf8ToUtf16(Path));
    Split.SecondStart = static_cast<uint32_t>(Size > 0 ? Data[Size - 1] % (Size / 128 + 2) * 128 : 0);
    Split.ReadIndexDatFile(Utf8ToUtf16(Path));
    std::remove(Path.c_str()); // each input's file goes before the next, and none stays behind
    if (!SameEntries(Reading, Split))
        __builtin_trap(); // the split walk found other records than the one walk
    Reading.SortResults();
    if (Reading.RemoveDuplicates)
        Reading.RemoveDuplicateUrls();
    return 0;
}
