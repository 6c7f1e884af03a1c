#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

// Date-time text under the user's regional settings: the short date, then, unless the time of day is
// exactly 00:00:00.000, a space and the long time. A population formats up to a million of them, so
// the date part is made once per day and the time part from the locale's time picture.
class TDateTimeTexts {
public:
    TDateTimeTexts();
    std::wstring Format(double Value);

private:
    std::wstring TimeText(int Hour, int Minute, int Second);
    std::unordered_map<int64_t, std::wstring> FDays;
    std::wstring FTimePicture;
    std::wstring FAm, FPm;
};

// The same text made by the system for every call, for comparison.
std::wstring DateTimeToTextBySystem(double Value);

// "Found %d entries in %n seconds": the count in plain decimal, the seconds with two decimals and the
// user's thousands and decimal separators.
std::wstring FoundEntriesText(int Count, uint32_t ElapsedMs);
