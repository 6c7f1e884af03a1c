#pragma once
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "reader/UrlEntry.h"

// Orders rows as the results window shows them: newest last-accessed first; ties by address, then by
// last-modified time, then by where the record lies, so that the output does not depend on how the
// reading happened to order them.
void SortForExport(std::vector<const TUrlEntry*>& Rows);
// Whether rows are in that order already.
bool InExportOrder(std::span<const TUrlEntry> Rows);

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
