#include "ExportFormat.h"

#include <algorithm>
#include <cstdio>

#include "reader/AnsiText.h"
#include "reader/IndexTime.h"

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

void SortForExport(std::vector<const TUrlEntry*>& Rows) {
    std::sort(Rows.begin(), Rows.end(), [](const TUrlEntry* A, const TUrlEntry* B) {
        if (A->LastAccessed != B->LastAccessed)
            return A->LastAccessed > B->LastAccessed;
        if (A->Url != B->Url)
            return A->Url < B->Url;
        return A->LastModified > B->LastModified;
    });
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
               const std::function<void(const std::string&)>& Write) {
    constexpr size_t Chunk = 1 << 20;
    std::string Out;
    Out.reserve(Chunk + 4096);
    if (Format == TExportFormat::Csv)
        Out += "URL,Last Modified,Last Accessed\r\n";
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
            Out += "}\n";
        } else {
            AppendCsvField(Out, Url);
            Out += ',';
            AppendStoredTime(Out, Row->LastModified);
            Out += ',';
            AppendStoredTime(Out, Row->LastAccessed);
            Out += "\r\n";
        }
        if (Out.size() >= Chunk) {
            Write(Out);
            Out.clear();
        }
    }
    Write(Out);
}

std::string FormatRows(const std::vector<const TUrlEntry*>& Rows, TExportFormat Format) {
    std::string All;
    WriteRows(Rows, Format, [&](const std::string& Part) { All += Part; });
    return All;
}
