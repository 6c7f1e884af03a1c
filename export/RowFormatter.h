#pragma once
#include <span>
#include <string>
#include <vector>

#include "ExportFormat.h"

// The pieces of an output, put together by WriteRows: the header line, the source files' fields and the
// text of each batch of rows.

// The header line of CSV and tab-separated text, naming the columns the rows have; empty for the other
// formats.
std::string HeaderLine(TExportFormat Format, bool WithSources, bool WithDetails);

// A source file's path as a field of the format, made once for all its rows: the text a message shows of the
// path, with the format's own escapes on top (and, under the formula guard, an apostrophe before a path that
// a spreadsheet would run).
std::string SourceField(const std::wstring& Path, TExportFormat Format, const TWriteOptions& Options);

// The text of these rows in Text, which it replaces (keeping its room), one after another. SourceFields are
// the reading's files made by SourceField, where rows tell their source; Details where the rows' details are
// kept, where they tell them. The timeline formats take what each file's times mean from Timeline, and count
// there what they leave out. Batches may be formatted on several threads at once.
void FormatBatch(std::string& Text, std::span<const TUrlEntry* const> Rows, TExportFormat Format,
                 const std::vector<std::string>* SourceFields, const TDetailsOfParts* Details,
                 const TWriteOptions& Options, TTimeline& Timeline);
