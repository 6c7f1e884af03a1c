/*
 * Collects a run's messages as they come, then builds the whole JSON text by hand in one call.
 * Document gives each distinct path an index, and the row counts, kinds and output are all lined
 * up by it. A message has to be noted before Document is called to appear in the text. Document
 * touches no output file; WriteTextFile is the separate step that puts a text on disk and reports
 * why it could not.
 */
#include "CaseManifest.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <map>

#ifdef _WIN32
#include <windows.h>
#endif

#include "Sha256.h"
#include "export/MessageText.h"
#include "reader/FileSystem.h"
#include "reader/NativePath.h"
#include "reader/UrlEntry.h"

namespace {

// A text as a JSON string: a message's text is valid UTF-8 with its control characters written \xNN, so
// only the quote and the backslash need an escape.
std::string Json(const std::string& Text) {
    std::string Out = "\"";
    for (const char c : Text) {
        if (c == '"' || c == '\\')
            Out += '\\';
        Out += c;
    }
    return Out + "\"";
}

std::string UtcText(std::time_t When) {
    std::tm Parts{};
#ifdef _WIN32
    // The two platforms take the same arguments in opposite order.
    gmtime_s(&Parts, &When);
#else
    gmtime_r(&When, &Parts);
#endif
    char Text[32];
    std::strftime(Text, sizeof Text, "%Y-%m-%dT%H:%M:%SZ", &Parts);
    return Text;
}

// Indexed by the number of an entry's state, as are the four-wide arrays in Document, so a new or
// reordered state means changing them together.
constexpr const char* StateNames[] = {"unknown", "allocated", "deleted", "carved"};

} // namespace

TCaseManifest::TCaseManifest(std::vector<std::wstring> Arguments)
    : FArguments(std::move(Arguments)), FBegan(std::time(nullptr)) {}

void TCaseManifest::Note(const std::wstring& Path, const std::string& Message) {
    FNotes.emplace_back(Path, Message);
}

std::string TCaseManifest::Document(const TIndexDatReading& Reading,
                                    const std::vector<TFileClock>& Clocks) const {
    // Taken before the files are hashed below, so the hashing time does not count towards the run.
    const std::time_t Ended = std::time(nullptr);
    const std::vector<std::wstring>& Sources = Reading.Sources();
    // Each file once, in the order read, then those only named in a message; a carved file is one source
    // for each kind of record found in it.
    std::vector<std::wstring> Files;
    std::map<std::wstring, size_t> FileOf;
    const auto FileAt = [&](const std::wstring& Path) {
        // The size is read before the push, so a new path gets the index it is about to fill, and
        // a repeated one keeps its first. Sources a, b, a give Files a, b with indexes 0, 1, 0.
        const auto [At, New] = FileOf.try_emplace(Path, Files.size());
        if (New)
            Files.push_back(Path);
        return At->second;
    };
    for (const std::wstring& Path : Sources)
        FileAt(Path);
    for (const auto& [Path, Message] : FNotes)
        FileAt(Path);
    // Sized only now that every source and noted path has its index; the lookups below then find
    // existing ones.
    std::vector<std::array<uint64_t, 4>> Rows(Files.size(), std::array<uint64_t, 4>{});
    std::array<uint64_t, 4> AllRows{};
    Reading.ForEachEntry([&](const TUrlEntry& Entry) {
        // An entry whose source is out of range counts in the totals alone, so these can exceed
        // the sum of the files' rows.
        if (Entry.Source < Sources.size())
            ++Rows[FileOf[Sources[Entry.Source]]][Entry.State];
        ++AllRows[Entry.State];
    });
    std::vector<std::string> Kinds(Files.size(), "unknown");
    // Clocks run parallel to Sources. Where one file is several sources, the last one's kind
    // stands; a file known only from a message stays "unknown".
    for (size_t s = 0; s < Sources.size() && s < Clocks.size(); ++s)
        Kinds[FileOf[Sources[s]]] = RulesOf(Clocks[s].Kind).Name;

    std::string Out = "{\n  \"program\": \"ordanel-export\",\n  \"version\": \"" ORDANEL_VERSION "\",\n";
    Out += "  \"command_line\": [";
    for (size_t i = 0; i < FArguments.size(); ++i)
        Out += (i ? ", " : "") + Json(MessageText(FArguments[i]));
    Out += "],\n  \"began\": \"" + UtcText(FBegan) + "\",\n  \"ended\": \"" + UtcText(Ended) + "\",\n";
    Out += "  \"files\": [";
    uint64_t Messages = 0;
    for (size_t f = 0; f < Files.size(); ++f) {
        std::string Hash;
        uint64_t Size = 0;
        // The kind is checked first, so a folder is never opened for hashing. If either step
        // fails, size and hash are both written as null, not as 0 and an empty text.
        const bool Hashed = KindOfPath(Files[f]) == TPathKind::File && Sha256OfFile(Files[f], Hash, Size);
        Out += f ? ",\n    {" : "\n    {";
        Out += "\"path\": " + Json(MessageText(Files[f]));
        Out += ", \"size\": " + (Hashed ? std::to_string(Size) : std::string("null"));
        Out += ", \"sha256\": " + (Hashed ? Json(Hash) : std::string("null"));
        Out += ", \"kind\": " + Json(Kinds[f]);
        Out += ", \"rows\": {";
        uint64_t Total = 0;
        for (size_t s = 0; s < 4; ++s) {
            Out += std::string(s ? ", " : "") + "\"" + StateNames[s] + "\": " + std::to_string(Rows[f][s]);
            Total += Rows[f][s];
        }
        Out += ", \"total\": " + std::to_string(Total) + "}, \"messages\": [";
        bool First = true;
        // Every noted path was given a place in Files, so each message is printed under exactly
        // one file, in the order noted.
        for (const auto& [Path, Message] : FNotes)
            if (Path == Files[f]) {
                Out += (First ? "" : ", ") + Json(Message);
                First = false;
                ++Messages;
            }
        Out += "]}";
    }
    Out += Files.empty() ? "],\n" : "\n  ],\n";
    uint64_t Total = 0;
    Out += "  \"totals\": {\"files\": " + std::to_string(Files.size()) + ", \"rows\": {";
    for (size_t s = 0; s < 4; ++s) {
        Out += std::string(s ? ", " : "") + "\"" + StateNames[s] + "\": " + std::to_string(AllRows[s]);
        Total += AllRows[s];
    }
    Out +=
        ", \"total\": " + std::to_string(Total) + "}, \"messages\": " + std::to_string(Messages) + "}\n}\n";
    return Out;
}

namespace {

// The system's code for why the last call failed, as SystemErrorText takes it.
int LastError() {
#ifdef _WIN32
    return static_cast<int>(GetLastError());
#else
    return errno;
#endif
}

} // namespace

bool WriteTextFile(const std::wstring& Path, const std::string& Text, std::wstring& Why) {
#ifdef _WIN32
    // Binary mode keeps each line feed as one byte on Windows. Opening empties an existing file,
    // so its old content is gone even if the write then fails.
    FILE* File = _wfopen(LongPathForm(Path).c_str(), L"wb");
#else
    FILE* File = std::fopen(WidePathToNative(Path).c_str(), "wb");
#endif
    if (!File) {
        Why = SystemErrorText(LastError());
        return false;
    }
    const bool Written = std::fwrite(Text.data(), 1, Text.size(), File) == Text.size();
    // Saved before fclose, which can overwrite the system's code.
    const int Error = Written ? 0 : LastError();
    // Closing comes first in the test so that it happens after a failed write too. It also flushes
    // buffered bytes, so a full disk may show only here.
    if (std::fclose(File) != 0 || !Written) {
        Why = SystemErrorText(Written ? LastError() : Error);
        return false;
    }
    return true;
}
