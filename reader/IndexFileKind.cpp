#include "IndexFileKind.h"

#include <algorithm>
#include <string>
#include <vector>

#include "IndexTime.h"

namespace {

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

wchar_t AsciiLower(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c;
}

bool SameAsciiFold(std::wstring_view A, std::wstring_view B) {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](wchar_t a, wchar_t b) {
               return AsciiLower(a) == AsciiLower(b);
           });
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
        if (Folder.size() == 24 && SameAsciiFold(Folder.substr(0, 8), L"MSHist01"))
            return KindOfSpan(SpanDays(Folder.substr(8)));
        if (SameAsciiFold(Folder, L"History.IE5"))
            return TIndexFileKind::MainHistory;
        if (SameAsciiFold(Folder, L"Content.IE5"))
            return TIndexFileKind::Cache;
        if (SameAsciiFold(Folder, L"Cookies"))
            return TIndexFileKind::Cookies;
    }
    // The path does not say: the address does.
    while (!Address.empty() && static_cast<uint32_t>(Address.front()) <= 32)
        Address.remove_prefix(1);
    if (Address.substr(0, 8) == L"Visited:")
        return TIndexFileKind::MainHistory;
    if (Address.substr(0, 7) == L"Cookie:")
        return TIndexFileKind::Cookies;
    if (Address.size() >= 18 && Address[0] == L':' && Address[17] == L':')
        return KindOfSpan(SpanDays(Address.substr(1, 16)));
    return Address.empty() ? TIndexFileKind::Unknown : TIndexFileKind::Cache;
}
