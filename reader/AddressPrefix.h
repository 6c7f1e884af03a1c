#pragma once
#include <algorithm>
#include <cstddef>
#include <string_view>

// What a stored address begins with, before the clean-up: history and cookie records put the account's
// name before the address ("Visited: user@http://...", ":2013031020130311: user@http://...",
// "Cookie:user@example.com/"). The one reading of those prefixes, for the clean-up, the account and the
// kind of file. Text is the stored address with the spaces and control characters before it trimmed.
struct TAddressPrefix {
    enum TKind {
        None,        // no prefix the browser writes
        Visited,     // "Visited:", the main history's
        HistorySpan, // ":YYYYMMDDYYYYMMDD:", a daily or weekly history file's: the two dates of its span
        OtherColon,  // any other text that begins with ':'
        Cookie,      // "Cookie:"
    };
    TKind Kind = None;
    size_t UserFrom = 0; // where the account's name would begin, just after the prefix
    size_t At = npos;    // the first '@' from UserFrom on; npos for none
    static constexpr size_t npos = static_cast<size_t>(-1);

    // Whether the clean-up takes what precedes the first '@' away: the history's prefixes, and any text
    // that begins with ':'. A cookie's address stays whole.
    bool NamesUserBeforeAddress() const {
        return Kind == Visited || Kind == HistorySpan || Kind == OtherColon;
    }
    // Whether the text between the prefix and the '@' is an account's name.
    bool NamesAccount() const {
        return (Kind == Visited || Kind == HistorySpan || Kind == Cookie) && At != npos;
    }
};

template <typename TChar> TAddressPrefix ParseAddressPrefix(std::basic_string_view<TChar> Text) {
    const auto Begins = [&](std::string_view Prefix) {
        return Text.size() >= Prefix.size() &&
               std::equal(Prefix.begin(), Prefix.end(), Text.begin(),
                          [](char a, TChar b) { return static_cast<TChar>(a) == b; });
    };
    const auto IsDigit = [](TChar c) { return c >= '0' && c <= '9'; };
    TAddressPrefix P;
    if (Begins("Visited:")) {
        P.Kind = TAddressPrefix::Visited;
        P.UserFrom = 8;
    } else if (Begins("Cookie:")) {
        P.Kind = TAddressPrefix::Cookie;
        P.UserFrom = 7;
    } else if (Text.size() >= 18 && Text[0] == ':' && Text[17] == ':' &&
               std::all_of(Text.begin() + 1, Text.begin() + 17, IsDigit)) {
        P.Kind = TAddressPrefix::HistorySpan;
        P.UserFrom = 18;
    } else if (!Text.empty() && Text[0] == ':') {
        P.Kind = TAddressPrefix::OtherColon;
        P.UserFrom = 1;
    }
    if (P.Kind != TAddressPrefix::None) {
        const size_t At = Text.find(static_cast<TChar>('@'), P.UserFrom);
        P.At = At == Text.npos ? TAddressPrefix::npos : At;
    }
    return P;
}
