/*
 * Rereads the files that a list's rows came from and matches each row to its fresh entry. Read
 * marks the sources in use, reads those files through the base class, then looks each row up by
 * source and offset. DoReadError keeps a failure in FFailure, which Read checks before it trusts
 * any entry.
 */
#include "RowsReadAgain.h"

#include <unordered_map>

namespace {

// A record's place: the source in the upper bits, the offset (at most 40 bits) in the lower ones.
uint64_t PlaceOf(uint32_t Source, uint64_t Offset) {
    // Source is widened before the shift, since 32 bits cannot be shifted by 40. Source 1 at
    // offset 0x5000 gives 0x10000005000.
    return uint64_t{Source} << 40 | Offset;
}

} // namespace

void TRowsReadAgain::DoReadError(const std::wstring& Path, const std::wstring& Reason) {
    // The first failure is kept; later ones do not replace it.
    if (FFailure.empty())
        FFailure = L"\"" + Path + L"\" could not be read again: " + Reason;
}

bool TRowsReadAgain::Read(const std::vector<const TUrlEntry*>& Given,
                          const std::vector<std::wstring>& Sources, uint32_t Page, std::wstring& Why) {
    KeepDetails = true;
    CodePage = Page;
    FFailure.clear();
    Rows.clear();
    Clocks.clear();
    // The files the rows come from, in the reading's order; the place each has in this reading.
    std::vector<bool> Used(Sources.size(), false);
    bool Searched = false;
    for (const TUrlEntry* Row : Given) {
        // Checked first because Source indexes Used here, and Again and Sources further down.
        if (Row->Source >= Sources.size()) {
            Why = L"a row names no file it was read from";
            return false;
        }
        Used[Row->Source] = true;
        Searched = Searched || Row->State == rsCarved;
    }
    std::vector<std::wstring> Paths;
    // Maps an old source number to its new one: with sources 0 and 2 of three in use, Again[2] is
    // 1.
    std::vector<uint32_t> Again(Sources.size(), 0);
    for (size_t s = 0; s < Sources.size(); ++s)
        if (Used[s]) {
            Again[s] = static_cast<uint32_t>(Paths.size());
            Paths.push_back(Sources[s]);
        }
    // One carved row is enough to send every file through Carve.
    if (Searched) {
        Carve(Paths);
    } else {
        for (const std::wstring& Path : Paths)
            ReadIndexDatFile(Path);
    }
    if (!FFailure.empty()) {
        Why = FFailure;
        return false;
    }
    // A file that is gone is passed over by the reading without a word.
    for (size_t s = 0; s < Paths.size(); ++s)
        if (s >= this->Sources().size() || this->Sources()[s] != Paths[s]) {
            Why = L"\"" + Paths[s] + L"\" is no longer there to be read again";
            return false;
        }

    std::unordered_map<uint64_t, const TUrlEntry*> Found;
    Found.reserve(static_cast<size_t>(EntryCount()) + 1);
    // emplace keeps the first entry if two share a place.
    ForEachEntry(
        [&](const TUrlEntry& Entry) { Found.emplace(PlaceOf(Entry.Source, Entry.FileOffset()), &Entry); });
    Rows.reserve(Given.size());
    for (const TUrlEntry* Row : Given) {
        const auto At = Found.find(PlaceOf(Again[Row->Source], Row->FileOffset()));
        if (At == Found.end() || At->second->Url != Row->Url || At->second->Record != Row->Record) {
            Why = L"the record at offset " + std::to_wstring(Row->FileOffset()) + L" of \"" +
                  Sources[Row->Source] + L"\" is no longer what was read: the file has changed since";
            return false;
        }
        Rows.push_back(At->second);
    }
    Clocks = ReadFileClocks(*this, std::nullopt);
    return true;
}
