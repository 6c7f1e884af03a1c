#include "DateTimeText.h"

#include <windows.h>

#include <algorithm>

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

bool IsMidnight(const TCalendarTime& T) { return T.Hour == 0 && T.Minute == 0 && T.Second == 0 && T.Millisecond == 0; }

} // namespace


namespace {

std::string ToAnsi(const std::wstring& Text) {
    if (Text.empty())
        return {};
    const int Need = WideCharToMultiByte(CP_ACP, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0, nullptr, nullptr);
    std::string Out(static_cast<size_t>(Need > 0 ? Need : 0), '\0');
    if (Need > 0)
        WideCharToMultiByte(CP_ACP, 0, Text.data(), static_cast<int>(Text.size()), Out.data(), Need, nullptr, nullptr);
    return Out;
}

void AppendNumber(std::string& Out, int Value, bool TwoDigits) {
    if (Value >= 10 || TwoDigits)
        Out += static_cast<char>('0' + Value / 10 % 10);
    Out += static_cast<char>('0' + Value % 10);
}

} // namespace

// The locale's time picture read once into its elements as the system reads them: h/hh (12-hour),
// H/HH, m/mm, s/ss, t/tt, and text in single quotes; anything else stands as it is.
TDateTimeTexts::TDateTimeTexts() : FAm(ToAnsi(LocaleText(LOCALE_S1159))), FPm(ToAnsi(LocaleText(LOCALE_S2359))) {
    const std::wstring P = LocaleText(LOCALE_STIMEFORMAT);
    for (size_t i = 0; i < P.size();) {
        const wchar_t c = P[i];
        size_t Run = 1;
        while (i + Run < P.size() && P[i + Run] == c)
            ++Run;
        if (c == L'h' || c == L'H' || c == L'm' || c == L's' || c == L't') {
            FTime.push_back({c, Run > 1, {}});
        } else if (c == L'\'') {
            size_t End = P.find(L'\'', i + 1);
            if (End == std::wstring::npos)
                End = P.size();
            FTime.push_back({0, false, ToAnsi(P.substr(i + 1, End - i - 1))});
            Run = End - i + 1;
        } else {
            FTime.push_back({0, false, ToAnsi(std::wstring(Run, c))});
        }
        i += Run;
    }
}

void TDateTimeTexts::AppendTime(std::string& Out, int Hour, int Minute, int Second) const {
    for (const TToken& T : FTime) {
        switch (T.Kind) {
        case L'h': AppendNumber(Out, Hour % 12 == 0 ? 12 : Hour % 12, T.Long); break;
        case L'H': AppendNumber(Out, Hour, T.Long); break;
        case L'm': AppendNumber(Out, Minute, T.Long); break;
        case L's': AppendNumber(Out, Second, T.Long); break;
        case L't': {
            const std::string& Marker = Hour < 12 ? FAm : FPm;
            Out += T.Long ? Marker : Marker.substr(0, 1);
            break;
        }
        default: Out += T.Literal;
        }
    }
}

size_t TDateTimeTexts::FormatAnsi(double Value, char* Out, size_t Capacity) {
    TCalendarTime T;
    if (!DecodeDateTime(Value, T))
        return 0;
    const int64_t Day = (int64_t{T.Year} * 13 + T.Month) * 32 + T.Day;
    auto Found = FDays.find(Day);
    if (Found == FDays.end()) {
        SYSTEMTIME St;
        ToSystemTime(Value, St, T);
        Found = FDays.emplace(Day, ToAnsi(ShortDate(St))).first;
    }
    const std::string* Time = nullptr;
    if (!IsMidnight(T)) {
        if (FTimes.empty())
            FTimes.resize(86400);
        std::string& Cached = FTimes[static_cast<size_t>(T.Hour * 3600 + T.Minute * 60 + T.Second)];
        if (Cached.empty()) {
            Cached = ' ';
            AppendTime(Cached, T.Hour, T.Minute, T.Second);
        }
        Time = &Cached;
    }
    size_t Length = std::min(Found->second.size(), Capacity);
    Found->second.copy(Out, Length);
    if (Time) {
        const size_t More = std::min(Time->size(), Capacity - Length);
        Time->copy(Out + Length, More);
        Length += More;
    }
    return Length;
}

std::wstring TDateTimeTexts::Format(double Value) {
    char Text[128];
    const size_t Length = FormatAnsi(Value, Text, sizeof Text);
    const int Units = MultiByteToWideChar(CP_ACP, 0, Text, static_cast<int>(Length), nullptr, 0);
    std::wstring Out(static_cast<size_t>(Units > 0 ? Units : 0), L'\0');
    if (Units > 0)
        MultiByteToWideChar(CP_ACP, 0, Text, static_cast<int>(Length), Out.data(), Units);
    return Out;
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
