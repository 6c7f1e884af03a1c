#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "UrlEntry.h"

class TBlockFile;

// What the scan needs of an index.dat file's header: which blocks are in use, by the allocation table
// the browser keeps there, and the names of the cache folders that records point into.
class TFileHeader {
  public:
    static constexpr uint32_t RecordsStart = 0x4000; // where the allocation table's first block lies

    // Reads the header of File. A file too short for one, or of another make, gives a header whose
    // table does not agree and that names no folders.
    void Read(TBlockFile& File);
    // The header of bytes searched for records, which have none: the records' fields are read in the
    // browser's known format, every record's state is carved, and no cache folder has a name.
    static TFileHeader ForCarving();

    // Whether the allocation table can be trusted: it covers exactly the file's blocks after the header,
    // and as many of them are set as the header says are allocated. Damaged and foreign-made files fail
    // this, and their records' state is unknown.
    bool TableAgrees() const { return FAgrees; }
    // The state of the record whose first block is at Position.
    TRecordState StateAt(uint64_t Position) const;
    // Whether the file says it is of the format whose record fields are known (version 5.2).
    bool KnownFormat() const { return FKnownFormat; }
    // The file's size as its header states it (the browser keeps it there); 0 where the file is too short
    // to state one or is not of the browser's make. A copy shorter than this was cut short.
    uint32_t StatedSize() const { return FStatedSize; }
    // The 8-byte name of cache folder Index, without trailing zeros; empty where the table has none.
    std::string_view CacheFolderName(uint32_t Index) const;

  private:
    std::vector<uint8_t> FBytes; // the header as far as the file holds it, up to RecordsStart
    uint64_t FTableBlocks = 0;
    bool FAgrees = false;
    bool FKnownFormat = false;
    bool FCarving = false;
    uint32_t FStatedSize = 0;
};
