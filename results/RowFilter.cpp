#include "RowFilter.h"

#include <windows.h>

#include <algorithm>
#include <string_view>

#include <emmintrin.h>

#include "reader/UrlOrder.h"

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

void TRowFilter::Reset(const TUrlEntryStore& Rows) {
    Clear();
    if (Rows.empty())
        return;
    size_t Units = 0;
    for (const TUrlEntry& Entry : Rows)
        Units += Entry.Url.size() + 1;
    FShown.assign(Rows.size(), 1);
    // A byte a unit while every lowered address keeps below U+0100, as plain ASCII and the accented
    // letters of Western names do; the first that does not starts the copy over in full. A zero inside
    // an address (the reader leaves none) becomes a unit no filter text holds, since zeros part the rows.
    FNarrow.Units.reset(new char[Units]);
    char* Narrow = FNarrow.Units.get();
    std::wstring Lowered, Buffer;
    for (const TUrlEntry& Entry : Rows) {
        const TUrlText& Url = Entry.Url;
        const TUrlText::TNarrow Bytes = Url.Bytes();
        if (Url.Narrow() &&
            std::all_of(Bytes.begin(), Bytes.end(), [](unsigned char c) { return c < 0x80 && c != 0; })) {
            Narrow = std::transform(Bytes.begin(), Bytes.end(), Narrow, [](unsigned char c) {
                return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            });
        } else {
            Lowered.resize(Url.size());
            LowerInto(Url.View(Buffer), Lowered.data());
            if (std::any_of(Lowered.begin(), Lowered.end(), [](wchar_t c) { return c >= 0x100 || c == 0; })) {
                FNarrow = {};
                break;
            }
            Narrow = std::transform(Lowered.begin(), Lowered.end(), Narrow,
                                    [](wchar_t c) { return static_cast<char>(c); });
        }
        *Narrow++ = 0;
    }
    if (FNarrow.Units) {
        FNarrow.Size = Units;
        return;
    }
    FWide.Units.reset(new wchar_t[Units]);
    wchar_t* Wide = FWide.Units.get();
    for (const TUrlEntry& Entry : Rows) {
        LowerInto(Entry.Url.View(Buffer), Wide);
        std::replace(Wide, Wide + Entry.Url.size(), L'\0', L'\xFFFF');
        Wide += Entry.Url.size();
        *Wide++ = 0;
    }
    FWide.Size = Units;
}

namespace {

// Where Needle (not empty) first starts in [From, To), or To, trying one place after another.
template <typename TUnit>
const TUnit* FindEach(const TUnit* From, const TUnit* To, std::basic_string_view<TUnit> Needle) {
    const size_t Rest = Needle.size() - 1;
    if (static_cast<size_t>(To - From) <= Rest)
        return To;
    const TUnit* const Last = To - Rest;
    for (const TUnit* At = From;; ++At) {
        At = std::find(At, Last, Needle[0]);
        if (At == Last)
            return To;
        if (std::equal(Needle.begin() + 1, Needle.end(), At + 1))
            return At;
    }
}

template <typename TUnit>
const TUnit* Find(const TUnit* From, const TUnit* To, std::basic_string_view<TUnit> Needle) {
    return FindEach(From, To, Needle);
}

// The same over bytes, sixteen places at a time: a place is looked at closely only when its first and
// its last byte both fit the needle's.
template <> const char* Find(const char* From, const char* To, std::string_view Needle) {
    const size_t Rest = Needle.size() - 1;
    if (static_cast<size_t>(To - From) <= Rest)
        return To;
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
            const char* Candidate = At + __builtin_ctz(Mask);
            if (Rest < 2 || std::equal(Needle.begin() + 1, Needle.end() - 1, Candidate + 1))
                return Candidate;
        }
    }
    return FindEach(At, To, Needle); // the last few places
}

// How many units in [From, To) are zero.
template <typename TUnit> size_t CountZeros(const TUnit* From, const TUnit* To) {
    return static_cast<size_t>(std::count(From, To, TUnit(0)));
}

template <> size_t CountZeros(const char* From, const char* To) {
    size_t Count = 0;
    const __m128i Zero = _mm_setzero_si128();
    for (; To - From >= 16; From += 16)
        Count += static_cast<size_t>(__builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(From)), Zero)))));
    return Count + static_cast<size_t>(std::count(From, To, '\0'));
}

} // namespace

// Finds the rows whose lowered address holds LowerText, marking them in Shown: among the rows matched
// before when the text holds the previous one, else in one search through the whole block, where the
// rows between two matches do not match.
template <typename TUnit>
void TRowFilter::Search(const TLowered<TUnit>& Lowered, const std::wstring& LowerText,
                        std::vector<TMatch>& Matches, std::vector<uint8_t>& Shown) const {
    std::basic_string<TUnit> Needle;
    for (const wchar_t c : LowerText) {
        if (sizeof(TUnit) == 1 && c >= 0x100)
            return; // a unit no address of a byte a unit holds
        Needle += static_cast<TUnit>(c);
    }
    const std::basic_string_view<TUnit> Sought = Needle;
    const TUnit ZeroUnit = 0;
    const std::basic_string_view<TUnit> Zero(&ZeroUnit, 1);
    const TUnit* const Text = Lowered.Units.get();
    const auto Match = [&](size_t Start, size_t Length, size_t Row) {
        Matches.push_back({Start, static_cast<uint32_t>(Row), static_cast<uint32_t>(Length)});
        Shown[Row] = 1;
    };
    if (!FText.empty() && LowerText.find(FText) != std::wstring::npos) {
        // A text that holds the previous one matches only what that one matched.
        Matches.reserve(FMatches.size());
        for (const TMatch& Before : FMatches) {
            const TUnit* const End = Text + Before.Start + Before.Length;
            if (Find(Text + Before.Start, End, Sought) != End)
                Match(Before.Start, Before.Length, Before.Row);
        }
        return;
    }
    Matches.reserve(Shown.size()); // untouched room costs no memory until it is used
    const TUnit* const End = Text + Lowered.Size;
    const TUnit* RowStart = Text;
    size_t Row = 0;
    for (const TUnit* At = Find(Text, End, Sought); At != End; At = Find(RowStart, End, Sought)) {
        if (const size_t Passed = CountZeros(RowStart, At)) {
            Row += Passed;
            RowStart = At;
            while (RowStart[-1] != 0)
                --RowStart;
        }
        const TUnit* const RowEnd = Find(At, End, Zero);
        Match(static_cast<size_t>(RowStart - Text), static_cast<size_t>(RowEnd - RowStart), Row);
        RowStart = RowEnd + 1;
        ++Row;
    }
}

void TRowFilter::Apply(const std::wstring& LowerText, const std::function<void(size_t, bool)>& Change) {
    // What each row shows under the new text is worked out first; then the rows are told of their
    // changes in their own order.
    std::vector<uint8_t> Shown(FShown.size(), LowerText.empty() ? 1 : 0);
    std::vector<TMatch> Matches;
    if (!LowerText.empty()) {
        if (FNarrow.Units)
            Search(FNarrow, LowerText, Matches, Shown);
        else if (FWide.Units)
            Search(FWide, LowerText, Matches, Shown);
    }
    for (size_t Row = 0; Row < Shown.size(); ++Row)
        if (Shown[Row] != FShown[Row])
            Change(Row, Shown[Row] != 0);
    FShown = std::move(Shown);
    FMatches = std::move(Matches);
    FText = LowerText;
}
