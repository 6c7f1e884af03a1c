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

bool IsMidnight(const TCalendarTime& T) {
    return T.Hour == 0 && T.Minute == 0 && T.Second == 0 && T.Millisecond == 0;
}

std::wstring LongTime(const SYSTEMTIME& St) {
    wchar_t Buffer[128] = {};
    return GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &St, nullptr, Buffer, 128) > 0 ? Buffer : L"";
}

} // namespace

std::wstring DateTimeText(double Value) {
    SYSTEMTIME St;
    TCalendarTime T;
    if (!ToSystemTime(Value, St, T))
        return L"";
    std::wstring Text = ShortDate(St);
    if (!IsMidnight(T))
        Text += L" " + LongTime(St);
    return Text;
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
