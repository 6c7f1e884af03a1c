/*
 * Checks how a time is sorted into a period such as Today or Last week, and the caption of each
 * period. The current time is passed in, so a table of fixed dates can probe the limits between
 * periods without the computer's clock. A second test sweeps two months for a period that must not
 * occur, and a third compares the captions by code.
 */
#include <gtest/gtest.h>

#include "ResultsTestSupport.h"

namespace {

// One row of the table. What names the row when it fails; note that Now stands before Value here,
// while GetDatePeriodAt takes the value first.
struct TPeriodCase {
    const char* What;
    double Now;
    double Value;
    TDatePeriod Expected;
};

// 20 March 2024 is a Wednesday: this week began on Monday the 18th, the previous one on the 11th.
// 3 April 2024 is a Wednesday whose week began on Monday the 1st, after the previous week began in March.
const double Wednesday20th = At(2024, 3, 20, 12);
// On a Monday, yesterday is also a day of the previous week; the nearer period, Yesterday, has to
// win.
const double Monday18th = At(2024, 3, 18, 10);
// On a Tuesday, yesterday is also a day of this week, and again Yesterday wins.
const double Tuesday19th = At(2024, 3, 19, 10);
const double Wednesday3rd = At(2024, 4, 3, 12);

// Limits differ in which side they belong to. Midnight itself counts as inside for today,
// yesterday and this week, but the exact start of the previous week or of a month falls to the
// next older period: 11 March 00:00 is This month, one millisecond later is Last week.
const TPeriodCase Cases[] = {
    {"today 09:00", Wednesday20th, At(2024, 3, 20, 9), dpToday},
    {"today's first millisecond", Wednesday20th, At(2024, 3, 20), dpToday},
    {"yesterday 23:59", Wednesday20th, At(2024, 3, 19, 23, 59), dpYesterday},
    {"Monday 08:00", Wednesday20th, At(2024, 3, 18, 8), dpThisWeek},
    {"Monday 00:00 exactly", Wednesday20th, At(2024, 3, 18), dpThisWeek},
    {"Sunday before", Wednesday20th, At(2024, 3, 17, 23, 59), dpLastWeek},
    {"previous Monday + 1 ms", Wednesday20th, At(2024, 3, 11, 0, 0, 0, 1), dpLastWeek},
    {"previous Monday exactly", Wednesday20th, At(2024, 3, 11), dpThisMonth},
    {"first of the month + 1 ms", Wednesday20th, At(2024, 3, 1, 0, 0, 0, 1), dpThisMonth},
    {"first of the month exactly", Wednesday20th, At(2024, 3, 1), dpLastMonth},
    {"first of the previous month + 1 ms", Wednesday20th, At(2024, 2, 1, 0, 0, 0, 1), dpLastMonth},
    {"first of the previous month exactly", Wednesday20th, At(2024, 2, 1), dpOlder},
    {"no time recorded", Wednesday20th, 0, dpOlder},
    {"later today", Wednesday20th, At(2024, 3, 20, 23), dpToday},
    {"later this week", Wednesday20th, At(2024, 3, 24, 8), dpThisWeek},
    {"next week", Wednesday20th, At(2024, 3, 25, 8), dpLastWeek},
    {"next year", Wednesday20th, At(2025, 6, 1), dpLastWeek},

    {"on a Monday, Sunday", Monday18th, At(2024, 3, 17, 15), dpYesterday},
    {"on a Monday, Sunday's first moment", Monday18th, At(2024, 3, 17), dpYesterday},
    {"on a Monday, Saturday", Monday18th, At(2024, 3, 16, 15), dpLastWeek},

    {"on a Tuesday, Monday", Tuesday19th, At(2024, 3, 18, 8), dpYesterday},
    {"on a Tuesday, Sunday", Tuesday19th, At(2024, 3, 17, 8), dpLastWeek},

    {"on the 3rd, yesterday", Wednesday3rd, At(2024, 4, 2, 8), dpYesterday},
    {"on the 3rd, Monday the 1st", Wednesday3rd, At(2024, 4, 1, 8), dpThisWeek},
    {"on the 3rd, previous Sunday in March", Wednesday3rd, At(2024, 3, 31, 8), dpLastWeek},
    {"on the 3rd, previous Monday + 1 ms", Wednesday3rd, At(2024, 3, 25, 0, 0, 0, 1), dpLastWeek},
    {"on the 3rd, previous Monday exactly", Wednesday3rd, At(2024, 3, 25), dpLastMonth},
    {"on the 3rd, earlier in March", Wednesday3rd, At(2024, 3, 10), dpLastMonth},
    {"on the 3rd, 1 March exactly", Wednesday3rd, At(2024, 3, 1), dpOlder},
};

TEST(DatePeriods, ClassificationFromAGivenNow) {
    for (const TPeriodCase& C : Cases)
        EXPECT_EQ(GetDatePeriodAt(C.Value, C.Now), C.Expected) << C.What;
}

TEST(DatePeriods, OnTheThirdNoPastTimeIsThisMonth) {
    // Hourly steps over 62 days. On 3 April the 2nd is Yesterday, the 1st This week and 25 to 31
    // March Last week, which leaves no day for This month.
    for (double Value = At(2024, 2, 1); Value < At(2024, 4, 3); Value += 1.0 / 24)
        ASSERT_NE(GetDatePeriodAt(Value, Wednesday3rd), dpThisMonth) << Value;
}

TEST(DatePeriods, CaptionsByCode) {
    // Captions stand at the index of their code, so a period added to the enumeration needs its
    // caption at the same place here.
    const wchar_t* Expected[] = {L"ERROR",     L"Today",      L"Yesterday",  L"This week",
                                 L"Last week", L"This month", L"Last month", L"Older"};
    for (int Code = dpError; Code <= dpOlder; ++Code)
        EXPECT_EQ(GetDatePeriodCaption(static_cast<TDatePeriod>(Code)), Expected[Code]);
}

} // namespace
