#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Conversions between the single-byte text index.dat files hold and the UTF-16 the program works in.
// CodePage 0 means the system's ANSI code page on Windows, and Windows-1252 elsewhere.
std::wstring AnsiToUtf16(const char* Bytes, size_t Length, uint32_t CodePage = 0);
// The same into Out, whose memory is reused from call to call.
void AnsiToUtf16(const char* Bytes, size_t Length, uint32_t CodePage, std::wstring& Out);

// True when text in this code page (a Windows code page number, not 0) can be converted here.
bool CanDecodeCodePage(uint32_t CodePage);
// True when every byte below 0x80 stands for its ASCII character in this code page (0 as above), alone
// and in any sequence, so that plain ASCII text needs no conversion. So it is in the ANSI code pages and
// the other ASCII-based ones; not in EBCDIC, nor in UTF-7 or ISO-2022, where ASCII bytes shift state.
bool AsciiStandsForItself(uint32_t CodePage);

// Appends the UTF-8 of the character c (a code point up to U+10FFFF) to Out.
inline void AppendUtf8CodePoint(std::string& Out, uint32_t c) {
    if (c < 0x80) {
        Out += static_cast<char>(c);
    } else if (c < 0x800) {
        Out += static_cast<char>(0xC0 | (c >> 6));
        Out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        Out += static_cast<char>(0xE0 | (c >> 12));
        Out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (c >> 18));
        Out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Appends the character c (a code point up to U+10FFFF) to Out as UTF-16: one unit, or a surrogate pair.
inline void AppendUtf16CodePoint(std::wstring& Out, uint32_t c) {
    if (c >= 0x10000) {
        c -= 0x10000;
        Out += static_cast<wchar_t>(0xD800 + (c >> 10));
        Out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    } else {
        Out += static_cast<wchar_t>(c);
    }
}

// UTF-16 code units (held in wchar_t on every platform) to and from UTF-8, for paths and output.
std::string Utf16ToUtf8(std::wstring_view Text);
// The same, appended to Out.
void AppendUtf8(std::string& Out, std::wstring_view Text);
std::wstring Utf8ToUtf16(const std::string& Text);
