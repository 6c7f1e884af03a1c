#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Date-time text under the user's regional settings: the short date, then, unless the time of day is
// exactly 00:00:00.000, a space and the long time. A population formats up to a million of them, so
// the date part is made once per day and the time part from the locale's time picture.
class TDateTimeTexts {
public:
    TDateTimeTexts();
    std::wstring Format(double Value);
    // The same text in the ANSI code page, cut to Capacity bytes; returns its length.
    size_t FormatAnsi(double Value, char* Out, size_t Capacity);

private:
    struct TToken {
        wchar_t Kind; // h H m s t, or 0 for literal text
        bool Long;    // hh, mm, ss, tt
        std::string Literal;
    };
    void AppendTime(std::string& Out, int Hour, int Minute, int Second) const;

    std::unordered_map<int64_t, std::string> FDays;
    std::vector<std::string> FTimes; // by second of the day, made when first needed
    std::vector<TToken> FTime;
    std::string FAm, FPm;
};

// "Found %d entries in %n seconds": the count in plain decimal, the seconds with two decimals and the
// user's thousands and decimal separators.
std::wstring FoundEntriesText(int Count, uint32_t ElapsedMs);
