#pragma once
#include <cstdint>

// Turns a stored 64-bit file time into a date value, as stored: no conversion between universal and
// local time. Times whose low 32 bits are 0, times of 2^63 and above and times in 2050 or later give 0.
double IndexTimeToDateTime(uint64_t StoredTime);

// Calendar fields of a file time the way the system's FileTimeToSystemTime gives them.
struct TCalendarTime {
    int Year, Month, Day, Hour, Minute, Second, Millisecond;
};
bool FileTimeToCalendar(uint64_t FileTime, TCalendarTime& Out);

// The date value of calendar fields: whole days from 30 December 1899, with the time of day added
// (or, before that day, subtracted, so that the fraction's size is still the time of day).
double EncodeDateTime(const TCalendarTime& T);

// The calendar fields of a date value, milliseconds rounded; false for values outside years 1 to 9999.
bool DecodeDateTime(double Value, TCalendarTime& Out);

// The same in two steps, for callers that meet the same day many times: the day (counted from
// 30 December 1899) and the millisecond of that day; then the date of a day.
bool SplitDateTime(double Value, int64_t& Day, int64_t& MillisecondOfDay);
void DateOfDay(int64_t Day, int& Year, int& Month, int& DayOfMonth);
