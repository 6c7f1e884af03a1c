#include "RowFormatter.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "MessageText.h"
#include "TextEscaping.h"
#include "reader/AnsiText.h"
#include "reader/IndexTime.h"
#include "reader/RecordDetails.h"

namespace {

// "00" to "99", two characters each.
constexpr struct TTwoDigits {
    char Text[200];
    constexpr TTwoDigits() : Text() {
        for (int i = 0; i < 100; ++i) {
            Text[2 * i] = static_cast<char>('0' + i / 10);
            Text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
} TwoDigits;

static_assert(std::endian::native == std::endian::little,
              "time texts are put together as little-endian words");

// The two characters of 0 to 99, as the low 16 bits of a word whose bytes are written in order.
uint64_t TwoDigitsOf(uint32_t Value) {
    uint16_t Pair;
    std::memcpy(&Pair, TwoDigits.Text + 2 * Value, 2);
    return Pair;
}

// Time texts, with the date of the day met last kept: rows in time order meet few days. Each text is put
// together in three words and written with three stores, so that nothing is read back that was just
// written a byte at a time.
class TStoredTimeText {
  public:
    static constexpr size_t Length = 23; // "YYYY-MM-DDTHH:MM:SS.mmm"
    static constexpr size_t Room = 24;   // what Put writes: the text and one byte past it

    // Writes the time text at At and returns its end; null (nothing written) for no time. The byte at the
    // end is overwritten too, with no meaning: whatever comes next goes there.
    char* Put(char* At, double DateValue) {
        int64_t Day, OfDay;
        if (DateValue == 0 || !SplitDateTime(DateValue, Day, OfDay))
            return nullptr;
        if (Day != FDay || !FHaveDay) {
            int Year, Month, DayOfMonth;
            DateOfDay(Day, Year, Month, DayOfMonth);
            // "YYYY-MM-" and "DD"
            FDate = TwoDigitsOf(static_cast<uint32_t>(Year / 100)) |
                    TwoDigitsOf(static_cast<uint32_t>(Year % 100)) << 16 | uint64_t{'-'} << 32 |
                    TwoDigitsOf(static_cast<uint32_t>(Month)) << 40 | uint64_t{'-'} << 56;
            FDayOfMonth = TwoDigitsOf(static_cast<uint32_t>(DayOfMonth));
            FDay = Day;
            FHaveDay = true;
        }
        const auto Millisecond = static_cast<uint32_t>(OfDay); // below a day's 86,400,000
        const uint32_t Second = Millisecond / 1000, Fraction = Millisecond % 1000;
        // "DDTHH:MM" and ":SS.mmm"
        const uint64_t Middle = FDayOfMonth | uint64_t{'T'} << 16 | TwoDigitsOf(Second / 3600) << 24 |
                                uint64_t{':'} << 40 | TwoDigitsOf(Second / 60 % 60) << 48;
        const uint64_t Last = uint64_t{':'} | TwoDigitsOf(Second % 60) << 8 | uint64_t{'.'} << 24 |
                              uint64_t{'0' + Fraction / 100} << 32 | TwoDigitsOf(Fraction % 100) << 40;
        std::memcpy(At, &FDate, 8);
        std::memcpy(At + 8, &Middle, 8);
        std::memcpy(At + 16, &Last, 8);
        return At + Length;
    }

  private:
    int64_t FDay = 0;
    bool FHaveDay = false;
    uint64_t FDate = 0;
    uint64_t FDayOfMonth = 0;
};

} // namespace

std::string FormatStoredTime(double DateValue) {
    char Text[TStoredTimeText::Room];
    TStoredTimeText Times;
    const char* End = Times.Put(Text, DateValue);
    return std::string(Text, End ? static_cast<size_t>(End - Text) : 0);
}

const char* RecordTypeName(uint32_t Record) {
    switch (Record) {
    case rtLeak:
        return "LEAK";
    case rtRedirect:
        return "REDR";
    default:
        return "URL";
    }
}

namespace {

template <size_t N> char* Put(char* At, const char (&Text)[N]) {
    std::memcpy(At, Text, N - 1);
    return At + N - 1;
}

char* Put(char* At, std::string_view Text) {
    std::memcpy(At, Text.data(), Text.size());
    return At + Text.size();
}

char* Put(char* At, const std::string& Text) {
    return Put(At, std::string_view(Text));
}

char* PutName(char* At, const char* Name) {
    const size_t Length = std::strlen(Name);
    std::memcpy(At, Name, Length);
    return At + Length;
}

char* PutRecordType(char* At, uint32_t Record) {
    return PutName(At, RecordTypeName(Record));
}

// The text of one batch of rows, written through a pointer into room made for a whole row at once, so
// that the pieces of a row cost no check of their own.
class TBatchText {
  public:
    explicit TBatchText(std::string& Text) : FText(Text) { FText.resize(FText.capacity()); }
    ~TBatchText() { FText.resize(FUsed); }
    // Where to write at least Bytes more; valid until the next call.
    char* Room(size_t Bytes) {
        if (FUsed + Bytes > FText.size())
            FText.resize(std::max(FUsed + Bytes, FText.size() + FText.size() / 2));
        return FText.data() + FUsed;
    }
    void Written(const char* End) { FUsed = static_cast<size_t>(End - FText.data()); }
    size_t Used() const { return FUsed; }

  private:
    std::string& FText;
    size_t FUsed = 0;
};

// The most bytes one UTF-16 unit of an address takes in any format: a control character written as a
// JSON escape ("\u001f").
constexpr size_t MostBytesPerUnit = 6;
// A text longer than this many units is written a piece at a time, with room made for exactly what it
// becomes, rather than with room for the most it could become made up front: a text of millions of units
// then costs its output's bytes and one piece's, not six times its size and copies of it in other forms.
constexpr size_t LongText = size_t{1} << 16;
// The most a row takes besides its address and its source: separators, field names, two times, an
// offset, a record type, a kind of file (each time writes a byte past its text) and the formula guard's
// apostrophes.
constexpr size_t RowFrame = 224;
// The most a row's details take besides their texts: field names, separators, the state, the hit count,
// two times, the cached file's size, the flags and whether the record is partial.
constexpr size_t DetailsFrame = 320;

const char* StateName(uint32_t State) {
    switch (State) {
    case rsAllocated:
        return "allocated";
    case rsDeleted:
        return "deleted";
    case rsCarved:
        return "carved";
    default:
        return "unknown";
    }
}

// "YYYY-MM-DDTHH:MM:SS" of calendar fields; returns its end.
char* PutDateAndTime(char* At, int Year, int Month, int Day, int Hour, int Minute, int Second) {
    const auto Two = [](char* To, int Value) { std::memcpy(To, TwoDigits.Text + 2 * Value, 2); };
    Two(At, Year / 100);
    Two(At + 2, Year % 100);
    At[4] = '-';
    Two(At + 5, Month);
    At[7] = '-';
    Two(At + 8, Day);
    At[10] = 'T';
    Two(At + 11, Hour);
    At[13] = ':';
    Two(At + 14, Minute);
    At[16] = ':';
    Two(At + 17, Second);
    return At + 19;
}

// Writes a FAT date and time in the time format at At and returns its end; null (nothing written) where
// it holds none. Its fields are the text's own: no date value is made of them.
char* PutFatTime(char* At, bool Has, uint32_t FatTime) {
    TCalendarTime T;
    if (!Has || !FatTimeToCalendar(FatTime, T))
        return nullptr;
    return Put(PutDateAndTime(At, T.Year, T.Month, T.Day, T.Hour, T.Minute, T.Second), ".000");
}

constexpr uint64_t TicksPerSecond = 10'000'000, TicksPerMinute = 60 * TicksPerSecond;
constexpr uint64_t TicksPerDay = 24 * 60 * TicksPerMinute;
// From 1 January 1601, where stored times count from, to 30 December 1899, where date values do, and to
// 1 January 1970, where Unix times do.
constexpr int64_t DaysFrom1601To1899 = 109'205;
constexpr int64_t SecondsFrom1601To1970 = 11'644'473'600;

// "YYYY-MM-DDTHH:MM:SS.ffffff+00:00" of a time in UTC, stored in 100-nanosecond units: cut to the
// microsecond, never rounded up into the next.
char* PutTicksUtc(char* At, uint64_t Ticks) {
    const uint64_t OfDay = Ticks % TicksPerDay;
    const auto Second = static_cast<int>(OfDay / TicksPerSecond);
    int Year, Month, Day;
    DateOfDay(static_cast<int64_t>(Ticks / TicksPerDay) - DaysFrom1601To1899, Year, Month, Day);
    At = PutDateAndTime(At, Year, Month, Day, Second / 3600, Second / 60 % 60, Second % 60);
    *At++ = '.';
    const auto Micro = static_cast<uint32_t>(OfDay % TicksPerSecond / 10);
    std::memcpy(At, TwoDigits.Text + 2 * (Micro / 10000), 2);
    std::memcpy(At + 2, TwoDigits.Text + 2 * (Micro / 100 % 100), 2);
    std::memcpy(At + 4, TwoDigits.Text + 2 * (Micro % 100), 2);
    return Put(At + 6, "+00:00");
}

// The same of a FAT date and time, which the browser keeps in UTC to the two seconds.
char* PutFatUtc(char* At, uint32_t FatTime) {
    TCalendarTime T;
    if (!FatTimeToCalendar(FatTime, T))
        return At;
    return Put(PutDateAndTime(At, T.Year, T.Month, T.Day, T.Hour, T.Minute, T.Second), ".000000+00:00");
}

// Whether a stored time is one: the times the entries show as none (see IndexTimeToDateTime) are none here.
bool IsTime(uint64_t Ticks) {
    return IndexTimeToDateTime(Ticks) != 0;
}

// Whole seconds from 1970 of a stored time in UTC, cut toward the past.
int64_t UnixSeconds(uint64_t Ticks) {
    return static_cast<int64_t>(Ticks / TicksPerSecond) - SecondsFrom1601To1970;
}
// The same in whole microseconds, cut as the time's text is.
int64_t UnixMicroseconds(uint64_t Ticks) {
    return static_cast<int64_t>(Ticks / 10) - SecondsFrom1601To1970 * 1'000'000;
}
int64_t FatUnixSeconds(uint32_t FatTime) {
    TCalendarTime T;
    if (!FatTimeToCalendar(FatTime, T))
        return 0;
    const auto Day = static_cast<int64_t>(EncodeDateTime({T.Year, T.Month, T.Day, 0, 0, 0, 0}));
    return (Day + DaysFrom1601To1899) * 86'400 - SecondsFrom1601To1970 + T.Hour * 3600 + T.Minute * 60 +
           T.Second;
}

// Formats rows one after another into a batch, keeping the date of the last time of each column.
class TRowFormatter {
  public:
    // Sources are the reading's files as fields of this format, quoted or escaped as it needs.
    // Given where the rows' details are kept, each row also gets its record's details from there.
    // The timeline formats also take what each file's times mean from Timeline, and count there what
    // they leave out.
    TRowFormatter(TExportFormat Format, const std::vector<std::string>* Sources,
                  const TDetailsOfParts* Details, const TWriteOptions& Options, TTimeline* Timeline)
        : FFormat(Format), FSources(Sources), FDetails(Details), FOptions(Options), FTimeline(Timeline) {
        if (FSources)
            for (const std::string& Source : *FSources)
                FLongestSource = std::max(FLongestSource, Source.size());
    }

    void Append(TBatchText& Out, const TUrlEntry& Row) {
        static const TEntryDetails NoDetails;
        const TEntryDetails* Kept = FDetails ? FDetails->Of(Row) : nullptr;
        const TEntryDetails& D = Kept ? *Kept : NoDetails;
        // Account, cache folder, cache file and title.
        TUrlText Texts[TEntryDetails::TextCount];
        size_t Most = RoomFor(Row.Url) + RowFrame + FLongestSource;
        if (FDetails) {
            Most += DetailsFrame;
            D.AllTexts(Texts);
            for (const TUrlText& Text : Texts)
                Most += RoomFor(Text);
        }
        FOut = &Out;
        FRowMost = Most;
        char* At = Out.Room(Most);
        if (FFormat == TExportFormat::Timesketch) {
            Out.Written(At);
            AppendEvents(Out, Row, D, Texts, Most);
            return;
        }
        if (FFormat == TExportFormat::Bodyfile) {
            Out.Written(At);
            AppendBodyLine(Out, Row, D);
            return;
        }
        if (FFormat == TExportFormat::JsonLines) {
            At = Put(At, "{\"url\":");
            At = PutText(At, Row.Url, D.NoAddress);
            At = Put(At, ",\"last_modified\":");
            At = PutJsonTime(At, FModified, Row.LastModified);
            At = Put(At, ",\"last_accessed\":");
            At = PutJsonTime(At, FAccessed, Row.LastAccessed);
            At = PutJsonPlace(At, Row, D, Texts);
            At = Put(At, "}\n");
        } else {
            // CSV and tab-separated text: the same columns, told apart by the separator and by how a
            // field that holds special characters is written.
            const char Separator = FFormat == TExportFormat::Csv ? ',' : '\t';
            At = PutText(At, Row.Url);
            *At++ = Separator;
            At = PutTime(At, FModified, Row.LastModified);
            *At++ = Separator;
            At = PutTime(At, FAccessed, Row.LastAccessed);
            if (FSources) {
                *At++ = Separator;
                At = Put(At, SourceOf(Row));
                *At++ = Separator;
                At = PutNumber(At, Row.FileOffset());
                *At++ = Separator;
                At = PutRecordType(At, Row.Record);
                *At++ = Separator;
                At = PutName(At, RulesOf(ClockOf(Row).Kind).Name);
            }
            if (FDetails) {
                *At++ = Separator;
                At = PutName(At, StateName(Row.State));
                *At++ = Separator;
                if (D.HasHits)
                    At = PutNumber(At, D.Hits);
                for (size_t i = 0; i < 3; ++i) {
                    *At++ = Separator;
                    At = PutText(At, Texts[i]);
                }
                *At++ = Separator;
                if (char* End = PutFatTime(At, D.HasExpires, D.Expires))
                    At = End;
                else if (ExpiresNever(D))
                    At = Put(At, "never");
                *At++ = Separator;
                if (char* End = PutFatTime(At, D.HasLastChecked, D.LastChecked))
                    At = End;
                *At++ = Separator;
                At = PutText(At, Texts[3]);
                *At++ = Separator;
                if (D.HasCacheFileSize)
                    At = PutNumber(At, D.CacheFileSize);
                *At++ = Separator;
                if (D.HasFlags)
                    At = PutNumber(At, D.Flags);
                *At++ = Separator;
                At = PutText(At, Texts[4]);
                *At++ = Separator;
                At = Put(At, D.Partial ? std::string_view("true") : std::string_view("false"));
            }
            At = Put(At, "\r\n");
        }
        Out.Written(At);
    }

  private:
    // Whether texts are JSON strings.
    bool Json() const { return FFormat == TExportFormat::JsonLines || FFormat == TExportFormat::Timesketch; }

    // Where the record lies and what it holds, as JSON fields after others, where they are asked for.
    char* PutJsonPlace(char* At, const TUrlEntry& Row, const TEntryDetails& D,
                       const TUrlText (&Texts)[TEntryDetails::TextCount]) {
        if (FSources) {
            At = Put(At, ",\"source\":");
            At = Put(At, SourceOf(Row));
            At = Put(At, ",\"offset\":");
            At = PutNumber(At, Row.FileOffset());
            At = Put(At, ",\"record\":\"");
            At = PutRecordType(At, Row.Record);
            At = Put(At, "\",\"file_kind\":\"");
            At = PutName(At, RulesOf(ClockOf(Row).Kind).Name);
            At = Put(At, "\"");
        }
        if (FDetails) {
            At = Put(At, ",\"state\":\"");
            At = PutName(At, StateName(Row.State));
            At = Put(At, "\",\"hits\":");
            At = D.HasHits ? PutNumber(At, D.Hits) : Put(At, "null");
            At = Put(At, ",\"account\":");
            At = PutText(At, Texts[0], true);
            At = Put(At, ",\"cache_folder\":");
            At = PutText(At, Texts[1], true);
            At = Put(At, ",\"cache_file\":");
            At = PutText(At, Texts[2], true);
            At = Put(At, ",\"expires\":");
            At = ExpiresNever(D) ? Put(At, "\"never\"") : PutJsonFatTime(At, D.HasExpires, D.Expires);
            At = Put(At, ",\"last_checked\":");
            At = PutJsonFatTime(At, D.HasLastChecked, D.LastChecked);
            At = Put(At, ",\"title\":");
            At = PutText(At, Texts[3], true);
            At = Put(At, ",\"cache_file_size\":");
            At = D.HasCacheFileSize ? PutNumber(At, D.CacheFileSize) : Put(At, "null");
            At = Put(At, ",\"flags\":");
            At = D.HasFlags ? PutNumber(At, D.Flags) : Put(At, "null");
            At = Put(At, ",\"http_headers\":");
            At = PutText(At, Texts[4], true);
            At = Put(At, D.Partial ? std::string_view(",\"partial\":true")
                                   : std::string_view(",\"partial\":false"));
        }
        return At;
    }

    // The clock of the row's file; a file of no known kind where the reading gave none.
    const TFileClock& ClockOf(const TUrlEntry& Row) const {
        static const TFileClock NoClock;
        const std::vector<TFileClock>* Clocks = FTimeline ? FTimeline->Clocks : nullptr;
        return Clocks && Row.Source < Clocks->size() ? (*Clocks)[Row.Source] : NoClock;
    }

    // The offset-8 time of a row in UTC, in Utc: as stored where its file keeps it in UTC, placed with the
    // file's offset where it is local. False where no offset places it, where it would lie before 1601, or
    // where the file's kind, and so the time's zone, is not known: counted as left out, for each reason.
    bool FirstTimeUtc(const TFileClock& Clock, const TEntryDetails& D, uint64_t& Utc) {
        if (Clock.Kind == TIndexFileKind::Unknown) {
            FTimeline->NoKind.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        if (!Clock.LocalFirstTime()) {
            Utc = D.StoredModified;
            return true;
        }
        const int64_t Placed = static_cast<int64_t>(D.StoredModified) -
                               int64_t{Clock.OffsetMinutes} * static_cast<int64_t>(TicksPerMinute);
        if (!Clock.OffsetKnown || Placed < 0) {
            (Clock.OffsetKnown ? FTimeline->BeforeStoredTimes : FTimeline->NoOffset)
                .fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        Utc = static_cast<uint64_t>(Placed);
        return true;
    }

    // One moment of a row in UTC: a stored time (100-nanosecond units from 1601) or a FAT date and time.
    struct TMoment {
        const char* What = nullptr; // what it is, in the timeline's words
        bool Fat = false;
        uint64_t Ticks = 0;
        uint32_t FatTime = 0;
    };
    // The row's times placed in UTC, each with what it is, in the order of the record: its offset-8 and
    // offset-16 times (one for the two of a history visit), its expiry and its last check. A local time
    // whose offset from UTC is not known, or that of a file whose kind is not known, is left out and
    // counted.
    size_t MomentsOf(const TUrlEntry& Row, const TEntryDetails& D, TMoment (&Out)[4]) {
        const TFileClock& Clock = ClockOf(Row);
        size_t Count = 0;
        const bool Has8 = IsTime(D.StoredModified), Has16 = IsTime(D.StoredAccessed);
        const auto Add = [&](const char* What, uint64_t Ticks) { Out[Count++] = {What, false, Ticks, 0}; };
        const TFileKindRules& Rules = RulesOf(Clock.Kind);
        const auto AddModified = [&] {
            if (!Rules.LocalModified)
                Add(Rules.ModifiedEvent, D.StoredModified);
            else if (uint64_t Utc; FirstTimeUtc(Clock, D, Utc))
                Add(Rules.ModifiedEvent, Utc);
        };
        switch (Rules.Times) {
        case TTimesAre::Apart:
            if (Has8)
                AddModified();
            if (Has16)
                Add(Rules.AccessedEvent, D.StoredAccessed);
            break;
        case TTimesAre::OneVisitInUtc:
            if (Has8)
                AddModified();
            if (Has16 && !(Has8 && D.StoredAccessed == D.StoredModified))
                Add(Rules.AccessedEvent, D.StoredAccessed);
            break;
        case TTimesAre::OneVisitTwice:
            // Both times are the same visit: its UTC time, stored as such, is the event.
            if (Has16)
                Add(Rules.AccessedEvent, D.StoredAccessed);
            else if (Has8)
                AddModified();
            break;
        case TTimesAre::AccessUnknown:
            // Which of its times is local is not known: only the offset-16 time, UTC in every kind, is
            // placed.
            uint64_t Unplaced;
            if (Has8)
                FirstTimeUtc(Clock, D, Unplaced); // counts it as left out
            if (Has16)
                Add(Rules.AccessedEvent, D.StoredAccessed);
        }
        TCalendarTime Unused;
        if (D.HasExpires && FatTimeToCalendar(D.Expires, Unused))
            Out[Count++] = {"Expires", true, 0, D.Expires};
        if (D.HasLastChecked && FatTimeToCalendar(D.LastChecked, Unused))
            Out[Count++] = {"Last Checked", true, 0, D.LastChecked};
        return Count;
    }

    // A Timesketch event a line for each moment of the row: its message, time and what the time is, then
    // the row's own fields. The first event's message and fields are copied for the others.
    void AppendEvents(TBatchText& Out, const TUrlEntry& Row, const TEntryDetails& D,
                      const TUrlText (&Texts)[TEntryDetails::TextCount], size_t Most) {
        TMoment Moments[4];
        const size_t Count = MomentsOf(Row, D, Moments);
        if (Count == 0)
            return;
        const auto PutMoment = [](char* At, const TMoment& M) {
            At = Put(At, ",\"datetime\":\"");
            At = M.Fat ? PutFatUtc(At, M.FatTime) : PutTicksUtc(At, M.Ticks);
            // The same moment as whole microseconds from 1970, as Timesketch keeps it: given, so that it is
            // not worked out again from the text with floating point.
            At = Put(At, "\",\"timestamp\":");
            At = PutSigned(At, M.Fat ? FatUnixSeconds(M.FatTime) * 1'000'000 : UnixMicroseconds(M.Ticks));
            At = Put(At, ",\"timestamp_desc\":\"");
            At = PutName(At, M.What);
            *At++ = '"';
            return At;
        };
        constexpr size_t MomentRoom = 160; // the keys, a time twice and what it is
        const size_t MessageAt = Out.Used();
        char* At = Out.Room(Most + MomentRoom);
        At = Put(At, "{\"message\":");
        At = PutText(At, Row.Url); // with its closing quote, which the record's kind goes before
        At = Put(At - 1, " (");
        At = PutRecordType(At, Row.Record);
        At = Put(At, " record, ");
        At = PutName(At, RulesOf(ClockOf(Row).Kind).Name);
        At = Put(At, ")\"");
        Out.Written(At);
        const size_t MessageSize = Out.Used() - MessageAt;
        At = PutMoment(Out.Room(Most + MomentRoom), Moments[0]);
        Out.Written(At);
        const size_t FieldsAt = Out.Used();
        At = Put(Out.Room(Most), ",\"url\":");
        At = PutText(At, Row.Url, D.NoAddress);
        At = PutJsonPlace(At, Row, D, Texts);
        At = Put(At, "}\n");
        Out.Written(At);
        const size_t FieldsSize = Out.Used() - FieldsAt;
        for (size_t i = 1; i < Count; ++i) {
            At = Out.Room(MessageSize + FieldsSize + MomentRoom);
            const char* Base = At - Out.Used();
            At = Put(At, std::string_view(Base + MessageAt, MessageSize));
            At = PutMoment(At, Moments[i]);
            At = Put(At, std::string_view(Base + FieldsAt, FieldsSize));
            Out.Written(At);
        }
    }

    // A Sleuth Kit body line for the row: MD5|name|inode|mode|UID|GID|size|atime|mtime|ctime|crtime, its
    // name the address and its source, its times whole seconds from 1970 in UTC (0 for none): atime the
    // offset-16 time (none for a weekly file, where it is when the file was made, not an access), mtime
    // the offset-8 time (a local one placed with its file's offset), ctime the last check.
    void AppendBodyLine(TBatchText& Out, const TUrlEntry& Row, const TEntryDetails& D) {
        const TFileClock& Clock = ClockOf(Row);
        int64_t Access = 0, Modify = 0, Checked = 0;
        if (IsTime(D.StoredAccessed) && RulesOf(Clock.Kind).AccessIsAccess)
            Access = UnixSeconds(D.StoredAccessed);
        if (uint64_t Utc; IsTime(D.StoredModified) && FirstTimeUtc(Clock, D, Utc))
            Modify = UnixSeconds(Utc);
        if (D.HasLastChecked)
            Checked = FatUnixSeconds(D.LastChecked);
        FField.clear();
        AppendBodyName(FField, Utf8Of(Row.Url));
        FField += " (";
        FField += SourceOf(Row);
        FField += ')';
        char* At = Out.Room(FField.size() + 96);
        At = Put(At, "0|");
        At = Put(At, FField);
        // The record's offset as the inode: mactime folds lines of the same name, inode and time into one.
        *At++ = '|';
        At = PutNumber(At, Row.FileOffset());
        At = Put(At, "|0|0|0|0|");
        At = PutNumber(At, static_cast<uint64_t>(std::max<int64_t>(Access, 0)));
        *At++ = '|';
        At = PutNumber(At, static_cast<uint64_t>(std::max<int64_t>(Modify, 0)));
        *At++ = '|';
        At = PutNumber(At, static_cast<uint64_t>(std::max<int64_t>(Checked, 0)));
        At = Put(At, "|0\n");
        Out.Written(At);
    }

    // A text as a field of the format: JSON's quoted string (null where a detail is absent), CSV's field,
    // quoted where it must be, or a tab-separated field. Plain printable ASCII, nearly every text, is
    // copied as it is.
    static size_t RoomFor(const TUrlText& Text) {
        return Text.size() > LongText ? 0 : MostBytesPerUnit * Text.size();
    }

    char* PutText(char* At, const TUrlText& Text, bool NullWhenEmpty = false) {
        if (Text.size() > LongText)
            return PutLongText(At, Text);
        if (Json()) {
            if (NullWhenEmpty && Text.empty())
                return Put(At, "null");
            *At++ = '"';
            if (char* End = CopyPlainText(At, Text, TPlainField::Json))
                return Put(End, "\"");
            FField.clear();
            AppendJsonString(FField, Utf8Of(Text));
            return Put(At - 1, FField); // the escaped string brings its own quotes
        }
        const bool Csv = FFormat == TExportFormat::Csv;
        // One look at the first unit tells a text that a spreadsheet would run; it is written the slow way.
        const bool Guarded = FOptions.FormulaGuard && !Text.empty() && StartsFormula(Text[0], FFormat);
        if (!Guarded) {
            const TPlainField Field = FOptions.EscapeControls ? (Csv ? TPlainField::CsvControlsEscaped
                                                                     : TPlainField::TabControlsEscaped)
                                                              : (Csv ? TPlainField::Csv : TPlainField::Tab);
            if (char* End = CopyPlainText(At, Text, Field))
                return End;
        }
        // The apostrophe goes inside the field, within CSV's quotes where it has them.
        FUtf8.clear();
        if (Guarded)
            FUtf8 += '\'';
        const std::wstring_view Units = Text.View(FWide);
        FOptions.EscapeControls ? AppendMessageText(FUtf8, Units) : AppendUtf8(FUtf8, Units);
        FField.clear();
        (Csv ? AppendCsvField : AppendTabField)(FField, FUtf8);
        return Put(At, FField);
    }
    // A long text, in pieces that each end on a whole character, into room made for exactly what the
    // pieces become (counted by making them once before): the same bytes the short way gives. Returns
    // where the row goes on, with room for the rest of it.
    char* PutLongText(char* At, const TUrlText& Text) {
        const bool Json = this->Json(), Csv = FFormat == TExportFormat::Csv;
        const bool Escape = FOptions.EscapeControls && !Json; // JSON escapes control characters itself
        const bool Guarded = !Json && FOptions.FormulaGuard && StartsFormula(Text[0], FFormat);
        bool Quoted = Json;
        if (Csv)
            for (size_t i = 0; i < Text.size() && !Quoted; ++i) {
                const uint32_t c = Text[i];
                Quoted = c == ',' || c == '"' || (!Escape && (c == '\r' || c == '\n'));
            }
        const auto ForEachPiece = [&](auto&& Use) {
            constexpr size_t Piece = size_t{1} << 14;
            for (size_t From = 0; From < Text.size();) {
                size_t Count = std::min(Piece, Text.size() - From);
                const uint32_t Last = Text[From + Count - 1];
                if (From + Count < Text.size() && Last >= 0xD800 && Last < 0xDC00)
                    --Count; // a surrogate pair stays whole
                const TUrlText Part = Text.substr(From, Count);
                FUtf8.clear();
                Escape ? AppendMessageText(FUtf8, Part.View(FWide)) : AppendUtf8(FUtf8, Part.View(FWide));
                FField.clear();
                Json  ? AppendJsonChars(FField, FUtf8)
                : Csv ? (Quoted ? AppendCsvQuoted(FField, FUtf8) : void(FField += FUtf8))
                      : AppendTabField(FField, FUtf8);
                Use(FField);
                From += Count;
            }
        };
        size_t Bytes = 2 + Guarded; // quotes and apostrophe
        ForEachPiece([&](const std::string& Made) { Bytes += Made.size(); });
        FOut->Written(At);
        At = FOut->Room(Bytes + FRowMost); // the rest of the row too: the room never moves again
        if (Quoted)
            *At++ = '"';
        if (Guarded)
            *At++ = '\'';
        ForEachPiece([&](const std::string& Made) { At = Put(At, Made); });
        if (Quoted)
            *At++ = '"';
        FOut->Written(At);
        return FOut->Room(FRowMost);
    }
    static char* PutTime(char* At, TStoredTimeText& Times, double DateValue) {
        char* End = Times.Put(At, DateValue);
        return End ? End : At;
    }
    static char* PutJsonFatTime(char* At, bool Has, uint32_t FatTime) {
        *At = '"';
        if (char* End = PutFatTime(At + 1, Has, FatTime)) {
            *End = '"';
            return End + 1;
        }
        return Put(At, "null");
    }
    static char* PutJsonTime(char* At, TStoredTimeText& Times, double DateValue) {
        *At = '"';
        if (char* End = Times.Put(At + 1, DateValue)) {
            *End = '"';
            return End + 1;
        }
        return Put(At, "null");
    }
    static char* PutNumber(char* At, uint64_t Value) { return std::to_chars(At, At + 20, Value).ptr; }
    static char* PutSigned(char* At, int64_t Value) { return std::to_chars(At, At + 20, Value).ptr; }
    // An expiry of all bits set: the record never expires, which is not the same as none stored.
    static bool ExpiresNever(const TEntryDetails& D) { return !D.HasExpires && D.Expires == 0xFFFFFFFF; }

    const std::string& Utf8Of(const TUrlText& Text) {
        FUtf8.clear();
        AppendUtf8(FUtf8, Text.View(FWide));
        return FUtf8;
    }
    const std::string& SourceOf(const TUrlEntry& Row) const {
        // A row from no file of the list: an empty field, JSON's null.
        static const std::string Unknown, UnknownJson = "null";
        if (Row.Source < FSources->size())
            return (*FSources)[Row.Source];
        return Json() ? UnknownJson : Unknown;
    }

    TExportFormat FFormat;
    const std::vector<std::string>* FSources;
    const TDetailsOfParts* FDetails;
    TWriteOptions FOptions;
    size_t FLongestSource = 0;
    TStoredTimeText FModified, FAccessed;
    std::string FUtf8, FField;
    std::wstring FWide;
    TTimeline* FTimeline;
    TBatchText* FOut = nullptr; // the batch the row in hand goes to
    size_t FRowMost = 0;        // the room the row needs besides its long texts
};

} // namespace

std::string HeaderLine(TExportFormat Format, bool WithSources, bool WithDetails) {
    if (Format != TExportFormat::Csv && Format != TExportFormat::TabSeparated)
        return {};
    std::vector<const char*> Columns = {"URL", "Last Modified", "Last Accessed"};
    if (WithSources)
        Columns.insert(Columns.end(), {"Source", "Offset", "Record", "File Kind"});
    if (WithDetails)
        Columns.insert(Columns.end(),
                       {"State", "Hits", "Account", "Cache Folder", "Cache File", "Expires", "Last Checked",
                        "Title", "Cache File Size", "Flags", "HTTP Headers", "Partial"});
    std::string Header;
    for (const char* Name : Columns) {
        if (!Header.empty())
            Header += Format == TExportFormat::Csv ? ',' : '\t';
        Header += Name;
    }
    Header += "\r\n";
    return Header;
}

std::string SourceField(const std::wstring& Path, TExportFormat Format, const TWriteOptions& Options) {
    const bool Table = Format == TExportFormat::Csv || Format == TExportFormat::TabSeparated;
    std::string Field, Shown;
    if (Table && Options.FormulaGuard && !Path.empty() &&
        StartsFormula(static_cast<uint32_t>(Path[0]), Format))
        Shown += '\'';
    AppendMessageText(Shown, Path);
    Format == TExportFormat::Bodyfile ? AppendBodyName(Field, Shown)
    : Format == TExportFormat::JsonLines || Format == TExportFormat::Timesketch
        ? AppendJsonString(Field, Shown)
    : Format == TExportFormat::Csv ? AppendCsvField(Field, Shown)
                                   : AppendTabField(Field, Shown);
    return Field;
}

void FormatBatch(std::string& Text, std::span<const TUrlEntry* const> Rows, TExportFormat Format,
                 const std::vector<std::string>* SourceFields, const TDetailsOfParts* Details,
                 const TWriteOptions& Options, TTimeline& Timeline) {
    TBatchText Out(Text);
    TRowFormatter Formatter(Format, SourceFields, Details, Options, &Timeline);
    for (const TUrlEntry* Row : Rows)
        Formatter.Append(Out, *Row);
}
