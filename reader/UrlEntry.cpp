#include "UrlEntry.h"

#include <algorithm>
#include <cstring>

unsigned char* TUrlEntryStore::TextRoom(size_t Bytes) {
    // Wide texts start at an even address; a byte of the block may go unused for that.
    const size_t Skip = reinterpret_cast<uintptr_t>(FFree) & 1;
    if (FFreeBytes < Bytes + Skip) {
        // A text longer than a block gets a block of its own size.
        const size_t Size = std::max(BlockBytes, Bytes);
        // Owned before the list grows: a list that cannot grow must not leave the block behind.
        std::unique_ptr<unsigned char[]> Block(new unsigned char[Size]);
        FBlocks.push_back(std::move(Block));
        FFree = FBlocks.back().get();
        FFreeBytes = Size;
    } else {
        FFree += Skip;
        FFreeBytes -= Skip;
    }
    unsigned char* At = FFree;
    FFree += Bytes;
    FFreeBytes -= Bytes;
    return At;
}

TUrlEntry& TUrlEntryStore::Add(std::string_view Ascii) {
    unsigned char* At = TextRoom(Ascii.size());
    if (!Ascii.empty())
        std::memcpy(At, Ascii.data(), Ascii.size());
    TUrlEntry& Entry = FEntries.emplace_back();
    Entry.Url = TUrlText(At, Ascii.size());
    return Entry;
}

TUrlEntry& TUrlEntryStore::Add(std::wstring_view Text) {
    const bool Narrow =
        std::all_of(Text.begin(), Text.end(), [](wchar_t c) { return static_cast<uint32_t>(c) < 0x100; });
    TUrlText Stored;
    if (Narrow) {
        unsigned char* At = TextRoom(Text.size());
        std::transform(Text.begin(), Text.end(), At, [](wchar_t c) { return static_cast<unsigned char>(c); });
        Stored = TUrlText(At, Text.size());
    } else {
        auto* At = reinterpret_cast<TWideUnit*>(TextRoom(Text.size() * sizeof(TWideUnit)));
        std::transform(Text.begin(), Text.end(), At, [](wchar_t c) { return static_cast<TWideUnit>(c); });
        Stored = TUrlText(At, Text.size());
    }
    TUrlEntry& Entry = FEntries.emplace_back();
    Entry.Url = Stored;
    return Entry;
}

TUrlEntryStore& TUrlEntryStore::operator=(TUrlEntryStore&& Other) noexcept {
    if (this != &Other) {
        FEntries = std::move(Other.FEntries);
        FBlocks = std::move(Other.FBlocks);
        FFree = Other.FFree;
        FFreeBytes = Other.FFreeBytes;
        Other.Clear();
    }
    return *this;
}

void TUrlEntryStore::Clear() {
    FEntries.clear();
    FBlocks.clear();
    FFree = nullptr;
    FFreeBytes = 0;
}

void TUrlEntryStore::Append(TUrlEntryStore&& Other, size_t First, size_t Last) {
    // The blocks first: entries must never be here without the texts they refer to.
    FBlocks.reserve(FBlocks.size() + Other.FBlocks.size());
    for (std::unique_ptr<unsigned char[]>& Block : Other.FBlocks)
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
