#include "RowFilter.h"

#include <windows.h>

#include <algorithm>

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

void TRowFilter::Reset(const TUrlEntryStore& Store, const std::vector<const TUrlEntry*>& Rows) {
    if (Store.empty()) {
        Clear();
        return;
    }
    FMatches.clear();
    FText.clear();
    FShown.assign(Rows.size(), 1);
    FRowOf.resize(Store.size());
    for (size_t Row = 0; Row < Rows.size(); ++Row)
        FRowOf[static_cast<size_t>(Rows[Row] - &Store[0])] = static_cast<uint32_t>(Row);
    FStart.resize(Store.size() + 1);
    size_t Units = 0;
    for (size_t Entry = 0; Entry < Store.size(); ++Entry) {
        FStart[Entry] = Units;
        Units += Store[Entry].Url.size() + 1;
    }
    FStart[Store.size()] = Units;
    FLower.reset(new wchar_t[Units ? Units : 1]);
    for (size_t Entry = 0; Entry < Store.size(); ++Entry) {
        const std::wstring_view Url = Store[Entry].Url;
        wchar_t* Out = FLower.get() + FStart[Entry];
        LowerInto(Url, Out);
        Out[Url.size()] = 0;
    }
}

namespace {

// Where Needle (not empty) first occurs in [From, To), or To.
const wchar_t* Find(const wchar_t* From, const wchar_t* To, const std::wstring& Needle) {
    const size_t Rest = Needle.size() - 1;
    if (static_cast<size_t>(To - From) <= Rest)
        return To;
    const wchar_t* const Last = To - Rest;
    for (const wchar_t* At = From;; ++At) {
        At = std::find(At, Last, Needle[0]);
        if (At == Last)
            return To;
        if (std::equal(Needle.begin() + 1, Needle.end(), At + 1))
            return At;
    }
}

} // namespace

bool TRowFilter::Holds(size_t Entry, const std::wstring& Text) const {
    const wchar_t* const End = FLower.get() + FStart[Entry + 1] - 1;
    return Find(FLower.get() + FStart[Entry], End, Text) != End;
}

void TRowFilter::Apply(const std::wstring& LowerText, const std::function<void(size_t, bool)>& Change) {
    // What each row shows under the new text, worked out in the store's order; then the rows are
    // told of their changes in their own order.
    std::vector<uint8_t> Shown(FShown.size(), LowerText.empty() ? 1 : 0);
    std::vector<uint32_t> Matches;
    if (!LowerText.empty() && !FText.empty() && LowerText.find(FText) != std::wstring::npos) {
        // A text that holds the previous one matches only what that one matched.
        for (const uint32_t Entry : FMatches)
            if (Holds(Entry, LowerText)) {
                Matches.push_back(Entry);
                Shown[FRowOf[Entry]] = 1;
            }
    } else if (!LowerText.empty()) {
        // One search through all the addresses: the entries between two matches do not match.
        const wchar_t* const Text = FLower.get();
        const wchar_t* const End = Text + FStart.back();
        size_t Entry = 0;
        for (const wchar_t* At = Find(Text, End, LowerText); At != End;
             At = Find(Text + FStart[Entry], End, LowerText)) {
            const size_t Position = static_cast<size_t>(At - Text);
            while (FStart[Entry + 1] <= Position)
                ++Entry;
            Matches.push_back(static_cast<uint32_t>(Entry));
            Shown[FRowOf[Entry]] = 1;
            ++Entry;
        }
    }
    for (size_t Row = 0; Row < Shown.size(); ++Row)
        if (Shown[Row] != FShown[Row])
            Change(Row, Shown[Row] != 0);
    FShown = std::move(Shown);
    FMatches = std::move(Matches);
    FText = LowerText;
}
