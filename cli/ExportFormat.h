#pragma once
#include <functional>
#include <string>
#include <vector>

#include "reader/UrlEntry.h"

enum class TExportFormat { JsonLines, Csv };

// "YYYY-MM-DDTHH:MM:SS.mmm" of a date value as stored (no zone), or empty for 0 (no time).
std::string FormatStoredTime(double DateValue);

// Orders rows as the results window shows them: newest last-accessed first; ties by address (then by
// last-modified time) so that the output does not depend on how the reading happened to order them.
void SortForExport(std::vector<const TUrlEntry*>& Rows);

// Writes the output for these rows, UTF-8, in pieces of about a megabyte.
void WriteRows(const std::vector<const TUrlEntry*>& Rows, TExportFormat Format,
               const std::function<void(const std::string&)>& Write);

// The whole output for these rows, UTF-8.
std::string FormatRows(const std::vector<const TUrlEntry*>& Rows, TExportFormat Format);
