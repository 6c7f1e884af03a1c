#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reader/HelperThread.h"
#include "reader/UrlEntry.h"

// Which rows of a reading the filter text shows. Every address is lower-cased once per reading, row
// after row, each followed by a zero so that no match runs from one into the next, in a few large
// blocks. The lowered units are kept as bytes, each unit on its own in one to three bytes as UTF-8
// writes it (a zero unit as the two bytes 0xC0 0x80), so that a plain ASCII address takes a byte a unit
// and one with a few Cyrillic letters little more. The filter text is written the same way; since a
// unit's first byte is never one that continues another unit, the bytes of the text lie in an
// address's bytes exactly where its units lie in the address's units. A change of the filter then costs
// one pass over the addresses at most; typing that extends the text searches only the addresses it
// matched before, when they were few; clearing it shows every row without searching. Many rows are
// lowered on a thread of their own, one only, from the first Apply on: whoever shows the rows makes them
// first, and keeps a processor of its own to show them meanwhile.
class TRowFilter {
  public:
    // The lowered addresses go in blocks of BlockBytes, or of one address's own where it takes more.
    explicit TRowFilter(size_t BlockBytes = size_t{4} << 20) : FBlockBytes(BlockBytes) {}
    ~TRowFilter() { FLowering.Join(); }
    TRowFilter(const TRowFilter&) = delete;
    TRowFilter& operator=(const TRowFilter&) = delete;
    // Starts over with the entries of Rows, entry i shown as row i, every row shown. Rows are lowered
    // from the first Apply on, many of them on a thread of their own, so that whoever shows the rows
    // has the processors to itself until then and can show them meanwhile: Rows must stay as they are
    // until Clear, the next Reset or the filter's end, and the first search waits for the lowering.
    void Reset(const TUrlEntryStore& Rows);
    // No rows at all.
    void Clear();
    // Whether a row is to be shown besides matching the text.
    using TWithin = std::function<bool(size_t Row)>;
    // Narrows the rows further, from the next Apply on, to those Within keeps (unset: every row).
    void Narrow(TWithin Within) { FWithin = std::move(Within); }
    // Shows, from the next Apply on, the rows Also keeps as if their address held the text (unset: none):
    // rows the text names by something else than their address, such as their kind of file.
    void AlsoShow(TWithin Also) { FAlso = std::move(Also); }
    // Sets the filter text, lower-cased by the caller (empty: show all). Change is told, in row order,
    // of every row whose state changes, with its index and whether it is now shown.
    void Apply(const std::wstring& LowerText, const std::function<void(size_t Row, bool Shown)>& Change);
    // Whether a row is shown since the last Apply (every row after Reset).
    bool Shown(size_t Row) const { return FShown[Row] != 0; }
    // Whether an Apply with a text would search at once: false while the rows are being lowered on a
    // thread of their own (or are yet to be, and are many), which the search would wait for.
    bool Ready() const;
    // Told on the lowering's own thread as each lowering there ends, once, also when it failed: Ready is
    // then true. Set before the first Reset; it must not throw.
    std::function<void()> OnLowered;

  private:
    // A matched row and where its lowered address starts in its block.
    struct TMatch {
        uint32_t Row;
        uint32_t At;
    };
    // Rows one after another, each lowered address followed by a zero, after a zero of its own.
    struct TBlock {
        std::unique_ptr<char[]> Bytes;
        size_t FirstRow = 0;
        size_t Used = 0;
        const char* Begin() const { return Bytes.get() + 1; }
        const char* End() const { return Bytes.get() + Used; }
    };
    // Where a search lists the rows it finds, while it still does.
    struct TListing {
        std::vector<TMatch>& Rows;
        bool On;
    };
    // The rows whose lowered address holds Needle, marked in Hit, and listed in FNext while they are few;
    // whether all of them are listed there.
    bool Search(const std::wstring& LowerText, const std::string& Needle, std::vector<uint64_t>& Hit);
    void Scan(size_t First, size_t Last, std::string_view Needle, std::vector<uint64_t>& Hit,
              TListing& List) const;
    void Note(size_t Row, const char* Start, const TBlock& Block, std::vector<uint64_t>& Hit,
              TListing& List) const;
    // How many rows a search lists at most; past that, typing on searches every row again.
    size_t ListedAtMost() const { return FShown.size() / 8 + 16; }
    // The lowered addresses of all of Rows, in order.
    static std::vector<TBlock> Lower(const TUrlEntryStore& Rows, size_t BlockBytes);
    // Lowers the rows once after Reset: many of them on a thread of their own, few at once.
    void StartLowering();
    // Waits for a lowering on its own thread, and takes its blocks; throws when it failed.
    void AwaitLowering();

    size_t FBlockBytes;
    const TUrlEntryStore* FRows = nullptr; // until they are lowered
    std::vector<TBlock> FBlocks;           // every row's lowered address and its zero, in order
    // A lowering on its own thread, and what it leaves: touched by that thread alone until it is joined.
    THelperThread FLowering;
    std::vector<TBlock> FLoweredBlocks;
    bool FLoweringFailed = false;
    std::atomic<bool> FLoweringEnded{false}; // set by the lowering's thread as it ends
    std::vector<uint8_t> FShown;             // by row
    // The rows the text matched, in order, while the text is not empty and they are few enough to be
    // worth keeping (FListed); FNext is where the next search lists its own, kept to be used again.
    std::vector<TMatch> FMatches, FNext;
    bool FListed = false;
    std::wstring FText;
    TWithin FWithin, FAlso;
};

// Locale lower-casing, unit for unit, as the filter compares addresses.
std::wstring LowerCase(const std::wstring& Text);
