#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "reader/UrlEntry.h"

// What one bar of the activity strip stands for: a day, a week (Monday to Sunday), a month or a year.
enum TActivityUnit : uint8_t { auDay, auWeek, auMonth, auYear };

// One bar: its days, counted as date values count them (0 is 30 December 1899), both included, and
// how many entries were last accessed on them.
struct TActivityBar {
    int64_t FirstDay = 0, LastDay = 0;
    uint32_t Count = 0;
    bool operator==(const TActivityBar&) const = default;
};

// How many entries were last accessed on each day of a reading, and the bars that show them in a given
// width: a bar a day from the first day to the last, or a bar a week, a month or a year where the days
// (then the weeks, then the months) do not fit. A day is the one the entry's time text shows, as stored:
// no time zone is applied. Entries without a time (0, also what the reader makes of times in 2050 and
// later) have no day and are not counted.
class TActivityStrip {
  public:
    // The fewest pixels a bar takes with its gap, and the most (few bars do not fill a wide strip).
    static constexpr int MinPitch = 3, MaxPitch = 24;

    // Counts the entries' days, in two passes over them; the bars are laid out again.
    void Count(const TUrlEntryStore& Entries);
    void Clear() { *this = TActivityStrip(); }
    // Whether any entry has a day.
    bool Empty() const { return FDays.empty(); }
    // How many entries have a day.
    uint64_t Counted() const { return FCounted; }

    // Lays the bars out in Width pixels, choosing the smallest unit whose bars all fit.
    void Layout(int Width);
    TActivityUnit Unit() const { return FUnit; }
    const std::vector<TActivityBar>& Bars() const { return FBars; }
    // The highest count of a bar: the full height.
    uint32_t Most() const { return FMost; }
    // Where bar Index lies across the strip: from Left up to (not including) Right, the gap after it
    // left out.
    int BarLeft(size_t Index) const;
    int BarRight(size_t Index) const;
    // The bar at X (a gap belongs to the bar before it), or -1 where there is none.
    int BarAt(int X) const;
    // The bar whose days are exactly these, or -1.
    int BarOf(int64_t FirstDay, int64_t LastDay) const;

    // The day of a date value (the one its time text shows), and whether it has one.
    static bool DayOf(double Value, int64_t& Day);
    // Whether an entry last accessed at Value falls on one of the days.
    static bool Holds(int64_t FirstDay, int64_t LastDay, double Value) {
        int64_t Day;
        return DayOf(Value, Day) && Day >= FirstDay && Day <= LastDay;
    }
    // A bar's days as a reader says them: "17 March 2013", "11 to 17 March 2013", "25 February to
    // 3 March 2013", "29 December 2014 to 4 January 2015", "March 2013", "2013".
    static std::wstring SpanName(TActivityUnit Unit, int64_t FirstDay, int64_t LastDay);
    std::wstring BarName(size_t Index) const {
        return SpanName(FUnit, FBars[Index].FirstDay, FBars[Index].LastDay);
    }
    // "by day", "by week", "by month", "by year".
    static const wchar_t* UnitName(TActivityUnit Unit);

  private:
    // The bars of one unit over the counted days.
    std::vector<TActivityBar> MakeBars(TActivityUnit Unit) const;
    size_t BarCount(TActivityUnit Unit) const;

    int64_t FFirstDay = 0;
    std::vector<uint32_t> FDays; // entries by day, from FFirstDay to the last day counted
    uint64_t FCounted = 0;
    TActivityUnit FUnit = auDay;
    std::vector<TActivityBar> FBars;
    uint32_t FMost = 0;
    int FWidth = 0; // the width the bars take: at most MaxPitch a bar
};
