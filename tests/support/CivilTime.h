#pragma once
// Whole microseconds from 1970 of a time written "YYYY-MM-DDTHH:MM:SS.ffffff+00:00", by the civil calendar
// alone: for checking the number an output gives beside such a text.
#include <cstdint>
#include <string>

inline std::string UnixMicrosecondsOf(const std::string& When) {
    const auto N = [&](size_t At, size_t Count) { return std::stoll(When.substr(At, Count)); };
    int64_t Y = N(0, 4);
    const int64_t M = N(5, 2), D = N(8, 2);
    Y -= M <= 2;
    const int64_t Era = (Y >= 0 ? Y : Y - 399) / 400, OfEra = Y - Era * 400;
    const int64_t OfYear = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
    const int64_t Days = Era * 146097 + OfEra * 365 + OfEra / 4 - OfEra / 100 + OfYear - 719468;
    return std::to_string((((Days * 24 + N(11, 2)) * 60 + N(14, 2)) * 60 + N(17, 2)) * 1'000'000 + N(20, 6));
}
