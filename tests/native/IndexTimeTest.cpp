/*
 * Checks the conversion of stored times, 64-bit counts of 100 ns ticks since 1601, to date values,
 * which count days from 30 December 1899 with the time of day as a fraction. Chosen cases pin the
 * edges where the result drops to 0 or turns negative, random values compare the direct conversion
 * with the longer way through calendar fields, and a last set decodes date values back into
 * fields.
 */
#include <gtest/gtest.h>

#include <random>

#include "reader/IndexTime.h"
#include "support/IndexDatWriter.h"

namespace {

constexpr double MsPerDay = 86400000.0;

struct TTimeCase {
    const char* What;
    uint64_t Stored;
    double Expected;
};

TEST(IndexTime, ConvertsStoredTimesAsStored) {
    const uint64_t Day2015 = TIndexDatWriter::Time(2015, 8, 25);
    // 9999 ticks are one short of a millisecond, so Day2015 + 9999 must still give the whole day
    // 42241.
    const TTimeCase Cases[] = {
        {"zero", 0, 0},
        {"low 32 bits zero, high bits set", 0x01D0DF1200000000ull, 0},
        {"2^63 and above cannot be converted", 0x8000000000000001ull, 0},
        {"30 December 1899 at noon", TIndexDatWriter::Time(1899, 12, 30, 12) + 1, 0.5},
        {"a day in 2015, 11:09:44.326", TIndexDatWriter::Time(2015, 8, 25, 11, 9, 44, 326),
         42241 + (11 * 3600000.0 + 9 * 60000.0 + 44 * 1000.0 + 326) / MsPerDay},
        {"sub-millisecond ticks are dropped", Day2015 + 9999, 42241},
        {"31 December 2049 23:59:59.999 still converts", TIndexDatWriter::Time(2049, 12, 31, 23, 59, 59, 999),
         54788 + (MsPerDay - 1) / MsPerDay},
        {"1 January 2050 00:00 gives 0", TIndexDatWriter::Time(2050, 1, 1) + 1, 0},
        // Before 30 December 1899 the day is negative and the time of day is subtracted.
        {"29 December 1899 06:00", TIndexDatWriter::Time(1899, 12, 29, 6) + 1, -1.25},
        {"1 January 1601", 1, -109205},
    };
    for (const TTimeCase& C : Cases)
        EXPECT_DOUBLE_EQ(IndexTimeToDateTime(C.Stored), C.Expected) << C.What;
}

TEST(IndexTime, GivesExactlyTheValueOfTheCalendarFields) {
    // The stored time turned into calendar fields and those into a date value, as the system's
    // conversions would do it: the direct conversion must agree to the last bit.
    std::mt19937_64 Random(3);
    for (int i = 0; i < 200000; ++i) {
        // The shift by 0 to 11 bits spreads the values over the range: unshifted ones run past
        // 2^63, a shift by 7 stays below 2^57 ticks (about the year 2057), one by 11 within 29
        // years of 1601.
        const uint64_t Stored = Random() >> (Random() % 12);
        TCalendarTime T;
        const double ByCalendar =
            (Stored & 0xFFFFFFFFu) == 0 || !FileTimeToCalendar(Stored, T) || T.Year >= 2050
                ? 0
                : EncodeDateTime(T);
        // Exact equality, not the few last-place units EXPECT_DOUBLE_EQ allows.
        ASSERT_EQ(IndexTimeToDateTime(Stored), ByCalendar) << Stored;
    }
}

TEST(IndexTime, DecodesDateValuesBackToTheStoredFields) {
    // The last value lies 0.4 ms before midnight and must round up, carrying through day, month
    // and year into 2050.
    const struct {
        double Value;
        TCalendarTime Expected;
    } Cases[] = {
        {42241 + (11 * 3600000.0 + 9 * 60000.0 + 44 * 1000.0 + 326) / MsPerDay,
         {2015, 8, 25, 11, 9, 44, 326}},
        {-1.25, {1899, 12, 29, 6, 0, 0, 0}},
        {54788 + (MsPerDay - 0.4) / MsPerDay, {2050, 1, 1, 0, 0, 0, 0}},
    };
    for (const auto& C : Cases) {
        TCalendarTime T;
        ASSERT_TRUE(DecodeDateTime(C.Value, T));
        EXPECT_EQ(std::tie(T.Year, T.Month, T.Day, T.Hour, T.Minute, T.Second, T.Millisecond),
                  std::tie(C.Expected.Year, C.Expected.Month, C.Expected.Day, C.Expected.Hour,
                           C.Expected.Minute, C.Expected.Second, C.Expected.Millisecond))
            << C.Value;
    }
}

} // namespace
