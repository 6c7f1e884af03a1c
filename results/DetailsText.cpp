#include "DetailsText.h"

#include <cwchar>

#include "reader/IndexFileKind.h"
#include "reader/IndexTime.h"
#include "reader/RecordWalker.h"
#include "results/DateTimeText.h"

const wchar_t* const NoEntryDetailsText =
    L"Select an address in the list to see everything its record holds.";

namespace {

std::wstring Hex(uint64_t Value, int Digits) {
    wchar_t Text[24];
    std::swprintf(Text, 24, L"0x%0*llX", Digits, static_cast<unsigned long long>(Value));
    return Text;
}

std::wstring OrNone(const std::wstring& Text) {
    return Text.empty() ? L"none" : Text;
}

// A reason as one sentence, whether the system's message ends in a full stop and a line break or not.
std::wstring Sentence(std::wstring Text) {
    while (!Text.empty() &&
           (Text.back() == L'.' || Text.back() == L'\r' || Text.back() == L'\n' || Text.back() == L' '))
        Text.pop_back();
    return Text + L".";
}

const wchar_t* RecordKindText(uint32_t Record) {
    return Record == rtLeak ? L"LEAK" : Record == rtRedirect ? L"REDR" : L"URL";
}

// A date value as the list's cells show it, with what it means; 0 is no time.
std::wstring TimeText(double Value, const wchar_t* Meaning) {
    if (Value == 0)
        return L"none";
    return DateTimeText(Value) + L" (" + Meaning + L")";
}

// A stored file time: a time the window cannot show as a date is given as stored, never hidden.
std::wstring StoredTimeText(uint64_t Stored, uint32_t Record, const wchar_t* Meaning) {
    if (Record == rtRedirect)
        return L"none (a redirect record holds no times)";
    const double Value = IndexTimeToDateTime(Stored);
    if (Value == 0 && Stored != 0)
        return L"not a date (stored " + Hex(Stored, 16) + L")";
    return TimeText(Value, Meaning);
}

// Expiry and last checked: a FAT date and time; 0 is "none" in the browser's files, and all bits set
// an expiry of "never".
std::wstring FatTimeText(bool Has, uint32_t Value, bool AllBitsNever = false) {
    double Date = 0;
    if (Has && FatTimeToDateTime(Value, Date))
        return DateTimeText(Date);
    if (Value == 0xFFFFFFFF && AllBitsNever)
        return L"never";
    if (!Has || Value == 0 || Value == 0xFFFFFFFF)
        return L"none";
    return L"not a date (stored " + Hex(Value, 8) + L")";
}

std::wstring StateText(uint32_t State, bool Partial, uint64_t CutAt) {
    switch (State) {
    case rsAllocated:
        return L"allocated";
    case rsDeleted:
        return Partial ? L"deleted, cut short by the record at offset " + std::to_wstring(CutAt) : L"deleted";
    case rsCarved:
        return L"carved";
    default:
        return L"unknown (the file's allocation table does not agree with its header)";
    }
}

class TLines {
  public:
    void Add(const wchar_t* Label, const std::wstring& Value) {
        FText += Label;
        FText += L": ";
        FText += Value;
        FText += L"\r\n";
    }
    void Add(const std::wstring& Line) { FText += Line + L"\r\n"; }
    std::wstring Text() && { return std::move(FText); }

  private:
    std::wstring FText;
};

// The server's response headers, one a line under their label.
void AddHeaders(TLines& Lines, const std::wstring& Headers) {
    if (Headers.empty()) {
        Lines.Add(L"HTTP headers", L"none");
        return;
    }
    Lines.Add(L"HTTP headers:");
    for (size_t From = 0; From < Headers.size();) {
        size_t To = Headers.find(L'\n', From);
        if (To == std::wstring::npos)
            To = Headers.size();
        std::wstring Header = Headers.substr(From, To - From);
        if (!Header.empty() && Header.back() == L'\r')
            Header.pop_back();
        Lines.Add(L"    " + Header);
        From = To + 1;
    }
}

void AddWhere(TLines& Lines, const std::wstring& Source, uint64_t Offset, const TFileKindRules& Kind) {
    const std::string_view Name = Kind.Name;
    Lines.Add(L"Kind of file", std::wstring(Name.begin(), Name.end()));
    Lines.Add(L"Source", Source.empty() ? L"not known" : Source);
    Lines.Add(L"Offset", std::to_wstring(Offset) + L" (" + Hex(Offset, 1) + L")");
}

std::wstring ReadDetails(const TUrlEntry& Entry, const std::wstring& Source, const TRecordDetails& D) {
    // A carved record's file is no index.dat file: its address alone tells its kind.
    const TFileKindRules& Kind =
        RulesOf(KindOfIndexFile(Entry.State == rsCarved ? std::wstring() : Source, D.Address));
    const std::wstring Address = Entry.Url.Wide();
    TLines Lines;
    Lines.Add(L"Address", Address);
    if (D.Address != Address)
        Lines.Add(L"Stored as", D.Address);
    Lines.Add(L"State", StateText(D.State, D.Partial, Entry.FileOffset() + D.Length));
    Lines.Add(L"Last Modified Date", StoredTimeText(D.StoredModified, D.Record, Kind.ModifiedMeaning));
    Lines.Add(L"Last Accessed Date", StoredTimeText(D.StoredAccessed, D.Record, Kind.AccessedMeaning));
    Lines.Add(L"Title", OrNone(D.Title));
    Lines.Add(L"Hits", D.HasHits ? std::to_wstring(D.Hits) : L"none");
    Lines.Add(L"Expires", FatTimeText(D.HasExpires, D.Expires, true));
    Lines.Add(L"Last checked", FatTimeText(D.HasLastChecked, D.LastChecked));
    Lines.Add(L"Account", OrNone(D.Account));
    Lines.Add(L"Cache folder", OrNone(D.CacheFolder));
    Lines.Add(L"Cache file", OrNone(D.CacheFile));
    Lines.Add(L"Cache file size", D.HasCacheFileSize ? std::to_wstring(D.CacheFileSize) +
                                                           (D.CacheFileSize == 1 ? L" byte" : L" bytes")
                                                     : L"none");
    Lines.Add(L"Flags", D.HasFlags ? Hex(D.Flags, 8) : L"none");
    AddHeaders(Lines, D.HttpHeaders);
    std::wstring Size = std::to_wstring(D.Blocks) + (D.Blocks == 1 ? L" block (" : L" blocks (") +
                        std::to_wstring(uint64_t{D.Blocks} * 128) + L" bytes)";
    if (D.Length < uint64_t{D.Blocks} * 128)
        Size += L", of which the first " + std::to_wstring(D.Length) + L" bytes hold the record";
    Lines.Add(L"Record", std::wstring(RecordKindText(D.Record)) + L", " + Size);
    AddWhere(Lines, Source, Entry.FileOffset(), Kind);
    return std::move(Lines).Text();
}

// What the list itself holds of an entry whose record could not be read again: the times as the
// reading converted them, and the state it found then.
std::wstring EntryDetails(const TUrlEntry& Entry, const std::wstring& Source, const std::wstring& Why) {
    const TFileKindRules& Kind = RulesOf(KindOfIndexFile(Source, {}));
    TLines Lines;
    Lines.Add(L"The record could not be read again: " + Sentence(Why));
    Lines.Add(L"What the list holds of it:");
    Lines.Add(L"Address", Entry.Url.Wide());
    Lines.Add(L"State", StateText(Entry.State, false, 0));
    const bool Redirect = Entry.Record == rtRedirect;
    Lines.Add(L"Last Modified Date", Redirect ? L"none (a redirect record holds no times)"
                                              : TimeText(Entry.LastModified, Kind.ModifiedMeaning));
    Lines.Add(L"Last Accessed Date", Redirect ? L"none (a redirect record holds no times)"
                                              : TimeText(Entry.LastAccessed, Kind.AccessedMeaning));
    Lines.Add(L"Record", RecordKindText(Entry.Record));
    AddWhere(Lines, Source, Entry.FileOffset(), Kind);
    return std::move(Lines).Text();
}

} // namespace

std::wstring DetailsText(const TUrlEntry& Entry, const std::wstring& Source, const TRecordDetails* Details,
                         const std::wstring& Why) {
    return Details ? ReadDetails(Entry, Source, *Details) : EntryDetails(Entry, Source, Why);
}

std::wstring ReadDetailsText(const TUrlEntry& Entry, const std::wstring& Source, uint32_t CodePage) {
    if (Source.empty())
        return DetailsText(Entry, Source, nullptr, L"the file it was read from is not known");
    TRecordDetails Details;
    std::wstring Why;
    if (!ReadRecordDetails(Source, Entry.FileOffset(), CodePage, Details, Why, Entry.State == rsCarved))
        return DetailsText(Entry, Source, nullptr, Why);
    // The browser may have written another record where this one lay since the reading: the record read
    // again is the entry's own only while it is of the same kind and gives the same address.
    TUrlEntryStore Again;
    const TUrlEntry* Cleaned = AddCleanedUrl(Again, Details.Address, 0, 0);
    if (Details.Record != Entry.Record || !Cleaned || !(Cleaned->Url == Entry.Url))
        return DetailsText(Entry, Source, nullptr, L"the file holds another record at this offset now");
    return DetailsText(Entry, Source, &Details, {});
}
