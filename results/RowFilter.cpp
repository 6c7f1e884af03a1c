#include "RowFilter.h"

#include <windows.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <system_error>

#include "reader/AsciiFold.h"
#include "reader/HelperThread.h"
#include "reader/Simd.h"

namespace {

// Text lower-cased into Out, as many units as Text has: plain ASCII (nearly every address) needs no
// call into the system, anything else goes through the locale's lower-casing.
void LowerInto(std::wstring_view Text, wchar_t* Out) {
    if (std::any_of(Text.begin(), Text.end(), [](wchar_t c) { return c >= 0x80; }))
        LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_LOWERCASE, Text.data(), static_cast<int>(Text.size()), Out,
                     static_cast<int>(Text.size()));
    else
        std::transform(Text.begin(), Text.end(), Out, FoldAscii);
}

} // namespace

std::wstring LowerCase(const std::wstring& Text) {
    std::wstring Out(Text.size(), L'\0');
    LowerInto(Text, Out.data());
    return Out;
}

namespace {

// The bytes unit c takes in the lowered block: as UTF-8 writes it, a zero as 0xC0 0x80.
size_t EncodedSize(uint32_t c) {
    return 1 + (c == 0) + (c >= 0x80) + (c >= 0x800);
}

size_t EncodedSize(const wchar_t* From, const wchar_t* To) {
    size_t Size = 0;
    for (; From != To; ++From)
        Size += EncodedSize(static_cast<uint32_t>(*From));
    return Size;
}

char* Encode(uint32_t c, char* Out) {
    if (c != 0 && c < 0x80) {
        *Out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *Out++ = static_cast<char>(0xC0 | c >> 6);
        *Out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *Out++ = static_cast<char>(0xE0 | c >> 12);
        *Out++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        *Out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return Out;
}

char* Encode(const wchar_t* From, const wchar_t* To, char* Out) {
    for (; From != To; ++From)
        Out = Encode(static_cast<uint32_t>(*From), Out);
    return Out;
}

bool IsAscii(const TUrlText& Url) {
    return Url.Narrow() && std::all_of(Url.Bytes().begin(), Url.Bytes().end(),
                                       [](unsigned char c) { return c < 0x80 && c != 0; });
}

// Lower-cases the addresses of a reading into the lowered block. Without linguistic rules the locale
// lower-cases each unit of the basic plane on its own, whatever stands beside it: so every unit from
// U+0080 on is lower-cased once, all of them in one call, and looked up from then on. A text holding
// half of a surrogate pair goes through the locale's lower-casing whole.
class TAddressLowering {
  public:
    // Writes Url lowered at Out, which has room for three bytes a unit, and returns the end.
    char* Write(const TUrlText& Url, char* Out) {
        return Url.Visit([&](auto Units) -> char* {
            const auto Half = [](uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; };
            if (std::any_of(Units.begin(), Units.end(), Half)) {
                FWhole.resize(Units.size());
                LowerInto(Url.View(FBuffer), FWhole.data());
                return Encode(FWhole.data(), FWhole.data() + FWhole.size(), Out);
            }
            if (!FUnits)
                MakeTable();
            for (const auto c : Units)
                Out = Encode(c < 0x80 ? FoldAscii(static_cast<wchar_t>(c)) : FUnits[c], Out);
            return Out;
        });
    }

  private:
    void MakeTable() {
        FUnits.reset(new wchar_t[0x10000]);
        for (unsigned c = 0; c < 0x10000; ++c) // halves of pairs stand apart: they are never looked up
            FUnits[c] = c >= 0xD800 && c <= 0xDFFF ? L' ' : static_cast<wchar_t>(c);
        LowerInto(std::wstring_view(FUnits.get() + 0x80, 0x10000 - 0x80), FUnits.get() + 0x80);
    }

    std::unique_ptr<wchar_t[]> FUnits; // by unit
    std::wstring FBuffer, FWhole;
};

// How many rows ahead the lowering asks for a text.
constexpr size_t PrefetchAhead = 16;

} // namespace

// Lowers the addresses of all of Rows into blocks of BlockBytes (or of one address's own where it takes
// more), each row followed by a zero, each block starting with a zero of its own. The last block gives
// back what it did not use.
std::vector<TRowFilter::TBlock> TRowFilter::Lower(const TUrlEntryStore& Rows, size_t BlockBytes) {
    std::vector<TBlock> Blocks;
    TAddressLowering Lowering;
    char* Out = nullptr;
    const char* End = nullptr;
    for (size_t Row = 0; Row < Rows.size(); ++Row) {
#ifdef ORDANEL_SSE2
        // The rows are in the order shown, their texts in the order read: a text asked for ahead is in
        // the cache by the time its row comes.
        if (Row + PrefetchAhead < Rows.size())
            _mm_prefetch(reinterpret_cast<const char*>(Rows[Row + PrefetchAhead].Url.Bytes().data()),
                         _MM_HINT_T0);
#endif
        const TUrlText& Url = Rows[Row].Url;
        const bool Ascii = IsAscii(Url);
        const size_t Most = (Ascii ? 1 : 3) * Url.size() + 1; // with its zero
        if (static_cast<size_t>(End - Out) < Most) {
            if (!Blocks.empty())
                Blocks.back().Used = static_cast<size_t>(Out - Blocks.back().Bytes.get());
            const size_t Size = std::max(BlockBytes, Most + 1);
            Blocks.push_back({std::unique_ptr<char[]>(new char[Size]), Row, 0});
            Out = Blocks.back().Bytes.get();
            End = Out + Size;
            *Out++ = 0;
        }
        if (Ascii)
            Out = std::transform(Url.Bytes().begin(), Url.Bytes().end(), Out,
                                 [](unsigned char c) { return static_cast<char>(FoldAscii(c)); });
        else
            Out = Lowering.Write(Url, Out);
        *Out++ = 0;
    }
    if (Blocks.empty())
        return Blocks;
    TBlock& Final = Blocks.back();
    Final.Used = static_cast<size_t>(Out - Final.Bytes.get());
    if (static_cast<size_t>(End - Out) > BlockBytes / 8) {
        std::unique_ptr<char[]> Bytes(new char[Final.Used]);
        std::memcpy(Bytes.get(), Final.Bytes.get(), Final.Used);
        Final.Bytes = std::move(Bytes);
    }
    return Blocks;
}

void TRowFilter::Reset(const TUrlEntryStore& Rows) {
    Clear();
    try {
        FShown.assign(Rows.size(), 1);
    } catch (...) {
        Clear();
        throw;
    }
    FRows = &Rows;
}

void TRowFilter::StartLowering() {
    const TUrlEntryStore* const Rows = FRows;
    if (!Rows)
        return;
    FRows = nullptr;
    if (Rows->size() >= TwoThreadsFrom) {
        try {
            FLoweringEnded = false;
            FLowering = THelperThread([this, Rows] {
                try {
                    FLoweredBlocks = Lower(*Rows, FBlockBytes);
                } catch (...) {
                    FLoweredBlocks.clear();
                    FLoweringFailed = true;
                }
                FLoweringEnded = true;
                if (OnLowered)
                    OnLowered();
            });
            return;
        } catch (const std::system_error&) {
            // no thread to be had: the rows are lowered here
        }
    }
    try {
        FBlocks = Lower(*Rows, FBlockBytes);
    } catch (...) {
        Clear();
        throw;
    }
}

bool TRowFilter::Ready() const {
    if (FRows)
        return FRows->size() < TwoThreadsFrom;
    return !FLowering.Joinable() || FLoweringEnded;
}

void TRowFilter::AwaitLowering() {
    if (!FLowering.Joinable())
        return;
    FLowering.Join();
    if (FLoweringFailed) {
        Clear();
        throw std::bad_alloc();
    }
    FBlocks = std::move(FLoweredBlocks);
    FLoweredBlocks.clear();
}

void TRowFilter::Clear() {
    FLowering.Join();
    FRows = nullptr;
    FBlocks.clear();
    FLoweredBlocks.clear();
    FLoweringFailed = false;
    std::vector<uint8_t>().swap(FShown);
    std::vector<TMatch>().swap(FMatches);
    std::vector<TMatch>().swap(FNext);
    FListed = false;
    FText.clear();
    FWithin = nullptr;
}

namespace {

// Where Needle (not empty) first starts in [From, To), or To, trying one place after another.
const char* FindEach(const char* From, const char* To, std::string_view Needle) {
    const size_t Rest = Needle.size() - 1;
    if (static_cast<size_t>(To - From) <= Rest)
        return To;
    const char* const Last = To - Rest;
    for (const char* At = From;; ++At) {
        At = std::find(At, Last, Needle[0]);
        if (At == Last)
            return To;
        if (std::equal(Needle.begin() + 1, Needle.end(), At + 1))
            return At;
    }
}

// The same sixteen places at a time (with SSE2): a place is looked at closely only when its first and its
// last byte both fit the needle's.
const char* Find(const char* From, const char* To, std::string_view Needle) {
    const size_t Rest = Needle.size() - 1;
    if (static_cast<size_t>(To - From) <= Rest)
        return To;
#ifdef ORDANEL_SSE2
    const char* const Last = To - Rest; // a match starts before Last
    const __m128i First = _mm_set1_epi8(Needle[0]);
    const __m128i Final = _mm_set1_epi8(Needle[Rest]);
    const char* At = From;
    for (; Last - At >= 16; At += 16) {
        const __m128i Starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(At));
        const __m128i Ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(At + Rest));
        auto Mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(Starts, First), _mm_cmpeq_epi8(Ends, Final))));
        for (; Mask; Mask &= Mask - 1) {
            const char* Candidate = At + std::countr_zero(Mask);
            if (Rest < 2 || std::equal(Needle.begin() + 1, Needle.end() - 1, Candidate + 1))
                return Candidate;
        }
    }
#else
    const char* const At = From;
#endif
    return FindEach(At, To, Needle); // the last few places (every place without SSE2)
}

// How many bytes in [From, To) are zero (sixteen at a time with SSE2).
size_t CountZeros(const char* From, const char* To) {
    size_t Count = 0;
#ifdef ORDANEL_SSE2
    const __m128i Zero = _mm_setzero_si128();
    for (; To - From >= 16; From += 16)
        Count += static_cast<size_t>(std::popcount(static_cast<unsigned>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(From)), Zero)))));
#endif
    return Count + static_cast<size_t>(std::count(From, To, '\0'));
}

} // namespace

// A row found: marked in Hit, and listed while the rows found are few enough to be worth keeping (an
// eighth of all rows at most). Past that, typing on searches every row again, which costs little more
// than going through so many.
void TRowFilter::Note(size_t Row, const char* Start, const TBlock& Block, std::vector<uint64_t>& Hit,
                      TListing& List) const {
    Hit[Row / 64] |= uint64_t{1} << (Row % 64);
    if (!List.On)
        return;
    if (List.Rows.size() >= ListedAtMost()) {
        List.On = false;
        List.Rows.clear();
        return;
    }
    List.Rows.push_back({static_cast<uint32_t>(Row), static_cast<uint32_t>(Start - Block.Bytes.get())});
}

// Searches the blocks [First, Last) through, in one pass over their bytes: the zeros between rows are
// counted as the needle is looked for, sixteen bytes at a time with SSE2, and once a row matches, the
// rest of it is passed over. The needle holds no zero, so that a match never reaches into the next row.
void TRowFilter::Scan(size_t First, size_t Last, std::string_view Needle, std::vector<uint64_t>& Hit,
                      TListing& List) const {
    const std::string_view Zero("", 1);
    for (size_t Index = First; Index < Last; ++Index) {
        const TBlock& Block = FBlocks[Index];
        const char* const End = Block.End();
        // Row starts at RowStart; every zero before At is counted, and none lies in [RowStart, At).
        const char* RowStart = Block.Begin();
        const char* At = RowStart;
        size_t Row = Block.FirstRow;
#ifdef ORDANEL_SSE2
        const size_t Rest = Needle.size() - 1;
        const __m128i FirstByte = _mm_set1_epi8(Needle[0]);
        const __m128i FinalByte = _mm_set1_epi8(Needle[Rest]);
        const __m128i ZeroByte = _mm_setzero_si128();
        while (static_cast<size_t>(End - At) >= 16 + Rest) {
            const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(At));
            const __m128i Ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(At + Rest));
            auto Zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(Bytes, ZeroByte)));
            auto Starts = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi8(Bytes, FirstByte), _mm_cmpeq_epi8(Ends, FinalByte))));
            // Each zero before a place ends a row: counted, and the next row starts after it.
            const auto PassZerosBefore = [&](unsigned Place) {
                if (const unsigned Before = Zeros & ((1u << Place) - 1)) {
                    Row += static_cast<size_t>(std::popcount(Before));
                    RowStart = At + (31 - std::countl_zero(Before)) + 1;
                    Zeros &= ~((1u << Place) - 1);
                }
            };
            bool RowRunsOn = false; // a matched row goes on past these sixteen bytes
            while (Starts) {
                const auto Place = static_cast<unsigned>(std::countr_zero(Starts));
                Starts &= Starts - 1;
                PassZerosBefore(Place);
                if (Rest >= 2 && !std::equal(Needle.begin() + 1, Needle.end() - 1, At + Place + 1))
                    continue;
                Note(Row, RowStart, Block, Hit, List);
                if (!Zeros) {
                    RowRunsOn = true;
                    break;
                }
                // The row ends here: the places up to its zero are passed over.
                const auto RowEnd = static_cast<unsigned>(std::countr_zero(Zeros));
                Zeros &= Zeros - 1;
                Starts &= ~((2u << RowEnd) - 1);
                ++Row;
                RowStart = At + RowEnd + 1;
            }
            if (RowRunsOn) {
                const char* const RowEnd = Find(At + 16, End, Zero);
                if (RowEnd == End) { // no row ends there: nothing further is read
                    At = End;
                    break;
                }
                ++Row;
                RowStart = At = RowEnd + 1;
                continue;
            }
            PassZerosBefore(16);
            At += 16;
        }
#endif
        // The last few bytes (every byte without SSE2): a place at a time.
        for (const char* Found = Find(At, End, Needle); Found != End; Found = Find(RowStart, End, Needle)) {
            if (const size_t Passed = CountZeros(At, Found)) {
                Row += Passed;
                RowStart = Found;
                while (RowStart[-1] != 0)
                    --RowStart;
            }
            const char* const RowEnd = Find(Found, End, Zero);
            Note(Row, RowStart, Block, Hit, List);
            RowStart = At = RowEnd + 1;
            ++Row;
        }
    }
}

// Finds the rows whose lowered address holds Needle: among the rows listed before when the text holds
// the previous one, else in one search through the blocks; many rows in two halves at once, the second
// half's rows marked and listed apart and then joined to the first's.
bool TRowFilter::Search(const std::wstring& LowerText, const std::string& Needle,
                        std::vector<uint64_t>& Hit) {
    const std::string_view Zero("", 1);
    FNext.clear();
    // Room for as many as are listed at most: pages of it that stay unused cost nothing.
    FNext.reserve(ListedAtMost());
    TListing List{FNext, true};
    const bool Narrowing = FListed && !FText.empty() && LowerText.find(FText) != std::wstring::npos;
    if (Narrowing) {
        // A text that holds the previous one matches only what that one matched.
        size_t BlockIndex = 0;
        for (const TMatch& Was : FMatches) {
            while (BlockIndex + 1 < FBlocks.size() && FBlocks[BlockIndex + 1].FirstRow <= Was.Row)
                ++BlockIndex;
            const TBlock& Block = FBlocks[BlockIndex];
            const char* const Start = Block.Bytes.get() + Was.At;
            const char* const End = Find(Start, Block.End(), Zero);
            if (Find(Start, End, Needle) != End)
                Note(Was.Row, Start, Block, Hit, List);
        }
        return List.On;
    }
    // Blocks from Split on are searched by a thread of its own, into marks and a list of its own.
    size_t Split = 0;
    THelperThread Helper;
    std::vector<uint64_t> SecondHit;
    std::vector<TMatch> SecondRows;
    TListing Second{SecondRows, true};
    bool SecondFailed = false;
    if (FShown.size() >= TwoThreadsFrom && FBlocks.size() >= 2) {
        SecondHit.assign(Hit.size(), 0);
        try {
            Helper = THelperThread([&, Middle = FBlocks.size() / 2] {
                try {
                    Scan(Middle, FBlocks.size(), Needle, SecondHit, Second);
                } catch (...) {
                    SecondFailed = true; // no memory for its list: this thread searches them again
                }
            });
            Split = FBlocks.size() / 2;
        } catch (const std::system_error&) {
            // no thread to be had: this one searches them all
        }
    }
    Scan(0, Split ? Split : FBlocks.size(), Needle, Hit, List);
    if (Split) {
        Helper.Join();
        if (SecondFailed) {
            Scan(Split, FBlocks.size(), Needle, Hit, List);
        } else {
            for (size_t Word = FBlocks[Split].FirstRow / 64; Word < Hit.size(); ++Word)
                Hit[Word] |= SecondHit[Word];
            if (List.On && Second.On && FNext.size() + SecondRows.size() <= ListedAtMost())
                FNext.insert(FNext.end(), SecondRows.begin(), SecondRows.end());
            else
                List.On = false;
        }
    }
    if (!List.On)
        FNext.clear();
    return List.On;
}

void TRowFilter::Apply(const std::wstring& LowerText, const std::function<void(size_t, bool)>& Change) {
    // What each row shows under the new text is worked out first; then the rows are told of their
    // changes in their own order. The rows listed for typing on are the text's alone.
    StartLowering();
    std::vector<uint64_t> Hit;
    bool Listed = false;
    if (!LowerText.empty()) {
        AwaitLowering();
        Hit.assign(FShown.size() / 64 + 1, 0);
        std::string Needle(EncodedSize(LowerText.data(), LowerText.data() + LowerText.size()), '\0');
        Encode(LowerText.data(), LowerText.data() + LowerText.size(), Needle.data());
        Listed = Search(LowerText, Needle, Hit);
        if (FAlso) {
            // Rows shown for another reason are not listed: typing on searches every row again.
            for (size_t Row = 0; Row < FShown.size(); ++Row)
                if (!(Hit[Row / 64] >> (Row % 64) & 1) && FAlso(Row))
                    Hit[Row / 64] |= uint64_t{1} << (Row % 64);
            Listed = false;
        }
    }
    // Sixty-four rows at a time: those whose state stays as it was are passed over in one step.
    const bool All = LowerText.empty();
    const size_t Count = FShown.size();
    uint8_t* const Was = FShown.data();
    const TWithin& Within = FWithin;
    for (size_t First = 0; First < Count; First += 64) {
        const size_t Last = std::min(Count, First + 64);
        const uint64_t Found = All ? ~uint64_t{0} : Hit[First / 64];
        if (!Within && Last - First == 64) {
            uint64_t Bytes[8];
            std::memcpy(Bytes, Was + First, 64);
            uint64_t Any = 0, Every = ~uint64_t{0};
            for (const uint64_t Eight : Bytes) {
                Any |= Eight;
                Every &= Eight;
            }
            if ((Found == 0 && Any == 0) || (Found == ~uint64_t{0} && Every == 0x0101010101010101u))
                continue;
        }
        for (size_t Row = First; Row < Last; ++Row) {
            bool Shown = (Found >> (Row - First) & 1) != 0;
            if (Shown && Within)
                Shown = Within(Row);
            if (Shown != (Was[Row] != 0)) {
                Was[Row] = Shown;
                Change(Row, Shown);
            }
        }
    }
    // The rows listed are kept while a text is typed, and their room with them; a cleared text lets it go.
    if (LowerText.empty()) {
        std::vector<TMatch>().swap(FMatches);
        std::vector<TMatch>().swap(FNext);
        FListed = false;
    } else {
        FMatches.swap(FNext);
        FListed = Listed;
    }
    FText = LowerText;
}
