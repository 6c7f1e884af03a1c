/*
 * Turns wide text into UTF-8 fit for a message. Printable characters pass through, while control
 * characters and lone surrogates become backslash escapes, so that a path cannot break up the line
 * it is shown in.
 */
#include "MessageText.h"

#include <cstdint>

#include "reader/AnsiText.h"

namespace {

constexpr char HexDigits[] = "0123456789abcdef";

// Writes the highest digit first: 0x1B with two digits gives \x1b.
void AppendHexEscape(std::string& Out, char Kind, uint32_t Value, int Digits) {
    Out += '\\';
    Out += Kind;
    for (int Shift = 4 * (Digits - 1); Shift >= 0; Shift -= 4)
        Out += HexDigits[Value >> Shift & 0xF];
}

bool IsControl(uint32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

} // namespace

void AppendMessageText(std::string& Out, std::wstring_view Text) {
    for (size_t i = 0; i < Text.size(); ++i) {
        // Runs of printable ASCII, nearly all of a path, go in at once.
        size_t Run = i;
        // The subtraction is unsigned, so values below 0x20 wrap to huge ones and a single
        // comparison tests for 0x20 to 0x7E.
        while (Run < Text.size() && static_cast<uint32_t>(Text[Run]) - 0x20 < 0x5F)
            ++Run;
        if (Run > i) {
            for (size_t k = i; k < Run; ++k)
                Out += static_cast<char>(Text[k]);
            i = Run - 1;
            continue;
        }
        uint32_t c = static_cast<uint32_t>(Text[i]);
        // Joins a surrogate pair: D83D DE00 gives 0x1F600. A high surrogate without its partner
        // stays as it is and is escaped below.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < Text.size()) {
            const auto Low = static_cast<uint32_t>(Text[i + 1]);
            if (Low >= 0xDC00 && Low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (Low - 0xDC00);
                ++i;
            }
        }
        if (IsControl(c))
            AppendHexEscape(Out, 'x', c, 2);
        else if (c >= 0xDC80 && c < 0xDD00)
            AppendHexEscape(Out, 'x', c & 0xFF, 2); // a byte of a name that is not UTF-8
        else if (c >= 0xD800 && c < 0xE000)
            AppendHexEscape(Out, 'u', c, 4);
        else if (c > 0x10FFFF)
            AppendUtf8CodePoint(Out, 0xFFFD); // only a 32-bit wchar_t can hold one: no character
        else
            AppendUtf8CodePoint(Out, c);
    }
}

std::string MessageText(std::wstring_view Text) {
    std::string Out;
    Out.reserve(Text.size());
    AppendMessageText(Out, Text);
    return Out;
}
