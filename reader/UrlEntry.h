#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "RecordValues.h"
#include "UrlText.h"

// The kind of record an address was found in.
enum TRecordType : uint32_t { rtUrl, rtLeak, rtRedirect };

// Whether the record's first block is in use, by the file's allocation table: unknown where that table
// does not agree with the file's header (a damaged or foreign-made file); carved where the record was
// found in bytes of any kind, with no allocation table to ask.
enum TRecordState : uint32_t { rsUnknown, rsAllocated, rsDeleted, rsCarved };

// One address found in an index.dat file. Its text lives in the text blocks of the store that holds the
// entry.
class TUrlEntry {
  public:
    TUrlText Url;
    double LastModified = 0; // date value: days since 30 December 1899; 0 means no time
    double LastAccessed = 0;
    // Where the record lies, for whoever must show it: the byte offset in its file (its low 32 bits here,
    // the rest in OffsetHigh: FileOffset() gives it whole), the file as an index into the reading's
    // Sources(), the record's kind and its allocation state, in eight bytes.
    uint32_t Offset = 0;
    uint32_t OffsetHigh : 8 = 0;
    uint32_t Source : 20 = 0;
    uint32_t Record : 2 = rtUrl;
    uint32_t State : 2 = rsUnknown;

    // The most files one reading holds, and the furthest offset in a file where an entry can be found.
    static constexpr uint32_t MostSources = uint32_t{1} << 20;
    static constexpr uint64_t MostOffset = (uint64_t{1} << 40) - 1;
    uint64_t FileOffset() const { return uint64_t{OffsetHigh} << 32 | Offset; }
    void SetFileOffset(uint64_t At) {
        Offset = static_cast<uint32_t>(At);
        OffsetHigh = static_cast<uint32_t>(At >> 32) & 0xFF;
    }
};

// What a URL or LEAK record holds beside its address, kept per entry only for an export that lists it:
// the window reads it again from the record instead. An empty text is an absent field.
// Its stored times are what the entry's date values are made from, kept whole for outputs that place them
// to the microsecond.
struct TEntryDetails : TRecordValues {
    bool ShortLengths = false; // how Texts gives the lengths: a byte each, or four
    bool NoAddress = false;    // the record's address could not be read: the entry's is none, not empty
    // The five texts together in the store's text blocks, so that a million entries cost one small
    // block each rather than four views: their lengths in units, the top bit set for a text kept two
    // bytes a unit, then the texts one after another, each one kept wide at an even place. Null: all empty.
    const unsigned char* Texts = nullptr;

    static constexpr size_t TextCount = 5;
    TUrlText Account() const { return Text(0); }
    TUrlText CacheFolder() const { return Text(1); }
    TUrlText CacheFile() const { return Text(2); }
    TUrlText Title() const { return Text(3); }
    TUrlText HttpHeaders() const { return Text(4); }
    TUrlText Text(size_t Which) const;
    // All five at once, in that order.
    void AllTexts(TUrlText (&Out)[TextCount]) const;
};

// The entries of one reading with their address texts, in a few large blocks instead of an object
// and a string each. A reading appends to it and hands it over whole; moving the store moves no text,
// so every entry's address stays where it is.
class TUrlEntryStore {
  public:
    TUrlEntryStore() = default;
    TUrlEntryStore(TUrlEntryStore&& Other) noexcept { *this = std::move(Other); }
    TUrlEntryStore& operator=(TUrlEntryStore&& Other) noexcept; // leaves Other empty
    TUrlEntryStore(const TUrlEntryStore&) = delete;
    TUrlEntryStore& operator=(const TUrlEntryStore&) = delete;

    // A new entry whose address is a copy of Text, UTF-16 code units (kept a byte a unit when all of
    // them are below U+0100).
    TUrlEntry& Add(std::wstring_view Text);
    // The same for an address of ASCII bytes, each a unit.
    TUrlEntry& Add(std::string_view Ascii);

    // Keeps details beside every entry from now on, for a reading whose export lists them.
    void KeepDetails() { FKeepDetails = true; }
    bool KeepsDetails() const { return FKeepDetails; }
    // The details of the entry added last; only while KeepsDetails().
    TEntryDetails& LastDetails() { return FDetails.back(); }
    // Keeps copies of an entry's details texts (account, cache folder, cache file, title) in Details.
    void KeepDetailTexts(TEntryDetails& Details, const TUrlText (&Texts)[TEntryDetails::TextCount]);
    // The details of an entry of this store; null where none are kept.
    const TEntryDetails* DetailsOf(const TUrlEntry& Entry) const {
        const size_t Index = static_cast<size_t>(&Entry - FEntries.data());
        return Index < FDetails.size() ? &FDetails[Index] : nullptr;
    }
    // Room for Extra more entries, growing by at least half again so that many small files do not
    // each move the whole list.
    void ReserveMore(size_t Extra) {
        if (FEntries.size() + Extra > FEntries.capacity())
            FEntries.reserve(std::max(FEntries.size() + Extra, FEntries.capacity() * 3 / 2));
        if (FKeepDetails && FDetails.size() + Extra > FDetails.capacity())
            FDetails.reserve(FEntries.capacity());
    }
    void Clear();
    // Moves Other's entries [First, Last) to the end of this store, with the text blocks that hold them;
    // leaves Other empty.
    void Append(TUrlEntryStore&& Other, size_t First, size_t Last);
    // Makes this store hold the entries Rows points to, in that order, with their details: every entry of
    // this store and of Others, each once. Takes Others' text blocks over and leaves them empty. All or
    // nothing: when it fails, every store stays as it was.
    void Gather(std::vector<TUrlEntryStore>& Others, const std::vector<const TUrlEntry*>& Rows);

    size_t size() const { return FEntries.size(); }
    bool empty() const { return FEntries.empty(); }
    TUrlEntry& operator[](size_t Index) { return FEntries[Index]; }
    const TUrlEntry& operator[](size_t Index) const { return FEntries[Index]; }
    TUrlEntry& back() { return FEntries.back(); }
    auto begin() { return FEntries.begin(); }
    auto end() { return FEntries.end(); }
    auto begin() const { return FEntries.begin(); }
    auto end() const { return FEntries.end(); }
    std::span<const TUrlEntry> All() const { return FEntries; }

    // Keeps the first Count entries (and every text block).
    void Truncate(size_t Count) {
        if (Count < FEntries.size())
            FEntries.erase(FEntries.begin() + static_cast<std::ptrdiff_t>(Count), FEntries.end());
        if (Count < FDetails.size())
            FDetails.erase(FDetails.begin() + static_cast<std::ptrdiff_t>(Count), FDetails.end());
    }
    // Puts the entries in the order given by indices into the present order; Order may leave some out.
    void Reorder(const std::vector<size_t>& Order);
    // Keeps the first of each run of neighbours that Same says are equal.
    template <typename TSame> void RemoveAdjacent(TSame Same);

  private:
    // Room for Bytes more bytes of text at an even address.
    unsigned char* TextRoom(size_t Bytes);
    template <typename TChar> TUrlText CopyUnits(std::basic_string_view<TChar> Text);
    TUrlEntry& NewEntry(TUrlText Text);

    static constexpr size_t BlockBytes = size_t{2} << 20;
    std::vector<TUrlEntry> FEntries;
    std::vector<TEntryDetails> FDetails; // one for each entry while FKeepDetails, else none
    bool FKeepDetails = false;
    TEntryDetails FLastDetails; // the last whose texts were copied: the next may share them
    std::vector<std::unique_ptr<unsigned char[]>> FBlocks;
    unsigned char* FFree = nullptr; // the unused rest of the last block
    size_t FFreeBytes = 0;
};

// The details of entries that lie in several stores (the parts of a reading not yet gathered into one).
class TDetailsOfParts {
  public:
    explicit TDetailsOfParts(std::vector<const TUrlEntryStore*> Parts) : FParts(std::move(Parts)) {}
    // The details of an entry of one of the parts; null where none are kept.
    const TEntryDetails* Of(const TUrlEntry& Entry) const {
        for (const TUrlEntryStore* Part : FParts)
            if (const std::span<const TUrlEntry> All = Part->All();
                !All.empty() && &Entry >= All.data() && &Entry < All.data() + All.size())
                return Part->DetailsOf(Entry);
        return nullptr;
    }

  private:
    std::vector<const TUrlEntryStore*> FParts;
};

template <typename TSame> void TUrlEntryStore::RemoveAdjacent(TSame Same) {
    size_t Kept = 0;
    for (size_t i = 0; i < FEntries.size(); ++i)
        if (Kept == 0 || !Same(FEntries[Kept - 1], FEntries[i])) {
            if (!FDetails.empty())
                FDetails[Kept] = FDetails[i];
            FEntries[Kept++] = FEntries[i];
        }
    FEntries.resize(Kept);
    if (!FDetails.empty())
        FDetails.resize(Kept);
}
