#pragma once
#include <cstdint>
#include <string>

// Date-time text under the user's regional settings, made by the system: the short date, then,
// unless the time of day is exactly 00:00:00.000, a space and the long time. Empty for a value that
// is no date.
std::wstring DateTimeText(double Value);

// "Found %d entries in %n seconds": the count in plain decimal, the seconds with two decimals and the
// user's thousands and decimal separators.
std::wstring FoundEntriesText(int Count, uint32_t ElapsedMs);
