#include "CellText.h"

#include <windows.h>

#include "reader/AnsiText.h"
#include "results/DateTimeText.h"

std::string ToAnsiShort(std::wstring_view Text, size_t MaxBytes) {
    const size_t Units = Text.size() < 255 ? Text.size() : 255;
    std::string Out;
    bool Ascii = true;
    for (size_t i = 0; i < Units && Ascii; ++i)
        Ascii = Text[i] < 0x80;
    if (Ascii) {
        Out.assign(Text.begin(), Text.begin() + static_cast<std::ptrdiff_t>(Units));
    } else {
        const int Need = WideCharToMultiByte(CP_ACP, 0, Text.data(), static_cast<int>(Units), nullptr, 0,
                                             nullptr, nullptr);
        Out.resize(static_cast<size_t>(Need > 0 ? Need : 0));
        if (Need > 0)
            WideCharToMultiByte(CP_ACP, 0, Text.data(), static_cast<int>(Units), Out.data(), Need, nullptr,
                                nullptr);
    }
    if (Out.size() > MaxBytes)
        Out.resize(MaxBytes);
    return Out;
}

std::wstring FromAnsi(const char* Bytes, size_t Length) {
    return AnsiToUtf16(Bytes, Length);
}

std::wstring NameCellText(std::wstring_view Url) {
    // Plain ASCII, nearly every address, comes back from the code page as it went in.
    const size_t Units = Url.size() < 255 ? Url.size() : 255;
    size_t i = 0;
    while (i < Units && Url[i] < 0x80)
        ++i;
    if (i == Units)
        return std::wstring(Url.substr(0, Units));
    const std::string Bytes = ToAnsiShort(Url, 255);
    return FromAnsi(Bytes.data(), Bytes.size());
}

std::wstring NameCellText(const TUrlText& Url) {
    std::wstring Wide;
    return NameCellText(Url.substr(0, 255).View(Wide));
}

std::wstring TimeCellText(double Value) {
    const std::string Bytes = ToAnsiShort(DateTimeText(Value), 30);
    return FromAnsi(Bytes.data(), Bytes.size());
}
