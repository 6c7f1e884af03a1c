#pragma once
#include <string>
#include <string_view>

#include "UrlText.h"

// A-Z to a-z; every other code unit as it is.
inline wchar_t FoldAscii(wchar_t c) {
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
}

// Equal when both are empty, or both are non-empty and equal with A-Z and a-z folded together.
bool SameTextAsciiFold(std::wstring_view A, std::wstring_view B);
bool SameTextAsciiFold(const TUrlText& A, const TUrlText& B);

// Orders texts by code unit with A-Z and a-z folded together, a text before any longer one it begins;
// negative, 0 or positive.
int CompareAsciiFold(std::wstring_view A, std::wstring_view B);
int CompareAsciiFold(const TUrlText& A, const TUrlText& B);
