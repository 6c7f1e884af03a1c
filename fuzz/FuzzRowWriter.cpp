// Builds rows from arbitrary bytes (addresses kept a byte or two bytes a unit, times of any value,
// sources, details with texts) and writes them in every format with every option. What comes out must
// read back as its format says: JSON lines one valid object a line with the exact texts; CSV (quotes
// honoured) and tab-separated text the header's number of fields in every row, each text as written;
// under the formula guard no field that a spreadsheet would run; with control characters escaped none
// left in a field; and all of it valid UTF-8.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "export/ExportFormat.h"
#include "export/MessageText.h"
#include "reader/AnsiText.h"
#include "tests/support/CivilTime.h"

namespace {

// Reads the input front to back; zeros once it is used up.
class TInput {
  public:
    TInput(const uint8_t* Data, size_t Size) : FData(Data), FLeft(Size) {}
    bool Empty() const { return FLeft == 0; }
    uint8_t Byte() {
        if (FLeft == 0)
            return 0;
        --FLeft;
        return *FData++;
    }
    uint32_t Word() { return Byte() | Byte() << 8 | Byte() << 16 | static_cast<uint32_t>(Byte()) << 24; }

  private:
    const uint8_t* FData;
    size_t FLeft;
};

const double OddTimes[] = {0,
                           -0.0,
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max(),
                           -std::numeric_limits<double>::max(),
                           1e-300,
                           -693593.0, // 1 January of year 1
                           -693593.5,
                           -693594.0,
                           2958465.0 + 86399999.0 / 86400000, // the last millisecond of 9999
                           2958466.0,
                           41343.5,
                           -1.25,
                           -0.5,
                           60.0,
                           61.0};

double TimeOf(TInput& In) {
    const uint8_t Choice = In.Byte();
    if (Choice < 0xC0)
        return OddTimes[Choice % std::size(OddTimes)];
    uint64_t Bits = In.Word();
    Bits |= static_cast<uint64_t>(In.Word()) << 32;
    double Value;
    std::memcpy(&Value, &Bits, sizeof Value);
    return Value;
}

// The units of a text: a byte each, where a byte from 0xF0 on brings a whole unit in the next two.
std::u16string UnitsOf(TInput& In) {
    const uint8_t Choice = In.Byte();
    const size_t Length = Choice < 0xC0 ? Choice % 40 : (Choice - 0xC0) * 24u;
    std::u16string Units;
    for (size_t i = 0; i < Length && !In.Empty(); ++i) {
        const uint8_t b = In.Byte();
        Units += b < 0xF0 ? char16_t{b} : static_cast<char16_t>(In.Byte() | In.Byte() << 8);
    }
    return Units;
}

struct TRows {
    TUrlEntryStore Store;
    std::vector<const TUrlEntry*> Rows;
    std::vector<std::wstring> Sources;
    std::deque<std::basic_string<unsigned char>> Narrow; // the texts the rows point into
    std::deque<std::u16string> Wide;

    // A text kept a byte a unit where all its units allow it and Wide is not asked for.
    TUrlText Text(TInput& In, bool KeptWide) {
        std::u16string Units = UnitsOf(In);
        bool Fits = true;
        for (const char16_t c : Units)
            Fits = Fits && c < 0x100;
        if (Fits && !KeptWide) {
            Narrow.emplace_back(Units.begin(), Units.end());
            return TUrlText(Narrow.back().data(), Narrow.back().size());
        }
        Wide.push_back(std::move(Units));
        return TUrlText(reinterpret_cast<const TWideUnit*>(Wide.back().data()), Wide.back().size());
    }

    explicit TRows(TInput& In) {
        Store.KeepDetails();
        for (uint8_t Count = In.Byte() % 4; Count > 0; --Count) {
            const std::u16string Units = UnitsOf(In);
            Sources.emplace_back(Units.begin(), Units.end());
        }
        while (!In.Empty() && Store.size() < 64) {
            const uint8_t Kind = In.Byte();
            TUrlEntry& Row = Store.Add(std::string_view());
            Row.Url = Text(In, Kind & 1);
            Row.Record = (Kind >> 1) % 3;
            Row.State = (Kind >> 3) % 3;
            Row.LastModified = TimeOf(In);
            Row.LastAccessed = TimeOf(In);
            Row.Source = In.Byte() % (Sources.size() + 2); // some beyond the sources
            const uint32_t Offset = In.Word();
            TEntryDetails& D = Store.LastDetails();
            const uint8_t Has = In.Byte();
            D.HasHits = Has & 1;
            D.HasExpires = Has & 2;
            D.HasLastChecked = Has & 4;
            Row.SetFileOffset(Has & 8 ? TUrlEntry::MostOffset - Offset : Offset); // from 4 GiB on too
            D.Hits = In.Word();
            D.Expires = In.Word();
            D.LastChecked = In.Word();
            D.StoredModified = In.Word() | uint64_t{In.Word()} << 32;
            D.StoredAccessed = In.Word() | uint64_t{In.Word()} << 32;
            const uint8_t More = In.Byte();
            D.HasFlags = More & 1;
            D.HasCacheFileSize = More & 2;
            D.Partial = More & 4;
            if (More & 8)
                D.Expires = 0xFFFFFFFF; // never
            D.Flags = In.Word();
            D.CacheFileSize = In.Word() | uint64_t{In.Word()} << 32;
            TUrlText Texts[TEntryDetails::TextCount];
            for (size_t i = 0; i < TEntryDetails::TextCount; ++i)
                Texts[i] = Text(In, (i < 4 ? Has >> (4 + i) : More >> 4) & 1);
            Store.KeepDetailTexts(D, Texts);
        }
        for (const TUrlEntry& Row : Store) // once all are added: adding may move them
            Rows.push_back(&Row);
    }
};

// Names the check that failed, then stops as the fuzzer expects of a finding.
void Check(bool Holds, unsigned Line = __builtin_LINE()) {
    if (Holds)
        return;
    std::fprintf(stderr, "FuzzRowWriter: the check at line %u failed\n", Line);
    __builtin_trap();
}

// Calls Use with each code point of UTF-8 text, which must be valid: no overlong forms, surrogates or values
// past U+10FFFF.
template <typename TUse> void ForEachCodePoint(const std::string& Utf8, const TUse& Use) {
    for (size_t i = 0; i < Utf8.size();) {
        const auto b = static_cast<uint8_t>(Utf8[i]);
        const size_t Extra = b < 0x80                ? 0
                             : b >= 0xC2 && b < 0xE0 ? 1
                             : b >= 0xE0 && b < 0xF0 ? 2
                             : b >= 0xF0 && b < 0xF5 ? 3
                                                     : 9;
        Check(Extra < 4 && i + Extra < Utf8.size());
        char32_t c = Extra == 0 ? b : b & (0x3F >> Extra);
        for (size_t k = 1; k <= Extra; ++k) {
            const auto n = static_cast<uint8_t>(Utf8[i + k]);
            Check((n & 0xC0) == 0x80);
            c = c << 6 | (n & 0x3F);
        }
        static constexpr char32_t Least[] = {0, 0x80, 0x800, 0x10000};
        Check(c >= Least[Extra] && c <= 0x10FFFF && (c < 0xD800 || c >= 0xE000));
        Use(c);
        i += Extra + 1;
    }
}

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// What a field holds as text: the text as UTF-8, or as a message shows it where controls are escaped.
std::string Utf8(const TUrlText& Text, bool Escaped) {
    const std::wstring Units = Text.Wide();
    return Escaped ? MessageText(Units) : Utf16ToUtf8(Units);
}

// A JSON value as the checker reads it: a string's text, null, or the text of a number.
struct TJsonValue {
    enum { String, Null, Number, Bool } Kind;
    std::string Text;
};

class TJsonLine {
  public:
    // One object and its line end from At; fails on anything else.
    TJsonLine(const std::string& Text, size_t& At) : FText(Text), FAt(At) {
        Expect('{');
        while (true) {
            const TJsonValue Key = Value();
            Check(Key.Kind == TJsonValue::String);
            Expect(':');
            Keys.push_back(Key.Text);
            Values.push_back(Value());
            if (Peek() == '}')
                break;
            Expect(',');
        }
        Expect('}');
        Expect('\n');
        At = FAt;
    }
    std::vector<std::string> Keys;
    std::vector<TJsonValue> Values;

  private:
    char Peek() const { return FAt < FText.size() ? FText[FAt] : '\0'; }
    void Expect(char c, unsigned Line = __builtin_LINE()) {
        Check(Peek() == c, Line);
        ++FAt;
    }
    uint32_t Hex4() {
        Check(FAt + 4 <= FText.size());
        uint32_t Value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = FText[FAt++];
            Check(std::isxdigit(static_cast<unsigned char>(c)));
            Value = Value << 4 | static_cast<uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        return Value;
    }
    TJsonValue Value() {
        if (FText.compare(FAt, 4, "null") == 0) {
            FAt += 4;
            return {TJsonValue::Null, {}};
        }
        for (const char* Word : {"true", "false"})
            if (FText.compare(FAt, std::strlen(Word), Word) == 0) {
                FAt += std::strlen(Word);
                return {TJsonValue::Bool, Word};
            }
        if ((Peek() >= '0' && Peek() <= '9') || Peek() == '-') {
            const size_t From = FAt;
            if (Peek() == '-')
                ++FAt;
            Check(Peek() >= '0' && Peek() <= '9');
            while (Peek() >= '0' && Peek() <= '9')
                ++FAt;
            return {TJsonValue::Number, FText.substr(From, FAt - From)};
        }
        Expect('"');
        std::string Out;
        while (Peek() != '"') {
            const char c = Peek();
            Check(c != '\0' || FAt < FText.size());
            Check(static_cast<unsigned char>(c) >= 0x20); // a raw control character is no JSON
            ++FAt;
            if (c != '\\') {
                Out += c;
                continue;
            }
            const char e = FText.at(FAt++);
            const char* const Simple = "\"\\/bfnrt";
            const char* const Meant = "\"\\/\b\f\n\r\t";
            if (const char* Found = e ? std::strchr(Simple, e) : nullptr) {
                Out += Meant[Found - Simple];
                continue;
            }
            Check(e == 'u');
            uint32_t c32 = Hex4();
            Check(c32 < 0xD800 || c32 >= 0xE000); // the writer never escapes a surrogate
            std::wstring One(1, static_cast<wchar_t>(c32));
            Out += Utf16ToUtf8(One);
        }
        ++FAt;
        return {TJsonValue::String, Out};
    }

    const std::string& FText;
    size_t FAt;
};

// The records of CSV or tab-separated text, each a list of fields as a reader takes them.
std::vector<std::vector<std::string>> ReadRecords(const std::string& Text, bool Csv) {
    std::vector<std::vector<std::string>> Records(1);
    const char Separator = Csv ? ',' : '\t';
    size_t At = 0;
    Check(Text.size() >= 2 && Text.compare(Text.size() - 2, 2, "\r\n") == 0);
    while (At < Text.size()) {
        std::string Field;
        if (Csv && Text[At] == '"') {
            for (++At;; ++At) {
                Check(At < Text.size());
                if (Text[At] == '"') {
                    if (At + 1 < Text.size() && Text[At + 1] == '"')
                        ++At;
                    else
                        break;
                }
                Field += Text[At];
            }
            ++At;
        } else {
            while (At < Text.size() && Text[At] != Separator && Text[At] != '\r' && Text[At] != '\n') {
                Check(!Csv || Text[At] != '"'); // a quote in a field makes it quoted
                Field += Text[At++];
            }
        }
        Records.back().push_back(Field);
        if (Text[At] == Separator) {
            ++At;
            continue;
        }
        Check(Text.compare(At, 2, "\r\n") == 0); // a line break ends a record, and nothing else does
        At += 2;
        if (At < Text.size())
            Records.emplace_back();
    }
    return Records;
}

void CheckOutput(const TRows& R, TExportFormat Format, bool WithSource, bool WithDetails,
                 const TWriteOptions& Options) {
    const TDetailsOfParts Details({&R.Store});
    const std::string Out = FormatRows(R.Rows, Format, WithSource ? &R.Sources : nullptr,
                                       WithDetails ? &Details : nullptr, Options);

    const auto SourceOf = [&](const TUrlEntry& Row) {
        return Row.Source < R.Sources.size() ? R.Sources[Row.Source] : std::wstring();
    };
    const auto TextsOf = [&](const TUrlEntry& Row, TUrlText(&Texts)[TEntryDetails::TextCount]) {
        R.Store.DetailsOf(Row)->AllTexts(Texts);
    };

    if (Format == TExportFormat::JsonLines) {
        // Nothing but the line ends and DEL, which terminals ignore, is a control character: every other
        // one is escaped.
        ForEachCodePoint(Out, [](char32_t c) { Check(!IsControl(c) || c == '\n' || c == 0x7F); });
        std::vector<std::string> Keys = {"url", "last_modified", "last_accessed"};
        if (WithSource)
            Keys.insert(Keys.end(), {"source", "offset", "record", "file_kind"});
        if (WithDetails)
            Keys.insert(Keys.end(),
                        {"state", "hits", "account", "cache_folder", "cache_file", "expires", "last_checked",
                         "title", "cache_file_size", "flags", "http_headers", "partial"});
        size_t At = 0;
        for (const TUrlEntry* Row : R.Rows) {
            const TJsonLine Line(Out, At);
            Check(Line.Keys == Keys);
            const auto IsText = [&](size_t i, const std::string& Text) {
                Check(Line.Values[i].Kind == TJsonValue::String && Line.Values[i].Text == Text);
            };
            const auto IsTextOrNull = [&](size_t i, const std::string& Text) {
                Text.empty() ? Check(Line.Values[i].Kind == TJsonValue::Null) : IsText(i, Text);
            };
            IsText(0, Utf8(Row->Url, false));
            IsTextOrNull(1, FormatStoredTime(Row->LastModified));
            IsTextOrNull(2, FormatStoredTime(Row->LastAccessed));
            size_t i = 3;
            if (WithSource) {
                if (Row->Source < R.Sources.size())
                    IsText(i++, MessageText(SourceOf(*Row)));
                else
                    Check(Line.Values[i++].Kind == TJsonValue::Null); // from no file of the list
                Check(Line.Values[i].Kind == TJsonValue::Number &&
                      Line.Values[i++].Text == std::to_string(Row->FileOffset()));
                IsText(i++, RecordTypeName(Row->Record));
                IsText(i++, "unknown"); // no clocks given: no kind known
            }
            if (WithDetails) {
                const TEntryDetails& D = *R.Store.DetailsOf(*Row);
                TUrlText Texts[TEntryDetails::TextCount];
                TextsOf(*Row, Texts);
                Check(Line.Values[i].Kind == TJsonValue::String);
                ++i;
                Check(D.HasHits ? Line.Values[i].Text == std::to_string(D.Hits)
                                : Line.Values[i].Kind == TJsonValue::Null);
                ++i;
                for (size_t t = 0; t < 3; ++t)
                    IsTextOrNull(i++, Utf8(Texts[t], false));
                i += 2; // expires and last checked: a time or null, read above
                IsTextOrNull(i++, Utf8(Texts[3], false));
                const auto IsNumberOrNull = [&](size_t i, bool Has, uint64_t Value) {
                    Check(Has ? Line.Values[i].Kind == TJsonValue::Number &&
                                    Line.Values[i].Text == std::to_string(Value)
                              : Line.Values[i].Kind == TJsonValue::Null);
                };
                IsNumberOrNull(i++, D.HasCacheFileSize, D.CacheFileSize);
                IsNumberOrNull(i++, D.HasFlags, D.Flags);
                IsTextOrNull(i++, Utf8(Texts[4], false));
                Check(Line.Values[i].Kind == TJsonValue::Bool &&
                      Line.Values[i].Text == (D.Partial ? "true" : "false"));
            }
        }
        Check(At == Out.size());
        return;
    }

    const bool Csv = Format == TExportFormat::Csv;
    const std::vector<std::vector<std::string>> Records = ReadRecords(Out, Csv);
    const size_t Columns = 3 + (WithSource ? 4 : 0) + (WithDetails ? 12 : 0);
    Check(Records.size() == R.Rows.size() + 1);
    // A field as written: the guard's apostrophe where the text begins as a formula, then the text, with
    // what a tab-separated field cannot hold made spaces.
    const auto Field = [&](bool Guarded, std::string Text) {
        if (!Csv)
            for (char& c : Text)
                if (c == '\t' || c == '\r' || c == '\n')
                    c = ' ';
        return (Guarded && Options.FormulaGuard ? "'" : "") + Text;
    };
    const auto TextField = [&](const TUrlText& Text) {
        return Field(!Text.empty() && StartsFormula(Text[0], Format), Utf8(Text, Options.EscapeControls));
    };
    for (size_t r = 0; r < Records.size(); ++r) {
        const std::vector<std::string>& Fields = Records[r];
        Check(Fields.size() == Columns);
        for (const std::string& F : Fields) {
            Check(!Options.FormulaGuard || F.empty() ||
                  !StartsFormula(static_cast<unsigned char>(F[0]), Format));
            ForEachCodePoint(F, [&](char32_t c) { Check(!Options.EscapeControls || !IsControl(c)); });
        }
        if (r == 0)
            continue;
        const TUrlEntry& Row = *R.Rows[r - 1];
        Check(Fields[0] == TextField(Row.Url));
        Check(Fields[1] == FormatStoredTime(Row.LastModified));
        Check(Fields[2] == FormatStoredTime(Row.LastAccessed));
        size_t i = 3;
        if (WithSource) {
            const std::wstring Source = SourceOf(Row);
            Check(Fields[i++] ==
                  Field(!Source.empty() && StartsFormula(static_cast<uint32_t>(Source[0]), Format),
                        MessageText(Source)));
            Check(Fields[i++] == std::to_string(Row.FileOffset()));
            Check(Fields[i++] == RecordTypeName(Row.Record));
            Check(Fields[i++] == "unknown");
        }
        if (WithDetails) {
            TUrlText Texts[TEntryDetails::TextCount];
            TextsOf(Row, Texts);
            i += 2; // state and hits
            for (size_t t = 0; t < 3; ++t)
                Check(Fields[i++] == TextField(Texts[t]));
            i += 2; // expires and last checked
            Check(Fields[i++] == TextField(Texts[3]));
            i += 2; // the cached file's size and the flags
            Check(Fields[i] == TextField(Texts[4]));
        }
    }
}

} // namespace

// The timeline formats: every Timesketch line an object with the event's fields first and its time in UTC
// to the microsecond; every body file line eleven fields; neither holds a control character but its line
// ends. Files of every kind, with an offset known for some.
void CheckTimeline(const TRows& R, TExportFormat Format) {
    std::vector<TFileClock> Clocks(R.Sources.size());
    for (size_t s = 0; s < Clocks.size(); ++s) {
        Clocks[s].Kind = static_cast<TIndexFileKind>(s * 5 % 13);
        Clocks[s].OffsetKnown = s % 3 != 0;
        Clocks[s].OffsetMinutes = Clocks[s].OffsetKnown ? static_cast<int32_t>(s * 330) - 720 : 0;
    }
    TTimeline Timeline;
    Timeline.Clocks = &Clocks;
    const TDetailsOfParts Details({&R.Store});
    const std::string Out = FormatRows(R.Rows, Format, &R.Sources, &Details, {}, &Timeline);
    for (size_t At = 0; At < Out.size();) {
        if (Format == TExportFormat::Bodyfile) {
            const size_t End = Out.find('\n', At);
            Check(End != std::string::npos);
            size_t Bars = 0;
            for (size_t i = At; i < End; ++i) {
                Bars += Out[i] == '|';
                Check(static_cast<unsigned char>(Out[i]) >= 0x20 && Out[i] != 0x7F);
            }
            Check(Bars == 10);
            At = End + 1;
            continue;
        }
        const TJsonLine Line(Out, At);
        Check(Line.Keys.size() == 21 && Line.Keys[0] == "message" && Line.Keys[1] == "datetime" &&
              Line.Keys[2] == "timestamp" && Line.Keys[3] == "timestamp_desc" && Line.Keys[4] == "url");
        const std::string& When = Line.Values[1].Text;
        Check(When.size() == 32 && When.compare(26, 6, "+00:00") == 0);
        Check(Line.Values[2].Kind == TJsonValue::Number && Line.Values[2].Text == UnixMicrosecondsOf(When));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    TInput In(Data, Size);
    const TRows Rows(In);
    CheckTimeline(Rows, TExportFormat::Timesketch);
    CheckTimeline(Rows, TExportFormat::Bodyfile);
    for (const TExportFormat Format :
         {TExportFormat::JsonLines, TExportFormat::Csv, TExportFormat::TabSeparated})
        for (int Columns = 0; Columns < 4; ++Columns)
            for (const bool Guard : {true, false})
                for (const bool Escape : {false, true})
                    CheckOutput(Rows, Format, Columns & 1, Columns & 2, TWriteOptions{Guard, Escape});
    return 0;
}
