#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reader/UrlEntry.h"

// Which rows of a reading the filter text shows. Every address is lower-cased once per reading, row
// after row, each followed by a zero so that no match runs from one into the next: a byte a unit for
// every row whose lowered address keeps below U+0100 (plain ASCII and Western accented letters), two
// bytes a unit in a block of their own for the other rows. A change of the filter then costs one pass
// over the addresses at most; typing that extends the text searches only the addresses it matched
// before; clearing it shows every row without searching.
class TRowFilter {
public:
    // Starts over with the entries of Rows, entry i shown as row i, every row shown.
    void Reset(const TUrlEntryStore& Rows);
    // No rows at all.
    void Clear() { *this = TRowFilter(); }
    // Sets the filter text, lower-cased by the caller (empty: show all). Change is told, in row order,
    // of every row whose state changes, with its index and whether it is now shown.
    void Apply(const std::wstring& LowerText, const std::function<void(size_t Row, bool Shown)>& Change);

private:
    // A matched row and where its address lies in the lowered block.
    struct TMatch {
        size_t Start;
        uint32_t Row;
        uint32_t Length;
    };
    template <typename TUnit> struct TLowered {
        std::unique_ptr<TUnit[]> Units;
        size_t Size = 0;
    };
    template <typename TUnit>
    void Search(const TLowered<TUnit>& Lowered, const std::vector<uint32_t>* RowOf, const std::wstring& LowerText,
                const std::vector<TMatch>& Before, std::vector<TMatch>& Matches, std::vector<uint8_t>& Shown) const;

    TLowered<char> FNarrow; // every row, empty where the lowered address does not keep below U+0100
    TLowered<wchar_t> FWide; // the rows whose lowered address does not
    std::vector<uint32_t> FWideRows; // the row of each address in FWide
    std::vector<uint8_t> FShown; // by row
    std::vector<TMatch> FMatches, FWideMatches; // the rows matched in each block, while the text is not empty
    std::wstring FText;
};

// Locale lower-casing, unit for unit, as the filter compares addresses.
std::wstring LowerCase(const std::wstring& Text);
