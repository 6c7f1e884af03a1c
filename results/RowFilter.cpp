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

namespace {

// How many bytes unit c takes in the lowered block, and its bytes written at Out.
size_t EncodedSize(wchar_t c) { return c == 0 ? 2 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3; }

size_t EncodedSize(const wchar_t* From, const wchar_t* To) {
    size_t Size = 0;
    for (; From != To; ++From)
        Size += EncodedSize(*From);
    return Size;
}

char* Encode(const wchar_t* From, const wchar_t* To, char* Out) {
    for (; From != To; ++From) {
        const auto c = static_cast<unsigned>(*From);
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
    }
    return Out;
}

} // namespace

void TRowFilter::Reset(const TUrlEntryStore& Rows) {
    Clear();
    if (Rows.empty())
        return;
    // Plain ASCII addresses (nearly all) are lowered straight into the block. The others are lowered
    // first, all together, into a passing buffer, to learn how many bytes they take.
    const auto IsAscii = [](const TUrlText& Url) {
        return Url.Narrow() && std::all_of(Url.Bytes().begin(), Url.Bytes().end(),
                                           [](unsigned char c) { return c < 0x80 && c != 0; });
    };
    std::vector<bool> Ascii(Rows.size());
    size_t OtherUnits = 0;
    for (size_t Row = 0; Row < Rows.size(); ++Row) {
        Ascii[Row] = IsAscii(Rows[Row].Url);
        OtherUnits += Ascii[Row] ? 0 : Rows[Row].Url.size();
    }
    std::unique_ptr<wchar_t[]> Others(new wchar_t[OtherUnits]);
    std::wstring Buffer;
    size_t Size = Rows.size(); // the zeros
    wchar_t* Other = Others.get();
    for (size_t Row = 0; Row < Rows.size(); ++Row) {
        const TUrlText& Url = Rows[Row].Url;
        if (Ascii[Row]) {
            Size += Url.size();
        } else {
            LowerInto(Url.View(Buffer), Other);
            Size += EncodedSize(Other, Other + Url.size());
            Other += Url.size();
        }
    }
    FLowered.reset(new char[Size]);
    FSize = Size;
    FShown.assign(Rows.size(), 1);
    char* Out = FLowered.get();
    Other = Others.get();
    for (size_t Row = 0; Row < Rows.size(); ++Row) {
        const TUrlText& Url = Rows[Row].Url;
        if (Ascii[Row]) {
            Out = std::transform(Url.Bytes().begin(), Url.Bytes().end(), Out,
                                 [](unsigned char c) { return static_cast<char>(FoldAscii(c)); });
        } else {
            Out = Encode(Other, Other + Url.size(), Out);
            Other += Url.size();
        }
        *Out++ = 0;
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

// The same sixteen places at a time: a place is looked at closely only when its first and its last
// byte both fit the needle's.
const char* Find(const char* From, const char* To, std::string_view Needle) {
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

// How many bytes in [From, To) are zero.
size_t CountZeros(const char* From, const char* To) {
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
void TRowFilter::Search(const std::wstring& LowerText, std::vector<TMatch>& Matches,
                        std::vector<uint8_t>& Shown) const {
    std::string Needle(EncodedSize(LowerText.data(), LowerText.data() + LowerText.size()), '\0');
    Encode(LowerText.data(), LowerText.data() + LowerText.size(), Needle.data());
    const std::string_view Zero("", 1);
    const char* const Text = FLowered.get();
    const auto Match = [&](size_t Start, size_t Length, size_t Row) {
        Matches.push_back({Start, static_cast<uint32_t>(Row), static_cast<uint32_t>(Length)});
        Shown[Row] = 1;
    };
    if (!FText.empty() && LowerText.find(FText) != std::wstring::npos) {
        // A text that holds the previous one matches only what that one matched.
        Matches.reserve(FMatches.size());
        for (const TMatch& Was : FMatches) {
            const char* const End = Text + Was.Start + Was.Length;
            if (Find(Text + Was.Start, End, Needle) != End)
                Match(Was.Start, Was.Length, Was.Row);
        }
        return;
    }
    Matches.reserve(Shown.size()); // untouched room costs no memory until used
    const char* const End = Text + FSize;
    const char* RowStart = Text;
    size_t Row = 0;
    for (const char* At = Find(Text, End, Needle); At != End; At = Find(RowStart, End, Needle)) {
        if (const size_t Passed = CountZeros(RowStart, At)) {
            Row += Passed;
            RowStart = At;
            while (RowStart[-1] != 0)
                --RowStart;
        }
        const char* const RowEnd = Find(At, End, Zero);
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
    if (!LowerText.empty() && FLowered)
        Search(LowerText, Matches, Shown);
    for (size_t Row = 0; Row < Shown.size(); ++Row)
        if (Shown[Row] != FShown[Row])
            Change(Row, Shown[Row] != 0);
    FShown = std::move(Shown);
    FMatches = std::move(Matches);
    FText = LowerText;
}
