#include "UrlEntry.h"

#include <algorithm>

template <typename TChar> TUrlEntry& TUrlEntryStore::AddText(std::basic_string_view<TChar> Text) {
    if (FFreeUnits < Text.size()) {
        // A text longer than a block gets a block of its own size.
        const size_t Units = std::max(BlockUnits, Text.size());
        // Owned before the list grows: a list that cannot grow must not leave the block behind.
        std::unique_ptr<wchar_t[]> Block(new wchar_t[Units]);
        FBlocks.push_back(std::move(Block));
        FFree = FBlocks.back().get();
        FFreeUnits = Units;
    }
    wchar_t* At = FFree;
    if (!Text.empty())
        std::copy(Text.begin(), Text.end(), At);
    FFree += Text.size();
    FFreeUnits -= Text.size();
    TUrlEntry& Entry = FEntries.emplace_back();
    Entry.Url = std::wstring_view(At, Text.size());
    return Entry;
}

template TUrlEntry& TUrlEntryStore::AddText(std::wstring_view Text);
template TUrlEntry& TUrlEntryStore::AddText(std::string_view Text);

TUrlEntryStore& TUrlEntryStore::operator=(TUrlEntryStore&& Other) noexcept {
    if (this != &Other) {
        FEntries = std::move(Other.FEntries);
        FBlocks = std::move(Other.FBlocks);
        FFree = Other.FFree;
        FFreeUnits = Other.FFreeUnits;
        Other.Clear();
    }
    return *this;
}

void TUrlEntryStore::Clear() {
    FEntries.clear();
    FBlocks.clear();
    FFree = nullptr;
    FFreeUnits = 0;
}

void TUrlEntryStore::Append(TUrlEntryStore&& Other, size_t First, size_t Last) {
    // The blocks first: entries must never be here without the texts they refer to.
    FBlocks.reserve(FBlocks.size() + Other.FBlocks.size());
    for (std::unique_ptr<wchar_t[]>& Block : Other.FBlocks)
        FBlocks.push_back(std::move(Block));
    Other.FBlocks.clear();
    FEntries.insert(FEntries.end(), Other.FEntries.begin() + static_cast<std::ptrdiff_t>(First),
                    Other.FEntries.begin() + static_cast<std::ptrdiff_t>(Last));
    Other.Clear();
}

void TUrlEntryStore::Reorder(const std::vector<size_t>& Order) {
    std::vector<TUrlEntry> Entries;
    Entries.reserve(Order.size());
    for (const size_t Index : Order)
        Entries.push_back(FEntries[Index]);
    FEntries = std::move(Entries);
}
