#include "IndexFileKind.h"

#include <algorithm>
#include <string>
#include <vector>

#include "AddressPrefix.h"
#include "AsciiFold.h"
#include "IndexTime.h"

namespace {

// The README's table of what the times mean, for each kind in the order of TIndexFileKind.
constexpr TFileKindRules Rules[] = {
    {"unknown", L"what this time means in this file is not known",
     L"what this time means in this file is not known", false, TTimesAre::AccessUnknown, nullptr,
     "Last Accessed", true},
    {"cache", L"when the web server last modified the file, UTC",
     L"when this computer last fetched or checked it, UTC", false, TTimesAre::Apart, "Content Modified",
     "Last Fetched", true},
    {"history", L"last visit, UTC", L"the same last visit, UTC", false, TTimesAre::OneVisitInUtc,
     "Last Visited", "Last Visited", true},
    {"daily history", L"last visit, local time", L"the same visit, UTC", true, TTimesAre::OneVisitTwice,
     "Last Visited", "Last Visited", true},
    {"weekly history", L"last visit, local time", L"when this weekly file was created, UTC; not a visit",
     true, TTimesAre::Apart, "Last Visited", "Weekly File Made", false},
    {"cookies", L"when the cookie was last modified, UTC", L"when the cookie was last accessed, UTC", false,
     TTimesAre::Apart, "Cookie Modified", "Cookie Accessed", true},
    // The browser's other files of this kind keep their entries' times as its cache does, in UTC.
    {"download history", L"when the entry was last modified, UTC", L"when the entry was last accessed, UTC",
     false, TTimesAre::Apart, "Last Modified", "Last Accessed", true},
    {"DOM storage", L"when the entry was last modified, UTC", L"when the entry was last accessed, UTC", false,
     TTimesAre::Apart, "Last Modified", "Last Accessed", true},
    {"user data", L"when the entry was last modified, UTC", L"when the entry was last accessed, UTC", false,
     TTimesAre::Apart, "Last Modified", "Last Accessed", true},
    {"privacy", L"when the entry was last modified, UTC", L"when the entry was last accessed, UTC", false,
     TTimesAre::Apart, "Last Modified", "Last Accessed", true},
    {"compatibility", L"when the entry was last modified, UTC", L"when the entry was last accessed, UTC",
     false, TTimesAre::Apart, "Last Modified", "Last Accessed", true},
    {"domain cache", L"when the entry was last modified, UTC", L"when the entry was last accessed, UTC",
     false, TTimesAre::Apart, "Last Modified", "Last Accessed", true},
    {"feeds", L"when the entry was last modified, UTC", L"when the entry was last accessed, UTC", false,
     TTimesAre::Apart, "Last Modified", "Last Accessed", true},
};

static_assert(std::size(Rules) == static_cast<size_t>(TIndexFileKind::Feeds) + 1, "a rule for every kind");

// The folders that tell a kind of file, where it is the nearest such folder around the file.
constexpr struct {
    const wchar_t* Folder;
    TIndexFileKind Kind;
} KindFolders[] = {
    {L"History.IE5", TIndexFileKind::MainHistory}, {L"Content.IE5", TIndexFileKind::Cache},
    {L"Cookies", TIndexFileKind::Cookies},         {L"IEDownloadHistory", TIndexFileKind::DownloadHistory},
    {L"DOMStore", TIndexFileKind::DomStorage},     {L"UserData", TIndexFileKind::UserData},
    {L"PrivacIE", TIndexFileKind::Privacy},        {L"IECompatCache", TIndexFileKind::Compatibility},
    {L"IETldCache", TIndexFileKind::DomainCache},  {L"Feeds Cache", TIndexFileKind::Feeds},
};

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// Days between the two dates of "YYYYMMDDYYYYMMDD"; -1 when they are not two dates.
int64_t SpanDays(std::wstring_view Digits) {
    if (Digits.size() != 16 || !std::all_of(Digits.begin(), Digits.end(), IsDigit))
        return -1;
    const auto DayOf = [](std::wstring_view D, double& Value) {
        const auto Number = [&](size_t At, size_t Count) {
            int N = 0;
            for (size_t i = At; i < At + Count; ++i)
                N = N * 10 + (D[i] - L'0');
            return N;
        };
        const TCalendarTime T{Number(0, 4), Number(4, 2), Number(6, 2), 0, 0, 0, 0};
        if (T.Month < 1 || T.Month > 12 || T.Day < 1 || T.Day > 31)
            return false;
        Value = EncodeDateTime(T);
        return true;
    };
    double From, To;
    if (!DayOf(Digits.substr(0, 8), From) || !DayOf(Digits.substr(8), To))
        return -1;
    return static_cast<int64_t>(To - From);
}

TIndexFileKind KindOfSpan(int64_t Days) {
    if (Days == 1)
        return TIndexFileKind::DailyHistory;
    if (Days == 7)
        return TIndexFileKind::WeeklyHistory;
    return TIndexFileKind::Unknown;
}

} // namespace

const TFileKindRules& RulesOf(TIndexFileKind Kind) {
    const auto At = static_cast<size_t>(Kind);
    return At < std::size(Rules) ? Rules[At] : Rules[0];
}

TIndexFileKind KindOfIndexFile(std::wstring_view Path, std::wstring_view Address) {
    // The folders the path passes through, nearest the file last.
    std::vector<std::wstring_view> Folders;
    for (size_t From = 0; From <= Path.size();) {
        const size_t To = std::min(Path.find_first_of(L"\\/", From), Path.size());
        if (To > From)
            Folders.push_back(Path.substr(From, To - From));
        From = To + 1;
    }
    if (!Folders.empty())
        Folders.pop_back(); // the file's own name
    for (size_t i = Folders.size(); i-- > 0;) {
        const std::wstring_view Folder = Folders[i];
        if (Folder.size() == 24 && SameTextAsciiFold(Folder.substr(0, 8), L"MSHist01"))
            return KindOfSpan(SpanDays(Folder.substr(8)));
        for (const auto& Known : KindFolders)
            if (SameTextAsciiFold(Folder, Known.Folder))
                return Known.Kind;
    }
    // The path does not say: the address does.
    while (!Address.empty() && static_cast<uint32_t>(Address.front()) <= 32)
        Address.remove_prefix(1);
    switch (ParseAddressPrefix(Address).Kind) {
    case TAddressPrefix::Visited:
        return TIndexFileKind::MainHistory;
    case TAddressPrefix::Cookie:
        return TIndexFileKind::Cookies;
    case TAddressPrefix::HistorySpan:
        return KindOfSpan(SpanDays(Address.substr(1, 16)));
    case TAddressPrefix::OtherColon:
        // Shaped as a span whose digits are no two dates: no kind that is known.
        return Address.size() >= 18 && Address[17] == L':' ? TIndexFileKind::Unknown : TIndexFileKind::Cache;
    case TAddressPrefix::None:
        break;
    }
    return Address.empty() ? TIndexFileKind::Unknown : TIndexFileKind::Cache;
}
