#include "RowFilter.h"

#include <windows.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <string_view>

// SSE2 where the target has it (every x86-64), else the plain code beside each use of it.
#if defined(__SSE2__) || defined(_M_X64)
#define ORDANEL_SSE2 1
#include <emmintrin.h>
#endif

#include "reader/AsciiFold.h"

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

} // namespace

void TRowFilter::Reset(const TUrlEntryStore& Rows) {
    Clear();
    if (Rows.empty())
        return;
    // In one pass over the addresses, since they lie all over memory.
    const size_t BlockBytes = FBlockBytes;
    try {
        TAddressLowering Lowering;
        char* Out = nullptr;
        const char* End = nullptr;
        for (size_t Row = 0; Row < Rows.size(); ++Row) {
            const TUrlText& Url = Rows[Row].Url;
            const bool Ascii = IsAscii(Url);
            const size_t Most = (Ascii ? 1 : 3) * Url.size() + 1; // with its zero
            if (static_cast<size_t>(End - Out) < Most) {
                if (!FBlocks.empty())
                    FBlocks.back().Used = static_cast<size_t>(Out - FBlocks.back().Bytes.get());
                const size_t Size = std::max(BlockBytes, Most + 1);
                FBlocks.push_back({std::unique_ptr<char[]>(new char[Size]), Row, 0});
                Out = FBlocks.back().Bytes.get();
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
        // The last block gives back what it did not use.
        TBlock& Last = FBlocks.back();
        Last.Used = static_cast<size_t>(Out - Last.Bytes.get());
        if (static_cast<size_t>(End - Out) > BlockBytes / 8) {
            std::unique_ptr<char[]> Bytes(new char[Last.Used]);
            std::memcpy(Bytes.get(), Last.Bytes.get(), Last.Used);
            Last.Bytes = std::move(Bytes);
        }
        FShown.assign(Rows.size(), 1);
    } catch (...) {
        Clear();
        throw;
    }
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

// Finds the rows whose lowered address holds LowerText, marking them in Shown: among the rows matched
// before when the text holds the previous one, else in one search through the blocks, where the rows
// between two matches do not match.
void TRowFilter::Search(const std::wstring& LowerText, std::vector<TMatch>& Matches,
                        std::vector<uint8_t>& Shown) const {
    std::string Needle(EncodedSize(LowerText.data(), LowerText.data() + LowerText.size()), '\0');
    Encode(LowerText.data(), LowerText.data() + LowerText.size(), Needle.data());
    const std::string_view Zero("", 1);
    const auto Match = [&](const char* Start, size_t Length, size_t Row) {
        Matches.push_back({Start, static_cast<uint32_t>(Row), static_cast<uint32_t>(Length)});
        Shown[Row] = 1;
    };
    if (!FText.empty() && LowerText.find(FText) != std::wstring::npos) {
        // A text that holds the previous one matches only what that one matched.
        Matches.reserve(FMatches.size());
        for (const TMatch& Was : FMatches) {
            const char* const End = Was.Start + Was.Length;
            if (Find(Was.Start, End, Needle) != End)
                Match(Was.Start, Was.Length, Was.Row);
        }
        return;
    }
    Matches.reserve(Shown.size()); // untouched room costs no memory until used
    for (const TBlock& Block : FBlocks) {
        const char* const End = Block.End();
        const char* RowStart = Block.Begin();
        size_t Row = Block.FirstRow;
        for (const char* At = Find(RowStart, End, Needle); At != End; At = Find(RowStart, End, Needle)) {
            if (const size_t Passed = CountZeros(RowStart, At)) {
                Row += Passed;
                RowStart = At;
                while (RowStart[-1] != 0)
                    --RowStart;
            }
            const char* const RowEnd = Find(At, End, Zero);
            Match(RowStart, static_cast<size_t>(RowEnd - RowStart), Row);
            RowStart = RowEnd + 1;
            ++Row;
        }
    }
}

void TRowFilter::Apply(const std::wstring& LowerText, const std::function<void(size_t, bool)>& Change) {
    // What each row shows under the new text is worked out first; then the rows are told of their
    // changes in their own order. The matches kept for typing on are the text's alone.
    std::vector<uint8_t> Shown(FShown.size(), LowerText.empty() ? 1 : 0);
    std::vector<TMatch> Matches;
    if (!LowerText.empty())
        Search(LowerText, Matches, Shown);
    if (FWithin)
        for (size_t Row = 0; Row < Shown.size(); ++Row)
            Shown[Row] = Shown[Row] && FWithin(Row);
    for (size_t Row = 0; Row < Shown.size(); ++Row)
        if (Shown[Row] != FShown[Row])
            Change(Row, Shown[Row] != 0);
    FShown = std::move(Shown);
    FMatches = std::move(Matches);
    FText = LowerText;
}
