#pragma once
#include <cstdint>
#include <functional>

#include "FileHeader.h"
#include "IndexFileKind.h"
#include "RecordWalker.h"
#include "UrlEntry.h"

class TBlockFile;

namespace carving {

// The largest record carving takes: 8,192 blocks, 1 MiB. Index.dat records are far smaller; a larger
// block count in stray bytes is noise.
constexpr uint32_t MostBlocks = 8192;
constexpr uint32_t MostRecordSize = MostBlocks * 128;
// The least offset of a URL or LEAK record's address: the fixed fields before it end there.
constexpr uint32_t LeastTextOffset = 0x68;

} // namespace carving

// Whether the Available bytes at Record, a 128-byte boundary of bytes of any kind, begin a record that
// carving takes: a URL, LEAK or REDR signature; a block count of 1 to 8,192; the whole span among the
// bytes; the address inside the span (at offset 16 of a REDR record, at the offset held at 52, from 0x68
// on, of a URL or LEAK record), ended by a zero byte inside the span; and no control character in the
// address but tab, CR and LF. An address that the clean-up leaves empty is turned away as it is decoded.
bool IsCarvableRecord(const uint8_t* Record, uint64_t Available);

// Finds the records that lie in a file's bytes, at every 128-byte boundary, whether or not the bytes
// are an index.dat file: a disk image, a page file, a memory dump. Each record accepted is decoded as the
// file reading decodes one, and its entry goes to Entries with its state carved and, as its Source, the
// kind of file its address tells (a TIndexFileKind): whoever keeps the entries gives them their sources.
class TRecordCarver {
  public:
    TRecordCarver(TBlockFile& File, uint32_t CodePage, TUrlEntryStore& Entries);

    // Told now and then how far the search has come; false stops it there.
    using TGoOn = std::function<bool(uint64_t Position)>;
    // Looks at the boundaries from First (one of them) up to Last; a record found there may reach past
    // Last. Returns where it stopped: at Last, at the end of the file, at the furthest offset an entry can
    // keep, at the first byte that could not be read, or where GoOn said to stop.
    uint64_t Carve(uint64_t First, uint64_t Last, const TGoOn& GoOn);

    // How far apart GoOn is asked, in bytes: often enough for a stop to be answered at once.
    static constexpr uint64_t AskEvery = uint64_t{1} << 20;

  private:
    void TryRecord(uint64_t Position);

    TBlockFile& FFile;
    TFileHeader FHeader;
    TUrlEntryStore& FEntries;
    TRecordWalker FWalker;
};

// The kind of file a record belongs to, from the first bytes of its address as stored.
TIndexFileKind KindOfStoredAddress(const char* Address, size_t Length);
