#include "RecordWalker.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <type_traits>

#include "AddressPrefix.h"
#include "AnsiText.h"
#include "FileHeader.h"
#include "IndexTime.h"
#include "RecordLayout.h"
#include "Simd.h"

using namespace layout;

namespace {

// Wide text as it came from the code page, or plain ASCII bytes that stand for themselves in every one.
template <typename TChar>
TUrlEntry* AddCleanedText(TUrlEntryStore& Entries, std::basic_string_view<TChar> Text, uint64_t LastModified,
                          uint64_t LastAccessed) {
    using TUnit = std::make_unsigned_t<TChar>;
    size_t Last = Text.size();
    while (Last > 0 && static_cast<uint32_t>(static_cast<TUnit>(Text[Last - 1])) <= 32)
        --Last;
    size_t First = 0;
    while (First < Last && static_cast<uint32_t>(static_cast<TUnit>(Text[First])) <= 32)
        ++First;
    if (First == Last)
        return nullptr;
    Text = Text.substr(First, Last - First);

    // History records put the user's name before the address: "Visited: name@address".
    if (const TAddressPrefix Prefix = ParseAddressPrefix(Text);
        Prefix.NamesUserBeforeAddress() && Prefix.At != TAddressPrefix::npos)
        Text.remove_prefix(Prefix.At + 1);

    TUrlEntry& Entry = Entries.Add(Text);
    Entry.LastModified = IndexTimeToDateTime(LastModified);
    Entry.LastAccessed = IndexTimeToDateTime(LastAccessed);
    return &Entry;
}

// The length of the text at First: up to its zero byte, or all Most bytes when none of them is zero;
// Ascii tells whether every byte of it is below 0x80. Sixteen bytes at a time (eight without SSE2), never
// past the Most.
size_t TextLength(const char* First, size_t Most, bool& Ascii) {
#ifdef ORDANEL_SSE2
    unsigned High = 0; // a bit for each byte from 0x80 on met so far
    size_t i = 0;
    for (; i + 16 <= Most; i += 16) {
        const __m128i Chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(First + i));
        const auto Zeros =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(Chunk, _mm_setzero_si128())));
        const auto Highs = static_cast<unsigned>(_mm_movemask_epi8(Chunk));
        if (Zeros != 0) {
            const int Zero = std::countr_zero(Zeros);
            Ascii = (High | (Highs & ((1u << Zero) - 1))) == 0;
            return i + static_cast<size_t>(Zero);
        }
        High |= Highs;
    }
#else
    // The first zero byte is the lowest one whose top bit is set in Zeros: a borrow only runs on into the
    // bytes after it.
    static_assert(std::endian::native == std::endian::little, "the first byte is the word's lowest");
    constexpr uint64_t Ones = 0x0101010101010101u, Tops = 0x8080808080808080u;
    uint64_t High = 0; // the top bit of each byte from 0x80 on met so far
    size_t i = 0;
    for (; i + 8 <= Most; i += 8) {
        uint64_t Word;
        std::memcpy(&Word, First + i, 8);
        const uint64_t Zeros = (Word - Ones) & ~Word & Tops;
        if (Zeros != 0) {
            const int Zero = std::countr_zero(Zeros) / 8;
            Ascii = (High | (Word & Tops & ((uint64_t{1} << (8 * Zero)) - 1))) == 0;
            return i + static_cast<size_t>(Zero);
        }
        High |= Word & Tops;
    }
#endif
    for (; i < Most && First[i] != 0; ++i)
        High |= static_cast<unsigned char>(First[i]) & 0x80u;
    Ascii = High == 0;
    return i;
}

// Whether every byte is below 0x80, eight at a time.
bool IsAscii(std::string_view Bytes) {
    uint64_t High = 0;
    size_t i = 0;
    for (; i + 8 <= Bytes.size(); i += 8) {
        uint64_t Word;
        std::memcpy(&Word, Bytes.data() + i, 8);
        High |= Word;
    }
    for (; i < Bytes.size(); ++i)
        High |= static_cast<unsigned char>(Bytes[i]);
    return (High & 0x8080808080808080u) == 0;
}

} // namespace

TUrlEntry* AddCleanedUrl(TUrlEntryStore& Entries, std::wstring_view Text, uint64_t LastModified,
                         uint64_t LastAccessed) {
    return AddCleanedText(Entries, Text, LastModified, LastAccessed);
}

TRecordWalker::TRecordWalker(TBlockFile& File, const TFileHeader& Header, uint32_t CodePage, uint32_t Source,
                             TUrlEntryStore& Entries)
    : FFile(File), FHeader(Header), FCodePage(CodePage), FAsciiAsIs(AsciiStandsForItself(CodePage)),
      FSource(Source), FEntries(Entries) {}

TRecordWalker::~TRecordWalker() = default;

uint32_t TRecordWalker::OwnLength(uint64_t Position, bool EndsAtRecordInside, uint32_t Available) {
    if (!EndsAtRecordInside)
        return Available;
    // Looked for block by block before the record is read, so that a record claiming far more than is
    // its own costs no more than the blocks up to the record inside it.
    return DeletedRecordLength(Available, [&](uint32_t At) -> const uint8_t* {
        uint32_t Got;
        const uint8_t* Header = FFile.Peek(Position + At, HeaderSize, Got);
        return Got == HeaderSize ? Header : nullptr;
    });
}

template <typename TChar>
TUrlText TRecordWalker::TextView(std::basic_string_view<TChar> Units, size_t Which) {
    if (Units.empty())
        return TUrlText();
    if (std::all_of(Units.begin(), Units.end(), [](TChar c) { return static_cast<uint32_t>(c) < 0x100; })) {
        FNarrow[Which].assign(Units.begin(), Units.end());
        return TUrlText(FNarrow[Which].data(), FNarrow[Which].size());
    }
    FWide[Which].assign(Units.begin(), Units.end());
    return TUrlText(FWide[Which].data(), FWide[Which].size());
}

TUrlText TRecordWalker::TextView(std::string_view Bytes, size_t Which) {
    if (FAsciiAsIs && IsAscii(Bytes))
        return TUrlText(reinterpret_cast<const unsigned char*>(Bytes.data()), Bytes.size());
    AnsiToUtf16(Bytes.data(), Bytes.size(), FCodePage, FWidened);
    return TextView(std::wstring_view(FWidened), Which);
}

void TRecordWalker::KeepDetails(const uint8_t* Record, uint32_t Length, const char* Address,
                                size_t AddressLength, bool AddressIsAscii, bool Partial) {
    // The account is read from the address as stored; only addresses that can name one are widened for it.
    std::wstring_view Stored;
    if (!AddressIsAscii) {
        Stored = FText;
    } else {
        while (AddressLength > 0 && static_cast<unsigned char>(*Address) <= 32) {
            ++Address;
            --AddressLength;
        }
        if (AddressLength > 0 && (*Address == 'V' || *Address == 'C' || *Address == ':')) {
            FAddress.assign(Address, Address + AddressLength);
            Stored = FAddress;
        }
    }
    while (!Stored.empty() && static_cast<uint32_t>(Stored.front()) <= 32)
        Stored.remove_prefix(1);
    const TRawDetails R = DecodeRawDetails(Record, Length, FHeader, Stored, FTitle);
    const TRecordFields& F = R.Fields;
    TEntryDetails& Kept = FEntries.LastDetails();
    static_cast<TRecordValues&>(Kept) = F;
    Kept.Partial = Partial;
    const TUrlText Texts[TEntryDetails::TextCount] = {
        R.AddressAccount.empty() ? TextView(F.DataAccount, 0) : TextView(R.AddressAccount, 0),
        TextView(R.CacheFolder, 1), TextView(F.CacheFile, 2), TextView(F.Title, 3),
        TextView(F.HttpHeaders, 4)};
    FEntries.KeepDetailTexts(Kept, Texts);
}

TRecordWalker::TStep TRecordWalker::Step(uint64_t Position, uint32_t& Blocks, bool& Known, bool& Added) {
    Known = Added = FAddressOutside = false;
    uint32_t HeaderGot;
    const uint8_t* Header = FFile.Peek(Position, HeaderSize, HeaderGot);
    if (HeaderGot != HeaderSize)
        return TStep::End;
    const TRecordKind Kind = KindOf(Header);
    Known = Kind != TRecordKind::None;
    Blocks = Kind == TRecordKind::None ? 1 : Le32(Header + 4);
    // A record claiming no blocks would never move the walk: it is stepped over as one block.
    if (Blocks == 0)
        Blocks = 1;
    if (Position > TUrlEntry::MostOffset)
        return TStep::End;
    const uint64_t Size = uint64_t{Blocks} * BlockSize;
    const TRecordState State = Known ? FHeader.StateAt(Position) : rsUnknown;
    const uint64_t InFile = FFile.Size() > Position ? FFile.Size() - Position : 0;
    TStep Result = TStep::Next;
    if (State == rsDeleted) {
        Blocks = 1;
    } else if (Known && (Size > InFile || Size > 0xFFFFFFFFu)) {
        // More than the file holds, or than a record's size can say: taken as far as the file holds it,
        // and stepped over as one block, so that what follows is still found.
        Blocks = 1;
        Result = TStep::Damaged;
    }
    if (Kind != TRecordKind::Url && Kind != TRecordKind::Leak && Kind != TRecordKind::Redirect)
        return Result;

    // Only what the file holds is taken: a record that runs past the end yields what was read. The
    // record is decoded where it lies in the read-ahead window; one larger than the window is read into
    // the scratch buffer.
    // A deleted record, and one that claims more than the file holds, is one block long for the walk, which
    // finds whatever lies inside its span itself: it is read only up to the first record there. Read to
    // the end of the file instead, a file of such records would take a time that grows with the square
    // of its size.
    const auto Available = static_cast<uint32_t>(std::min<uint64_t>({Size, InFile, 0xFFFFFFFFu}));
    const uint32_t Want = OwnLength(Position, State == rsDeleted || Result == TStep::Damaged, Available);
    const uint8_t* Record; // Record[k] is the record's byte k
    uint32_t RecordEnd;
    if (Want <= FFile.WindowCapacity()) {
        Record = FFile.Peek(Position, Want, RecordEnd);
    } else {
        if (Want > FScratchSize) {
            FScratch.reset();
            FScratchSize = 0;
            FScratch.reset(new (std::nothrow) uint8_t[Want]);
            if (!FScratch)
                return TStep::OutOfMemory;
            FScratchSize = Want;
        }
        RecordEnd = FFile.Read(Position, FScratch.get(), Want);
        Record = FScratch.get();
    }

    // Where the entry's record lies and what it holds beside its address, where that is kept.
    const auto Place = [&](TUrlEntry& Entry, const char* Address, size_t AddressLength, bool AddressIsAscii) {
        Entry.SetFileOffset(Position);
        Entry.Source = FSource;
        Entry.Record = Kind == TRecordKind::Url ? rtUrl : Kind == TRecordKind::Leak ? rtLeak : rtRedirect;
        Entry.State = State;
        Added = true;
        if (FEntries.KeepsDetails() && Kind != TRecordKind::Redirect)
            KeepDetails(Record, RecordEnd, Address, AddressLength, AddressIsAscii,
                        State == rsDeleted && Want < Available);
    };
    // The text from Start up to its zero byte (or the record's end); the entry takes its own copy of what
    // is left after the clean-up. Plain ASCII, nearly every address, is widened as it is copied; other
    // text is widened from the code page into the walk's buffer first.
    auto Add = [&](uint32_t Start, uint64_t LastModified, uint64_t LastAccessed) {
        const auto* First = reinterpret_cast<const char*>(Record + Start);
        bool Ascii;
        const size_t Length = TextLength(First, RecordEnd - Start, Ascii);
        const bool AsIs = FAsciiAsIs && Ascii;
        TUrlEntry* Entry;
        if (AsIs) {
            Entry = AddCleanedText(FEntries, std::string_view(First, Length), LastModified, LastAccessed);
        } else {
            AnsiToUtf16(First, Length, FCodePage, FText);
            // A large record read into the scratch buffer is not looked at again unless its details are
            // kept: its bytes go before its widened text is copied, never held beside both.
            if (Record == FScratch.get() && FScratchSize > (1u << 20) && !FEntries.KeepsDetails()) {
                FScratch.reset();
                FScratchSize = 0;
            }
            Entry = AddCleanedUrl(FEntries, FText, LastModified, LastAccessed);
        }
        if (Entry)
            Place(*Entry, First, Length, AsIs);
    };

    if (Kind == TRecordKind::Redirect) {
        if (RecordEnd > RedirectTextAt)
            Add(RedirectTextAt, 0, 0);
    } else if (RecordEnd >= TextOffsetAt + 4) {
        const uint32_t TextOffset = Le32(Record + TextOffsetAt);
        const bool HasText = TextOffset != 0 && TextOffset != NoText;
        FAddressOutside = HasText && (TextOffset < HeaderSize || TextOffset >= Size);
        if (HasText && !FAddressOutside && TextOffset < RecordEnd) {
            Add(TextOffset, Le64(Record + LastModifiedAt), Le64(Record + LastAccessedAt));
        } else if (FAddressOutside && FEntries.KeepsDetails()) {
            // Its address cannot be read, but an export of details lists it all the same, with no address:
            // its times and other fields are there to be read.
            TUrlEntry& Entry = FEntries.Add(std::string_view());
            Entry.LastModified = IndexTimeToDateTime(Le64(Record + LastModifiedAt));
            Entry.LastAccessed = IndexTimeToDateTime(Le64(Record + LastAccessedAt));
            Place(Entry, nullptr, 0, true);
            FEntries.LastDetails().NoAddress = true;
            FAddressOutside = false; // listed, not passed over
        }
    }
    return Result;
}
