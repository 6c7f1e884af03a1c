#include "ExportFormat.h"

#include <algorithm>
#include <cstdio>

#include "reader/AnsiText.h"
#include "reader/IndexTime.h"
#include "reader/UrlOrder.h"

namespace {

void AppendDigits(std::string& Out, int Value, int Width) {
    char Digits[8];
    for (int i = Width - 1; i >= 0; --i, Value /= 10)
        Digits[i] = static_cast<char>('0' + Value % 10);
    Out.append(Digits, static_cast<size_t>(Width));
}

// Appends the time text; false (nothing appended) for no time.
bool AppendStoredTime(std::string& Out, double DateValue) {
    TCalendarTime T;
    if (DateValue == 0 || !DecodeDateTime(DateValue, T))
        return false;
    AppendDigits(Out, T.Year, 4);
    Out += '-';
    AppendDigits(Out, T.Month, 2);
    Out += '-';
    AppendDigits(Out, T.Day, 2);
    Out += 'T';
    AppendDigits(Out, T.Hour, 2);
    Out += ':';
    AppendDigits(Out, T.Minute, 2);
    Out += ':';
    AppendDigits(Out, T.Second, 2);
    Out += '.';
    AppendDigits(Out, T.Millisecond, 3);
    return true;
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

// Orders addresses with A-Z and a-z folded together; 0 when they are the same address.
int CompareFolded(const std::wstring& A, const std::wstring& B) {
    const size_t Common = std::min(A.size(), B.size());
    for (size_t i = 0; i < Common; ++i) {
        const wchar_t a = FoldAscii(A[i]), b = FoldAscii(B[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

} // namespace

void SortForExport(std::vector<const TUrlEntry*>& Rows) { std::sort(Rows.begin(), Rows.end(), NewerRow); }

void KeepNewestOfEachAddress(std::vector<const TUrlEntry*>& Rows) {
    // Each address's rows together, its newest first; then the first of each run is kept.
    std::sort(Rows.begin(), Rows.end(), [](const TUrlEntry* A, const TUrlEntry* B) {
        const int Address = CompareFolded(A->Url, B->Url);
        if (Address != 0)
            return Address < 0;
        if (A->LastAccessed != B->LastAccessed)
            return A->LastAccessed > B->LastAccessed;
        if (A->LastModified != B->LastModified)
            return A->LastModified > B->LastModified;
        return NewerRow(A, B);
    });
    Rows.erase(std::unique(Rows.begin(), Rows.end(),
                           [](const TUrlEntry* A, const TUrlEntry* B) { return CompareFolded(A->Url, B->Url) == 0; }),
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
    for (const char c : Utf8) {
        switch (c) {
        case '"': Out += "\\\""; break;
        case '\\': Out += "\\\\"; break;
        case '\n': Out += "\\n"; break;
        case '\r': Out += "\\r"; break;
        case '\t': Out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char Escape[8];
                std::snprintf(Escape, sizeof Escape, "\\u%04x", static_cast<unsigned>(c));
                Out += Escape;
            } else {
                Out += c;
            }
        }
    }
    Out += '"';
}

void AppendJsonTime(std::string& Out, double DateValue) {
    Out += '"';
    if (!AppendStoredTime(Out, DateValue)) {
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

} // namespace

void WriteRows(const std::vector<const TUrlEntry*>& Rows, TExportFormat Format,
               const std::function<void(const std::string&)>& Write, const std::vector<std::wstring>* Sources) {
    constexpr size_t Chunk = 1 << 20;
    std::string Out;
    Out.reserve(Chunk + 4096);
    if (Format == TExportFormat::Csv)
        Out += Sources ? "URL,Last Modified,Last Accessed,Source,Offset,Record\r\n" : "URL,Last Modified,Last Accessed\r\n";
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
    for (const TUrlEntry* Row : Rows) {
        Url = Utf16ToUtf8(Row->Url);
        if (Format == TExportFormat::JsonLines) {
            Out += "{\"url\":";
            AppendJsonString(Out, Url);
            Out += ",\"last_modified\":";
            AppendJsonTime(Out, Row->LastModified);
            Out += ",\"last_accessed\":";
            AppendJsonTime(Out, Row->LastAccessed);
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
        } else {
            AppendCsvField(Out, Url);
            Out += ',';
            AppendStoredTime(Out, Row->LastModified);
            Out += ',';
            AppendStoredTime(Out, Row->LastAccessed);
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
