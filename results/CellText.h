#pragma once
#include <string>
#include <string_view>

#include "reader/UrlText.h"

// The texts of the results list's cells, made when a cell is drawn, from the entry itself.

// An address as its cell shows it: its first 255 UTF-16 units through the ANSI code page.
std::wstring NameCellText(std::wstring_view Url);
std::wstring NameCellText(const TUrlText& Url);
// A date value as its cell shows it: the date-time text through the ANSI code page, cut to 30 bytes.
std::wstring TimeCellText(double Value);

// Text through the ANSI code page: its first 255 UTF-16 units, cut to at most MaxBytes bytes, and back.
std::string ToAnsiShort(std::wstring_view Text, size_t MaxBytes);
std::wstring FromAnsi(const char* Bytes, size_t Length);
