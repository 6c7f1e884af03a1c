#include "ExportFormat.h"

#include <algorithm>
#include <cstdio>

#include "reader/AnsiText.h"
#include "reader/IndexTime.h"

std::string FormatStoredTime(double DateValue) {
    TCalendarTime T;
    if (DateValue == 0 || !DecodeDateTime(DateValue, T))
        return "";
    char Text[32];
    std::snprintf(Text, sizeof Text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", T.Year, T.Month, T.Day, T.Hour, T.Minute,
                  T.Second, T.Millisecond);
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
    const std::string Text = FormatStoredTime(DateValue);
    if (Text.empty())
        Out += "null";
    else
        Out += '"' + Text + '"';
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

std::string FormatRows(const std::vector<const TUrlEntry*>& Rows, TExportFormat Format) {
    std::string Out;
    Out.reserve(Rows.size() * 120);
    if (Format == TExportFormat::Csv)
        Out += "URL,Last Modified,Last Accessed\r\n";
    for (const TUrlEntry* Row : Rows) {
        const std::string Url = Utf16ToUtf8(Row->Url);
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
            Out += ',' + FormatStoredTime(Row->LastModified) + ',' + FormatStoredTime(Row->LastAccessed) + "\r\n";
        }
    }
    return Out;
}
