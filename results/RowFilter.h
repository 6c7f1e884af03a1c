#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reader/UrlEntry.h"

// Which rows of a reading the filter text shows. Every address is lower-cased once per reading into
// one block, row after row, each followed by a zero so that no match runs from one into the next: a
// byte a unit when every lowered address keeps below U+0100 (plain ASCII and Western accented
// letters), two otherwise. A change of the filter
// then costs one pass over the addresses at most; typing that extends the text searches only the
// addresses it matched before; clearing it shows every row without searching.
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
    void Search(const TLowered<TUnit>& Lowered, const std::wstring& LowerText, std::vector<TMatch>& Matches,
                std::vector<uint8_t>& Shown) const;

    TLowered<char> FNarrow; // when every lowered address keeps below U+0100
    TLowered<wchar_t> FWide; // otherwise
    std::vector<uint8_t> FShown; // by row
    std::vector<TMatch> FMatches; // the rows matched, while the text is not empty
    std::wstring FText;
};

// Locale lower-casing, unit for unit, as the filter compares addresses.
std::wstring LowerCase(const std::wstring& Text);
