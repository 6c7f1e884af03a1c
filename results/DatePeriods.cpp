#include "DatePeriods.h"

#include <windows.h>

#include <cmath>

#include "reader/IndexTime.h"

const wchar_t* const DatePeriodCaptions[8] = {L"ERROR",     L"Today",      L"Yesterday",  L"This week",
                                              L"Last week", L"This month", L"Last month", L"Older"};

namespace {

// The day of a date value: its whole part, toward zero, as the run-time library takes it.
double DayOf(double Value) {
    return std::trunc(Value);
}

// Monday 00:00 of the value's week: the day minus (ISO weekday - 1). Day 0 (30 December 1899) was a
// Saturday.
double StartOfTheWeek(double Value) {
    const int64_t Day = static_cast<int64_t>(DayOf(Value));
    const int64_t IsoWeekday = ((Day + 5) % 7 + 7) % 7 + 1; // Monday 1 .. Sunday 7
    return static_cast<double>(Day - (IsoWeekday - 1));
}

double StartOfTheMonth(double Value) {
    TCalendarTime T;
    if (!DecodeDateTime(DayOf(Value), T))
        return DayOf(Value);
    T.Day = 1;
    T.Hour = T.Minute = T.Second = T.Millisecond = 0;
    return EncodeDateTime(T);
}

} // namespace

TDatePeriodClassifier::TDatePeriodClassifier(double Now)
    : FToday(DayOf(Now)), FWeekStart(StartOfTheWeek(Now)), FMonthStart(StartOfTheMonth(Now)),
      FPreviousMonthStart(StartOfTheMonth(FMonthStart - 1)) {}

TDatePeriod TDatePeriodClassifier::Classify(double Value) const {
    if (FToday <= Value && Value < FToday + 1)
        return dpToday;
    const double Day = DayOf(Value);
    if (Day == FToday - 1)
        return dpYesterday;
    // The same week start as now's: a day of this week (only days after 1899 can be).
    if (Day >= FWeekStart && Day < FWeekStart + 7)
        return dpThisWeek;
    if (Value > FWeekStart - 7)
        return dpLastWeek;
    if (Value > FMonthStart)
        return dpThisMonth;
    if (Value > FPreviousMonthStart)
        return dpLastMonth;
    return dpOlder;
}

TDatePeriod GetDatePeriodAt(double Value, double Now) {
    return TDatePeriodClassifier(Now).Classify(Value);
}

double NowDateValue() {
    SYSTEMTIME St;
    GetLocalTime(&St);
    return EncodeDateTime({St.wYear, St.wMonth, St.wDay, St.wHour, St.wMinute, St.wSecond, St.wMilliseconds});
}

TDatePeriod GetDatePeriod(double Value) {
    return GetDatePeriodAt(Value, NowDateValue());
}

std::wstring GetDatePeriodCaption(TDatePeriod Period) {
    return DatePeriodCaptions[Period];
}
