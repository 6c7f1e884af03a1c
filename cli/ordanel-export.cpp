// ordanel-export: writes the addresses of index.dat files as JSON lines, CSV or tab-separated text,
// through the same reader the program uses, for copied or imaged files, scripts and systems other than
// Windows.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "ExportFormat.h"
#include "ExportProgress.h"
#include "MessageText.h"
#include "StandardError.h"
#include "reader/AnsiText.h"
#include "reader/FileSystem.h"
#include "reader/IndexDatReading.h"
#include "reader/NativePath.h"
#include "reader/UrlOrder.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "reader/SpecialFolders.h"
#endif

namespace {

const char* const Usage =
    "Usage: ordanel-export [--format jsonl|csv|tsv] [--codepage N] [--dedupe] [--with-source] [--details]\n"
    "                      [--no-formula-guard] [PATH ...]\n"
    "       ordanel-export --version | --help\n"
    "\n"
    "Writes every address that the given index.dat files hold, with its last-modified and\n"
    "last-accessed time as stored, newest last-accessed first, to standard output.\n"
    "\n"
    "  PATH            an index.dat file under any name, or a folder: every file named index.dat (in\n"
    "                  any letter case) in it and below it. Without a PATH, the current user's\n"
    "                  Internet Explorer folders (Windows only).\n"
    "  --format jsonl  one JSON object a line: url, last_modified, last_accessed (default)\n"
    "  --format csv    CSV with the header URL,Last Modified,Last Accessed\n"
    "  --format tsv    tab-separated text with the same header (tabs and line breaks in a field\n"
    "                  become spaces)\n"
    "  --codepage N    the code page of the stored addresses (default: the system's ANSI code page\n"
    "                  on Windows, 1252 elsewhere), such as 1252, 1251, 932 or 65001\n"
    "  --dedupe        keep one row of each address (ignoring the case of A-Z): the newest, by\n"
    "                  last-accessed time, then by last-modified time\n"
    "  --with-source   also tell where each record lies: source (its file), offset (its byte offset\n"
    "                  in that file) and record (URL, LEAK or REDR)\n"
    "  --details       also what each record holds (implies --with-source): state (allocated,\n"
    "                  deleted or unknown), hits, account, cache folder, cache file, expires, last\n"
    "                  checked and title; in CSV and TSV the columns State, Hits, Account, Cache\n"
    "                  Folder, Cache File, Expires, Last Checked and Title\n"
    "  --no-formula-guard\n"
    "                  in CSV and TSV, write every field as the record holds it, for tools that\n"
    "                  read the file as data. Without it, a text field (address, source, account,\n"
    "                  cache folder, cache file, title) that begins with =, +, -, @, a tab or a\n"
    "                  carriage return starts with an apostrophe ('), so that a spreadsheet shows\n"
    "                  it as text instead of running it as a formula\n"
    "  --version       the program's version\n"
    "Option values may be given in any letter case (--format CSV).\n"
    "\n"
    "Times are written YYYY-MM-DDTHH:MM:SS.mmm, exactly as stored (no time zone), or left empty (null)\n"
    "where none is stored. CSV and TSV written to a terminal show a control character in a field as\n"
    "\\xNN; written to a file or a pipe, fields are as the records hold them.\n"
    "\n"
    "Exit status:\n"
    "  0  every file and folder was read, whole (a linked folder, which is never followed, is\n"
    "     named as a note)\n"
    "  1  a PATH does not exist; a file, folder or folder entry could not be read, listed or\n"
    "     examined (a path too long for the system among them); there was not enough memory for\n"
    "     a file; a file is damaged (a record claims more than the file holds: what follows it is\n"
    "     still read) or shorter than its header says; a file is not an index.dat file; or a\n"
    "     folder holds no index.dat file. Each is named on standard error, and every row that\n"
    "     could be read is still written. Also when the output could not be written.\n"
    "  2  bad usage, such as an unknown option or a code page this system cannot convert; nothing\n"
    "     is read\n";

struct TOptions {
    TExportFormat Format = TExportFormat::JsonLines;
    uint32_t CodePage = 0;
    bool Dedupe = false;
    bool WithSource = false;
    bool Details = false;
    bool FormulaGuard = true;
    std::vector<std::wstring> Paths;
};

// Reads files and folders given on the command line as one reading, so that measuring, progress and
// order work across all of them. Every file or folder that is there but cannot be read is named on
// standard error, and the run then ends with status 1.
class TExportReading : public TIndexDatReading {
  public:
    TExportProgress Progress{StandardErrorProgressStyle(), WriteStandardError};
    bool Failed = false;
    size_t FilesFound = 0; // files met, read or not

    void Complain(const std::wstring& Message) {
        Progress.Finish();
        WriteStandardError("ordanel-export: " + MessageText(Message) + "\n");
        Failed = true;
    }

    void ReadPaths(const std::vector<std::wstring>& Paths) {
        struct TPath {
            const std::wstring& Path;
            bool IsFolder;
        };
        std::vector<TPath> Readable;
        for (const std::wstring& Path : Paths) {
            std::wstring Why;
            switch (KindOfPath(Path, &Why)) {
            case TPathKind::Missing:
                Complain(L"no such file or folder: " + Path);
                break;
            case TPathKind::Unreachable:
                DoReadError(Path, Why);
                break;
            case TPathKind::Folder:
                Readable.push_back({Path, true});
                break;
            default:
                Readable.push_back({Path, false}); // a pipe or a device is refused by the reading, unopened
            }
        }
        for (const TPath& P : Readable)
            P.IsFolder ? SumFolderSizes(P.Path) : SumFileSize(P.Path);
        FTotalBlocks /= 128;
        for (const TPath& P : Readable) {
            const size_t Before = FilesFound;
            P.IsFolder ? ReadFolder(P.Path) : ReadIndexDatFile(P.Path);
            if (P.IsFolder && FilesFound == Before)
                Complain(L"no index.dat file in or below: " + P.Path);
        }
    }

  protected:
    void DoProgress() override { Progress.Show(FPercent, FCurrentFile); }
    void DoReadError(const std::wstring& Path, const std::wstring& Reason) override {
        ++FilesFound;
        Complain(L"cannot read " + Path + L": " + Reason);
    }
    void DoFileDamaged(const std::wstring& Path, const std::wstring& What) override {
        Complain(L"damaged: " + Path + L": " + What);
    }
    // Not a failure: the folder it leads to is read where it lies, if it lies in what is read.
    void DoLinkSkipped(const std::wstring& Path) override {
        WriteStandardError("ordanel-export: note: a linked folder is not followed: " + MessageText(Path) + "\n");
    }
    // A file that neither begins as an index.dat file nor holds a single record is something else; a
    // damaged one, or one another program wrote, still counts by its records.
    void DoFileRead(const std::wstring& Path, bool IndexDatHeader, uint32_t Records) override {
        ++FilesFound;
        if (!IndexDatHeader && Records == 0)
            Complain(L"not an index.dat file: " + Path);
    }
};

int Fail(const std::string& Message, int Code) {
    WriteStandardError("ordanel-export: " + Message + "\n");
    return Code;
}

int ParseArguments(const std::vector<std::wstring>& Args, TOptions& Options) {
    for (size_t i = 0; i < Args.size(); ++i) {
        const std::wstring& A = Args[i];
        if (A == L"--help" || A == L"-h") {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (A == L"--version") {
            std::fputs("ordanel-export " ORDANEL_VERSION "\n", stdout);
            return 0;
        }
        if (A == L"--dedupe") {
            Options.Dedupe = true;
        } else if (A == L"--with-source") {
            Options.WithSource = true;
        } else if (A == L"--details") {
            Options.Details = Options.WithSource = true;
        } else if (A == L"--no-formula-guard") {
            Options.FormulaGuard = false;
        } else if (A == L"--format" || A == L"--codepage") {
            if (i + 1 == Args.size())
                return Fail(Utf16ToUtf8(A) + " needs a value (see --help)", 2);
            const std::wstring Value = Args[++i];
            if (A == L"--format") {
                if (SameTextAsciiFold(Value, L"jsonl"))
                    Options.Format = TExportFormat::JsonLines;
                else if (SameTextAsciiFold(Value, L"csv"))
                    Options.Format = TExportFormat::Csv;
                else if (SameTextAsciiFold(Value, L"tsv"))
                    Options.Format = TExportFormat::TabSeparated;
                else
                    return Fail("unknown format '" + MessageText(Value) + "' (jsonl, csv or tsv)", 2);
            } else {
                const std::string Digits = Utf16ToUtf8(Value);
                if (Digits.empty() ||
                    !std::all_of(Digits.begin(), Digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
                    return Fail("--codepage takes a code page number such as 1252", 2);
                // Text in a code page the system cannot convert would come out garbled or not at all; a
                // number that is no code page (0, or beyond 65535) is one such.
                const unsigned long Cp = std::strtoul(Digits.c_str(), nullptr, 10);
                if (Cp == 0 || Cp > 65535 || !CanDecodeCodePage(static_cast<uint32_t>(Cp)))
                    return Fail("code page " + Digits + " cannot be converted on this system (see --help)",
                                2);
                Options.CodePage = static_cast<uint32_t>(Cp);
            }
        } else if (A == L"--") {
            Options.Paths.insert(Options.Paths.end(), Args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                 Args.end());
            break;
        } else if (A.size() > 1 && A[0] == L'-') {
            return Fail("unknown option '" + MessageText(A) + "' (see --help)", 2);
        } else {
            Options.Paths.push_back(A);
        }
    }
    return -1;
}

int Write(TExportReading& Reading, const TOptions& Options);

int Run(const std::vector<std::wstring>& Args) {
    TOptions Options;
    if (const int Code = ParseArguments(Args, Options); Code >= 0)
        return Code;

    TExportReading Reading;
    Reading.CodePage = Options.CodePage;
    Reading.KeepDetails = Options.Details;
    if (Options.Paths.empty()) {
#ifdef _WIN32
        Reading.Read(LookUpSpecialFolders()); // the reader thread's own reading, sort included
#else
        return Fail("a PATH is needed: an index.dat file or a folder holding index.dat files (see --help)",
                    2);
#endif
    } else {
        Reading.ReadPaths(Options.Paths);
    }
    Reading.Progress.Finish();
    try {
        return Write(Reading, Options);
    } catch (const std::bad_alloc&) {
        // Every row before the one that could not be made is written.
        std::fflush(stdout);
        return Fail("not enough memory to write every row (the rows before were written)", 1);
    }
}

// Writes every entry where it lies, or with --dedupe the newest of each address; in export order either way.
int Write(TExportReading& Reading, const TOptions& Options) {
    const TDetailsOfParts Details = Reading.DetailsOfEntries();
    const TExportOrder Rows = [&] {
        if (!Options.Dedupe)
            return TExportOrder(Reading.EntryParts());
        std::vector<const TUrlEntry*> Kept;
        Reading.ForEachEntry([&](const TUrlEntry& Entry) { Kept.push_back(&Entry); });
        KeepNewestOfEachAddress(Kept);
        return TExportOrder(Kept);
    }();
    bool Written = true;
    WriteRows(
        Rows, Options.Format,
        [&](const std::string& Part) {
            Written = Written && std::fwrite(Part.data(), 1, Part.size(), stdout) == Part.size();
        },
        Options.WithSource ? &Reading.Sources() : nullptr, Options.Details ? &Details : nullptr,
        TWriteOptions{Options.FormulaGuard, StandardOutputIsTerminal()});
    if (!Written || std::fflush(stdout) != 0)
        return Fail("could not write the output", 1);
    return Reading.Failed ? 1 : 0;
}

} // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    return Run(std::vector<std::wstring>(argv + 1, argv + argc));
}
#else
int main(int argc, char** argv) {
    std::vector<std::wstring> Args;
    for (int i = 1; i < argc; ++i)
        Args.push_back(NativePathToWide(argv[i])); // a path's bytes kept as they are, UTF-8 or not
    return Run(Args);
}
#endif
