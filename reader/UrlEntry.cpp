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

TUrlEntry& TUrlEntryStore::NewEntry(TUrlText Text) {
    // Room for the details first: once the entry is there, adding its details cannot fail.
    if (FKeepDetails && FDetails.size() == FDetails.capacity())
        FDetails.reserve(std::max(FEntries.capacity(), FDetails.size() + FDetails.size() / 2 + 16));
    TUrlEntry& Entry = FEntries.emplace_back();
    Entry.Url = Text;
    if (FKeepDetails)
        FDetails.emplace_back();
    return Entry;
}

TUrlEntry& TUrlEntryStore::Add(std::string_view Ascii) {
    unsigned char* At = TextRoom(Ascii.size());
    if (!Ascii.empty())
        std::memcpy(At, Ascii.data(), Ascii.size());
    return NewEntry(TUrlText(At, Ascii.size()));
}

template <typename TChar> TUrlText TUrlEntryStore::CopyUnits(std::basic_string_view<TChar> Text) {
    const bool Narrow =
        std::all_of(Text.begin(), Text.end(), [](TChar c) { return static_cast<uint32_t>(c) < 0x100; });
    if (Narrow) {
        unsigned char* At = TextRoom(Text.size());
        std::transform(Text.begin(), Text.end(), At, [](TChar c) { return static_cast<unsigned char>(c); });
        return TUrlText(At, Text.size());
    }
    auto* At = reinterpret_cast<TWideUnit*>(TextRoom(Text.size() * sizeof(TWideUnit)));
    std::transform(Text.begin(), Text.end(), At, [](TChar c) { return static_cast<TWideUnit>(c); });
    return TUrlText(At, Text.size());
}

TUrlEntry& TUrlEntryStore::Add(std::wstring_view Text) {
    return NewEntry(CopyUnits(Text));
}

namespace {

// A length with the top bit set is of a text kept two bytes a unit: the top bit of a byte where lengths
// are short, of a 32-bit word where they are not.
constexpr uint32_t ShortWide = 0x80, LongWide = 0x80000000u;
constexpr size_t ShortMost = 0x7F;

} // namespace

void TEntryDetails::AllTexts(TUrlText (&Out)[TextCount]) const {
    if (!Texts) {
        for (TUrlText& Text : Out)
            Text = TUrlText();
        return;
    }
    const size_t LengthSize = ShortLengths ? 1 : sizeof(uint32_t);
    size_t At = TextCount * LengthSize;
    for (size_t i = 0; i < TextCount; ++i) {
        uint32_t Length;
        bool Wide;
        if (ShortLengths) {
            Length = Texts[i] & ~ShortWide;
            Wide = (Texts[i] & ShortWide) != 0;
        } else {
            std::memcpy(&Length, Texts + i * sizeof Length, sizeof Length);
            Wide = (Length & LongWide) != 0;
            Length &= ~LongWide;
        }
        if (Wide) {
            At += At & 1;
            Out[i] = TUrlText(reinterpret_cast<const TWideUnit*>(Texts + At), Length);
            At += Length * sizeof(TWideUnit);
        } else {
            Out[i] = TUrlText(Texts + At, Length);
            At += Length;
        }
    }
}

TUrlText TEntryDetails::Text(size_t Which) const {
    TUrlText All[TextCount];
    AllTexts(All);
    return All[Which];
}

void TUrlEntryStore::KeepDetailTexts(TEntryDetails& Details,
                                     const TUrlText (&Texts)[TEntryDetails::TextCount]) {
    bool Any = false, Short = true;
    for (const TUrlText& Text : Texts) {
        Any = Any || !Text.empty();
        Short = Short && Text.size() <= ShortMost;
    }
    Details.Texts = nullptr;
    Details.ShortLengths = Short;
    if (!Any)
        return;
    // Records one after another often hold the same texts (one account, one cache folder): those share
    // the block kept for the first of them.
    if (FLastDetails.Texts && FLastDetails.ShortLengths == Short) {
        TUrlText Last[TEntryDetails::TextCount];
        FLastDetails.AllTexts(Last);
        if (std::equal(std::begin(Texts), std::end(Texts), std::begin(Last))) {
            Details.Texts = FLastDetails.Texts;
            return;
        }
    }
    const size_t LengthSize = Short ? 1 : sizeof(uint32_t);
    size_t Size = TEntryDetails::TextCount * LengthSize;
    for (const TUrlText& Text : Texts)
        Size += Text.Narrow() ? Text.size() : (Size & 1) + Text.size() * sizeof(TWideUnit);
    unsigned char* const First = TextRoom(Size); // at an even address
    size_t At = TEntryDetails::TextCount * LengthSize;
    for (size_t i = 0; i < TEntryDetails::TextCount; ++i) {
        const TUrlText& Text = Texts[i];
        const auto Length = static_cast<uint32_t>(Text.size());
        if (Short) {
            First[i] = static_cast<unsigned char>(Length | (Text.Narrow() ? 0 : ShortWide));
        } else {
            const uint32_t Stored = Length | (Text.Narrow() ? 0 : LongWide);
            std::memcpy(First + i * sizeof Stored, &Stored, sizeof Stored);
        }
        if (Text.Narrow()) {
            if (Length)
                std::memcpy(First + At, Text.Bytes().data(), Length);
            At += Length;
        } else {
            At += At & 1;
            std::memcpy(First + At, Text.Units().data(), Length * sizeof(TWideUnit));
            At += Length * sizeof(TWideUnit);
        }
    }
    Details.Texts = First;
    FLastDetails = Details;
}

TUrlEntryStore& TUrlEntryStore::operator=(TUrlEntryStore&& Other) noexcept {
    if (this != &Other) {
        FEntries = std::move(Other.FEntries);
        FDetails = std::move(Other.FDetails);
        FKeepDetails = Other.FKeepDetails;
        FLastDetails = Other.FLastDetails;
        FBlocks = std::move(Other.FBlocks);
        FFree = Other.FFree;
        FFreeBytes = Other.FFreeBytes;
        Other.Clear();
    }
    return *this;
}

// Whether details are kept stays as it is: the store goes on as it was set up.
void TUrlEntryStore::Clear() {
    FEntries.clear();
    FDetails.clear();
    FLastDetails = TEntryDetails();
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
    if (FKeepDetails || Other.FKeepDetails) {
        // Entries that came without details get absent ones.
        FDetails.resize(FEntries.size());
        if (Other.FDetails.size() >= Last)
            FDetails.insert(FDetails.end(), Other.FDetails.begin() + static_cast<std::ptrdiff_t>(First),
                            Other.FDetails.begin() + static_cast<std::ptrdiff_t>(Last));
        else
            FDetails.resize(FEntries.size() + (Last - First));
        FKeepDetails = true;
    }
    FEntries.insert(FEntries.end(), Other.FEntries.begin() + static_cast<std::ptrdiff_t>(First),
                    Other.FEntries.begin() + static_cast<std::ptrdiff_t>(Last));
    Other.Clear();
}

void TUrlEntryStore::Gather(std::vector<TUrlEntryStore>& Others, const std::vector<const TUrlEntry*>& Rows) {
    // Everything that can fail comes first.
    std::vector<const TUrlEntryStore*> Parts{this};
    size_t Blocks = FBlocks.size();
    bool Details = FKeepDetails;
    for (const TUrlEntryStore& Other : Others) {
        Parts.push_back(&Other);
        Blocks += Other.FBlocks.size();
        Details = Details || Other.FKeepDetails;
    }
    std::vector<TUrlEntry> Entries;
    Entries.reserve(Rows.size());
    // The rows lie all over the parts: each is asked for a few rows ahead, to be in the cache when
    // its turn comes.
    constexpr size_t Ahead = 16;
    for (size_t i = 0; i < Rows.size(); ++i) {
        if (i + Ahead < Rows.size())
            __builtin_prefetch(Rows[i + Ahead]);
        Entries.push_back(*Rows[i]);
    }
    std::vector<TEntryDetails> KeptDetails;
    if (Details) {
        const TDetailsOfParts Of(std::move(Parts));
        KeptDetails.reserve(Rows.size());
        for (const TUrlEntry* Row : Rows) {
            const TEntryDetails* Kept = Of.Of(*Row);
            KeptDetails.push_back(Kept ? *Kept : TEntryDetails{});
        }
    }
    FBlocks.reserve(Blocks);
    for (TUrlEntryStore& Other : Others) {
        for (std::unique_ptr<unsigned char[]>& Block : Other.FBlocks)
            FBlocks.push_back(std::move(Block));
        Other.Clear();
    }
    FEntries = std::move(Entries);
    FDetails = std::move(KeptDetails);
    FKeepDetails = Details;
}

void TUrlEntryStore::Reorder(const std::vector<size_t>& Order) {
    // Every entry once: the entries move where they lie, one cycle of places after another, so that a
    // million of them need no second array, whose fresh pages would cost more than the moves.
    if (Order.size() == FEntries.size() && (FDetails.empty() || FDetails.size() == FEntries.size())) {
        std::vector<bool> Placed(Order.size()); // made before anything moves: a failure changes nothing
        bool Whole = true;
        for (const size_t Index : Order) {
            if (Index >= Placed.size() || Placed[Index]) {
                Whole = false;
                break;
            }
            Placed[Index] = true;
        }
        if (Whole) {
            Placed.assign(Order.size(), false);
            const bool Details = !FDetails.empty();
            for (size_t Start = 0; Start < Order.size(); ++Start) {
                if (Placed[Start])
                    continue;
                const TUrlEntry Held = FEntries[Start];
                const TEntryDetails HeldDetails = Details ? FDetails[Start] : TEntryDetails{};
                for (size_t Place = Start;;) {
                    Placed[Place] = true;
                    const size_t From = Order[Place];
                    if (From == Start) {
                        FEntries[Place] = Held;
                        if (Details)
                            FDetails[Place] = HeldDetails;
                        break;
                    }
                    FEntries[Place] = FEntries[From];
                    if (Details)
                        FDetails[Place] = FDetails[From];
                    Place = From;
                }
            }
            return;
        }
    }
    std::vector<TUrlEntry> Entries;
    Entries.reserve(Order.size());
    for (const size_t Index : Order)
        Entries.push_back(FEntries[Index]);
    std::vector<TEntryDetails> Details;
    if (!FDetails.empty()) {
        Details.reserve(Order.size());
        for (const size_t Index : Order)
            Details.push_back(FDetails[Index]);
    }
    FEntries = std::move(Entries);
    FDetails = std::move(Details);
}
