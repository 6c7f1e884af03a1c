#include "AnsiText.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>

#include <cerrno>
#include <vector>
#endif

namespace {

// Plain ASCII is by far the common case in addresses and needs no table.
bool WidenAscii(const char* Bytes, size_t Length, std::wstring& Out) {
    Out.resize(Length);
    for (size_t i = 0; i < Length; ++i) {
        const auto c = static_cast<unsigned char>(Bytes[i]);
        if (c >= 0x80)
            return false;
        Out[i] = static_cast<wchar_t>(c);
    }
    return true;
}

// Windows-1252 bytes 0x80 to 0x9F; the five unassigned ones map to themselves as the system does.
constexpr char16_t Cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Into Out, whose memory is reused: a long text is never held twice.
void FromCp1252(const char* Bytes, size_t Length, std::wstring& Out) {
    Out.resize(Length);
    for (size_t i = 0; i < Length; ++i) {
        const auto c = static_cast<unsigned char>(Bytes[i]);
        Out[i] = static_cast<wchar_t>(c >= 0x80 && c < 0xA0 ? Cp1252High[c - 0x80] : c);
    }
}

#ifndef _WIN32
// iconv's name for a Windows code page number: most are "CP" and the number, a few go by a name.
std::string IconvName(uint32_t CodePage) {
    switch (CodePage) {
    case 65001:
        return "UTF-8";
    case 20127:
        return "ASCII";
    case 20866:
        return "KOI8-R";
    case 21866:
        return "KOI8-U";
    case 10000:
        return "MACINTOSH";
    case 51932:
        return "EUC-JP";
    case 54936:
        return "GB18030";
    default:
        if (CodePage >= 28591 && CodePage <= 28599)
            return "ISO-8859-" + std::to_string(CodePage - 28590);
        if (CodePage == 28603 || CodePage == 28605)
            return "ISO-8859-" + std::to_string(CodePage - 28590);
        return "CP" + std::to_string(CodePage);
    }
}

// One converter for the code page last asked for, kept open between the texts of a reading.
class TConverter {
  public:
    ~TConverter() { Close(); }
    iconv_t For(uint32_t CodePage) {
        if (CodePage != FCodePage) {
            Close();
            FHandle = iconv_open("UTF-16LE", IconvName(CodePage).c_str());
            FCodePage = CodePage;
        }
        if (FHandle != Invalid)
            iconv(FHandle, nullptr, nullptr, nullptr, nullptr); // back to the initial shift state
        return FHandle;
    }
    static inline const iconv_t Invalid = reinterpret_cast<iconv_t>(-1);

  private:
    void Close() {
        if (FHandle != Invalid)
            iconv_close(FHandle);
        FHandle = Invalid;
        FCodePage = 0;
    }
    iconv_t FHandle = Invalid;
    uint32_t FCodePage = 0;
};

thread_local TConverter Converter;

std::wstring FromCodePage(const char* Bytes, size_t Length, uint32_t CodePage) {
    iconv_t Cd = Converter.For(CodePage);
    if (Cd == TConverter::Invalid)
        return std::wstring(Length, L'\uFFFD'); // never reached through the exporter, which checks first
    // Through a small buffer, a piece at a time: a long text is held once, as the result, and never in a
    // second form beside it. Room is made for as many units as bytes, which is as many as most code pages
    // give.
    std::wstring Result;
    Result.reserve(Length);
    char Buffer[1 << 14];
    const auto Take = [&](const char* End) {
        for (const char* At = Buffer; At + 1 < End; At += 2)
            Result += static_cast<wchar_t>(static_cast<unsigned char>(At[0]) |
                                           static_cast<unsigned char>(At[1]) << 8);
    };
    char* In = const_cast<char*>(Bytes);
    size_t InLeft = Length;
    while (InLeft > 0) {
        char* OutPtr = Buffer;
        size_t OutLeft = sizeof Buffer;
        const bool Done = iconv(Cd, &In, &InLeft, &OutPtr, &OutLeft) != static_cast<size_t>(-1);
        const int Error = errno;
        Take(OutPtr);
        if (Done || Error == E2BIG)
            continue; // all taken, or the buffer is full: on with the rest
        if (Error != EILSEQ && Error != EINVAL)
            break;
        // A byte the code page does not define becomes U+FFFD, as the system's conversion does.
        ++In;
        --InLeft;
        Result += L'\uFFFD';
        iconv(Cd, nullptr, nullptr, nullptr, nullptr);
    }
    return Result;
}
#endif

} // namespace

bool CanDecodeCodePage(uint32_t CodePage) {
#ifdef _WIN32
    // Some valid code pages (UTF-16, for one) are not single- or multi-byte text the system converts.
    wchar_t Unit;
    return CodePage != 0 && IsValidCodePage(CodePage) &&
           MultiByteToWideChar(CodePage, 0, "a", 1, &Unit, 1) == 1;
#else
    return CodePage == 1252 || (CodePage != 0 && Converter.For(CodePage) != TConverter::Invalid);
#endif
}

bool AsciiStandsForItself(uint32_t CodePage) {
    switch (CodePage) {
    case 0:
    case 874:
    case 932:
    case 936:
    case 949:
    case 950:
    case 10000:
    case 20127:
    case 20866:
    case 21866:
    case 51932:
    case 54936:
    case 65001:
        return true;
    default:
        return (CodePage >= 1250 && CodePage <= 1258) || (CodePage >= 28591 && CodePage <= 28605);
    }
}

void AnsiToUtf16(const char* Bytes, size_t Length, uint32_t CodePage, std::wstring& Out) {
    if (AsciiStandsForItself(CodePage) && WidenAscii(Bytes, Length, Out))
        return;
#ifdef _WIN32
    // Windows-1252, the ANSI code page of most systems, goes through the table above here too: a call
    // of the system's conversion or two for every address costs more than the rest of its reading
    // under Wine, and the table decodes each byte as the system does.
    static const UINT Ansi = GetACP();
    if (CodePage == 1252 || (CodePage == 0 && Ansi == 1252)) {
        FromCp1252(Bytes, Length, Out);
        return;
    }
    const UINT Cp = CodePage ? CodePage : CP_ACP;
    const int Units = MultiByteToWideChar(Cp, 0, Bytes, static_cast<int>(Length), nullptr, 0);
    Out.resize(static_cast<size_t>(Units > 0 ? Units : 0));
    if (Units > 0)
        MultiByteToWideChar(Cp, 0, Bytes, static_cast<int>(Length), Out.data(), Units);
#else
    if (CodePage == 0 || CodePage == 1252) {
        FromCp1252(Bytes, Length, Out);
        return;
    }
    // The conversion makes a text of its own: what Out holds goes first, so that a long text is never
    // held twice.
    std::wstring().swap(Out);
    Out = FromCodePage(Bytes, Length, CodePage);
#endif
}

std::wstring AnsiToUtf16(const char* Bytes, size_t Length, uint32_t CodePage) {
    std::wstring Out;
    AnsiToUtf16(Bytes, Length, CodePage, Out);
    return Out;
}

std::string Utf16ToUtf8(std::wstring_view Text) {
    std::string Out;
    Out.reserve(Text.size());
    AppendUtf8(Out, Text);
    return Out;
}

void AppendUtf8(std::string& Out, std::wstring_view Text) {
    for (size_t i = 0; i < Text.size(); ++i) {
        // Runs of plain ASCII, nearly all of an address, go in at once.
        size_t Run = i;
        while (Run < Text.size() && static_cast<uint32_t>(Text[Run]) < 0x80)
            ++Run;
        if (Run > i) {
            const size_t At = Out.size();
            Out.resize(At + (Run - i));
            for (size_t k = i; k < Run; ++k)
                Out[At + (k - i)] = static_cast<char>(Text[k]);
            i = Run - 1;
            continue;
        }
        uint32_t c = static_cast<uint32_t>(Text[i]) & 0xFFFF;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < Text.size()) {
            const uint32_t Low = static_cast<uint32_t>(Text[i + 1]) & 0xFFFF;
            if (Low >= 0xDC00 && Low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (Low - 0xDC00);
                ++i;
            }
        }
        if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD; // a lone surrogate cannot be written as UTF-8
        AppendUtf8CodePoint(Out, c);
    }
}

std::wstring Utf8ToUtf16(const std::string& Text) {
    std::wstring Out;
    Out.reserve(Text.size());
    for (size_t i = 0; i < Text.size();) {
        const auto b = static_cast<unsigned char>(Text[i]);
        uint32_t c = 0xFFFD;
        size_t Extra = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F, Extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F, Extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07, Extra = 3;
        }
        size_t j = 1;
        for (; j <= Extra && i + j < Text.size(); ++j) {
            const auto n = static_cast<unsigned char>(Text[i + j]);
            if ((n & 0xC0) != 0x80)
                break;
            c = (c << 6) | (n & 0x3F);
        }
        if (j <= Extra)
            c = 0xFFFD;
        i += j;
        AppendUtf16CodePoint(Out, c);
    }
    return Out;
}
