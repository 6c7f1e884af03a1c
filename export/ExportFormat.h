#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "RowOrder.h"
#include "reader/FileClock.h"
#include "reader/UrlEntry.h"

// JSON lines, CSV and tab-separated text give a row a line with its times as stored; the timeline formats
// place each time in UTC: Timesketch's JSON lines an event a time, the Sleuth Kit's body file a line a row.
enum class TExportFormat { JsonLines, Csv, TabSeparated, Timesketch, Bodyfile };

// "YYYY-MM-DDTHH:MM:SS.mmm" of a date value as stored (no zone), or empty for 0 (no time).
std::string FormatStoredTime(double DateValue);

// "URL", "LEAK" or "REDR": the signature of the record an entry came from.
const char* RecordTypeName(uint32_t Record);

// How text fields are written in CSV and tab-separated text, for whoever opens the output.
struct TWriteOptions {
    // A text field (address, source, account, cache folder, cache file, title) whose text begins with
    // =, +, -, @, a tab or a carriage return (or, tab-separated, a quote) starts with an apostrophe, so that a spreadsheet shows it
    // as text instead of running it as a formula. Off for tools that read the file as data.
    bool FormulaGuard = true;
    // Control characters in text fields written \xNN, as messages show them: for output to a terminal,
    // where they would act instead of showing.
    bool EscapeControls = false;
};

// Whether a text field of this format that begins with this UTF-16 unit starts with an apostrophe under the
// formula guard. Tab-separated text has no quoting, yet a spreadsheet takes a field that begins with a quote
// as a quoted one: it would run a formula inside the quotes, and carry a tab inside them into the next
// field. So there a quote is guarded too; a CSV field that holds one is quoted, its quotes doubled.
inline bool StartsFormula(uint32_t First, TExportFormat Format) {
    return First == '=' || First == '+' || First == '-' || First == '@' || First == '\t' || First == '\r' ||
           (First == '"' && Format == TExportFormat::TabSeparated);
}

// What the timeline formats need beside the rows: what each source file's times mean, in the order of the
// sources; and, counted as the rows are written, the times they leave out because they are local and no
// offset from UTC is known for their file, because their file's offset would place them before 1601, where
// stored times begin, or because their file's kind, and so their zone, is not known.
struct TTimeline {
    const std::vector<TFileClock>* Clocks = nullptr;
    std::atomic<size_t> NoOffset{0}, BeforeStoredTimes{0}, NoKind{0};
};

// Writes the output for these rows, UTF-8, in pieces of a few hundred kilobytes. Given the reading's
// source files, each row also tells where its record lies: source file, byte offset, record type and the
// kind of its file (from the timeline's clocks, "unknown" without them).
// Given also where the rows' details are kept, each row then tells its record's state and details: state,
// hits, account, cache folder, cache file, expiry, last checked and title. A source shows the text a
// message shows of its path. The timeline formats need the sources, the details (for the times as
// stored, whole, and the expiry and last check) and the timeline.
void WriteRows(const std::vector<const TUrlEntry*>& Rows, TExportFormat Format,
               const std::function<void(const std::string&)>& Write,
               const std::vector<std::wstring>* Sources = nullptr, const TDetailsOfParts* Details = nullptr,
               const TWriteOptions& Options = {}, TTimeline* Timeline = nullptr);
void WriteRows(const TExportOrder& Rows, TExportFormat Format,
               const std::function<void(const std::string&)>& Write,
               const std::vector<std::wstring>* Sources = nullptr, const TDetailsOfParts* Details = nullptr,
               const TWriteOptions& Options = {}, TTimeline* Timeline = nullptr);

// The whole output for these rows, UTF-8.
std::string FormatRows(const std::vector<const TUrlEntry*>& Rows, TExportFormat Format,
                       const std::vector<std::wstring>* Sources = nullptr,
                       const TDetailsOfParts* Details = nullptr, const TWriteOptions& Options = {},
                       TTimeline* Timeline = nullptr);
