/*
 * Checks how index.dat entries become text from both ends: the formatting, sorting, message and
 * progress code is called directly, and the exporter program is run on files made on the spot. The
 * direct row tests mostly build a TUrlEntryStore through StoreOf or TiedRows, take pointers to its
 * entries and compare the text or the order that comes out. The program tests write files with
 * TIndexDatWriter into a TTempFolder, start RunExporter on them and compare output, messages and
 * exit status. Rows are pointers into a store, so a store has to outlive the rows taken from it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "ExporterRun.h"
#include "ReadingProbe.h"
#include "cli/ExportProgress.h"
#include "export/ExportFormat.h"
#include "export/MessageText.h"
#include "support/IndexDatWriter.h"
#include "support/TempFolder.h"

namespace {

using W = TIndexDatWriter;

struct TRowSpec {
    std::wstring Url;
    // Both times count days from 1899-12-30, with the time of day as the fraction: 41343.5 is noon
    // on 2013-03-10. Zero stands for no time, so midnight of 1899-12-30 itself cannot be
    // expressed.
    double LastModified, LastAccessed;
    // Source and then Offset settle the order of rows whose address and times are equal. Tests
    // that have no such ties leave both at zero.
    uint32_t Offset = 0, Source = 0;
};

// Entries kept as the reader keeps them: their addresses in a store's text blocks.
TUrlEntryStore StoreOf(const std::vector<TRowSpec>& Specs) {
    TUrlEntryStore Store;
    for (const TRowSpec& Spec : Specs) {
        // The other fields are set through the reference before the next Add, so nothing here
        // depends on an entry staying where it is while the store grows.
        TUrlEntry& Entry = Store.Add(Spec.Url);
        Entry.LastModified = Spec.LastModified;
        Entry.LastAccessed = Spec.LastAccessed;
        Entry.Offset = Spec.Offset;
        Entry.Source = Spec.Source;
    }
    return Store;
}

// Gives the rows in the order they were added, as pointers to the store's own entries. They serve
// as sorting input and are of use only while that store exists.
std::vector<const TUrlEntry*> RowsOf(const TUrlEntryStore& Store) {
    std::vector<const TUrlEntry*> Rows;
    for (const TUrlEntry& Entry : Store)
        Rows.push_back(&Entry);
    return Rows;
}

TEST(ExportFormat, WritesJsonLinesCsvAndTabSeparated) {
    // Latin-1 text is kept a byte a unit, anything beyond it two bytes: both come out the same way.
    const TUrlEntryStore Store = StoreOf({{L"http://example.com/a?b=1,2", 41343.5, 42241.465},
                                          {L"http://x/\"q\"\\\u00e9\x01\n", 0, -1.25},
                                          {L"http://t/a\tb\r\n", 41343.5, 0},
                                          {L"http://w/\u20ac\"\u00e9", 0, 0}});
    const TUrlEntry &Plain = Store[0], &Quoted = Store[1], &Tabbed = Store[2], &Wide = Store[3];
    const std::vector<const TUrlEntry*> Rows = {&Plain, &Quoted};

    EXPECT_EQ(FormatRows(Rows, TExportFormat::JsonLines),
              "{\"url\":\"http://example.com/a?b=1,2\",\"last_modified\":\"2013-03-10T12:00:00.000\","
              "\"last_accessed\":\"2015-08-25T11:09:36.000\"}\n"
              "{\"url\":\"http://x/\\\"q\\\"\\\\\xC3\xA9\\u0001\\n\",\"last_modified\":null,"
              "\"last_accessed\":\"1899-12-29T06:00:00.000\"}\n");
    // CSV quotes a field only when it holds a comma, a quote or a line break, and doubles the
    // quotes inside. The U+0001 stays a raw byte here, because terminal escaping was not asked
    // for, and a missing time is an empty field.
    EXPECT_EQ(FormatRows(Rows, TExportFormat::Csv),
              "URL,Last Modified,Last Accessed\r\n"
              "\"http://example.com/a?b=1,2\",2013-03-10T12:00:00.000,2015-08-25T11:09:36.000\r\n"
              "\"http://x/\"\"q\"\"\\\xC3\xA9\x01\n\",,1899-12-29T06:00:00.000\r\n");
    EXPECT_EQ(FormatRows({&Wide}, TExportFormat::Csv),
              "URL,Last Modified,Last Accessed\r\n\"http://w/\xE2\x82\xAC\"\"\xC3\xA9\",,\r\n");
    // A tab or a line break inside an address would split its row: each becomes a space.
    EXPECT_EQ(FormatRows({&Plain, &Quoted, &Tabbed}, TExportFormat::TabSeparated),
              "URL\tLast Modified\tLast Accessed\r\n"
              "http://example.com/a?b=1,2\t2013-03-10T12:00:00.000\t2015-08-25T11:09:36.000\r\n"
              "http://x/\"q\"\\\xC3\xA9\x01 \t\t1899-12-29T06:00:00.000\r\n"
              "http://t/a b  \t2013-03-10T12:00:00.000\t\r\n");
}

TEST(ExportFormat, TimesAreWrittenAsStoredToTheMillisecond) {
    // Fractions are built from milliseconds of a day of 86400000: 45296789 is 12:34:56.789. A
    // conversion that cut off instead of rounding could lose the last millisecond. Days 60 and 61
    // are neighbours, February 28 and March 1 of 1900, since 1900 had no leap day. The first and
    // last representable days are tested at their edges.
    const std::pair<double, const char*> Cases[] = {
        {0, ""}, // no time
        {41343.5, "2013-03-10T12:00:00.000"},
        {41343.0 + 45296789.0 / 86400000, "2013-03-10T12:34:56.789"},
        {41343.0 + 86399999.0 / 86400000, "2013-03-10T23:59:59.999"},
        {-1.25, "1899-12-29T06:00:00.000"},
        {-693593.0, "0001-01-01T00:00:00.000"},
        {2958465.0 + 86399999.0 / 86400000, "9999-12-31T23:59:59.999"},
        {60.0, "1900-02-28T00:00:00.000"},
        {61.0, "1900-03-01T00:00:00.000"},
        {2958466.0, ""}, // beyond the last day a date value can hold
    };
    for (const auto& [Value, Text] : Cases)
        EXPECT_EQ(FormatStoredTime(Value), Text) << Value;
}

TEST(ExportFormat, AddressesKeptAByteAUnitComeOutAsTheSameUnitsKeptWide) {
    // Every length up to a few times sixteen, with a character that needs escaping, or is not plain
    // ASCII, at every place: kept a byte a unit or two bytes a unit, the text is written the same.
    const unsigned char Specials[] = {'"', '\\', ',', '\t', '\n', 0x01, 0x1F, 0x7F, 0x80, 0xE9, 0xFF};
    // Lengths 0 to 50 give 1326 pairs of length and place, and eleven special characters make that
    // 14586 texts, each written in three formats.
    std::vector<std::pair<std::basic_string<unsigned char>, std::u16string>> Texts;
    for (size_t Length = 0; Length <= 50; ++Length)
        for (size_t At = 0; At <= Length; ++At)
            for (const unsigned char Special : Specials) {
                std::basic_string<unsigned char> Bytes(Length, 0);
                // The filler runs through the alphabet instead of repeating one letter, so a block
                // copied to the wrong place or copied twice changes the text and is noticed.
                for (size_t i = 0; i < Length; ++i)
                    Bytes[i] = static_cast<unsigned char>('a' + i % 26);
                if (At < Length)
                    Bytes[At] = Special; // At == Length: the plain text alone
                // The bytes are unsigned, so widening keeps their value: 0xE9 becomes the unit
                // 0x00E9. From a signed char it could become 0xFFE9, another character, and the
                // comparison would mean nothing.
                Texts.emplace_back(Bytes, std::u16string(Bytes.begin(), Bytes.end()));
            }
    for (const TExportFormat Format :
         {TExportFormat::JsonLines, TExportFormat::Csv, TExportFormat::TabSeparated})
        for (const auto& [Bytes, Units] : Texts) {
            // The two entries differ only in how their address is kept. FormatRows on the narrow
            // one thus serves as the expected value for the wide one, with no hand-written output;
            // the exact escapes are pinned by the test before.
            TUrlEntry Narrow, Wide;
            Narrow.Url = TUrlText(Bytes.data(), Bytes.size());
            Wide.Url = TUrlText(reinterpret_cast<const TWideUnit*>(Units.data()), Units.size());
            // An assertion that ends the test is used here so that one mistake in a copying
            // routine reports its first text and not thousands of them.
            ASSERT_EQ(FormatRows({&Narrow}, Format), FormatRows({&Wide}, Format))
                << static_cast<int>(Format) << " " << std::string(Bytes.begin(), Bytes.end());
        }
}

// One row whose address, account and title are all Text, read from the source Source, with details.
struct TDetailedRow {
    // The entry and the detail texts belong to this store, and Format hands out pointers to them,
    // so the store lives as long as the row object does.
    TUrlEntryStore Store;
    std::vector<std::wstring> Sources;

    // KeepDetails comes before Add so that the added entry gets details, which LastDetails then
    // reaches. All five detail texts are the entry's own address text, so one input reaches six
    // text columns. The array is spelled out to TextCount: with more kinds of text, the ones not
    // listed here would start out empty.
    TDetailedRow(const std::wstring& Text, const std::wstring& Source) : Sources{Source} {
        Store.KeepDetails();
        Store.Add(Text);
        const TUrlText Same = Store[0].Url;
        const TUrlText Texts[TEntryDetails::TextCount] = {Same, Same, Same, Same, Same};
        Store.KeepDetailTexts(Store.LastDetails(), Texts);
    }
    // Drops the header line by cutting after the first line break. Line breaks inside the row's
    // own fields come later and survive the cut. JSON lines have no header, so their text is
    // returned whole.
    std::string Format(TExportFormat Format, const TWriteOptions& Options = {}) const {
        const TDetailsOfParts Details({&Store});
        const std::string All = FormatRows({&Store[0]}, Format, &Sources, &Details, Options);
        return Format == TExportFormat::JsonLines ? All : All.substr(All.find('\n') + 1); // the row alone
    }
};

TEST(ExportFormat, FormulaGuardStartsEveryTextThatASpreadsheetWouldRunWithAnApostrophe) {
    // Each text in every text column (address, account, cache folder, cache file, title, HTTP headers), with
    // the guard and without it; JSON lines keep it exact.
    const struct {
        // The expected texts differ because each format treats the same input its own way: CSV may
        // add quotes around the guarded text, tab-separated text turns tabs and line breaks into
        // spaces, and JSON only escapes. The apostrophe goes inside the CSV quotes, in front of
        // the first character of the text.
        std::wstring Text;
        std::string Csv, Tsv, Unguarded, Json; // Unguarded: the CSV field without the guard
    } Cases[] = {
        {L"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0", "=cmd|' /C calc'!A0",
         "\"=cmd|' /C calc'!A0\""},
        {L"=HYPERLINK(\"http://x/\",\"y\")", "\"'=HYPERLINK(\"\"http://x/\"\",\"\"y\"\")\"",
         "'=HYPERLINK(\"http://x/\",\"y\")", "\"=HYPERLINK(\"\"http://x/\"\",\"\"y\"\")\"",
         "\"=HYPERLINK(\\\"http://x/\\\",\\\"y\\\")\""},
        {L"+1", "'+1", "'+1", "+1", "\"+1\""},
        {L"-2+3", "'-2+3", "'-2+3", "-2+3", "\"-2+3\""},
        {L"@SUM(A1)", "'@SUM(A1)", "'@SUM(A1)", "@SUM(A1)", "\"@SUM(A1)\""},
        {L"\t=1", "'\t=1", "' =1", "\t=1", "\"\\t=1\""},
        {L"\r=1", "\"'\r=1\"", "' =1", "\"\r=1\"", "\"\\r=1\""},
        {L"=\u20ac", "'=\xE2\x82\xAC", "'=\xE2\x82\xAC", "=\xE2\x82\xAC", "\"=\xE2\x82\xAC\""}, // kept wide
        {L"\n=1", "\"\n=1\"", " =1", "\"\n=1\"", "\"\\n=1\""}, // only the first character counts
        {L"http://x/?a=1", "http://x/?a=1", "http://x/?a=1", "http://x/?a=1", "\"http://x/?a=1\""},
        // Tab-separated text has no quoting, yet a spreadsheet reads a field that begins with one as quoted
        {L"\"=1+5\"", "\"\"\"=1+5\"\"\"", "'\"=1+5\"", "\"\"\"=1+5\"\"\"", "\"\\\"=1+5\\\"\""},
        {L"\"\tx", "\"\"\"\tx\"", "'\" x", "\"\"\"\tx\"", "\"\\\"\\tx\""},
        {L"x\"=1", "\"x\"\"=1\"", "x\"=1", "\"x\"\"=1\"", "\"x\\\"=1\""}, // only at the start
    };
    // The row's fields: the text in each text column, the source's, and empty times, numbers and FAT times.
    const auto Row = [](const std::string& Text, char Separator) {
        std::string Line;
        const std::string None;
        // These are the nineteen columns of a row with details, in order. The separator is left
        // out while Line is empty, which works only because the first field, the address, is never
        // empty in these cases.
        for (const std::string& Field :
             {Text, None, None, std::string("/cases/index.dat"), std::string("0"), std::string("URL"),
              std::string("unknown"), std::string("unknown"), None, Text, Text, Text, None, None, Text, None,
              None, Text, std::string("false")})
            Line += (Line.empty() ? "" : std::string(1, Separator)) + Field;
        return Line + "\r\n";
    };
    for (const auto& C : Cases) {
        const TDetailedRow Detailed(C.Text, L"/cases/index.dat");
        EXPECT_EQ(Detailed.Format(TExportFormat::Csv), Row(C.Csv, ','));
        EXPECT_EQ(Detailed.Format(TExportFormat::TabSeparated), Row(C.Tsv, '\t'));
        // Without the guard the quoting must stay as it was: the text starting with a carriage
        // return is still quoted for its line break and only loses the apostrophe.
        EXPECT_EQ(Detailed.Format(TExportFormat::Csv, {.FormulaGuard = false}), Row(C.Unguarded, ','));
        const std::string Json = Detailed.Format(TExportFormat::JsonLines);
        // The 7 is the length of the opening brace, the quoted name url and the colon, so the
        // comparison covers the start of the line up to the end of the address.
        EXPECT_EQ(Json.substr(0, 7 + C.Json.size()), "{\"url\":" + C.Json);
        EXPECT_NE(Json.find(",\"http_headers\":" + C.Json + ",\"partial\":false}\n"), std::string::npos)
            << Json;
    }
    // A source is judged by its path's first character, and shows what a message shows of it.
    const struct {
        // Control characters of a path are first shown as a message shows them, and JSON then
        // doubles the backslash. The guard looks at the path before that: a path starting with a
        // tab is shown starting with a backslash, which is harmless to a spreadsheet, and still
        // gets its apostrophe.
        std::wstring Path;
        std::string Csv, Json;
    } Sources[] = {
        {L"=x/index.dat", "'=x/index.dat", "\"=x/index.dat\""},
        {L"-\x1b.dat", "'-\\x1b.dat", "\"-\\\\x1b.dat\""},
        {L"\t,.dat", "\"'\\x09,.dat\"", "\"\\\\x09,.dat\""},
        {L"\"=x.dat", "\"\"\"=x.dat\"", "\"\\\"=x.dat\""},
    };
    for (const auto& S : Sources) {
        const TDetailedRow Row(L"http://x/", S.Path);
        EXPECT_EQ(
            Row.Format(TExportFormat::Csv),
            "http://x/,,," + S.Csv +
                ",0,URL,unknown,unknown,,http://x/,http://x/,http://x/,,,http://x/,,,http://x/,false\r\n");
        EXPECT_NE(Row.Format(TExportFormat::JsonLines).find(",\"source\":" + S.Json + ","),
                  std::string::npos);
    }
    // The same path gets no apostrophe in CSV, where its leading quote is doubled inside a quoted
    // field. Here the quote would stand bare at the start of the field, so the apostrophe goes in
    // front of it.
    const std::string QuotedSource = "http://x/\t\t\t'\"=x.dat\t";
    EXPECT_EQ(TDetailedRow(L"http://x/", L"\"=x.dat")
                  .Format(TExportFormat::TabSeparated)
                  .substr(0, QuotedSource.size()),
              QuotedSource);
}

TEST(ExportFormat, ControlCharactersAreEscapedForATerminalOnly) {
    // Plain ASCII around them, short and long, so that every way of copying a text meets them.
    const struct {
        std::wstring Text;
        std::string Csv, Tsv;
    } Cases[] = {
        {L"a\x1b[2J\x1b]0;title\x07z", "a\\x1b[2J\\x1b]0;title\\x07z", "a\\x1b[2J\\x1b]0;title\\x07z"},
        {L"abcdefghi\x7f", "abcdefghi\\x7f", "abcdefghi\\x7f"},
        {L"http://example.com/\x7f", "http://example.com/\\x7f", "http://example.com/\\x7f"},
        {L"\u009b2J, \u00e9", "\"\\x9b2J, \xC3\xA9\"", "\\x9b2J, \xC3\xA9"},
        {L"a\tb\r\n", "a\\x09b\\x0d\\x0a", "a\\x09b\\x0d\\x0a"},
        {L"-\x1b", "'-\\x1b", "'-\\x1b"},
        {L"\xd800\u20ac", "\\ud800\xE2\x82\xAC", "\\ud800\xE2\x82\xAC"},
    };
    const TWriteOptions Terminal{.EscapeControls = true};
    for (const auto& C : Cases) {
        const TUrlEntryStore Store = StoreOf({{C.Text, 0, 0}});
        // Formatting no rows gives the header alone. The tests use this to put the header in front
        // of an expected row or to know how much to cut off.
        const std::string Header = FormatRows({}, TExportFormat::Csv);
        EXPECT_EQ(FormatRows({&Store[0]}, TExportFormat::Csv, nullptr, nullptr, Terminal),
                  Header + C.Csv + ",,\r\n");
        EXPECT_EQ(FormatRows({&Store[0]}, TExportFormat::TabSeparated, nullptr, nullptr, Terminal),
                  FormatRows({}, TExportFormat::TabSeparated) + C.Tsv + "\t\t\r\n");
    }
    // JSON escapes them wherever it goes, U+0080 to U+009F too: the text read back is the same.
    const TUrlEntryStore Store = StoreOf({{L"\x1b\x7f\u0080\u009f\u00a0", 0, 0}});
    // The option must make no difference to JSON. U+007F goes out as a raw byte either way, U+0080
    // and U+009F are always escaped, and U+00A0, the first character past that range, is written
    // as plain UTF-8.
    for (const TWriteOptions& Options : {TWriteOptions{}, Terminal})
        EXPECT_EQ(FormatRows({&Store[0]}, TExportFormat::JsonLines, nullptr, nullptr, Options),
                  "{\"url\":\"\\u001b\x7f\\u0080\\u009f\xC2\xA0\",\"last_modified\":null,\"last_"
                  "accessed\":null}\n");
}

TEST(ExportFormat, ALongTextIsWrittenInPiecesAsAShortOneIsWhole) {
    // A piece of every kind of character, a surrogate pair among them where a piece of the long way ends,
    // and the long text that repeats it after a formula's "=": each format and option writes the long one
    // as the piece written the short way, repeated, inside the one field.
    const std::wstring Piece = {L'\u00e9', L',', wchar_t(0xD83D), wchar_t(0xDE00), L'"', L'\x01'};
    // The "=" does two jobs: it calls for the formula guard, and it moves the pieces by one unit.
    // A pair's halves then lie at units 6k+3 and 6k+4, so a cut after 4096 units, which is
    // 6*682+4, falls between the halves of a pair.
    std::wstring Long = L"=";
    for (int i = 0; i < 20000; ++i)
        Long += Piece;
    const TUrlEntryStore Store = StoreOf({{Piece, 0, 0}, {Long, 0, 0}});
    // Takes the address out of a formatted single row: the header is cut off where there is one,
    // then the name in front of the address, then what follows it. The end is looked for from the
    // back, because the address itself holds commas.
    const auto Field = [](const std::string& Output, TExportFormat Format) {
        const std::string Row =
            Format == TExportFormat::JsonLines ? Output : Output.substr(Output.find('\n') + 1);
        const size_t From = Format == TExportFormat::JsonLines ? 7 : 0;
        const std::string End = Format == TExportFormat::JsonLines ? ",\"last_modified\""
                                : Format == TExportFormat::Csv     ? ",,\r\n"
                                                                   : "\t\t\r\n";
        return Row.substr(From, Row.rfind(End) - From);
    };
    for (const TExportFormat Format :
         {TExportFormat::JsonLines, TExportFormat::Csv, TExportFormat::TabSeparated})
        for (const TWriteOptions& Options : {TWriteOptions{}, TWriteOptions{.EscapeControls = true}}) {
            const std::string Short =
                Field(FormatRows({&Store[0]}, Format, nullptr, nullptr, Options), Format);
            // JSON always puts quotes around the address, and CSV does so here because the piece
            // holds a comma and a quote. They are taken off the short text, so that the inner text
            // can be repeated and the quotes put back once around the whole.
            const bool Quoted = Format != TExportFormat::TabSeparated;
            const std::string Inner = Quoted ? Short.substr(1, Short.size() - 2) : Short;
            std::string Expected = Format == TExportFormat::JsonLines ? "=" : "'=";
            for (int i = 0; i < 20000; ++i)
                Expected += Inner;
            if (Quoted)
                Expected = '"' + Expected + '"';
            const std::string Got = Field(FormatRows({&Store[1]}, Format, nullptr, nullptr, Options), Format);
            // Comparing inside EXPECT_TRUE keeps a failure readable: the texts run to hundreds of
            // thousands of characters, and EXPECT_EQ would print both in full.
            EXPECT_TRUE(Got == Expected) << static_cast<int>(Format) << " " << Options.EscapeControls << ": "
                                         << Got.substr(0, 80) << " against " << Expected.substr(0, 80);
        }
}

TEST(MessageText, ShowsEveryCharacterThatWouldActAsAnEscape) {
    const std::pair<std::wstring, std::string> Cases[] = {
        {L"/data/plain name/index.dat", "/data/plain name/index.dat"},
        {L"/a\x1b[2J\nordanel-export: b", "/a\\x1b[2J\\x0aordanel-export: b"},
        {std::wstring(1, L'\0') + L"\x1f\x7f\u0080\u009f\u00a0\u00e9",
         "\\x00\\x1f\\x7f\\x80\\x9f\xC2\xA0\xC3\xA9"},
        {L"\xdc80\xdcff.dat", "\\x80\\xff.dat"}, // bytes of a name that are not UTF-8
        {L"\xd800-\xdc7f-\xdd00-\xdfff", "\\ud800-\\udc7f-\\udd00-\\udfff"}, // other lone surrogates
        {L"\xd83d\xde00 \U0001F600", "\xF0\x9F\x98\x80 \xF0\x9F\x98\x80"},   // a pair is one character
        {L"\xd83d", "\\ud83d"},
    };
    for (const auto& [Text, Shown] : Cases)
        EXPECT_EQ(MessageText(Text), Shown);
}

TEST(ExportFormat, ManyRowsReadAsEachRowAlone) {
    // Enough rows for the output to be made in several batches side by side, over many days, some
    // addresses needing escapes: the whole must be each row's own text, in order.
    std::vector<std::wstring> Texts;
    // Six rows in seven have a plain address. Of the multiples of seven, the odd ones such as 7
    // need quoting and the even ones such as 14 are kept wide, so that every kind is spread over
    // the whole output. The number at the end makes each address unique, and a row out of place
    // cannot go unnoticed.
    for (int i = 0; i < 40000; ++i)
        Texts.push_back((i % 7   ? L"http://example.com/"
                         : i % 2 ? L"http://x/\"q\",\u00e9"
                                 : L"http://x/\u20ac") +
                        std::to_wstring(i));
    std::vector<TRowSpec> Specs;
    // The modified time moves on by a day every 900 rows, about 44 days in all, and each fifth row
    // has no access time. Anything a writer remembers from the last day it formatted is thus used,
    // replaced and skipped over.
    for (int i = 0; i < 40000; ++i)
        Specs.push_back({Texts[i], 41343.5 + i / 900.0, i % 5 ? 42241.465 - i / 1000.0 : 0});
    const TUrlEntryStore Store = StoreOf(Specs);
    const std::vector<const TUrlEntry*> Rows = RowsOf(Store);
    for (const TExportFormat Format :
         {TExportFormat::JsonLines, TExportFormat::Csv, TExportFormat::TabSeparated}) {
        const std::string Header = FormatRows({}, Format);
        std::string Expected = Header;
        // Each row is formatted in a call of its own and loses the header by its length. For JSON
        // lines that length is zero and nothing is cut.
        for (const TUrlEntry* Row : Rows)
            Expected += FormatRows({Row}, Format).substr(Header.size());
        EXPECT_EQ(FormatRows(Rows, Format), Expected);
    }
}

TEST(ExportFormat, AWriteThatFailsEndsTheOutputThere) {
    // Many batches, formatted on two threads: the failure reaches the caller, nothing is written after
    // it, and the other thread is stopped rather than left waiting.
    std::vector<TRowSpec> Specs;
    for (int i = 0; i < 100000; ++i)
        Specs.push_back({L"http://example.com/" + std::to_wstring(i), 41343.5 + i / 9e2, 42241.5 - i / 1e3});
    const TUrlEntryStore Store = StoreOf(Specs);
    const TExportOrder Order(RowsOf(Store));
    // The failure is placed in the very first piece, in the next ones and well into the output.
    // The 100000 rows have to make at least 21 pieces, or the last case would end without an
    // exception.
    for (const int FailingPiece : {0, 1, 2, 7, 20}) {
        int Pieces = 0;
        EXPECT_THROW(WriteRows(Order, TExportFormat::Csv,
                               [&](const std::string&) {
                                   // The counter goes up before the exception leaves, so the
                                   // failing call is counted too. A count of FailingPiece + 1
                                   // afterwards proves that the writer was not called again.
                                   if (Pieces++ == FailingPiece)
                                       throw std::runtime_error("disk full");
                               }),
                     std::runtime_error);
        EXPECT_EQ(Pieces, FailingPiece + 1);
    }
}

TEST(ExportFormat, OrdersNewestAccessedFirstThenByAddress) {
    const TUrlEntryStore Store =
        StoreOf({{L"http://b/", 0, 2}, {L"http://a/", 0, 2}, {L"http://c/", 0, 3}, {L"http://d/", 0, 0}});
    const TUrlEntry *A = &Store[0], *B = &Store[1], *C = &Store[2], *D = &Store[3];
    std::vector<const TUrlEntry*> Rows = {D, A, B, C};
    SortForExport(Rows);
    EXPECT_EQ(Rows, (std::vector<const TUrlEntry*>{C, B, A, D}));
}

// Rows with few distinct times, so that most order comes from the address, the other time and the
// place; and the order they must come out in.
struct TTiedRows {
    // Expected holds pointers into this very store. The two are kept in one struct so that a test
    // cannot hold on to the order and let go of the entries.
    TUrlEntryStore Store;
    std::vector<const TUrlEntry*> Expected;
};

TTiedRows TiedRows(int Count) {
    std::vector<TRowSpec> Specs;
    // The multipliers only scatter the values. 97 addresses, 5 modified times and 13 access times
    // make 6305 combinations, so among 100000 rows about sixteen agree in all three, and Source
    // and Offset have to decide. The largest product, 100000 * 7919, still fits in an int.
    for (int i = 0; i < Count; ++i)
        Specs.push_back({L"http://example.com/" + std::to_wstring(i * 7919 % 97), double(i * 31 % 5),
                         double(i * 17 % 13), uint32_t(i), uint32_t(i % 3)});
    // The store is put into Rows first and the pointers are taken from there, so that they refer
    // to the entries that are returned along with them.
    TTiedRows Rows{StoreOf(Specs), {}};
    Rows.Expected = RowsOf(Rows.Store);
    // This is the export order in plain form: access time newest first, address ascending,
    // modified time newest first, then source and offset ascending. The times are negated so that
    // one ascending comparison does for all, and a missing time, being zero, falls behind every
    // positive one. Offset is the row's number and so unique: no two keys are equal, and
    // std::sort, which does not keep ties in place, has one possible result.
    const auto Key = [](const TUrlEntry* E) {
        return std::make_tuple(-E->LastAccessed, E->Url, -E->LastModified, uint32_t(E->Source), E->Offset);
    };
    std::sort(Rows.Expected.begin(), Rows.Expected.end(), [&](auto* A, auto* B) { return Key(A) < Key(B); });
    return Rows;
}

TEST(ExportFormat, ManyRowsSortedInHalvesMergeIntoTheSameOrder) {
    // Enough rows to be sorted in two halves side by side, an even and an odd number, and from both
    // halves at once.
    for (const int Count : {100000, 100001}) {
        const TTiedRows Tied = TiedRows(Count);
        std::vector<const TUrlEntry*> Rows = RowsOf(Tied.Store);
        // Starting from the reverse of the stored order, rows that tie on address and times stand
        // with their offsets falling, so a sort that forgot the last tie-breakers would leave them
        // that way.
        std::reverse(Rows.begin(), Rows.end());
        SortForExport(Rows);
        EXPECT_EQ(Rows, Tied.Expected) << Count;
    }
}

TEST(ExportFormat, RowsNearlyInOrderOrTurnedRoundSortAsAnyOthers) {
    // Files are often read oldest first, in order or nearly so; the sort must come to the same order
    // from there as from anywhere, also when it gives up on such an order halfway.
    for (const int Count : {100000, 5000, 2, 1, 0}) {
        // The small counts are the edges: two rows are the least that can be out of order, and
        // with one or none every start below comes down to the same vector.
        const TTiedRows Tied = TiedRows(Count);
        const std::vector<const TUrlEntry*>& Order = Tied.Expected;
        // Takes its rows by value, so Order stays as it is. The bound i + 1 < size keeps the swap
        // inside the vector and also holds for an empty one, where size - 1 would wrap round.
        const auto Swapped = [](std::vector<const TUrlEntry*> Rows, size_t Every) {
            for (size_t i = 0; i + 1 < Rows.size(); i += Every)
                std::swap(Rows[i], Rows[i + 1]);
            return Rows;
        };
        const auto Reversed = [](std::vector<const TUrlEntry*> Rows) {
            std::reverse(Rows.begin(), Rows.end());
            return Rows;
        };
        std::vector<const TUrlEntry*> LastFirst = Order, HalfReversed = Order, Shuffled = Order;
        // Rotating about the last element moves it to the front: 1 2 3 4 becomes 4 1 2 3. With no
        // rows the bool subtracts nothing, since stepping back from the end of an empty vector is
        // not allowed.
        std::rotate(LastFirst.begin(), LastFirst.end() - (Count > 0), LastFirst.end());
        std::reverse(HalfReversed.begin(), HalfReversed.begin() + Count / 2);
        // The fixed seed gives the same shuffle in each run, so a failure can be repeated.
        std::shuffle(Shuffled.begin(), Shuffled.end(), std::mt19937(3));
        // The starts break a sorted or reversed run at different places: at once, at regular
        // steps, halfway and at the very end. For 1 2 3 4, turning round the row-moved vector 4 1
        // 2 3 gives 3 2 1 4, a falling run that only its last row spoils.
        const std::pair<const char*, std::vector<const TUrlEntry*>> Starts[] = {
            {"in order", Order},
            {"turned round", Reversed(Order)},
            {"turned round, a pair swapped in every 10", Reversed(Swapped(Order, 10))},
            {"a pair swapped in every 3", Swapped(Order, 3)},
            {"the last row first", LastFirst},
            {"turned round, the first row last", Reversed(LastFirst)},
            {"first half turned round", HalfReversed},
            {"shuffled", Shuffled},
        };
        for (const auto& [Name, Start] : Starts) {
            std::vector<const TUrlEntry*> Rows = Start;
            SortForExport(Rows);
            EXPECT_EQ(Rows, Order) << Count << " rows " << Name;
        }
    }
}

TEST(ExportFormat, AnyStretchOfTheOrderIsTakenAsTheWholeOrderHasIt) {
    // Rows taken from the parts a reading keeps them in, uneven and some empty, and any stretch of
    // the order taken alone: from both halves where there are two, from the one run where there are few.
    for (const int Count : {100001, 5000}) {
        const TTiedRows Tied = TiedRows(Count);
        const std::span<const TUrlEntry> All = Tied.Store.All();
        const std::vector<std::span<const TUrlEntry>> Parts = {
            All.first(0), All.first(12345), All.subspan(12345, 0), All.subspan(12345), All.last(0)};
        const TExportOrder Order(Parts);
        ASSERT_EQ(Order.size(), All.size());
        const size_t Size = All.size();
        // These are half-open ranges. Beside the whole they cover empty stretches at both ends,
        // single rows at both ends, and stretches from the middle. With 100001 rows, the third
        // from last but one starts at 50000 and ends at 58192; with 5000 rows the min ends it at
        // the last row.
        const std::pair<size_t, size_t> Stretches[] = {{0, Size},
                                                       {0, 0},
                                                       {0, 1},
                                                       {Size - 1, Size},
                                                       {Size / 2, std::min(Size, Size / 2 + 8192)},
                                                       {4999, 5000},
                                                       {Size / 3, Size - Size / 5},
                                                       {Size, Size}};
        for (const auto& [First, Last] : Stretches) {
            // The vector is sized to the stretch beforehand, because Take gets only a bare pointer
            // and fills in Last - First rows from there.
            std::vector<const TUrlEntry*> Taken(Last - First);
            Order.Take(First, Last, Taken.data());
            ASSERT_TRUE(std::equal(Taken.begin(), Taken.end(), Tied.Expected.begin() + std::ptrdiff_t(First)))
                << Count << ": " << First << " to " << Last;
        }
        // FormatRows writes rows in the order it is given, while WriteRows takes the order from
        // the TExportOrder and hands out its text in parts. Joined together, the parts have to
        // equal the text of the sorted rows.
        EXPECT_EQ(FormatRows(Tied.Expected, TExportFormat::Csv), [&] {
            std::string Out;
            WriteRows(Order, TExportFormat::Csv, [&](const std::string& Part) { Out += Part; });
            return Out;
        }());
    }
}

TEST(Exporter, ReadsFilesAndFoldersAndReportsMissingPaths) {
    TTempFolder T;
    // The added 1 is one step of 100 nanoseconds. It disappears in the milliseconds written, so
    // the output shows exactly midnight.
    W().Url("http://one/", 0, W::Time(2014, 1, 1) + 1).Save((T / "a.dat").string());
    W().Url("http://two/", 0, W::Time(2015, 1, 1) + 1).Save((T.MakeFolder("tree/x") / "index.dat").string());
    const std::string Tree = (T / "tree").string(), File = (T / "a.dat").string();

    // One missing path makes the exit status 1 but does not stop the others from being read. The
    // row from the folder comes first because its time is newer, although the file was named
    // before it.
    const TRun Both = RunExporter(File + " " + Tree + " " + (T / "missing").string(), T);
    EXPECT_EQ(Both.Code, 1);
    EXPECT_EQ(
        Both.Out,
        "{\"url\":\"http://two/\",\"last_modified\":null,\"last_accessed\":\"2015-01-01T00:00:00.000\"}\n"
        "{\"url\":\"http://one/\",\"last_modified\":null,\"last_accessed\":\"2014-01-01T00:00:00.000\"}\n");
    EXPECT_EQ(Both.Err, "ordanel-export: no such file or folder: " + (T / "missing").string() + "\n")
        << "no progress bar when standard error is not a terminal";

    // Naming one file twice gives its record twice, and --dedupe leaves one of them.
    const TRun Csv = RunExporter("--format csv --dedupe " + File + " " + File, T);
    EXPECT_EQ(Csv.Code, 0);
    EXPECT_EQ(Csv.Out, "URL,Last Modified,Last Accessed\r\nhttp://one/,,2014-01-01T00:00:00.000\r\n");

    const struct {
        const char* Args;
        int Code;
    } Usage[] = {{"", 2}, {"--format xml x", 2}, {"--codepage", 2}, {"--bogus", 2}, {"--help", 0}};
    // Status 2 is kept for a command line that cannot be understood, and 1 for trouble with the
    // files. Each of the failing calls has to say something on standard error, while --help leaves
    // it empty.
    for (const auto& U : Usage) {
        const TRun R = RunExporter(U.Args, T);
        EXPECT_EQ(R.Code, U.Code) << U.Args;
        EXPECT_EQ(R.Code == 0, R.Err.empty()) << U.Args;
    }
}

TEST(Exporter, ConvertsFromTheCodePageGiven) {
    TTempFolder T;
    W().Url("http://\xE0\xE1/").Save((T / "index.dat").string());
    EXPECT_EQ(RunExporter((T / "index.dat").string(), T).Out.substr(0, 20),
              "{\"url\":\"http://\xC3\xA0\xC3\xA1/");
    EXPECT_EQ(RunExporter("--codepage 1251 " + (T / "index.dat").string(), T).Out.substr(0, 20),
              "{\"url\":\"http://\xD0\xB0\xD0\xB1/");
    // Bytes below 0x80 are not ASCII in every code page: in EBCDIC "aKa~" reads "/./=".
    W().Url("aKa~").Save((T / "index.dat").string());
    EXPECT_EQ(RunExporter("--codepage 500 " + (T / "index.dat").string(), T).Out.substr(0, 13),
              "{\"url\":\"/./=\"");
}

// Puts together one CSV row without any quoting, so it suits only addresses free of commas, quotes
// and line breaks. An empty string stands for a missing time.
std::string Line(const std::string& Url, const char* LastModified, const char* LastAccessed) {
    return Url + "," + LastModified + "," + LastAccessed + "\r\n";
}

TEST(Exporter, NamesEveryFileItCannotReadKeepsWhatItCanAndEndsWithStatusOne) {
    TTempFolder T;
    W().Url("http://good/", 0, W::Time(2015, 1, 1)).Save((T.MakeFolder("good") / "index.dat").string());
    W().Url("http://tree/", 0, W::Time(2014, 1, 1)).Save((T.MakeFolder("tree") / "index.dat").string());
    W().Url("http://closed/").Save((T.MakeFolder("tree/closed") / "index.dat").string());
    W().Url("http://locked/").Save((T / "locked.dat").string());
    W().Url("http://hidden/").Save((T.MakeFolder("shut") / "x.dat").string());
    ASSERT_EQ(::chmod((T / "locked.dat").c_str(), 0), 0);
    ASSERT_EQ(::chmod((T / "tree/closed").c_str(), 0), 0);
    ASSERT_EQ(::chmod((T / "shut").c_str(), 0), 0);
    // Opening a named pipe for reading waits for a writer: one must never be opened.
    ASSERT_EQ(::mkfifo((T / "fifo").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((T.MakeFolder("pipes") / "index.dat").c_str(), 0644), 0);
    // A folder that may be listed but not searched: its entries cannot be examined.
    W().Url("http://unexamined/").Save((T.MakeFolder("listonly") / "index.dat").string());
    // Mode 0444 on a folder lets its names be read but not the files behind them be looked up. The
    // message therefore names listonly/index.dat, whereas tree/closed, which cannot even be
    // listed, is named as a folder.
    ASSERT_EQ(::chmod((T / "listonly").c_str(), 0444), 0);
    // A record that claims more than its file holds: what the file holds of it is read, and it is named.
    W().Url(W::TUrl{"http://cut/", 0, W::Time(2013, 1, 1), 40})
        .Truncate(300)
        .Save((T / "damaged.dat").string());

    // Root may read whatever it likes: the run drops to an ordinary user when the tests run as root.
    const std::string AsUser = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const std::string P = T.Path().string();
    const TRun R =
        RunExporter("--format csv " + P + "/locked.dat " + P + "/tree " + P + "/fifo " + P + "/pipes " + P +
                        "/shut/x.dat " + P + "/good " + P + "/listonly " + P + "/damaged.dat",
                    T, AsUser);
    EXPECT_EQ(R.Code, 1);
    // The rows come newest first whatever the order of the arguments. The row of the cut record is
    // there as well: damage is reported without giving up what could be read.
    EXPECT_EQ(R.Out, "URL,Last Modified,Last Accessed\r\n" +
                         Line("http://good/", "", "2015-01-01T00:00:00.000") +
                         Line("http://tree/", "", "2014-01-01T00:00:00.000") +
                         Line("http://cut/", "", "2013-01-01T00:00:00.000"));
    const std::string Pipe = ": a named pipe (FIFO), not a regular file or folder\n";
    // The path under shut comes first although it is the fifth argument of this run's list only by
    // its place among the unreadable ones. The others follow in the order they were named, and the
    // damage is told last. The damaged file was written without a header, which is why its record
    // lies at offset 0.
    EXPECT_EQ(R.Err,
              "ordanel-export: cannot read " + P +
                  "/shut/x.dat: Permission denied\n"
                  "ordanel-export: cannot read " +
                  P +
                  "/locked.dat: Permission denied\n"
                  "ordanel-export: cannot read " +
                  P +
                  "/tree/closed: Permission denied\n"
                  "ordanel-export: cannot read " +
                  P + "/fifo" + Pipe + "ordanel-export: cannot read " + P + "/pipes/index.dat" + Pipe +
                  "ordanel-export: cannot read " + P + "/listonly/index.dat: Permission denied\n" +
                  "ordanel-export: damaged: " + P +
                  "/damaged.dat: the record at offset 0 claims more than the file holds; what lies after "
                  "it was still read\n")
        << "a path that cannot even be looked at is named before the reading starts";
    // The folders get their permissions back so that they can be emptied and removed. The locked
    // file needs none of this, since deleting a file depends on the rights of its folder and not
    // on its own.
    for (const char* Folder : {"tree/closed", "shut", "listonly"})
        ::chmod((T / Folder).c_str(), 0755);
}

TEST(Exporter, RefusesACodePageItCannotConvertBeforeReadingAnything) {
    TTempFolder T;
    W().Url("http://x/").Save((T / "index.dat").string());
    // Most of these are numbers of ordinary size. 70000 does not fit in 16 bits and the last does
    // not fit in 64: neither may wrap round to some code page that exists, and the message has to
    // repeat the digits as they were typed.
    for (const char* CodePage : {"1200", "9999", "42", "99999", "0", "70000", "99999999999999999999"}) {
        const TRun R =
            RunExporter("--codepage " + std::string(CodePage) + " " + (T / "index.dat").string(), T);
        EXPECT_EQ(R.Code, 2) << CodePage;
        EXPECT_EQ(R.Out, "") << CodePage;
        EXPECT_EQ(R.Err, "ordanel-export: code page " + std::string(CodePage) +
                             " cannot be converted on this system (see --help)\n");
    }
    // These have to be told apart from a number that cannot be converted. A lenient parser would
    // take +1252 or stop after the 12 of "12 52". The inner single quotes are for the shell, so
    // that the value with a space and the empty one arrive as one argument each.
    for (const char* NoNumber : {"cp1252", "-1", "+1252", "'12 52'", "''"}) {
        const TRun R =
            RunExporter("--codepage " + std::string(NoNumber) + " " + (T / "index.dat").string(), T);
        EXPECT_EQ(R.Code, 2) << NoNumber;
        EXPECT_EQ(R.Err, "ordanel-export: --codepage takes a code page number such as 1252\n") << NoNumber;
    }
}

TEST(Exporter, GuardsSpreadsheetsUnlessToldNotTo) {
    TTempFolder T;
    // The account and the address of a history record, both read as formulas by a spreadsheet.
    W::TUrl Visit;
    // In a history record the account stands between "Visited: " and the "@", and the address
    // follows it. This one text thus puts a formula into two columns.
    Visit.Text = "Visited: =x@=1+2";
    Visit.LastAccessed = W::Time(2015, 1, 1);
    Visit.CacheFolder = 0xFE;
    W().Header().Url(Visit).FinishHeader().Save((T / "index.dat").string());
    const std::string File = (T / "index.dat").string();
    // Options is joined directly to the file name, so a caller that passes any has to end them
    // with a space.
    const auto Row = [&](const std::string& Options) {
        const std::string Out = RunExporter("--format csv --details " + Options + File, T).Out;
        return Out.substr(Out.find('\n') + 1);
    };
    // The file was given no allocation table, so the state of its record is unknown, and the
    // following 0 is its hit count.
    const std::string Cells = ",,2015-01-01T00:00:00.000," + File + ",16384,URL,history,unknown,0,";
    EXPECT_EQ(Row(""), "'=1+2" + Cells + "'=x,,,,,,,0,,false\r\n");
    EXPECT_EQ(Row("--no-formula-guard "), "=1+2" + Cells + "=x,,,,,,,0,,false\r\n");
    const std::string Json = RunExporter("--details " + File, T).Out;
    EXPECT_EQ(Json.substr(0, 14), "{\"url\":\"=1+2\",");
    EXPECT_NE(Json.find(",\"account\":\"=x\","), std::string::npos) << Json;
}

TEST(Exporter, MessagesAndSourcesShowWhatANameHoldsWithoutActingOnIt) {
    TTempFolder T;
    // Printed as it is, this name would set the terminal's title, clear its screen and start a new
    // line that looks like a message of the program's own.
    const std::string Forged = "\x1b]0;title\x07\x1b[2J\nordanel-export: forged";
    const std::string Shown = "\\x1b]0;title\\x07\\x1b[2J\\x0aordanel-export: forged";
    W().Url("http://x/", 0, W::Time(2015, 1, 1)).Save((T.MakeFolder(Forged) / "index.dat").string());
    const std::string P = T.Path().string();
    const auto Quoted = [](const std::string& Path) { return "'" + Path + "'"; };

    const TRun Missing = RunExporter(Quoted(P + "/" + Forged + "x"), T);
    EXPECT_EQ(Missing.Err, "ordanel-export: no such file or folder: " + P + "/" + Shown + "x\n");
    const TRun Format = RunExporter("--format " + Quoted(Forged), T);
    EXPECT_EQ(Format.Err,
              "ordanel-export: unknown format '" + Shown + "' (jsonl, csv, tsv, timesketch or bodyfile)\n");

    // The source shows control characters as \x1b and the like, and JSON then escapes the
    // backslash of that, so two backslashes stand in the output.
    const TRun Read = RunExporter("--with-source " + Quoted(P + "/" + Forged), T);
    EXPECT_EQ(Read.Code, 0);
    EXPECT_NE(Read.Out.find(",\"source\":\"" + P +
                            "/\\\\x1b]0;title\\\\x07\\\\x1b[2J\\\\x0aordanel-export: forged/index.dat\","),
              std::string::npos)
        << Read.Out;
}

TEST(Exporter, DedupeKeepsTheNewestRowOfEachAddress) {
    TTempFolder T;
    // The same address in three spellings: the newest by last access wins, a tie goes to the newer
    // last-modified time, wherever the row was read.
    W().Url("http://Site/", W::Time(2015, 1, 1), W::Time(2016, 1, 1))
        .Url("http://other/", 0, W::Time(2014, 1, 1))
        .Save((T / "a.dat").string());
    W().Url("http://SITE/", W::Time(2020, 1, 1), W::Time(2017, 1, 1)).Save((T / "b.dat").string());
    W().Url("http://site/", W::Time(2013, 1, 1), W::Time(2017, 1, 1))
        .Url("http://\xC9t\xE9/", 0, W::Time(2012, 1, 1))
        .Url("http://\xE9t\xE9/", 0, W::Time(2011, 1, 1))
        .Save((T / "c.dat").string());
    const std::string P = T.Path().string();
    // The files are named in both directions, so the row that is kept cannot depend on which was
    // read first. SITE beats Site by its access time, 2017 against 2016, and beats site by its
    // modified time, 2020 against 2013, their access times being equal.
    for (const std::string& Order :
         {"/a.dat " + P + "/b.dat " + P + "/c.dat", "/c.dat " + P + "/b.dat " + P + "/a.dat"}) {
        const TRun R = RunExporter("--format csv --dedupe " + P + Order, T);
        EXPECT_EQ(R.Code, 0);
        EXPECT_EQ(R.Out, "URL,Last Modified,Last Accessed\r\n" +
                             Line("http://SITE/", "2020-01-01T00:00:00.000", "2017-01-01T00:00:00.000") +
                             Line("http://other/", "", "2014-01-01T00:00:00.000") +
                             Line("http://\xC3\x89t\xC3\xA9/", "", "2012-01-01T00:00:00.000") +
                             Line("http://\xC3\xA9t\xC3\xA9/", "", "2011-01-01T00:00:00.000"))
            << "only A-Z fold together";
    }
}

TEST(Exporter, WithSourceTellsWhereEachRecordLies) {
    TTempFolder T;
    TIndexDatWriter::TUrl Leak;
    Leak.Text = "http://leak/";
    Leak.Signature = "LEAK";
    Leak.LastAccessed = W::Time(2015, 1, 1);
    // With this header the first record lies at offset 256, and each of the three takes 128 bytes,
    // hence 256, 384 and 512 below.
    W().Header(2)
        .Url("http://url/", 0, W::Time(2016, 1, 1))
        .Url(Leak)
        .Redirect("http://redr/")
        .Save((T / "index.dat").string());
    const std::string File = (T / "index.dat").string();

    // The redirect record carries no times, so both are null and it sorts behind the dated rows.
    EXPECT_EQ(
        RunExporter("--with-source " + File, T).Out,
        "{\"url\":\"http://url/\",\"last_modified\":null,\"last_accessed\":\"2016-01-01T00:00:00.000\","
        "\"source\":\"" +
            File +
            "\",\"offset\":256,\"record\":\"URL\",\"file_kind\":\"cache\"}\n"
            "{\"url\":\"http://leak/\",\"last_modified\":null,\"last_accessed\":\"2015-01-01T00:00:00.000\","
            "\"source\":\"" +
            File +
            "\",\"offset\":384,\"record\":\"LEAK\",\"file_kind\":\"cache\"}\n"
            "{\"url\":\"http://redr/\",\"last_modified\":null,\"last_accessed\":null,"
            "\"source\":\"" +
            File + "\",\"offset\":512,\"record\":\"REDR\",\"file_kind\":\"cache\"}\n");
    EXPECT_EQ(RunExporter("--format csv --with-source " + File, T).Out,
              "URL,Last Modified,Last Accessed,Source,Offset,Record,File Kind\r\n"
              "http://url/,,2016-01-01T00:00:00.000," +
                  File +
                  ",256,URL,cache\r\n"
                  "http://leak/,,2015-01-01T00:00:00.000," +
                  File +
                  ",384,LEAK,cache\r\n"
                  "http://redr/,,," +
                  File + ",512,REDR,cache\r\n");
}

TEST(Exporter, DetailsTellWhatEachRecordHolds) {
    TTempFolder T;
    W::TUrl Cache;
    Cache.Text = "http://cache/a,b";
    Cache.LastAccessed = W::Time(2016, 1, 1);
    // The low half is the FAT date: 0x4734 is 35 years after 1980, month 9, day 20. The high half
    // is the time: 0x5745 is 10 hours, 58 minutes and 5 steps of two seconds, which makes 10
    // seconds.
    Cache.Expires = 0x57454734;     // 2015-09-20 10:58:10
    Cache.LastChecked = 0x58aa4719; // 2015-08-25 11:05:20
    Cache.Hits = 3;
    Cache.CacheFile = "a[1].htm";
    Cache.CacheFileSize = 4286;
    Cache.Flags = 0x45;
    // One block of data feeds two columns. The headers end before the blank line, without their
    // last line break, and the account is taken from the ~U: line after it.
    Cache.Data = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=\"utf-8\"\r\n\r\n~U:someone\r\n";
    W::TUrl Gone;
    Gone.Text = "Visited: J\xE9r\xF4me@http://gone/";
    Gone.LastAccessed = W::Time(2015, 1, 1);
    Gone.Expires = 0xFFFFFFFF; // never, not none
    // With this value the row has no cache folder and shows null there, where the other record
    // shows a folder's name.
    Gone.CacheFolder = 0xFE;
    Gone.Data = W::HistoryData(u"T\u00edtulo, \"quoted\"");
    W File;
    // Deleted marks the record added just before it. The allocation table is written after the
    // header is finished and is what lets the rows say allocated or deleted; without it their
    // state would be unknown.
    File.Header().Url(Cache).Url(Gone).Deleted().Redirect("http://redr/").FinishHeader().AllocationTable();
    File.Save((T / "index.dat").string());
    const std::string Path = (T / "index.dat").string();

    // Zero and nothing are kept apart: the deleted URL record has hits 0 and flags 0, while the
    // redirect record, which has no such fields, has null for both. Flags are written in decimal,
    // so 0x45 appears as 69.
    EXPECT_EQ(
        RunExporter("--details " + Path, T).Out,
        "{\"url\":\"http://cache/a,b\",\"last_modified\":null,\"last_accessed\":\"2016-01-01T00:00:00.000\","
        "\"source\":\"" +
            Path +
            "\",\"offset\":16384,\"record\":\"URL\",\"file_kind\":\"cache\",\"state\":\"allocated\",\"hits\":"
            "3,"
            "\"account\":\"someone\",\"cache_folder\":\"ABCDEFGH\",\"cache_file\":\"a[1].htm\","
            "\"expires\":\"2015-09-20T10:58:10.000\",\"last_checked\":\"2015-08-25T11:05:20.000\",\"title\":"
            "null,\"cache_file_size\":4286,\"flags\":69,\"http_headers\":\"HTTP/1.1 200 "
            "OK\\r\\nContent-Type: "
            "text/html; charset=\\\"utf-8\\\"\",\"partial\":false}\n"
            "{\"url\":\"http://gone/\",\"last_modified\":null,\"last_accessed\":\"2015-01-01T00:00:00.000\","
            "\"source\":\"" +
            Path +
            "\",\"offset\":16640,\"record\":\"URL\",\"file_kind\":\"cache\",\"state\":\"deleted\",\"hits\":0,"
            "\"account\":\"J\xC3\xA9r\xC3\xB4me\",\"cache_folder\":null,\"cache_file\":null,\"expires\":"
            "\"never\","
            "\"last_checked\":null,\"title\":\"T\xC3\xADtulo, "
            "\\\"quoted\\\"\",\"cache_file_size\":null,\"flags\":0,"
            "\"http_headers\":null,\"partial\":false}\n"
            "{\"url\":\"http://redr/\",\"last_modified\":null,\"last_accessed\":null,\"source\":\"" +
            Path +
            "\",\"offset\":16896,\"record\":\"REDR\",\"file_kind\":\"cache\",\"state\":\"allocated\","
            "\"hits\":null,\"account\":null,"
            "\"cache_folder\":null,\"cache_file\":null,\"expires\":null,\"last_checked\":null,\"title\":null,"
            "\"cache_file_size\":null,\"flags\":null,\"http_headers\":null,\"partial\":false}\n");
    const std::string Columns =
        "URL,Last Modified,Last Accessed,Source,Offset,Record,File Kind,State,Hits,Account,Cache Folder,"
        "Cache File,Expires,Last Checked,Title,Cache File Size,Flags,HTTP Headers,Partial\r\n";
    // The same rows as CSV: null becomes an empty field, "never" stays a word, and the line break
    // inside the headers is kept, because the field is quoted.
    EXPECT_EQ(
        RunExporter("--format csv --details " + Path, T).Out,
        Columns + "\"http://cache/a,b\",,2016-01-01T00:00:00.000," + Path +
            ",16384,URL,cache,allocated,3,someone,ABCDEFGH,a[1].htm,2015-09-20T10:58:10.000,2015-08-25T11:05:"
            "20.000,,4286,69,\"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=\"\"utf-8\"\"\",false\r\n"
            "http://gone/,,2015-01-01T00:00:00.000," +
            Path +
            ",16640,URL,cache,deleted,0,J\xC3\xA9r\xC3\xB4me,,,never,,\"T\xC3\xADtulo, "
            "\"\"quoted\"\"\",,0,,false\r\n"
            "http://redr/,,," +
            Path + ",16896,REDR,cache,allocated,,,,,,,,,,,false\r\n");
    std::string Tabs = Columns;
    // Exchanging every comma is enough, as none of the column names contains one.
    std::replace(Tabs.begin(), Tabs.end(), ',', '\t');
    const std::string Tsv = RunExporter("--format tsv --details " + Path, T).Out;
    EXPECT_EQ(Tsv.substr(0, Tabs.size()), Tabs);
    // The headers' line breaks become spaces, as in any tab-separated field.
    EXPECT_NE(Tsv.find("\t69\tHTTP/1.1 200 OK  Content-Type: text/html; charset=\"utf-8\"\tfalse\r\n"),
              std::string::npos)
        << Tsv;
    // Without --details the output is as it always was.
    EXPECT_EQ(RunExporter("--with-source " + Path, T).Out.find("state"), std::string::npos);
}

TEST(Exporter, ManifestNamesEveryFileWithItsHashRowsAndMessages) {
    TTempFolder T;
    const std::string P = T.Path().string();
    W::TUrl Gone;
    Gone.Text = "http://gone/";
    W().Header()
        .Url("http://live/")
        .Url(Gone)
        .Deleted()
        .FinishHeader()
        .AllocationTable()
        .Save(P + "/index.dat");
    std::ofstream(P + "/abc.dat", std::ios::binary) << "abc";
    // Neither this file nor abc.dat is an index.dat file, yet each must be hashed. One is far
    // shorter than a block of the hash, the other runs over thousands of blocks.
    std::ofstream(P + "/million.dat", std::ios::binary) << std::string(1000000, 'a');
    const TRun R = RunExporter("--manifest " + P + "/case.json " + P + "/index.dat " + P + "/abc.dat " + P +
                                   "/million.dat " + P + "/gone.dat",
                               T);
    EXPECT_EQ(R.Code, 1);
    std::ifstream In(P + "/case.json");
    const std::string Manifest((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    // The manifest is checked in fragments, so values such as the hash of the generated index.dat
    // are left open. Its size is 16384 bytes before the records and 128 for each of the two,
    // 16640. The three messages are two files of another kind and one that is missing.
    for (const std::string& Expected : std::vector<std::string>{
             "\"command_line\": [\"--manifest\", \"" + P + "/case.json\", \"" + P + "/index.dat\"",
             "{\"path\": \"" + P + "/index.dat\", \"size\": 16640, \"sha256\": \"",
             "\"kind\": \"cache\", \"rows\": {\"unknown\": 0, \"allocated\": 1, \"deleted\": 1, \"carved\": "
             "0, "
             "\"total\": 2}, \"messages\": []}",
             // The hashes of the standard's own examples.
             "\"size\": 3, \"sha256\": \"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\"",
             "\"size\": 1000000, \"sha256\": "
             "\"cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0\"",
             "\"messages\": [\"not an index.dat file: " + P + "/abc.dat\"]",
             "{\"path\": \"" + P + "/gone.dat\", \"size\": null, \"sha256\": null, \"kind\": \"unknown\"",
             "\"messages\": [\"no such file or folder: " + P + "/gone.dat\"]",
             "\"totals\": {\"files\": 4, \"rows\": {\"unknown\": 0, \"allocated\": 1, \"deleted\": 1, "
             "\"carved\": 0, "
             "\"total\": 2}, \"messages\": 3}"})
        EXPECT_NE(Manifest.find(Expected), std::string::npos) << Expected << "\nin:\n" << Manifest;
    // The input can be read without trouble, so the status of 1 comes from the manifest that
    // cannot be written.
    EXPECT_EQ(RunExporter("--manifest " + P + "/no/such/folder/case.json " + P + "/index.dat", T).Code, 1);
}

TEST(Exporter, DedupeKeepsALiveRecordBeforeADeletedOneOfTheSameTimes) {
    TTempFolder T;
    const uint64_t When = W::Time(2015, 1, 1);
    for (const bool DeletedFirst : {true, false}) {
        // The two records agree in address and both times, so only their state can decide. The hit
        // counts, 1 and 2, tell in the output which of them was kept.
        W::TUrl Old, Live;
        Old.Text = Live.Text = "http://same/";
        Old.LastAccessed = Live.LastAccessed = When;
        Old.Hits = 1;
        Live.Hits = 2;
        W File;
        File.Header();
        // Both orders are written, so that keeping simply the first or the last record read would
        // fail in one of the rounds.
        if (DeletedFirst)
            File.Url(Old).Deleted().Url(Live);
        else
            File.Url(Live).Url(Old).Deleted();
        File.FinishHeader().AllocationTable().Save((T / "index.dat").string());
        const std::string Out =
            RunExporter("--format csv --dedupe --details " + (T / "index.dat").string(), T).Out;
        EXPECT_NE(Out.find(",allocated,2,"), std::string::npos) << Out;
        EXPECT_EQ(Out.find(",deleted,"), std::string::npos) << Out;
    }
}

TEST(Exporter, TellsWhatIsNoIndexDatFromAnEmptyOne) {
    TTempFolder T;
    const std::string P = T.Path().string();
    {
        // The inner block closes the stream, and so writes its text to disk, before the exporter
        // is started.
        std::ofstream Text(P + "/hosts");
        Text << "127.0.0.1 localhost\n::1 localhost ip6-localhost\n";
    }
    std::ofstream(P + "/empty.dat").close();
    T.MakeFolder("nothing/below");
    T.MakeFolder("renamed");
    {
        std::ofstream Text(P + "/renamed/index.dat");
        Text << "just some text, renamed\n";
    }
    W().Header(2).Save(P + "/header-only.dat");
    // A file another program wrote, with a header of its own but real records, is read as it is.
    W().Raw(std::string(128, 'w')).Url("http://foreign/", 0, W::Time(2014, 1, 1)).Save(P + "/foreign.dat");
    // Records whose address offset points outside them give no row, and are counted.
    W::TUrl Outside;
    // The record takes one block of 128 bytes, while its address is said to begin at byte 4096 of
    // it, far outside.
    Outside.Text = "http://outside/";
    Outside.OverrideOffset = true;
    Outside.TextOffset = 4096;
    Outside.Blocks = 1;
    W().Header(2).Url(Outside).Url(Outside).Url("http://inside/").Save(P + "/outside.dat");

    // A file with a valid header and no records is a success with no rows, while an empty file, a
    // text file and a folder with nothing to find are errors. The renamed text file is found
    // through its name in the folder and refused for its content, so the message names the file
    // and not the folder.
    const struct {
        std::string Path;
        int Code;
        std::string Err;
    } Cases[] = {
        {P + "/hosts", 1, "ordanel-export: not an index.dat file: " + P + "/hosts\n"},
        {P + "/empty.dat", 1, "ordanel-export: not an index.dat file: " + P + "/empty.dat\n"},
        {P + "/nothing", 1, "ordanel-export: no index.dat file in or below: " + P + "/nothing\n"},
        {P + "/renamed", 1, "ordanel-export: not an index.dat file: " + P + "/renamed/index.dat\n"},
        {P + "/header-only.dat", 0, ""},
        {P + "/foreign.dat", 0, ""},
        {P + "/outside.dat", 0,
         "ordanel-export: 2 records were passed over: their address offset points outside the record\n"},
    };
    for (const auto& C : Cases) {
        const TRun R = RunExporter("--format CSV " + C.Path, T);
        EXPECT_EQ(R.Code, C.Code) << C.Path;
        EXPECT_EQ(R.Err, C.Err) << C.Path;
        EXPECT_EQ(R.Out.rfind("URL,Last Modified,Last Accessed\r\n", 0), 0u) << "option values in any case";
    }
    // With --details they are listed, with no address and their other fields as read, and not counted.
    const TRun Listed = RunExporter("--details " + P + "/outside.dat", T);
    // Once the two records are listed as rows with a null address, nothing has been passed over,
    // and the message about them has to go.
    EXPECT_EQ(Listed.Err, "");
    const std::vector<std::string> Rows = Lines(Listed.Out);
    ASSERT_EQ(Rows.size(), 3u) << Listed.Out;
    EXPECT_EQ(std::count_if(Rows.begin(), Rows.end(),
                            [](const std::string& Row) { return Row.rfind("{\"url\":null,", 0) == 0; }),
              2);
    EXPECT_NE(Listed.Out.find("{\"url\":\"http://inside/\","), std::string::npos);
    const TRun Version = RunExporter("--version", T);
    EXPECT_EQ(Version.Code, 0);
    EXPECT_EQ(Version.Out, "ordanel-export " ORDANEL_VERSION "\n");
}

TEST(ExportProgress, DrawsInTheStyleTheTerminalAllows) {
    const struct {
        // The bar has 30 places, so 50 percent fills 15. In plain style the first line is 50
        // characters long and the second 45, as the escape character is shown as four: five spaces
        // cover the rest of the first line, and Finish blanks 45.
        TProgressStyle Style;
        std::string Expected;
    } Cases[] = {
        {TProgressStyle::None, ""},
        {TProgressStyle::Escapes, "\r\033[K[###############---------------]  50% /p/index.dat"
                                  "\r\033[K[##############################] 100% \\x1b[2J"
                                  "\r\033[K"},
        // Plain text blanks what a shorter line leaves of the longer one, and the line at the end.
        {TProgressStyle::Plain, "\r[###############---------------]  50% /p/index.dat"
                                "\r[##############################] 100% \\x1b[2J" +
                                    std::string(5, ' ') + "\r" + std::string(45, ' ') + "\r"},
    };
    for (const auto& C : Cases) {
        std::string Out;
        TExportProgress Progress(C.Style, [&](const std::string& Text) { Out += Text; });
        Progress.Show(50, L"/p/index.dat");
        Progress.Show(100, L"\x1b[2J");
        Progress.Finish();
        EXPECT_EQ(Out, C.Expected) << static_cast<int>(C.Style);
    }
}

// A search for records shows the bytes searched, of all, and the rows so far; a long name is cut from its
// start so that the line stays within 80 columns.
TEST(ExportProgress, ShowsTheBytesOfASearchForRecords) {
    std::string Out;
    // The callback replaces Out instead of adding to it, so each check sees only the latest
    // drawing.
    TExportProgress Progress(TProgressStyle::Escapes, [&](const std::string& Text) { Out = Text; });
    // 300 of 1200 MiB is 25 percent, which would be 7.5 places of 30 and fills 7. A single row is
    // counted as "1 row", not "1 rows".
    Progress.ShowBytes(uint64_t{300} << 20, uint64_t{1200} << 20, 1, L"/cases/42/image.dd");
    EXPECT_EQ(Out, "\r\033[K[#######-----------------------]  25% 300/1200 MiB, 1 row /cases/42/image.dd");
    // 5000 GiB is 5120000 MiB, far more than 32 bits can count in bytes, hence the 64-bit values.
    // The long numbers leave so little room that only the last character of the name is shown
    // after the dots.
    Progress.ShowBytes(uint64_t{5000} << 30, uint64_t{5000} << 30, 123456789,
                       L"/a/very/long/path/of/the/kind/that/case/folders/have/disk-image.raw");
    EXPECT_EQ(Out, "\r\033[K[##############################] 100% 5120000/5120000 MiB, 123456789 rows ...w");
    Progress.ShowBytes(uint64_t{5} << 30, uint64_t{10} << 30, 7,
                       L"/a/very/long/path/of/the/kind/disk-image.raw");
    // Shorter numbers leave more of the name. Here as in the case before, the visible line comes
    // to 78 columns, not counting the carriage return and the escape sequence.
    EXPECT_EQ(Out, "\r\033[K[###############---------------]  50% 5120/10240 MiB, 7 rows ...disk-image.raw");
}

} // namespace
