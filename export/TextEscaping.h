#pragma once
#include <string>

#include "reader/UrlText.h"

// How a text is written as a field of each format, from its UTF-8: JSON's escapes, CSV's quotes, the
// spaces of tab-separated text and the body file's %XX.

// The text as the inside of a JSON string: quotes, backslashes and control characters escaped.
void AppendJsonChars(std::string& Out, const std::string& Utf8);
// The text as a JSON string, its quotes included.
void AppendJsonString(std::string& Out, const std::string& Utf8);
// The text as the inside of a quoted CSV field: each quote doubled.
void AppendCsvQuoted(std::string& Out, const std::string& Utf8);
// The text as a CSV field: quoted where it holds a comma, a quote or a line break, else as it is.
void AppendCsvField(std::string& Out, const std::string& Utf8);
// The text as a tab-separated field, which cannot hold a tab or a line break and has no quoting: each
// becomes a space.
void AppendTabField(std::string& Out, const std::string& Utf8);
// The text as a body file's name field.
void AppendBodyName(std::string& Out, const std::string& Utf8);

// The kinds of field that a text is copied into as it is when it is plain: printable ASCII with none of
// the characters that the field writes otherwise (JSON's quote and backslash, CSV's comma and quote, and
// DEL where control characters are escaped for a terminal).
enum class TPlainField { Json, Csv, Tab, CsvControlsEscaped, TabControlsEscaped };

// Copies a plain text to At, one byte a unit, and returns the copy's end; for any other text, returns null
// (what was copied is left behind, unused). Nearly every address is plain, and is checked and copied in
// one pass, sixteen bytes at a time where the target allows.
char* CopyPlainText(char* At, const TUrlText& Text, TPlainField Field);
