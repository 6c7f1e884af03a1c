#include "ActivityStrip.h"

#include <algorithm>

#include "reader/IndexTime.h"

namespace {

const wchar_t* const MonthNames[12] = {L"January",   L"February", L"March",    L"April",
                                       L"May",       L"June",     L"July",     L"August",
                                       L"September", L"October",  L"November", L"December"};

// Monday of the day's week. Day 0 (30 December 1899) was a Saturday.
int64_t WeekStart(int64_t Day) {
    const int64_t IsoWeekday = ((Day + 5) % 7 + 7) % 7 + 1; // Monday 1 .. Sunday 7
    return Day - (IsoWeekday - 1);
}

struct TDate {
    int Year, Month, Day;
};

TDate DateOf(int64_t Day) {
    TDate D{};
    DateOfDay(Day, D.Year, D.Month, D.Day);
    return D;
}

int64_t DayOfDate(int Year, int Month, int Day) {
    return static_cast<int64_t>(EncodeDateTime({Year, Month, Day, 0, 0, 0, 0}));
}

// Months counted from year 0, so that two months' distance is a subtraction.
int64_t MonthKey(const TDate& D) {
    return int64_t{D.Year} * 12 + D.Month - 1;
}

std::wstring DayText(const TDate& D, bool WithMonth, bool WithYear) {
    std::wstring Text = std::to_wstring(D.Day);
    if (WithMonth)
        Text += std::wstring(L" ") + MonthNames[D.Month - 1];
    if (WithYear)
        Text += L" " + std::to_wstring(D.Year);
    return Text;
}

} // namespace

bool TActivityStrip::DayOf(double Value, int64_t& Day) {
    // The reader makes 0 of times in 2050 and later; a value past that cut-off cannot come from it.
    static const double CutOff = EncodeDateTime({2050, 1, 1, 0, 0, 0, 0});
    int64_t OfDay;
    return Value != 0 && Value < CutOff && SplitDateTime(Value, Day, OfDay);
}

void TActivityStrip::Count(const TUrlEntryStore& Entries) {
    Clear();
    // The first pass finds the first and the last day, the second counts into a slot a day: the days
    // a reading can hold, from 1601 to 2049, take well under a megabyte of slots.
    int64_t First = INT64_MAX, Last = INT64_MIN;
    for (const TUrlEntry& Entry : Entries) {
        int64_t Day;
        if (DayOf(Entry.LastAccessed, Day)) {
            First = std::min(First, Day);
            Last = std::max(Last, Day);
        }
    }
    if (First > Last)
        return;
    FFirstDay = First;
    FDays.assign(static_cast<size_t>(Last - First + 1), 0);
    for (const TUrlEntry& Entry : Entries) {
        int64_t Day;
        if (DayOf(Entry.LastAccessed, Day)) {
            ++FDays[static_cast<size_t>(Day - First)];
            ++FCounted;
        }
    }
}

size_t TActivityStrip::BarCount(TActivityUnit Unit) const {
    if (FDays.empty())
        return 0;
    const int64_t First = FFirstDay, Last = FFirstDay + static_cast<int64_t>(FDays.size()) - 1;
    switch (Unit) {
    case auDay:
        return FDays.size();
    case auWeek:
        return static_cast<size_t>((WeekStart(Last) - WeekStart(First)) / 7 + 1);
    case auMonth:
        return static_cast<size_t>(MonthKey(DateOf(Last)) - MonthKey(DateOf(First)) + 1);
    default:
        return static_cast<size_t>(DateOf(Last).Year - DateOf(First).Year + 1);
    }
}

// The days run without a gap from the first to the last, so every unit between them gets its bar, an
// empty one where nothing was accessed.
std::vector<TActivityBar> TActivityStrip::MakeBars(TActivityUnit Unit) const {
    std::vector<TActivityBar> Bars;
    Bars.reserve(BarCount(Unit));
    for (size_t i = 0; i < FDays.size(); ++i) {
        const int64_t Day = FFirstDay + static_cast<int64_t>(i);
        if (Bars.empty() || Day > Bars.back().LastDay) {
            TActivityBar Bar;
            if (Unit == auDay) {
                Bar.FirstDay = Bar.LastDay = Day;
            } else if (Unit == auWeek) {
                Bar.FirstDay = WeekStart(Day);
                Bar.LastDay = Bar.FirstDay + 6;
            } else {
                const TDate D = DateOf(Day);
                if (Unit == auMonth) {
                    Bar.FirstDay = DayOfDate(D.Year, D.Month, 1);
                    Bar.LastDay = D.Month == 12 ? DayOfDate(D.Year + 1, 1, 1) - 1
                                                : DayOfDate(D.Year, D.Month + 1, 1) - 1;
                } else {
                    Bar.FirstDay = DayOfDate(D.Year, 1, 1);
                    Bar.LastDay = DayOfDate(D.Year + 1, 1, 1) - 1;
                }
            }
            Bars.push_back(Bar);
        }
        Bars.back().Count += FDays[i];
    }
    return Bars;
}

void TActivityStrip::Layout(int Width) {
    Width = std::max(Width, 0);
    TActivityUnit Unit = auYear;
    for (const TActivityUnit Each : {auDay, auWeek, auMonth})
        if (BarCount(Each) * MinPitch <= static_cast<size_t>(Width)) {
            Unit = Each;
            break;
        }
    if (Unit != FUnit || FBars.size() != BarCount(Unit)) {
        FUnit = Unit;
        FBars = MakeBars(Unit);
        FMost = 0;
        for (const TActivityBar& Bar : FBars)
            FMost = std::max(FMost, Bar.Count);
    }
    FWidth = static_cast<int>(std::min<int64_t>(Width, static_cast<int64_t>(FBars.size()) * MaxPitch));
}

int TActivityStrip::BarLeft(size_t Index) const {
    return FBars.empty()
               ? 0
               : static_cast<int>(static_cast<int64_t>(Index) * FWidth / static_cast<int64_t>(FBars.size()));
}

int TActivityStrip::BarRight(size_t Index) const {
    // A bar keeps a pixel's gap to the next one while it has room for it.
    const bool Gap = !FBars.empty() && FWidth / static_cast<int64_t>(FBars.size()) >= MinPitch;
    return BarLeft(Index + 1) - (Gap ? 1 : 0);
}

int TActivityStrip::BarAt(int X) const {
    if (FBars.empty() || X < 0 || X >= FWidth)
        return -1;
    size_t Index = static_cast<size_t>(static_cast<int64_t>(X) * static_cast<int64_t>(FBars.size()) / FWidth);
    while (Index + 1 < FBars.size() && BarLeft(Index + 1) <= X)
        ++Index;
    while (Index > 0 && BarLeft(Index) > X)
        --Index;
    return static_cast<int>(Index);
}

int TActivityStrip::BarOf(int64_t FirstDay, int64_t LastDay) const {
    const auto It = std::lower_bound(FBars.begin(), FBars.end(), FirstDay,
                                     [](const TActivityBar& Bar, int64_t Day) { return Bar.FirstDay < Day; });
    return It != FBars.end() && It->FirstDay == FirstDay && It->LastDay == LastDay
               ? static_cast<int>(It - FBars.begin())
               : -1;
}

std::wstring TActivityStrip::SpanName(TActivityUnit Unit, int64_t FirstDay, int64_t LastDay) {
    const TDate First = DateOf(FirstDay), Last = DateOf(LastDay);
    switch (Unit) {
    case auYear:
        return std::to_wstring(First.Year);
    case auMonth:
        return std::wstring(MonthNames[First.Month - 1]) + L" " + std::to_wstring(First.Year);
    default:
        if (FirstDay == LastDay)
            return DayText(First, true, true);
        // The first day says only what the last one does not.
        return DayText(First, First.Month != Last.Month || First.Year != Last.Year, First.Year != Last.Year) +
               L" to " + DayText(Last, true, true);
    }
}

const wchar_t* TActivityStrip::UnitName(TActivityUnit Unit) {
    switch (Unit) {
    case auDay:
        return L"by day";
    case auWeek:
        return L"by week";
    case auMonth:
        return L"by month";
    default:
        return L"by year";
    }
}
