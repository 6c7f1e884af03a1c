#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reader/UrlEntry.h"

// Which rows of a reading the filter text shows. Every address is lower-cased once per reading into
// one block, in the order the store holds them, so that making the copy and searching it walk memory
// front to back. A change of the filter then costs one pass over the addresses at most; typing that
// extends the text searches only the addresses it matched before; clearing it shows every row
// without searching.
class TRowFilter {
public:
    // Starts over with the entries of Store shown as Rows (each row an entry of Store), every row shown.
    void Reset(const TUrlEntryStore& Store, const std::vector<const TUrlEntry*>& Rows);
    // No rows at all.
    void Clear() { *this = TRowFilter(); }
    // Sets the filter text, lower-cased by the caller (empty: show all). Change is told, in row order,
    // of every row whose state changes, with its index and whether it is now shown.
    void Apply(const std::wstring& LowerText, const std::function<void(size_t Row, bool Shown)>& Change);

private:
    bool Holds(size_t Entry, const std::wstring& Text) const;

    // The lower-cased addresses one after another, each followed by a zero so that no match runs from
    // one into the next; entry i of the store starts at FStart[i] and is shown as row FRowOf[i].
    std::unique_ptr<wchar_t[]> FLower;
    std::vector<size_t> FStart;
    std::vector<uint32_t> FRowOf;
    std::vector<uint8_t> FShown;     // by row
    std::vector<uint32_t> FMatches;  // the entries matched, while the text is not empty
    std::wstring FText;
};

// Locale lower-casing, unit for unit, as the filter compares addresses.
std::wstring LowerCase(const std::wstring& Text);
