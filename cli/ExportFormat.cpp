#include "ExportFormat.h"

#include <algorithm>
#include <cstdio>

#include "reader/AnsiText.h"
#include "reader/IndexTime.h"
#include "reader/UrlOrder.h"

namespace {

void AppendDigits(std::string& Out, int64_t Value, int Width) {
    char Digits[8];
    for (int i = Width - 1; i >= 0; --i, Value /= 10)
        Digits[i] = static_cast<char>('0' + Value % 10);
    Out.append(Digits, static_cast<size_t>(Width));
}

// Time texts, with the date part of the day met last kept: rows in time order meet few days.
class TStoredTimeText {
public:
    // Appends the time text; false (nothing appended) for no time.
    bool Append(std::string& Out, double DateValue) {
        int64_t Day, OfDay;
        if (DateValue == 0 || !SplitDateTime(DateValue, Day, OfDay))
            return false;
        if (Day != FDay || FDate.empty()) {
            int Year, Month, DayOfMonth;
            DateOfDay(Day, Year, Month, DayOfMonth);
            FDate.clear();
            AppendDigits(FDate, Year, 4);
            FDate += '-';
            AppendDigits(FDate, Month, 2);
            FDate += '-';
            AppendDigits(FDate, DayOfMonth, 2);
            FDate += 'T';
            FDay = Day;
        }
        Out += FDate;
        AppendDigits(Out, OfDay / 3600000, 2);
        Out += ':';
        AppendDigits(Out, OfDay / 60000 % 60, 2);
        Out += ':';
        AppendDigits(Out, OfDay / 1000 % 60, 2);
        Out += '.';
        AppendDigits(Out, OfDay % 1000, 3);
        return true;
    }

private:
    int64_t FDay = 0;
    std::string FDate;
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

void SortForExport(std::vector<const TUrlEntry*>& Rows) { std::sort(Rows.begin(), Rows.end(), NewerRow); }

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

void WriteRows(const std::vector<const TUrlEntry*>& Rows, TExportFormat Format,
               const std::function<void(const std::string&)>& Write, const std::vector<std::wstring>* Sources) {
    constexpr size_t Chunk = 1 << 20;
    std::string Out;
    Out.reserve(Chunk + 4096);
    if (Format == TExportFormat::Csv)
        Out += Sources ? "URL,Last Modified,Last Accessed,Source,Offset,Record\r\n" : "URL,Last Modified,Last Accessed\r\n";
    else if (Format == TExportFormat::TabSeparated)
        Out += Sources ? "URL\tLast Modified\tLast Accessed\tSource\tOffset\tRecord\r\n"
                       : "URL\tLast Modified\tLast Accessed\r\n";
    // Source paths in UTF-8, each made once.
    std::vector<std::string> SourceTexts;
    if (Sources)
        for (const std::wstring& Path : *Sources)
            SourceTexts.push_back(Utf16ToUtf8(Path));
    auto SourceOf = [&](const TUrlEntry* Row) -> const std::string& {
        static const std::string Unknown;
        return Row->Source < SourceTexts.size() ? SourceTexts[Row->Source] : Unknown;
    };
    std::string Url;
    TStoredTimeText Modified, Accessed;
    for (const TUrlEntry* Row : Rows) {
        Url.clear();
        AppendUtf8(Url, Row->Url);
        if (Format == TExportFormat::JsonLines) {
            Out += "{\"url\":";
            AppendJsonString(Out, Url);
            Out += ",\"last_modified\":";
            AppendJsonTime(Out, Modified, Row->LastModified);
            Out += ",\"last_accessed\":";
            AppendJsonTime(Out, Accessed, Row->LastAccessed);
            if (Sources) {
                Out += ",\"source\":";
                AppendJsonString(Out, SourceOf(Row));
                Out += ",\"offset\":";
                Out += std::to_string(Row->Offset);
                Out += ",\"record\":\"";
                Out += RecordTypeName(Row->Record);
                Out += '"';
            }
            Out += "}\n";
        } else if (Format == TExportFormat::TabSeparated) {
            AppendTabField(Out, Url);
            Out += '\t';
            Modified.Append(Out, Row->LastModified);
            Out += '\t';
            Accessed.Append(Out, Row->LastAccessed);
            if (Sources) {
                Out += '\t';
                AppendTabField(Out, SourceOf(Row));
                Out += '\t';
                Out += std::to_string(Row->Offset);
                Out += '\t';
                Out += RecordTypeName(Row->Record);
            }
            Out += "\r\n";
        } else {
            AppendCsvField(Out, Url);
            Out += ',';
            Modified.Append(Out, Row->LastModified);
            Out += ',';
            Accessed.Append(Out, Row->LastAccessed);
            if (Sources) {
                Out += ',';
                AppendCsvField(Out, SourceOf(Row));
                Out += ',';
                Out += std::to_string(Row->Offset);
                Out += ',';
                Out += RecordTypeName(Row->Record);
            }
            Out += "\r\n";
        }
        if (Out.size() >= Chunk) {
            Write(Out);
            Out.clear();
        }
    }
    Write(Out);
}

std::string FormatRows(const std::vector<const TUrlEntry*>& Rows, TExportFormat Format,
                       const std::vector<std::wstring>* Sources) {
    std::string All;
    WriteRows(Rows, Format, [&](const std::string& Part) { All += Part; }, Sources);
    return All;
}
