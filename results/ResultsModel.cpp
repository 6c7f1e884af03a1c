#include "ResultsModel.h"

#include <utility>

#include "export/RowOrder.h"
#include "reader/AsciiFold.h"
#include "reader/IndexFileKind.h"
#include "reader/RecordDetails.h"
#include "results/ActivityStrip.h"

void TResultsModel::PutInShownOrder(std::vector<const TUrlEntry*>& Rows) {
    SortForExport(Rows);
}

bool TResultsModel::TakeOver(TUrlEntryStore& Entries, std::vector<std::wstring> Sources, uint32_t CodePage) {
    // The store itself is put in the shown order (all or nothing), so that entry i is row i. A reading
    // that put them in it on its own threads leaves one pass to check it.
    if (!InExportOrder(Entries.All())) {
        try {
            std::vector<const TUrlEntry*> Sorted;
            Sorted.reserve(Entries.size());
            for (const TUrlEntry& Entry : Entries)
                Sorted.push_back(&Entry);
            PutInShownOrder(Sorted);
            std::vector<size_t> Order(Sorted.size());
            for (size_t Row = 0; Row < Sorted.size(); ++Row)
                Order[Row] = static_cast<size_t>(Sorted[Row] - &Entries[0]);
            Entries.Reorder(Order);
        } catch (...) {
            return false;
        }
    }
    ClearRows();
    FEntries = std::move(Entries);
    FSources = std::move(Sources);
    FSourceKinds.clear();
    FCodePage = CodePage;
    return true;
}

void TResultsModel::ClearRows() {
    FGroups.clear();
    FShownInGroup.clear();
    FRowFilter.Clear();
}

void TResultsModel::Group(double Now) {
    ClearRows();
    ShowAllDays();
    // The entries are newest first, so each period's entries follow one another.
    const TDatePeriodClassifier Periods(Now);
    for (size_t Entry = 0; Entry < FEntries.size(); ++Entry) {
        const TDatePeriod Period = Periods.Classify(FEntries[Entry].LastAccessed);
        if (FGroups.empty() || Period != FGroups.back().Period)
            FGroups.push_back({Period, Entry});
    }
    FShownInGroup.resize(FGroups.size());
    for (size_t Group = 0; Group < FGroups.size(); ++Group)
        FShownInGroup[Group] = GroupSize(Group);
    FRowFilter.Reset(FEntries);
}

size_t TResultsModel::GroupSize(size_t Group) const {
    const size_t End = Group + 1 < FGroups.size() ? FGroups[Group + 1].FirstEntry : FEntries.size();
    return End - FGroups[Group].FirstEntry;
}

const TUrlEntry* TResultsModel::EntryAt(size_t Group, size_t Index) const {
    if (Group >= FGroups.size() || Index >= GroupSize(Group))
        return nullptr;
    return &FEntries[FGroups[Group].FirstEntry + Index];
}

namespace {

// Whether Text lies in Name where words begin and end: "history" in "daily history", not "his" or "story".
bool NamesInWholeWords(const std::wstring& Name, const std::wstring& Text) {
    for (size_t At = Name.find(Text); At != std::wstring::npos; At = Name.find(Text, At + 1)) {
        const size_t End = At + Text.size();
        if ((At == 0 || Name[At - 1] == L' ') && (End == Name.size() || Name[End] == L' '))
            return true;
    }
    return false;
}

} // namespace

const std::vector<std::wstring>& TResultsModel::SourceKinds() {
    // Made at the first filter text, not at the hand-over: a file's kind comes from its path, or from its
    // first address where its path does not tell (a copied file, or records searched for in any file).
    if (FSourceKinds.size() != FSources.size()) {
        std::vector<const TUrlEntry*> First(FSources.size(), nullptr);
        for (const TUrlEntry& Entry : FEntries)
            NoteFirstRecord(Entry, First);
        FSourceKinds.assign(FSources.size(), std::wstring());
        for (size_t s = 0; s < FSources.size(); ++s) {
            const TIndexFileKind Kind = KindOfSource(FSources[s], First[s], FCodePage);
            const std::string_view Name = RulesOf(Kind).Name;
            FSourceKinds[s] = LowerCase(std::wstring(Name.begin(), Name.end()));
        }
    }
    return FSourceKinds;
}

const std::wstring& TResultsModel::SourceOf(const TUrlEntry& Entry) const {
    static const std::wstring None;
    return Entry.Source < FSources.size() ? FSources[Entry.Source] : None;
}

bool TResultsModel::SetFilterText(const std::wstring& Text) {
    if (SameTextAsciiFold(FFilterText, Text))
        return false;
    FFilterText = LowerCase(Text);
    return true;
}

void TResultsModel::ChooseDays(int64_t FirstDay, int64_t LastDay) {
    FDaysChosen = true;
    FFirstDay = FirstDay;
    FLastDay = LastDay;
}

void TResultsModel::ShowAllDays() {
    FDaysChosen = false;
}

void TResultsModel::Apply(const TRowChange& Change) {
    TRowFilter::TWithin Within;
    if (FDaysChosen)
        Within = [this](size_t Row) {
            return TActivityStrip::Holds(FFirstDay, FLastDay, FEntries[Row].LastAccessed);
        };
    FRowFilter.Narrow(std::move(Within));
    // A text that names a kind of file in whole words (cookies, history, daily history, DOM storage, ...)
    // shows that kind's rows too. Part of a word names none: "c" or "com" are typed on the way to an
    // address, and must not bring every cache or compatibility row with them.
    TRowFilter::TWithin Also;
    if (!FFilterText.empty()) {
        const std::vector<std::wstring>& Kinds = SourceKinds();
        std::vector<uint8_t> Named(Kinds.size());
        bool Any = false;
        for (size_t s = 0; s < Kinds.size(); ++s)
            Any |= (Named[s] = NamesInWholeWords(Kinds[s], FFilterText)) != 0;
        if (Any)
            Also = [this, Named = std::move(Named)](size_t Row) {
                const uint32_t Source = FEntries[Row].Source;
                return Source < Named.size() && Named[Source] != 0;
            };
    }
    FRowFilter.AlsoShow(std::move(Also));
    // The changes come in row order, so one walk forwards finds each changed row's group.
    size_t Group = 0;
    FRowFilter.Apply(FFilterText, [&](size_t Row, bool Shown) {
        while (Group + 1 < FGroups.size() && FGroups[Group + 1].FirstEntry <= Row)
            ++Group;
        if (Shown)
            ++FShownInGroup[Group];
        else
            --FShownInGroup[Group];
        if (Change)
            Change(Group, Row - FGroups[Group].FirstEntry, Shown);
    });
}

bool TResultsModel::Shown(size_t Group, size_t Index) const {
    return FRowFilter.Shown(FGroups[Group].FirstEntry + Index);
}

std::vector<const TUrlEntry*> TResultsModel::ShownEntries() const {
    std::vector<const TUrlEntry*> Shown;
    if (FGroups.empty())
        return Shown;
    Shown.reserve(FEntries.size());
    for (size_t Row = 0; Row < FEntries.size(); ++Row)
        if (FRowFilter.Shown(Row))
            Shown.push_back(&FEntries[Row]);
    return Shown;
}
