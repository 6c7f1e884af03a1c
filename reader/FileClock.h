#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "IndexFileKind.h"

class TIndexDatReading;

// What the times of one file of a reading mean, and, for a history file whose offset-8 times are local,
// the offset from UTC that places them and what shows it.
struct TFileClock {
    TIndexFileKind Kind = TIndexFileKind::Unknown;
    bool OffsetKnown = false;
    int32_t OffsetMinutes = 0; // local time minus UTC
    bool Given = false;        // the offset was given, not shown by the files
    // The records were carved out of bytes of any kind: their addresses tell the kind, and only a given
    // offset places their local times (records of many machines and days may lie side by side).
    bool Carved = false;
    // The evidence: of Compared records with both times (of the daily history files that show it: ShownBy,
    // or ShownByFiles of them, ShownBy the first), Agreeing show the offset. Where none is known, Agreeing
    // is the most that agree on any one.
    uint32_t Agreeing = 0, Compared = 0;
    size_t ShownBy = NoFile;
    size_t ShownByFiles = 0;
    static constexpr size_t NoFile = static_cast<size_t>(-1);
    // For a daily history file, the offset its own records show, where more than half of them agree:
    // kept also where an offset was given, so that a given one that disagrees can be told.
    bool Shows = false;
    int32_t ShownMinutes = 0;

    // Whether the file's offset-8 times are local time (daily and weekly history).
    bool LocalFirstTime() const { return RulesOf(Kind).LocalModified; }
};

// The clocks of every file of the reading, in the order of its Sources(). A file's kind comes from where
// it lies, and where its path does not say, from the stored address of its first record (read again).
// A daily history file shows its offset in its records: the offset-8 time minus the offset-16 time, a
// whole number of quarter hours, the same for nearly every record; the most common such difference is
// taken where more than half of the records that hold both times show it. A weekly history file takes the
// offset that the most records of the daily files in the same History folder show, by the same rule over
// all their records. Given, the offset holds for every file instead.
std::vector<TFileClock> ReadFileClocks(const TIndexDatReading& Reading, std::optional<int32_t> GivenMinutes);

// "+01:00", "-05:30": an offset from UTC as it is written.
std::string OffsetText(int32_t Minutes);
// Reads "+HH:MM" or "-HH:MM" (from -12:00 to +14:00); false for anything else.
bool ParseOffsetText(const std::wstring& Text, int32_t& Minutes);
