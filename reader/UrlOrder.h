#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "UrlEntry.h"

// Case-insensitive comparison of addresses by the user's locale (on Windows the system's linguistic
// comparison with case ignored; elsewhere a comparison of code units with letters folded).
int CompareUrlText(std::wstring_view A, std::wstring_view B);

// Indices of Texts in the order CompareUrlText gives. On Windows each text's sort key is made once,
// which orders exactly as the comparison does at a fraction of its cost.
std::vector<size_t> UrlSortOrder(const std::vector<std::wstring_view>& Texts);
std::vector<size_t> UrlSortOrder(const std::vector<TUrlText>& Texts);

// A-Z to a-z; every other code unit as it is.
inline wchar_t FoldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }

// Equal when both are empty, or both are non-empty and equal with A-Z and a-z folded together.
bool SameTextAsciiFold(std::wstring_view A, std::wstring_view B);
bool SameTextAsciiFold(const TUrlText& A, const TUrlText& B);

// Orders texts by code unit with A-Z and a-z folded together, a text before any longer one it begins;
// negative, 0 or positive.
int CompareAsciiFold(std::wstring_view A, std::wstring_view B);
int CompareAsciiFold(const TUrlText& A, const TUrlText& B);
