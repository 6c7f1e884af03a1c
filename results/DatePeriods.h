#pragma once
#include <cstdint>
#include <string>

// The date periods that group the results, newest first.
enum TDatePeriod : uint8_t {
    dpError,
    dpToday,
    dpYesterday,
    dpThisWeek,
    dpLastWeek,
    dpThisMonth,
    dpLastMonth,
    dpOlder
};

extern const wchar_t* const DatePeriodCaptions[8];

// The period of a date value, measured from the local date and time now.
TDatePeriod GetDatePeriod(double Value);
// The same, measured from the given local date and time (date value), so that it can be tested.
TDatePeriod GetDatePeriodAt(double Value, double Now);
std::wstring GetDatePeriodCaption(TDatePeriod Period);

// Classifies many times against one moment: the period boundaries are worked out once.
class TDatePeriodClassifier {
  public:
    explicit TDatePeriodClassifier(double Now);
    TDatePeriod Classify(double Value) const;

  private:
    double FToday, FWeekStart, FMonthStart, FPreviousMonthStart;
};

// The local date and time now as a date value.
double NowDateValue();
