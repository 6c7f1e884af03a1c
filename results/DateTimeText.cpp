#include "DateTimeText.h"

#include <windows.h>

#include "reader/IndexTime.h"

namespace {

std::wstring LocaleText(LCTYPE Type) {
    wchar_t Buffer[128] = {};
    const int Length = GetLocaleInfoW(LOCALE_USER_DEFAULT, Type, Buffer, 128);
    return Length > 0 ? std::wstring(Buffer) : std::wstring();
}

bool ToSystemTime(double Value, SYSTEMTIME& St, TCalendarTime& T) {
    if (!DecodeDateTime(Value, T))
        return false;
    St = {};
    St.wYear = static_cast<WORD>(T.Year);
    St.wMonth = static_cast<WORD>(T.Month);
    St.wDay = static_cast<WORD>(T.Day);
    St.wHour = static_cast<WORD>(T.Hour);
    St.wMinute = static_cast<WORD>(T.Minute);
    St.wSecond = static_cast<WORD>(T.Second);
    St.wMilliseconds = static_cast<WORD>(T.Millisecond);
    return true;
}

std::wstring ShortDate(const SYSTEMTIME& St) {
    wchar_t Buffer[128] = {};
    return GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &St, nullptr, Buffer, 128) > 0 ? Buffer : L"";
}

std::wstring LongTime(const SYSTEMTIME& St) {
    wchar_t Buffer[128] = {};
    return GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &St, nullptr, Buffer, 128) > 0 ? Buffer : L"";
}

bool IsMidnight(const TCalendarTime& T) { return T.Hour == 0 && T.Minute == 0 && T.Second == 0 && T.Millisecond == 0; }

} // namespace

std::wstring DateTimeToTextBySystem(double Value) {
    SYSTEMTIME St;
    TCalendarTime T;
    if (!ToSystemTime(Value, St, T))
        return L"";
    return IsMidnight(T) ? ShortDate(St) : ShortDate(St) + L" " + LongTime(St);
}

TDateTimeTexts::TDateTimeTexts()
    : FTimePicture(LocaleText(LOCALE_STIMEFORMAT)), FAm(LocaleText(LOCALE_S1159)), FPm(LocaleText(LOCALE_S2359)) {}

// The time picture's elements as the system reads them: h/hh (12-hour), H/HH, m/mm, s/ss, t/tt, and
// text in single quotes; anything else stands as it is.
std::wstring TDateTimeTexts::TimeText(int Hour, int Minute, int Second) {
    std::wstring Out;
    const std::wstring& P = FTimePicture;
    for (size_t i = 0; i < P.size();) {
        const wchar_t c = P[i];
        size_t Run = 1;
        while (i + Run < P.size() && P[i + Run] == c)
            ++Run;
        auto Number = [&](int Value, bool TwoDigits) {
            if (TwoDigits && Value < 10)
                Out += L'0';
            Out += std::to_wstring(Value);
        };
        switch (c) {
        case L'h': Number(Hour % 12 == 0 ? 12 : Hour % 12, Run > 1); break;
        case L'H': Number(Hour, Run > 1); break;
        case L'm': Number(Minute, Run > 1); break;
        case L's': Number(Second, Run > 1); break;
        case L't': {
            const std::wstring& Marker = Hour < 12 ? FAm : FPm;
            Out += Run > 1 ? Marker : Marker.substr(0, 1);
            break;
        }
        case L'\'': {
            size_t End = P.find(L'\'', i + 1);
            if (End == std::wstring::npos)
                End = P.size();
            Out += P.substr(i + 1, End - i - 1);
            Run = End - i + 1;
            break;
        }
        default: Out.append(Run, c);
        }
        i += Run;
    }
    return Out;
}

std::wstring TDateTimeTexts::Format(double Value) {
    SYSTEMTIME St;
    TCalendarTime T;
    if (!ToSystemTime(Value, St, T))
        return L"";
    const int64_t Day = (int64_t{T.Year} * 13 + T.Month) * 32 + T.Day;
    auto Found = FDays.find(Day);
    if (Found == FDays.end())
        Found = FDays.emplace(Day, ShortDate(St)).first;
    if (IsMidnight(T))
        return Found->second;
    return Found->second + L" " + TimeText(T.Hour, T.Minute, T.Second);
}

std::wstring FoundEntriesText(int Count, uint32_t ElapsedMs) {
    wchar_t Plain[64];
    swprintf(Plain, 64, L"%.2f", ElapsedMs / 1000.0);
    const std::wstring Decimal = LocaleText(LOCALE_SDECIMAL), Thousand = LocaleText(LOCALE_STHOUSAND);
    NUMBERFMTW Format{};
    Format.NumDigits = 2;
    Format.LeadingZero = 1;
    Format.Grouping = 3;
    Format.lpDecimalSep = const_cast<LPWSTR>(Decimal.c_str());
    Format.lpThousandSep = const_cast<LPWSTR>(Thousand.c_str());
    Format.NegativeOrder = 1;
    wchar_t Seconds[64] = {};
    if (GetNumberFormatW(LOCALE_USER_DEFAULT, 0, Plain, &Format, Seconds, 64) <= 0)
        wcscpy(Seconds, Plain);
    return L"Found " + std::to_wstring(Count) + L" entries in " + Seconds + L" seconds";
}
