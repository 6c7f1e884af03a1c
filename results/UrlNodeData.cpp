/*
 * Converts text between UTF-16 and the ANSI code page for the node record's short strings, which
 * call both functions.
 */
#include "UrlNodeData.h"

#include <windows.h>

#include "reader/AnsiText.h"

std::string ToAnsiShort(const std::wstring& Text, int MaxBytes) {
    const size_t Units = Text.size() < 255 ? Text.size() : 255;
    std::string Out;
    bool Ascii = true;
    for (size_t i = 0; i < Units && Ascii; ++i)
        Ascii = Text[i] < 0x80;
    if (Ascii) {
        // Units below 0x80 keep their value when narrowed, so this path needs no system call.
        Out.assign(Text.begin(), Text.begin() + static_cast<std::ptrdiff_t>(Units));
    } else {
        const int Need = WideCharToMultiByte(CP_ACP, 0, Text.data(), static_cast<int>(Units), nullptr, 0, nullptr, nullptr);
        Out.resize(static_cast<size_t>(Need > 0 ? Need : 0));
        if (Need > 0)
            WideCharToMultiByte(CP_ACP, 0, Text.data(), static_cast<int>(Units), Out.data(), Need, nullptr, nullptr);
    }
    // In a multi-byte code page 255 units can give more than 255 bytes, so the bytes are bounded
    // separately.
    if (Out.size() > static_cast<size_t>(MaxBytes))
        Out.resize(static_cast<size_t>(MaxBytes));
    return Out;
}

std::wstring FromAnsi(const char* Bytes, int Length) { return AnsiToUtf16(Bytes, static_cast<size_t>(Length)); }
