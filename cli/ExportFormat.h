#pragma once
#include <functional>
#include <string>
#include <vector>

#include "reader/UrlEntry.h"

enum class TExportFormat { JsonLines, Csv, TabSeparated };

// "YYYY-MM-DDTHH:MM:SS.mmm" of a date value as stored (no zone), or empty for 0 (no time).
std::string FormatStoredTime(double DateValue);

// Orders rows as the results window shows them: newest last-accessed first; ties by address, then by
// last-modified time, then by where the record lies, so that the output does not depend on how the
// reading happened to order them.
void SortForExport(std::vector<const TUrlEntry*>& Rows);

// Keeps one row of each address (A-Z and a-z folded together): the newest, by last-accessed time and
// then last-modified time. The rows left are in no particular order.
void KeepNewestOfEachAddress(std::vector<const TUrlEntry*>& Rows);

// "URL", "LEAK" or "REDR": the signature of the record an entry came from.
const char* RecordTypeName(uint32_t Record);

// Writes the output for these rows, UTF-8, in pieces of about a megabyte. Given the reading's source
// files, each row also tells where its record lies: source file, byte offset and record type.
void WriteRows(const std::vector<const TUrlEntry*>& Rows, TExportFormat Format,
               const std::function<void(const std::string&)>& Write,
               const std::vector<std::wstring>* Sources = nullptr);

// The whole output for these rows, UTF-8.
std::string FormatRows(const std::vector<const TUrlEntry*>& Rows, TExportFormat Format,
                       const std::vector<std::wstring>* Sources = nullptr);
