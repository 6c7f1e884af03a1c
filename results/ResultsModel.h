#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "reader/UrlEntry.h"
#include "results/DatePeriods.h"
#include "results/RowFilter.h"

// What the results window shows of a finished reading, without the window: the entries newest first,
// their date-period groups, and which rows the filter text and the activity strip's chosen days show.
// Entry i is row i: a group is a run of rows, and a row is its group's first entry plus its place in
// the group. The window mirrors the groups and rows in its tree and asks here what each one shows.
class TResultsModel {
  public:
    // A run of rows of one date period, newest first.
    struct TGroup {
        TDatePeriod Period;
        size_t FirstEntry;
    };

    // Takes a reading's entries over, put in the order they are shown: newest last-accessed first, and
    // entries with the same time in the exporter's order, so that a saved list and ordanel-export's
    // output for the same files agree row for row. All or nothing: when the order cannot be made, the
    // model keeps what it held and returns false. Otherwise the previous entries go, and the rows with
    // them until Group makes them again. Moving the store moves no entry, so the entries stay where
    // they are for as long as the model holds them.
    bool TakeOver(TUrlEntryStore& Entries, std::vector<std::wstring> Sources, uint32_t CodePage);
    // Puts entries in the order TakeOver puts them in: a reading that does so on its own threads hands
    // them over in the order they are shown, and TakeOver then only checks it.
    static void PutInShownOrder(std::vector<const TUrlEntry*>& Rows);
    // No rows and no groups; the entries stay (the way back from a failure).
    void ClearRows();
    // Groups the entries by date period as seen at the local date and time Now, every row shown
    // before the filter is applied again.
    void Group(double Now);

    const TUrlEntryStore& Entries() const { return FEntries; }
    const std::vector<TGroup>& Groups() const { return FGroups; }
    size_t GroupSize(size_t Group) const;
    // The entry of a group's row; none out of range.
    const TUrlEntry* EntryAt(size_t Group, size_t Index) const;
    // The file an entry was read from (empty when unknown), and the code page of the reading's texts:
    // the details are read again from there.
    const std::wstring& SourceOf(const TUrlEntry& Entry) const;
    uint32_t CodePage() const { return FCodePage; }
    // Every file the reading opened, in its order; an entry's Source indexes it.
    const std::vector<std::wstring>& Sources() const { return FSources; }

    // Sets the filter text; false when it differs from the one set only in the case of ASCII letters,
    // which shows the same rows. The rows follow at the next Apply.
    bool SetFilterText(const std::wstring& Text);
    // Whether Apply would show the text's rows at once: false while the filter is still making its copy
    // of a large reading's addresses, which Apply would wait for.
    bool FilterReady() const { return FRowFilter.Ready(); }
    // Calls Ready on the filter's own thread each time its copy of a large reading's addresses is made
    // (or could not be): FilterReady is then true. Set before the first TakeOver; Ready must not throw.
    void SetOnFilterReady(std::function<void()> Ready) { FRowFilter.OnLowered = std::move(Ready); }
    // Only the rows last accessed on the days from FirstDay to LastDay (day numbers of the activity
    // strip), or on any day again; the rows follow at the next Apply.
    void ChooseDays(int64_t FirstDay, int64_t LastDay);
    void ShowAllDays();
    // Shows the rows the filter text matches on the chosen days, telling Change, in row order, of each
    // row whose state changes: its group, its place in the group and whether it is now shown.
    using TRowChange = std::function<void(size_t Group, size_t Index, bool Shown)>;
    void Apply(const TRowChange& Change);
    bool Shown(size_t Group, size_t Index) const;
    // How many rows of a group are shown: a group with none is hidden.
    size_t ShownInGroup(size_t Group) const { return FShownInGroup[Group]; }
    // The shown entries in row order (every entry when nothing narrows them).
    std::vector<const TUrlEntry*> ShownEntries() const;

  private:
    TUrlEntryStore FEntries;
    std::vector<std::wstring> FSources;
    std::vector<std::wstring> FSourceKinds; // each source's kind of file, lower-cased, once a text asks
    const std::vector<std::wstring>& SourceKinds();
    uint32_t FCodePage = 0;
    std::vector<TGroup> FGroups;
    std::vector<size_t> FShownInGroup;
    std::wstring FFilterText; // lower-cased
    bool FDaysChosen = false;
    int64_t FFirstDay = 0, FLastDay = 0;
    // Last, so that it goes first: it may still be lowering FEntries' addresses on a thread of its own.
    TRowFilter FRowFilter;
};
