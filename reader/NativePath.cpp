#include "NativePath.h"

#include <cstdint>

#include "AnsiText.h"

namespace {

constexpr uint32_t EscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at Bytes[i] and its character, or 0 where none starts there:
// overlong forms, encoded surrogates and characters past U+10FFFF are not valid.
size_t ValidSequence(std::string_view Bytes, size_t i, uint32_t& c) {
    const auto b = static_cast<unsigned char>(Bytes[i]);
    size_t Extra;
    uint32_t Least;
    if (b < 0x80) {
        c = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        c = b & 0x1F, Extra = 1, Least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        c = b & 0x0F, Extra = 2, Least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        c = b & 0x07, Extra = 3, Least = 0x10000;
    } else {
        return 0;
    }
    if (i + Extra >= Bytes.size())
        return 0;
    for (size_t j = 1; j <= Extra; ++j) {
        const auto n = static_cast<unsigned char>(Bytes[i + j]);
        if ((n & 0xC0) != 0x80)
            return 0;
        c = c << 6 | (n & 0x3F);
    }
    if (c < Least || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
        return 0;
    return Extra + 1;
}

} // namespace

std::wstring NativePathToWide(std::string_view Bytes) {
    std::wstring Out;
    Out.reserve(Bytes.size());
    for (size_t i = 0; i < Bytes.size();) {
        uint32_t c;
        if (const size_t Length = ValidSequence(Bytes, i, c)) {
            AppendUtf16CodePoint(Out, c);
            i += Length;
        } else {
            Out += static_cast<wchar_t>(EscapeBase + static_cast<unsigned char>(Bytes[i]));
            ++i;
        }
    }
    return Out;
}

std::string WidePathToNative(std::wstring_view Path) {
    std::string Out;
    Out.reserve(Path.size());
    for (size_t i = 0; i < Path.size(); ++i) {
        uint32_t c = static_cast<uint32_t>(Path[i]) & 0xFFFF;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < Path.size()) {
            const uint32_t Low = static_cast<uint32_t>(Path[i + 1]) & 0xFFFF;
            if (Low >= 0xDC00 && Low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (Low - 0xDC00);
                ++i;
            }
        }
        if (c >= EscapeBase + 0x80 && c <= EscapeBase + 0xFF) {
            Out += static_cast<char>(c - EscapeBase); // a byte of the name that is not UTF-8
        } else {
            // Any other lone surrogate, which no name of this system holds, is U+FFFD.
            AppendUtf8CodePoint(Out, c >= 0xD800 && c < 0xE000 ? 0xFFFD : c);
        }
    }
    return Out;
}
