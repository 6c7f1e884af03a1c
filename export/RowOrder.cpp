#include "RowOrder.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "reader/AsciiFold.h"
#include "reader/HelperThread.h"

namespace {

// Newest first by the two times; then the rest of the row, so that no two distinct rows tie.
bool NewerRow(const TUrlEntry* A, const TUrlEntry* B) {
    if (A->LastAccessed != B->LastAccessed)
        return A->LastAccessed > B->LastAccessed;
    if (A->Url != B->Url)
        return A->Url < B->Url;
    if (A->LastModified != B->LastModified)
        return A->LastModified > B->LastModified;
    if (A->Source != B->Source)
        return A->Source < B->Source;
    return A->FileOffset() < B->FileOffset();
}

// Sorts [First, Last) by insertion, which takes one pass when the rows are nearly in order already.
// Gives up once more than Budget rows have been moved one place, leaving the rows in some order.
template <typename TRow, typename TLess>
bool SortNearlyInOrder(TRow* First, TRow* Last, TLess Less, size_t Budget) {
    size_t Moved = 0;
    for (TRow* Next = First + (First != Last); Next < Last; ++Next) {
        if (!Less(*Next, Next[-1]))
            continue;
        const TRow Row = *Next;
        TRow* Place = Next;
        do {
            *Place = Place[-1];
            --Place;
            ++Moved;
        } while (Place != First && Less(Row, Place[-1]));
        *Place = Row;
        if (Moved > Budget)
            return false;
    }
    return true;
}

} // namespace

bool TExportOrder::Before(const TKeyed& A, const TKeyed& B) {
    return A.Key != B.Key ? A.Key > B.Key : NewerRow(A.Row, B.Row);
}

template <typename TRowAt, typename TForRows>
void TExportOrder::SortHalves(size_t Size, const TRowAt& RowAt, const TForRows& ForRows) {
    // By last-accessed time from a copy beside each row, so that comparing rarely leaves the array; only
    // rows of the same time look further. No two rows tie, so any way of sorting gives the same order.
    // Left unset where it is made, so that each half's pages are first written by the thread that keys it.
    FKeyed.reset(new TKeyed[Size]);
    FSize = Size;
    const auto KeyAndSort = [&](size_t First, size_t Last) {
        TKeyed* const From = FKeyed.get() + First;
        TKeyed* const To = FKeyed.get() + Last;
        const auto KeyOf = [](const TUrlEntry* Row) { return TKeyed{Row->LastAccessed, Row}; };
        // Through a lambda, which the sorts inline where they would call a function pointer.
        const auto Less = [](const TKeyed& A, const TKeyed& B) { return Before(A, B); };
        // A file the browser filled as it went holds its records mostly oldest first: those are keyed
        // from the last place back, newest first, and a pass of insertion puts the few rows out of place
        // right. Rows in no such order soon use up what insertion may move, and are sorted from there.
        if (Last - First > 1 && Less(KeyOf(RowAt(Last - 1)), KeyOf(RowAt(First)))) {
            TKeyed* At = To;
            ForRows(First, Last, [&](const TUrlEntry* Row) { *--At = KeyOf(Row); });
        } else {
            TKeyed* At = From;
            ForRows(First, Last, [&](const TUrlEntry* Row) { *At++ = KeyOf(Row); });
        }
        if (!SortNearlyInOrder(From, To, Less, (Last - First) / 8))
            std::sort(From, To, Less);
    };
    // Many rows: each half keyed and sorted on a thread of its own.
    if (Size >= TwoThreadsFrom) {
        try {
            const size_t Half = Size / 2;
            THelperThread Second([&] { KeyAndSort(Half, Size); });
            KeyAndSort(0, Half);
            Second.Join();
            FHalf = Half;
            return;
        } catch (const std::system_error&) {
            // no thread to be had: one sort does it all
        }
    }
    KeyAndSort(0, Size);
    FHalf = Size;
}

TExportOrder::TExportOrder(const std::vector<const TUrlEntry*>& Rows) {
    SortHalves(
        Rows.size(), [&](size_t i) { return Rows[i]; },
        [&](size_t First, size_t Last, const auto& Use) {
            for (size_t i = First; i < Last; ++i)
                Use(Rows[i]);
        });
}

TExportOrder::TExportOrder(const std::vector<std::span<const TUrlEntry>>& Parts) {
    size_t Size = 0;
    for (const std::span<const TUrlEntry> Part : Parts)
        Size += Part.size();
    SortHalves(
        Size,
        [&](size_t i) -> const TUrlEntry* {
            for (const std::span<const TUrlEntry> Part : Parts) {
                if (i < Part.size())
                    return &Part[i];
                i -= Part.size();
            }
            return nullptr; // not a row
        },
        [&](size_t First, size_t Last, const auto& Use) {
            size_t Start = 0; // of the part, among all rows
            for (const std::span<const TUrlEntry> Part : Parts) {
                for (size_t i = std::max(First, Start); i < std::min(Last, Start + Part.size()); ++i)
                    Use(&Part[i - Start]);
                Start += Part.size();
            }
        });
}

void TExportOrder::Take(size_t First, size_t Last, const TUrlEntry** Out) const {
    const TKeyed* A = FKeyed.get();
    const TKeyed* B = A + FHalf;
    const size_t CountA = FHalf, CountB = FSize - FHalf;
    // How many of the first First rows come from the first half: the most for which the last of them
    // comes before the first row of the second half not taken with them.
    size_t Low = First > CountB ? First - CountB : 0, High = std::min(First, CountA);
    while (Low < High) {
        const size_t Taken = (Low + High + 1) / 2;
        if (First - Taken >= CountB || Before(A[Taken - 1], B[First - Taken]))
            Low = Taken;
        else
            High = Taken - 1;
    }
    size_t i = Low, j = First - Low;
    for (size_t Row = First; Row < Last; ++Row)
        *Out++ = (j == CountB || (i < CountA && Before(A[i], B[j])) ? A[i++] : B[j++]).Row;
}

void SortForExport(std::vector<const TUrlEntry*>& Rows) {
    const TExportOrder Order(Rows);
    // Many rows: the second half of them taken on a thread of its own, the first on this one.
    const size_t Half = Rows.size() / 2;
    if (Rows.size() >= TwoThreadsFrom) {
        try {
            THelperThread Second([&] { Order.Take(Half, Rows.size(), Rows.data() + Half); });
            Order.Take(0, Half, Rows.data());
            Second.Join();
            return;
        } catch (const std::system_error&) {
            // no thread to be had: this one takes them all
        }
    }
    Order.Take(0, Rows.size(), Rows.data());
}

bool InExportOrder(std::span<const TUrlEntry> Rows) {
    for (size_t i = 1; i < Rows.size(); ++i)
        if (NewerRow(&Rows[i], &Rows[i - 1]))
            return false;
    return true;
}

void KeepNewestOfEachAddress(std::vector<const TUrlEntry*>& Rows) {
    // Each address's rows together, its newest first; then the first of each run is kept.
    std::sort(Rows.begin(), Rows.end(), [](const TUrlEntry* A, const TUrlEntry* B) {
        const int Address = CompareAsciiFold(A->Url, B->Url);
        if (Address != 0)
            return Address < 0;
        if (A->LastAccessed != B->LastAccessed)
            return A->LastAccessed > B->LastAccessed;
        if (A->LastModified != B->LastModified)
            return A->LastModified > B->LastModified;
        // Of the same times, a record in use before one whose state is not known, and either before a
        // deleted one: the live record is the one to keep.
        const auto Rank = [](uint32_t State) {
            return State == rsAllocated ? 0 : State == rsUnknown ? 1 : 2;
        };
        if (Rank(A->State) != Rank(B->State))
            return Rank(A->State) < Rank(B->State);
        return NewerRow(A, B);
    });
    Rows.erase(std::unique(Rows.begin(), Rows.end(),
                           [](const TUrlEntry* A, const TUrlEntry* B) {
                               return CompareAsciiFold(A->Url, B->Url) == 0;
                           }),
               Rows.end());
}
