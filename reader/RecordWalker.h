#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "BlockFile.h"
#include "RecordDetails.h"
#include "UrlEntry.h"

class TFileHeader;

// Cleans up an address text and, unless nothing is left of it, adds an entry for it to Entries;
// returns the entry or null.
TUrlEntry* AddCleanedUrl(TUrlEntryStore& Entries, std::wstring_view Text, uint64_t LastModified,
                         uint64_t LastAccessed);

// Walks the records of one file, 128-byte block by block: each step decodes the record at a position
// and says how far it reaches. Where the next record begins depends on nothing but the bytes at the
// position (and the file's allocation table, which does not change), so a walk started anywhere on a
// block boundary is the same walk from the first position it shares with another. Found addresses go to
// Entries, with their record's details where Entries keeps them.
class TRecordWalker {
  public:
    static constexpr uint32_t BlockSize = 128;

    TRecordWalker(TBlockFile& File, const TFileHeader& Header, uint32_t CodePage, uint32_t Source,
                  TUrlEntryStore& Entries);
    ~TRecordWalker();

    enum class TStep {
        Next, // the record spans Blocks blocks; the walk goes on after it
        // The record claims more than the file holds (past its end, or more than a size can say): it is
        // read as far as the file holds it, up to the first record inside its span, and the walk goes on
        // one block further, inside its span, so that whatever lies there is still found.
        Damaged,
        End,         // the file ends here: no whole header, or past the furthest offset an entry can keep
        OutOfMemory, // the record is too large to hold in memory: the walk cannot go on
    };
    // Decodes the record at Position. Known says whether it bears a known signature (counted also when
    // it ends the walk); Added whether it gave an entry. A deleted record is one block long for the walk,
    // which goes on inside its span to find whatever was written there after it was given up.
    TStep Step(uint64_t Position, uint32_t& Blocks, bool& Known, bool& Added);
    // Whether the record the last Step decoded is a URL or LEAK record whose address offset points
    // outside it (0 and 0x0BADF00D, which mean that it has none, aside) and that gave no entry. Where
    // details are kept, such a record gives an entry with no address instead.
    bool AddressOutside() const { return FAddressOutside; }

  private:
    // The length of the record at Position that is still its own, of the Available bytes it could hold:
    // where EndsAtRecordInside, it ends at the first record inside it.
    uint32_t OwnLength(uint64_t Position, bool EndsAtRecordInside, uint32_t Available);
    void KeepDetails(const uint8_t* Record, uint32_t Length, const char* Address, size_t AddressLength,
                     bool AddressIsAscii, bool Partial);

    TBlockFile& FFile;
    const TFileHeader& FHeader;
    uint32_t FCodePage;
    bool FAsciiAsIs; // whether plain ASCII bytes are their own characters in the code page
    uint32_t FSource;
    TUrlEntryStore& FEntries;
    bool FAddressOutside = false;
    std::wstring FText;                  // the widened address, its memory reused from record to record
    std::unique_ptr<uint8_t[]> FScratch; // for a record larger than the read-ahead window; it only grows
    uint32_t FScratchSize = 0;
    // A text of the record's code page, or one already in UTF-16, as a view the store can copy: the bytes
    // themselves where they are plain ASCII, else units in the buffers of detail Which.
    TUrlText TextView(std::string_view Bytes, size_t Which);
    template <typename TChar> TUrlText TextView(std::basic_string_view<TChar> Units, size_t Which);
    std::u16string FTitle; // memory reused from record to record
    std::wstring FAddress, FWidened;
    std::basic_string<unsigned char> FNarrow[TEntryDetails::TextCount];
    std::basic_string<TWideUnit> FWide[TEntryDetails::TextCount];
};
