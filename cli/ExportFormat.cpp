#include "ExportFormat.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "reader/AnsiText.h"
#include "reader/IndexTime.h"
#include "reader/UrlOrder.h"

namespace {

// Writes Value's last Width digits at At.
void PutDigits(char* At, int64_t Value, int Width) {
    for (int i = Width - 1; i >= 0; --i, Value /= 10)
        At[i] = static_cast<char>('0' + Value % 10);
}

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

void PutTwoDigits(char* At, int64_t Value) {
    At[0] = TwoDigits.Text[2 * Value];
    At[1] = TwoDigits.Text[2 * Value + 1];
}

// Time texts, with the date part of the day met last kept: rows in time order meet few days.
class TStoredTimeText {
public:
    static constexpr size_t Length = 23; // "YYYY-MM-DDTHH:MM:SS.mmm"

    // Appends the time text; false (nothing appended) for no time.
    bool Append(std::string& Out, double DateValue) {
        int64_t Day, OfDay;
        if (DateValue == 0 || !SplitDateTime(DateValue, Day, OfDay))
            return false;
        if (Day != FDay || !FHaveDay) {
            int Year, Month, DayOfMonth;
            DateOfDay(Day, Year, Month, DayOfMonth);
            PutDigits(FText, Year, 4);
            FText[4] = '-';
            PutTwoDigits(FText + 5, Month);
            FText[7] = '-';
            PutTwoDigits(FText + 8, DayOfMonth);
            FText[10] = 'T';
            FText[13] = ':';
            FText[16] = ':';
            FText[19] = '.';
            FDay = Day;
            FHaveDay = true;
        }
        PutTwoDigits(FText + 11, OfDay / 3600000);
        PutTwoDigits(FText + 14, OfDay / 60000 % 60);
        PutTwoDigits(FText + 17, OfDay / 1000 % 60);
        PutDigits(FText + 20, OfDay % 1000, 3);
        Out.append(FText, Length);
        return true;
    }

private:
    int64_t FDay = 0;
    bool FHaveDay = false;
    char FText[Length] = {};
};

bool AppendStoredTime(std::string& Out, double DateValue) {
    TStoredTimeText Text;
    return Text.Append(Out, DateValue);
}

} // namespace

std::string FormatStoredTime(double DateValue) {
    std::string Text;
    AppendStoredTime(Text, DateValue);
    return Text;
}

namespace {

// Newest first by the two times; then the rest of the row, so that no two distinct rows tie.
bool NewerRow(const TUrlEntry* A, const TUrlEntry* B) {
    if (A->LastAccessed != B->LastAccessed)
        return A->LastAccessed > B->LastAccessed;
    if (A->Url != B->Url)
        return A->Url < B->Url;
    if (A->LastModified != B->LastModified)
        return A->LastModified > B->LastModified;
    if (A->Source != B->Source)
        return A->Source < B->Source;
    return A->Offset < B->Offset;
}

} // namespace

void SortForExport(std::vector<const TUrlEntry*>& Rows) {
    // By last-accessed time from a copy beside each row, so that comparing rarely leaves the array; only
    // rows of the same time look further.
    std::vector<std::pair<double, const TUrlEntry*>> Keyed(Rows.size());
    for (size_t i = 0; i < Rows.size(); ++i)
        Keyed[i] = {Rows[i]->LastAccessed, Rows[i]};
    std::sort(Keyed.begin(), Keyed.end(), [](const auto& A, const auto& B) {
        return A.first != B.first ? A.first > B.first : NewerRow(A.second, B.second);
    });
    for (size_t i = 0; i < Rows.size(); ++i)
        Rows[i] = Keyed[i].second;
}

void KeepNewestOfEachAddress(std::vector<const TUrlEntry*>& Rows) {
    // Each address's rows together, its newest first; then the first of each run is kept.
    std::sort(Rows.begin(), Rows.end(), [](const TUrlEntry* A, const TUrlEntry* B) {
        const int Address = CompareAsciiFold(A->Url, B->Url);
        if (Address != 0)
            return Address < 0;
        if (A->LastAccessed != B->LastAccessed)
            return A->LastAccessed > B->LastAccessed;
        if (A->LastModified != B->LastModified)
            return A->LastModified > B->LastModified;
        return NewerRow(A, B);
    });
    Rows.erase(std::unique(Rows.begin(), Rows.end(),
                           [](const TUrlEntry* A, const TUrlEntry* B) { return CompareAsciiFold(A->Url, B->Url) == 0; }),
               Rows.end());
}

const char* RecordTypeName(uint32_t Record) {
    switch (Record) {
    case rtLeak: return "LEAK";
    case rtRedirect: return "REDR";
    default: return "URL";
    }
}

namespace {

void AppendJsonString(std::string& Out, const std::string& Utf8) {
    Out += '"';
    size_t Run = 0; // start of the characters that need no escape, appended together
    for (size_t i = 0; i < Utf8.size(); ++i) {
        const char c = Utf8[i];
        if (static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\')
            continue;
        Out.append(Utf8, Run, i - Run);
        Run = i + 1;
        switch (c) {
        case '"': Out += "\\\""; break;
        case '\\': Out += "\\\\"; break;
        case '\n': Out += "\\n"; break;
        case '\r': Out += "\\r"; break;
        case '\t': Out += "\\t"; break;
        default: {
            char Escape[8];
            std::snprintf(Escape, sizeof Escape, "\\u%04x", static_cast<unsigned>(c));
            Out += Escape;
        }
        }
    }
    Out.append(Utf8, Run, Utf8.size() - Run);
    Out += '"';
}

void AppendJsonTime(std::string& Out, TStoredTimeText& Times, double DateValue) {
    Out += '"';
    if (!Times.Append(Out, DateValue)) {
        Out.back() = 'n';
        Out += "ull";
        return;
    }
    Out += '"';
}

void AppendCsvField(std::string& Out, const std::string& Utf8) {
    if (Utf8.find_first_of(",\"\r\n") == std::string::npos) {
        Out += Utf8;
        return;
    }
    Out += '"';
    for (const char c : Utf8) {
        if (c == '"')
            Out += '"';
        Out += c;
    }
    Out += '"';
}

// A tab-separated field cannot hold a tab or a line break, and has no quoting: each becomes a space.
void AppendTabField(std::string& Out, const std::string& Utf8) {
    const size_t From = Out.size();
    Out += Utf8;
    for (size_t i = From; i < Out.size(); ++i)
        if (Out[i] == '\t' || Out[i] == '\r' || Out[i] == '\n')
            Out[i] = ' ';
}

} // namespace

namespace {

// Appends an address that is plain printable ASCII with none of the characters in Special, one byte a
// unit, and says so; otherwise appends nothing and says no. Nearly every address is such a one.
template <size_t N> bool AppendPlainAscii(std::string& Out, std::wstring_view Text, const char (&Special)[N]) {
    // A check of every unit without branching, then a copy: both run many units at a time.
    bool Plain = true;
    for (const wchar_t c : Text) {
        bool Ok = static_cast<uint32_t>(c) - 0x20u < 0x60u;
        for (size_t k = 0; k + 1 < N; ++k)
            Ok &= c != static_cast<wchar_t>(Special[k]);
        Plain &= Ok;
    }
    if (!Plain)
        return false;
    const size_t At = Out.size();
    Out.resize(At + Text.size());
    std::transform(Text.begin(), Text.end(), Out.begin() + static_cast<std::ptrdiff_t>(At),
                   [](wchar_t c) { return static_cast<char>(c); });
    return true;
}

// Formats rows one after another into a text, keeping the date of the last time of each column.
class TRowFormatter {
public:
    TRowFormatter(TExportFormat Format, const std::vector<std::string>* Sources) : FFormat(Format), FSources(Sources) {}

    void Append(std::string& Out, const TUrlEntry& Row) {
        if (FFormat == TExportFormat::JsonLines) {
            Out += "{\"url\":\"";
            if (!AppendPlainAscii(Out, Row.Url, "\"\\")) {
                Out.pop_back();
                AppendJsonString(Out, Utf8Of(Row.Url));
            } else {
                Out += '"';
            }
            Out += ",\"last_modified\":";
            AppendJsonTime(Out, FModified, Row.LastModified);
            Out += ",\"last_accessed\":";
            AppendJsonTime(Out, FAccessed, Row.LastAccessed);
            if (FSources) {
                Out += ",\"source\":";
                AppendJsonString(Out, SourceOf(Row));
                Out += ",\"offset\":";
                Out += std::to_string(Row.Offset);
                Out += ",\"record\":\"";
                Out += RecordTypeName(Row.Record);
                Out += '"';
            }
            Out += "}\n";
        } else {
            // CSV and tab-separated text: the same columns, told apart by the separator and by how a
            // field that holds special characters is written.
            const bool Csv = FFormat == TExportFormat::Csv;
            const char Separator = Csv ? ',' : '\t';
            const auto AppendField = Csv ? AppendCsvField : AppendTabField;
            if (!(Csv ? AppendPlainAscii(Out, Row.Url, ",\"") : AppendPlainAscii(Out, Row.Url, "")))
                AppendField(Out, Utf8Of(Row.Url));
            Out += Separator;
            FModified.Append(Out, Row.LastModified);
            Out += Separator;
            FAccessed.Append(Out, Row.LastAccessed);
            if (FSources) {
                Out += Separator;
                AppendField(Out, SourceOf(Row));
                Out += Separator;
                Out += std::to_string(Row.Offset);
                Out += Separator;
                Out += RecordTypeName(Row.Record);
            }
            Out += "\r\n";
        }
    }

private:
    const std::string& Utf8Of(std::wstring_view Text) {
        FUtf8.clear();
        AppendUtf8(FUtf8, Text);
        return FUtf8;
    }
    const std::string& SourceOf(const TUrlEntry& Row) const {
        static const std::string Unknown;
        return Row.Source < FSources->size() ? (*FSources)[Row.Source] : Unknown;
    }

    TExportFormat FFormat;
    const std::vector<std::string>* FSources;
    TStoredTimeText FModified, FAccessed;
    std::string FUtf8;
};

} // namespace

void WriteRows(const std::vector<const TUrlEntry*>& Rows, TExportFormat Format,
               const std::function<void(const std::string&)>& Write, const std::vector<std::wstring>* Sources) {
    std::string Header;
    if (Format == TExportFormat::Csv)
        Header = Sources ? "URL,Last Modified,Last Accessed,Source,Offset,Record\r\n" : "URL,Last Modified,Last Accessed\r\n";
    else if (Format == TExportFormat::TabSeparated)
        Header = Sources ? "URL\tLast Modified\tLast Accessed\tSource\tOffset\tRecord\r\n"
                         : "URL\tLast Modified\tLast Accessed\r\n";
    // Source paths in UTF-8, each made once.
    std::vector<std::string> SourceTexts;
    if (Sources)
        for (const std::wstring& Path : *Sources)
            SourceTexts.push_back(Utf16ToUtf8(Path));
    const std::vector<std::string>* SourcesUsed = Sources ? &SourceTexts : nullptr;

    // Batches of rows, formatted two at a time, the second on a thread of its own, and written in order.
    constexpr size_t BatchRows = 8192;
    std::string Texts[2];
    for (std::string& Text : Texts)
        Text.reserve(BatchRows * 192);
    auto FormatBatch = [&](std::string& Out, size_t First) {
        Out.clear();
        TRowFormatter Formatter(Format, SourcesUsed);
        const size_t Last = std::min(Rows.size(), First + BatchRows);
        for (size_t i = First; i < Last; ++i)
            Formatter.Append(Out, *Rows[i]);
    };
    Write(Header);
    for (size_t First = 0; First < Rows.size(); First += 2 * BatchRows) {
        if (First + BatchRows < Rows.size()) {
            std::thread Second([&, First] { FormatBatch(Texts[1], First + BatchRows); });
            FormatBatch(Texts[0], First);
            Second.join();
            Write(Texts[0]);
            Write(Texts[1]);
        } else {
            FormatBatch(Texts[0], First);
            Write(Texts[0]);
        }
    }
}

std::string FormatRows(const std::vector<const TUrlEntry*>& Rows, TExportFormat Format,
                       const std::vector<std::wstring>* Sources) {
    std::string All;
    WriteRows(Rows, Format, [&](const std::string& Part) { All += Part; }, Sources);
    return All;
}
