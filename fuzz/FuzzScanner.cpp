// Feeds arbitrary bytes to the scanner as an index.dat file: it must neither crash, read out of
// bounds, loop, nor leave anything behind.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "reader/AnsiText.h"
#include "reader/IndexDatReading.h"

namespace {

class TFuzzReading : public TIndexDatReading {
protected:
    void DoProgress() override {}
};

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
    TFuzzReading Reading;
    Reading.RemoveDuplicates = Size % 2 == 1;
    Reading.SumFileSize(Utf8ToUtf16(Path));
    Reading.ReadIndexDatFile(Utf8ToUtf16(Path));
    Reading.SortResults();
    if (Reading.RemoveDuplicates)
        Reading.RemoveDuplicateUrls();
    return 0;
}
