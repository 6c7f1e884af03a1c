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
    // A row whose lowered address keeps below U+0100 (plain ASCII, and Western accented letters) is
    // lowered into the block of bytes; any other into the block of wide units, and into the block of
    // bytes as an empty row, so that the zeros there still count every row. A zero inside an address
    // (the reader leaves none) keeps it out of the bytes, and in the wide block becomes a unit no
    // filter text holds, since zeros part the rows.
    std::wstring Lowered, Buffer;
    const auto IsAscii = [](const TUrlText& Url) {
        return std::all_of(Url.Bytes().begin(), Url.Bytes().end(),
                           [](unsigned char c) { return c < 0x80 && c != 0; });
    };
    const auto LowerWide = [&](const TUrlText& Url) {
        Lowered.resize(Url.size());
        LowerInto(Url.View(Buffer), Lowered.data());
    };
    std::vector<bool> InBytes(Rows.size());
    size_t NarrowUnits = 0, WideUnits = 0, WideRows = 0;
    for (size_t Row = 0; Row < Rows.size(); ++Row) {
        const TUrlText& Url = Rows[Row].Url;
        bool Narrow = Url.Narrow() && IsAscii(Url);
        if (Url.Narrow() && !Narrow) {
            LowerWide(Url);
            Narrow =
                std::all_of(Lowered.begin(), Lowered.end(), [](wchar_t c) { return c < 0x100 && c != 0; });
        }
        InBytes[Row] = Narrow;
        NarrowUnits += (Narrow ? Url.size() : 0) + 1;
        WideUnits += Narrow ? 0 : Url.size() + 1;
        WideRows += !Narrow;
    }
    FShown.assign(Rows.size(), 1);
    FNarrow.Units.reset(new char[NarrowUnits]);
    FNarrow.Size = NarrowUnits;
    if (WideRows > 0) {
        FWide.Units.reset(new wchar_t[WideUnits]);
        FWide.Size = WideUnits;
        FWideRows.reserve(WideRows);
    }
    char* Narrow = FNarrow.Units.get();
    wchar_t* Wide = FWide.Units.get();
    for (size_t Row = 0; Row < Rows.size(); ++Row) {
        const TUrlText& Url = Rows[Row].Url;
        if (!InBytes[Row]) {
            LowerInto(Url.View(Buffer), Wide);
            std::replace(Wide, Wide + Url.size(), L'\0', L'\xFFFF');
            Wide += Url.size();
            *Wide++ = 0;
            FWideRows.push_back(static_cast<uint32_t>(Row));
        } else if (IsAscii(Url)) {
            Narrow = std::transform(Url.Bytes().begin(), Url.Bytes().end(), Narrow,
                                    [](unsigned char c) { return static_cast<char>(FoldAscii(c)); });
        } else {
            LowerWide(Url);
            Narrow = std::transform(Lowered.begin(), Lowered.end(), Narrow,
                                    [](wchar_t c) { return static_cast<char>(c); });
        }
        *Narrow++ = 0;
    }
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

// The same over wide units, eight places at a time; each place found sets two bits of the mask.
template <> const wchar_t* Find(const wchar_t* From, const wchar_t* To, std::wstring_view Needle) {
    const size_t Rest = Needle.size() - 1;
    if (static_cast<size_t>(To - From) <= Rest)
        return To;
    const wchar_t* const Last = To - Rest; // a match starts before Last
    const __m128i First = _mm_set1_epi16(static_cast<short>(Needle[0]));
    const __m128i Final = _mm_set1_epi16(static_cast<short>(Needle[Rest]));
    const wchar_t* At = From;
    for (; Last - At >= 8; At += 8) {
        const __m128i Starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(At));
        const __m128i Ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(At + Rest));
        auto Mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(Starts, First), _mm_cmpeq_epi16(Ends, Final))));
        for (; Mask; Mask &= Mask - 1, Mask &= Mask - 1) {
            const wchar_t* Candidate = At + __builtin_ctz(Mask) / 2;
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

template <> size_t CountZeros(const wchar_t* From, const wchar_t* To) {
    size_t Count = 0;
    const __m128i Zero = _mm_setzero_si128();
    for (; To - From >= 8; From += 8)
        Count += static_cast<size_t>(__builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(
                     _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(From)), Zero))))) /
                 2;
    return Count + static_cast<size_t>(std::count(From, To, L'\0'));
}

} // namespace

// Finds the rows of one block whose lowered address holds LowerText, marking them in Shown: among the
// rows matched before when the text holds the previous one, else in one search through the whole
// block, where the rows between two matches do not match. RowOf gives the row of each of the block's
// rows, when it does not hold them all.
template <typename TUnit>
void TRowFilter::Search(const TLowered<TUnit>& Lowered, const std::vector<uint32_t>* RowOf,
                        const std::wstring& LowerText, const std::vector<TMatch>& Before,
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
        Matches.reserve(Before.size());
        for (const TMatch& Was : Before) {
            const TUnit* const End = Text + Was.Start + Was.Length;
            if (Find(Text + Was.Start, End, Sought) != End)
                Match(Was.Start, Was.Length, Was.Row);
        }
        return;
    }
    Matches.reserve(RowOf ? RowOf->size() : Shown.size()); // untouched room costs no memory until used
    const TUnit* const End = Text + Lowered.Size;
    const TUnit* RowStart = Text;
    size_t Row = 0; // among the block's rows
    for (const TUnit* At = Find(Text, End, Sought); At != End; At = Find(RowStart, End, Sought)) {
        if (const size_t Passed = CountZeros(RowStart, At)) {
            Row += Passed;
            RowStart = At;
            while (RowStart[-1] != 0)
                --RowStart;
        }
        const TUnit* const RowEnd = Find(At, End, Zero);
        Match(static_cast<size_t>(RowStart - Text), static_cast<size_t>(RowEnd - RowStart),
              RowOf ? (*RowOf)[Row] : Row);
        RowStart = RowEnd + 1;
        ++Row;
    }
}

void TRowFilter::Apply(const std::wstring& LowerText, const std::function<void(size_t, bool)>& Change) {
    // What each row shows under the new text is worked out first; then the rows are told of their
    // changes in their own order.
    std::vector<uint8_t> Shown(FShown.size(), LowerText.empty() ? 1 : 0);
    std::vector<TMatch> Matches, WideMatches;
    if (!LowerText.empty()) {
        if (FNarrow.Units)
            Search(FNarrow, nullptr, LowerText, FMatches, Matches, Shown);
        if (FWide.Units)
            Search(FWide, &FWideRows, LowerText, FWideMatches, WideMatches, Shown);
    }
    for (size_t Row = 0; Row < Shown.size(); ++Row)
        if (Shown[Row] != FShown[Row])
            Change(Row, Shown[Row] != 0);
    FShown = std::move(Shown);
    FMatches = std::move(Matches);
    FWideMatches = std::move(WideMatches);
    FText = LowerText;
}
