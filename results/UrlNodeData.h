#pragma once
#include <cstdint>
#include <string>

// A length byte and up to N single-byte characters in the system's ANSI code page. The node record
// holds its texts this way so that a node owns no heap memory and needs no clean-up when freed.
template <int N> struct TShortString {
    uint8_t Length;
    char Chars[N];

    void Assign(const std::wstring& Text);
    std::wstring ToWide() const;
};

// The record every results tree node carries.
struct TUrlNodeData {
    TShortString<255> Name;
    TShortString<30> LastModifiedText;
    TShortString<30> LastAccessedText;
    double LastModified;
    double LastAccessed;
};

// The first 255 UTF-16 units of Text in the ANSI code page, cut to at most MaxBytes bytes.
std::string ToAnsiShort(const std::wstring& Text, int MaxBytes);
std::wstring FromAnsi(const char* Bytes, int Length);

template <int N> void TShortString<N>::Assign(const std::wstring& Text) {
    // Plain ASCII, nearly every address and time text, goes straight in: its first N characters are
    // the first N bytes of its conversion, whatever follows them.
    const size_t Units = Text.size() < static_cast<size_t>(N) ? Text.size() : static_cast<size_t>(N);
    size_t i = 0;
    for (; i < Units && Text[i] < 0x80; ++i)
        Chars[i] = static_cast<char>(Text[i]);
    if (i == Units) {
        Length = static_cast<uint8_t>(Units);
        return;
    }
    const std::string Bytes = ToAnsiShort(Text, N);
    Length = static_cast<uint8_t>(Bytes.size());
    Bytes.copy(Chars, Bytes.size());
}

template <int N> std::wstring TShortString<N>::ToWide() const { return FromAnsi(Chars, Length); }
