#include "IndexTime.h"

namespace {

constexpr uint64_t TicksPerMillisecond = 10000;
constexpr uint64_t MillisecondsPerDay = 86400000;
// Days from 1 January 1601 to 30 December 1899.
constexpr int64_t DaysFrom1601To1899 = 109205;

// Proleptic Gregorian civil date from a day count since 1 March of year 0.
void CivilFromDays(int64_t DaysSince1601, int& Year, int& Month, int& Day) {
    int64_t z = DaysSince1601 + 584694; // 1601-01-01 counted from 0000-03-01
    const int64_t era = z / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    Day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    Year = static_cast<int>(yoe + era * 400 + (Month <= 2 ? 1 : 0));
}

int64_t DaysFromCivil(int Year, int Month, int Day) {
    const int64_t y = Year - (Month <= 2 ? 1 : 0);
    const int64_t era = y / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = Month > 2 ? Month - 3 : Month + 9;
    const int64_t doy = (153 * mp + 2) / 5 + Day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 584694; // days since 1601-01-01
}

} // namespace

bool FileTimeToCalendar(uint64_t FileTime, TCalendarTime& Out) {
    if (FileTime >= (uint64_t{1} << 63))
        return false; // the system refuses these as negative times
    const uint64_t Milliseconds = FileTime / TicksPerMillisecond;
    const int64_t Days = static_cast<int64_t>(Milliseconds / MillisecondsPerDay);
    uint64_t OfDay = Milliseconds % MillisecondsPerDay;
    CivilFromDays(Days, Out.Year, Out.Month, Out.Day);
    Out.Hour = static_cast<int>(OfDay / 3600000);
    OfDay %= 3600000;
    Out.Minute = static_cast<int>(OfDay / 60000);
    OfDay %= 60000;
    Out.Second = static_cast<int>(OfDay / 1000);
    Out.Millisecond = static_cast<int>(OfDay % 1000);
    return true;
}

double EncodeDateTime(const TCalendarTime& T) {
    const double Days = static_cast<double>(DaysFromCivil(T.Year, T.Month, T.Day) - DaysFrom1601To1899);
    const double Fraction =
        (T.Hour * 3600000.0 + T.Minute * 60000.0 + T.Second * 1000.0 + T.Millisecond) / MillisecondsPerDay;
    return Days < 0 ? Days - Fraction : Days + Fraction;
}

bool SplitDateTime(double Value, int64_t& Day, int64_t& MillisecondOfDay) {
    if (!(Value > -693594.0 && Value < 2958466.0))
        return false;
    // The whole part is the day, counted from 30 December 1899 (negative before it); the size of the
    // fraction is the time of day on either side.
    Day = static_cast<int64_t>(Value);
    const double Fraction = Value < Day ? Day - Value : Value - Day;
    MillisecondOfDay = static_cast<int64_t>(Fraction * MillisecondsPerDay + 0.5);
    if (MillisecondOfDay >= static_cast<int64_t>(MillisecondsPerDay)) {
        MillisecondOfDay -= MillisecondsPerDay;
        ++Day;
    }
    return true;
}

void DateOfDay(int64_t Day, int& Year, int& Month, int& DayOfMonth) {
    CivilFromDays(Day + DaysFrom1601To1899, Year, Month, DayOfMonth);
}

bool DecodeDateTime(double Value, TCalendarTime& Out) {
    int64_t Day, OfDay;
    if (!SplitDateTime(Value, Day, OfDay))
        return false;
    DateOfDay(Day, Out.Year, Out.Month, Out.Day);
    Out.Hour = static_cast<int>(OfDay / 3600000);
    Out.Minute = static_cast<int>(OfDay / 60000 % 60);
    Out.Second = static_cast<int>(OfDay / 1000 % 60);
    Out.Millisecond = static_cast<int>(OfDay % 1000);
    return true;
}

double IndexTimeToDateTime(uint64_t StoredTime) {
    // The same value as turning the stored time into calendar fields and those into a date value,
    // without the round trip through the calendar: the day count comes back as it went in.
    static const int64_t FirstDayOf2050 = DaysFromCivil(2050, 1, 1);
    if ((StoredTime & 0xFFFFFFFFu) == 0 || StoredTime >= (uint64_t{1} << 63))
        return 0;
    const uint64_t Milliseconds = StoredTime / TicksPerMillisecond;
    const int64_t Days = static_cast<int64_t>(Milliseconds / MillisecondsPerDay);
    if (Days >= FirstDayOf2050)
        return 0;
    const double Whole = static_cast<double>(Days - DaysFrom1601To1899);
    const double Fraction = static_cast<double>(Milliseconds % MillisecondsPerDay) / MillisecondsPerDay;
    return Whole < 0 ? Whole - Fraction : Whole + Fraction;
}
