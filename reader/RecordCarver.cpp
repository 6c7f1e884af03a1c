#include "RecordCarver.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "BlockFile.h"
#include "RecordLayout.h"

using namespace layout;
using carving::LeastTextOffset;
using carving::MostBlocks;

namespace {

// The signature and the block count of a record carving could take: the header alone, tested at every
// boundary before anything else of the bytes is looked at.
bool CarvableHeader(const uint8_t* Header) {
    const TRecordKind Kind = KindOf(Header);
    if (Kind == TRecordKind::None || Kind == TRecordKind::Hash)
        return false;
    const uint32_t Blocks = Le32(Header + 4);
    return Blocks >= 1 && Blocks <= MostBlocks;
}

// Tab, line feed and carriage return are the control characters an address may hold; DEL is one too.
bool IsControlByte(uint8_t Byte) {
    return (Byte < 0x20 && Byte != '\t' && Byte != '\n' && Byte != '\r') || Byte == 0x7F;
}

} // namespace

bool IsCarvableRecord(const uint8_t* Record, uint64_t Available) {
    if (Available < HeaderSize || !CarvableHeader(Record))
        return false;
    const uint32_t Size = Le32(Record + 4) * BlockSize;
    if (Size > Available)
        return false;
    uint32_t TextAt = RedirectTextAt;
    if (KindOf(Record) != TRecordKind::Redirect) {
        TextAt = Le32(Record + TextOffsetAt);
        if (TextAt < LeastTextOffset || TextAt >= Size)
            return false;
    }
    const auto* First = Record + TextAt;
    const auto* Zero = static_cast<const uint8_t*>(std::memchr(First, 0, Size - TextAt));
    if (!Zero || Zero == First)
        return false;
    return std::none_of(First, Zero, IsControlByte);
}

TIndexFileKind KindOfStoredAddress(const char* Address, size_t Length) {
    // The marks that tell the kind ("Visited:", "Cookie:", ":YYYYMMDDYYYYMMDD:") are ASCII, near the start.
    constexpr size_t Enough = 64;
    wchar_t Start[Enough];
    const size_t Taken = std::min(Length, Enough);
    std::transform(Address, Address + Taken, Start,
                   [](char c) { return static_cast<wchar_t>(static_cast<unsigned char>(c)); });
    return KindOfIndexFile(L"", std::wstring_view(Start, Taken));
}

TRecordCarver::TRecordCarver(TBlockFile& File, uint32_t CodePage, TUrlEntryStore& Entries)
    : FFile(File), FHeader(TFileHeader::ForCarving()), FEntries(Entries),
      FWalker(File, FHeader, CodePage, 0, Entries) {}

uint64_t TRecordCarver::Carve(uint64_t First, uint64_t Last, const TGoOn& GoOn) {
    const uint64_t End = std::min({Last, FFile.Size(), TUrlEntry::MostOffset + 1});
    uint64_t Position = First;
    uint64_t Ask = First + AskEvery;
    while (Position < End) {
        if (Position >= Ask) {
            if (GoOn && !GoOn(Position))
                return Position;
            Ask = Position + AskEvery;
        }
        // Every boundary whose header the read-ahead window holds is looked at where it lies.
        uint32_t Got;
        const uint8_t* Bytes = FFile.PeekAhead(Position, HeaderSize, Got);
        if (Got < HeaderSize)
            return std::min(Position + Got, End); // the bytes end here, or could not be read further
        const uint64_t Stop = std::min({End, Ask, Position + Got - HeaderSize + 1});
        uint64_t At = Position;
        while (At < Stop && !CarvableHeader(Bytes + (At - Position)))
            At += BlockSize;
        Position = At;
        if (At < Stop) {
            TryRecord(At);
            Position += BlockSize;
        }
    }
    return std::min(Position, End);
}

void TRecordCarver::TryRecord(uint64_t Position) {
    const uint32_t Size = [&] {
        uint32_t Got;
        return Le32(FFile.Peek(Position, HeaderSize, Got) + 4) * BlockSize;
    }();
    const uint64_t InFile = FFile.Size() - Position;
    uint32_t Got;
    const uint8_t* Record =
        FFile.Peek(Position, static_cast<uint32_t>(std::min<uint64_t>(Size, InFile)), Got);
    if (!IsCarvableRecord(Record, Got))
        return;
    const uint32_t TextAt =
        KindOf(Record) == TRecordKind::Redirect ? RedirectTextAt : Le32(Record + TextOffsetAt);
    const auto* Address = reinterpret_cast<const char*>(Record + TextAt);
    const TIndexFileKind Kind = KindOfStoredAddress(Address, std::strlen(Address));

    // Decoded as the file reading decodes it, from the bytes the window holds: the same clean-up, code
    // page and details.
    const size_t Before = FEntries.size();
    uint32_t Blocks;
    bool Known, Added;
    FWalker.Step(Position, Blocks, Known, Added);
    if (!Added)
        return;
    TUrlEntry& Entry = FEntries.back();
    if (Entry.Url.empty()) {
        FEntries.Truncate(Before); // nothing is left of the address after the clean-up
        return;
    }
    Entry.Source = static_cast<uint32_t>(Kind);
}
