#pragma once
#include <functional>
#include <memory>
#include <span>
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

// Rows in that order, kept as the two halves they were sorted in (on two threads) and merged as they are
// taken, a batch at a time, by whoever writes them.
class TExportOrder {
  public:
    // Rows in any order.
    explicit TExportOrder(const std::vector<const TUrlEntry*>& Rows);
    // Every entry of these parts.
    explicit TExportOrder(const std::vector<std::span<const TUrlEntry>>& Parts);

    size_t size() const { return FSize; }
    // Rows [First, Last) of the order, into Out.
    void Take(size_t First, size_t Last, const TUrlEntry** Out) const;

  private:
    struct TKeyed {
        double Key;
        const TUrlEntry* Row;
    };
    static bool Before(const TKeyed& A, const TKeyed& B);
    // RowAt(i) is row i; ForRows(First, Last, Use) calls Use with rows [First, Last) in turn.
    template <typename TRowAt, typename TForRows>
    void SortHalves(size_t Size, const TRowAt& RowAt, const TForRows& ForRows);

    std::unique_ptr<TKeyed[]> FKeyed;
    size_t FSize = 0;
    size_t FHalf = 0; // rows [0, FHalf) and [FHalf, FSize) are each in order
};

// Keeps one row of each address (A-Z and a-z folded together): the newest, by last-accessed time and
// then last-modified time, and of rows with the same times one from a record in use before one from a
// deleted record. The rows left are in no particular order.
void KeepNewestOfEachAddress(std::vector<const TUrlEntry*>& Rows);

// "URL", "LEAK" or "REDR": the signature of the record an entry came from.
const char* RecordTypeName(uint32_t Record);

// Writes the output for these rows, UTF-8, in pieces of a few hundred kilobytes. Given the reading's
// source files, each row also tells where its record lies: source file, byte offset and record type.
// Given also where the rows' details are kept, each row then tells its record's state and details: state,
// hits, account, cache folder, cache file, expiry, last checked and title.
void WriteRows(const std::vector<const TUrlEntry*>& Rows, TExportFormat Format,
               const std::function<void(const std::string&)>& Write,
               const std::vector<std::wstring>* Sources = nullptr, const TDetailsOfParts* Details = nullptr);
void WriteRows(const TExportOrder& Rows, TExportFormat Format,
               const std::function<void(const std::string&)>& Write,
               const std::vector<std::wstring>* Sources = nullptr, const TDetailsOfParts* Details = nullptr);

// The whole output for these rows, UTF-8.
std::string FormatRows(const std::vector<const TUrlEntry*>& Rows, TExportFormat Format,
                       const std::vector<std::wstring>* Sources = nullptr,
                       const TDetailsOfParts* Details = nullptr);
