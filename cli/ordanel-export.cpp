// ordanel-export: writes the addresses of index.dat files as JSON lines, CSV or tab-separated text,
// through the same reader the program uses, for copied or imaged files, scripts and systems other than
// Windows.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "CaseManifest.h"
#include "ExportProgress.h"
#include "StandardError.h"
#include "export/ExportFormat.h"
#include "export/MessageText.h"
#include "reader/AnsiText.h"
#include "reader/AsciiFold.h"
#include "reader/BlockFile.h"
#include "reader/FileClock.h"
#include "reader/FileSignature.h"
#include "reader/FileSystem.h"
#include "reader/IndexDatReading.h"
#include "reader/NativePath.h"

#ifdef ORDANEL_DISK_IMAGES
#include "image/DiskImage.h"
#endif

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "reader/SpecialFolders.h"
#endif

namespace {

const char* const Usage =
    "Usage: ordanel-export [--format jsonl|csv|tsv|timesketch|bodyfile] [--codepage N] [--dedupe]\n"
    "                      [--with-source] [--details] [--no-formula-guard] [--utc-offset +HH:MM]\n"
    "                      [--manifest FILE] [PATH ...]\n"
    "       ordanel-export --carve [options] PATH ...\n"
    "       ordanel-export --version | --help\n"
    "\n"
    "Writes every address that the given index.dat files hold, with its last-modified and\n"
    "last-accessed time as stored, newest last-accessed first, to standard output.\n"
    "\n"
    "  PATH            an index.dat file under any name, or a folder: every file named index.dat (in\n"
    "                  any letter case) in it and below it. Without a PATH, the current user's\n"
    "                  Internet Explorer folders (Windows only).\n"
    "                  A file that is no index.dat file and that the Sleuth Kit's library opens as a\n"
    "                  disk image (raw, split raw, E01, VHD, VMDK, AFF) is read as one: every index.dat\n"
    "                  file of every file system in it, deleted ones included, its source being\n"
    "                  IMAGE@OFFSET/path/inside (OFFSET: the file system's byte offset in the image),\n"
    "                  with \" (deleted)\" after a deleted file's (Linux only). A folder is never walked\n"
    "                  into the images it holds.\n"
    "  --carve         search each PATH for records wherever they lie, instead of reading index.dat\n"
    "                  files: any file of any size (a disk image, a page file, a memory dump, an\n"
    "                  extract of unallocated space), or a block device but on Windows, read as raw\n"
    "                  bytes from its start to its end. A URL, LEAK or REDR record is looked for at\n"
    "                  every 128-byte boundary and taken when its whole span is there and its\n"
    "                  address lies in it, ended by a zero byte, with no control character but tab,\n"
    "                  CR and LF. offset is the record's byte offset in PATH, state is carved, cache\n"
    "                  folder is null, and the kind of file for the timeline formats comes from its\n"
    "                  address. Progress is shown for files of 64 MiB and more. A disk image\n"
    "                  (Linux only) is searched where no live file lies: each file system's\n"
    "                  unallocated space and page files, each volume without a file system that can\n"
    "                  be read, the space outside the volumes; offset is then the media's, and\n"
    "                  source IMAGE@OFFSET/$Unallocated, .../pagefile.sys or IMAGE@OFFSET\n"
    "  --format jsonl  one JSON object a line: url, last_modified, last_accessed (default)\n"
    "  --format csv    CSV with the header URL,Last Modified,Last Accessed\n"
    "  --format tsv    tab-separated text with the same header (tabs and line breaks in a field\n"
    "                  become spaces)\n"
    "  --format timesketch\n"
    "                  a timeline in UTC for Timesketch: JSON lines, an event for each time a row\n"
    "                  holds, with message, datetime (UTC, to the microsecond), timestamp (the\n"
    "                  same in microseconds from 1970), timestamp_desc, url, source, offset,\n"
    "                  record, file_kind and the --details fields. timestamp_desc is one of:\n"
    "                  Content Modified and Last Fetched (cache), Last Visited (history), Weekly\n"
    "                  File Made (weekly history), Cookie Modified and Cookie Accessed (cookies),\n"
    "                  Last Modified and Last Accessed (the browser's other files), Last Accessed\n"
    "                  (a file of no known kind), Expires and Last Checked (any)\n"
    "  --format bodyfile\n"
    "                  a Sleuth Kit body file for mactime, a line a row:\n"
    "                  0|ADDRESS (SOURCE)|OFFSET|0|0|0|0|ATIME|MTIME|CTIME|0, the record's offset\n"
    "                  as its inode, times in whole seconds from 1970, UTC: atime the offset-16\n"
    "                  time (0 for weekly history, where it is when the file was made), mtime the\n"
    "                  offset-8 time, ctime the last check, 0 where there is none; |, % and\n"
    "                  control characters in the name are written %XX, as mactime reads them\n"
    "  --utc-offset +HH:MM\n"
    "                  the offset from UTC of the machine whose daily and weekly history files are\n"
    "                  read, such as +01:00 or -05:30, for the timeline formats. Without it, each\n"
    "                  daily history file shows its own offset (its records' offset-8 time minus\n"
    "                  their offset-16 time, taken where more than half of them agree), and a\n"
    "                  weekly file takes the one the daily files of its History folder show. The\n"
    "                  offset used, and what shows it, is named on standard error for each file; a\n"
    "                  local time that no offset places is left out, and counted there\n"
    "  --codepage N    the code page of the stored addresses (default: the system's ANSI code page\n"
    "                  on Windows, 1252 elsewhere), such as 1252, 1251, 932 or 65001\n"
    "  --dedupe        keep one row of each address (ignoring the case of A-Z): the newest, by\n"
    "                  last-accessed time, then by last-modified time\n"
    "  --with-source   also tell where each record lies: source (its file), offset (its byte offset\n"
    "                  in that file), record (URL, LEAK or REDR) and file_kind (cache, history,\n"
    "                  daily history, weekly history, cookies, download history, DOM storage,\n"
    "                  user data, privacy, compatibility, domain cache, feeds or unknown)\n"
    "  --details       also what each record holds (implies --with-source): state (allocated,\n"
    "                  deleted, unknown or carved), hits, account, cache folder, cache file,\n"
    "                  expires (never where it never expires), last checked, title, cache file\n"
    "                  size, flags, HTTP headers (a cache record's response headers) and partial\n"
    "                  (a deleted record cut short by one written inside it); in CSV and TSV the\n"
    "                  columns State, Hits, Account, Cache Folder, Cache File, Expires, Last\n"
    "                  Checked, Title, Cache File Size, Flags, HTTP Headers and Partial\n"
    "  --no-formula-guard\n"
    "                  in CSV and TSV, write every field as the record holds it, for tools that\n"
    "                  read the file as data. Without it, a text field (address, source, account,\n"
    "                  cache folder, cache file, title, headers) that begins with =, +, -, @, a tab\n"
    "                  or a carriage return (in TSV also a quote) starts with an apostrophe ('),\n"
    "                  so that a spreadsheet shows it as text instead of running it as a formula\n"
    "  --manifest FILE\n"
    "                  also write, for the case file, a JSON document to FILE: the program's\n"
    "                  version and command line, when the reading began and ended (UTC), and for\n"
    "                  each file read or named its path, size, SHA-256, kind, rows by state and\n"
    "                  every message about it, then the totals\n"
    "  --version       the program's version\n"
    "Option values may be given in any letter case (--format CSV).\n"
    "\n"
    "Times are written YYYY-MM-DDTHH:MM:SS.mmm, exactly as stored (no time zone), or left empty (null)\n"
    "where none is stored; the timeline formats place them in UTC (see the README for each kind of\n"
    "file). The timeline formats imply --details.\n"
    "CSV and TSV written to a terminal show a control character in a field as\n"
    "\\xNN; written to a file or a pipe, fields are as the records hold them.\n"
    "\n"
    "Exit status:\n"
    "  0  every file and folder was read, whole (a linked folder, which is never followed, is\n"
    "     named as a note)\n"
    "  1  a PATH does not exist; a file, folder or folder entry could not be read, listed or\n"
    "     examined (a path too long for the system among them; with --carve, a read that failed,\n"
    "     named with its offset, or a PATH that is a folder); there was not enough memory for\n"
    "     a file; a file is damaged (a record claims more than the file holds: what follows it is\n"
    "     still read) or shorter than its header says; a file is not an index.dat file; or a\n"
    "     folder holds no index.dat file. Each is named on standard error, and every row that\n"
    "     could be read is still written. Also when the output could not be written.\n"
    "  2  bad usage, such as an unknown option or a code page this system cannot convert, or a\n"
    "     disk image given to an exporter that reads none (the Windows one); nothing is read\n";

struct TOptions {
    TExportFormat Format = TExportFormat::JsonLines;
    uint32_t CodePage = 0;
    bool Dedupe = false;
    bool WithSource = false;
    bool Details = false;
    bool FormulaGuard = true;
    bool Carve = false;
    std::optional<int32_t> UtcOffset; // minutes, local time minus UTC
    std::wstring Manifest;            // where the case manifest goes; empty: none
    std::vector<std::wstring> Paths;

    bool Timeline() const { return Format == TExportFormat::Timesketch || Format == TExportFormat::Bodyfile; }
};

// Reads files and folders given on the command line as one reading, so that measuring, progress and
// order work across all of them. Every file or folder that is there but cannot be read is named on
// standard error, and the run then ends with status 1.
class TExportReading : public TIndexDatReading {
  public:
    TExportProgress Progress{StandardErrorProgressStyle(), WriteStandardError};
    bool Failed = false;
    size_t FilesFound = 0;             // files met, read or not
    TCaseManifest* Manifest = nullptr; // told every message about a file, where one is kept

    // A failure, named on standard error; About is the file or folder it is about, where there is one.
    void Complain(const std::wstring& Message, const std::wstring& About = {}) {
        Progress.Finish();
        WriteStandardError("ordanel-export: " + MessageText(Message) + "\n");
        if (Manifest && !About.empty())
            Manifest->Note(About, MessageText(Message));
        Failed = true;
    }

    // A disk image named on a build that reads none: the run ends before anything is read.
    std::wstring ImageRefused;

    // Searches each file for records; one that is not there is named and the others are searched.
    void CarvePaths(const std::vector<std::wstring>& Paths) {
        std::vector<std::wstring> There;
        for (const std::wstring& Path : Paths) {
            if (KindOfPath(Path) == TPathKind::Missing)
                Complain(L"no such file or folder: " + Path, Path);
            else
                There.push_back(Path);
        }
        Carve(There);
    }

    void ReadPaths(const std::vector<std::wstring>& Paths) {
        struct TPath {
            const std::wstring& Path;
            bool IsFolder;
            size_t Image = NoImage; // which of Images it is, when it is a disk image
        };
        std::vector<TPath> Readable;
        for (const std::wstring& Path : Paths) {
            std::wstring Why;
            switch (KindOfPath(Path, &Why)) {
            case TPathKind::Missing:
                Complain(L"no such file or folder: " + Path, Path);
                break;
            case TPathKind::Unreachable:
                DoReadError(Path, Why);
                break;
            case TPathKind::Folder:
                Readable.push_back({Path, true});
                break;
            case TPathKind::File:
                // A folder's walk never opens the images it holds: they are read only when named.
                if (const size_t Image = TakeDiskImage(Path); Image != NotTaken) {
                    if (Image != NoImage)
                        Readable.push_back({Path, false, Image});
                    break;
                }
                Readable.push_back({Path, false});
                break;
            default:
                Readable.push_back({Path, false}); // a pipe or a device is refused by the reading, unopened
            }
        }
        if (!ImageRefused.empty())
            return;
        for (const TPath& P : Readable) {
            if (P.Image != NoImage)
                SumImageSizes(P.Image);
            else
                P.IsFolder ? SumFolderSizes(P.Path) : SumFileSize(P.Path);
        }
        FTotalBlocks /= 128;
        for (const TPath& P : Readable) {
            const size_t Before = FilesFound;
            if (P.Image != NoImage)
                ReadImage(P.Image);
            else
                P.IsFolder ? ReadFolder(P.Path) : ReadIndexDatFile(P.Path);
            if (P.IsFolder && FilesFound == Before)
                Complain(L"no index.dat file in or below: " + P.Path, P.Path);
        }
    }

  private:
    static constexpr size_t NotTaken = ~size_t{0}, NoImage = NotTaken - 1;

#ifdef ORDANEL_DISK_IMAGES
    struct TImage {
        TDiskImage Image;
        std::vector<TImageFile> Files;
    };
    std::vector<std::unique_ptr<TImage>> Images;

    // Opens a file that is no index.dat file as a disk image, and finds its index.dat files: the image's
    // place in Images; NoImage for an image that cannot be opened (named); NotTaken for a file that is
    // no disk image, which is read as a file.
    size_t TakeDiskImage(const std::wstring& Path) {
        auto Taken = std::make_unique<TImage>();
        const TDiskImage::TOpened Opened = OpenDiskImage(Path, Taken->Image);
        if (Opened != TDiskImage::TOpened::Image)
            return Opened == TDiskImage::TOpened::NotAnImage ? NotTaken : NoImage;
        Taken->Files = Taken->Image.FindIndexDatFiles();
        TellNotes(Taken->Image);
        if (Taken->Files.empty())
            Complain(L"no index.dat file in the disk image: " + Path);
        Images.push_back(std::move(Taken));
        return Images.size() - 1;
    }
    // The door for a file that is no index.dat file: whether the library opens it as a disk image. One
    // that it cannot open is named.
    TDiskImage::TOpened OpenDiskImage(const std::wstring& Path, TDiskImage& Image) {
        if (SignatureOfFile(Path) == TFileSignature::IndexDat)
            return TDiskImage::TOpened::NotAnImage;
        std::wstring Why;
        const TDiskImage::TOpened Opened = Image.Open(Path, Why);
        if (Opened == TDiskImage::TOpened::Unreadable)
            DoReadError(Path, Why);
        return Opened;
    }
    void TellNotes(const TDiskImage& Image) {
        for (const std::wstring& Note : Image.Notes())
            WriteStandardError("ordanel-export: note: " + MessageText(Note) + "\n");
    }
    // A disk image is searched where no live file lies: each file system's unallocated space and page
    // files, each volume without a file system that can be read, and the space outside the volumes; the
    // live files are read as files. Offsets are the media's. Any other file is searched whole.
    void CarvePath(const std::wstring& Path) override {
        TDiskImage Image;
        const TDiskImage::TOpened Opened = KindOfPath(Path) == TPathKind::File
                                               ? OpenDiskImage(Path, Image)
                                               : TDiskImage::TOpened::NotAnImage;
        if (Opened != TDiskImage::TOpened::Image) {
            if (Opened == TDiskImage::TOpened::NotAnImage)
                CarveFile(Path);
            return;
        }
        const std::vector<TCarveArea> Areas = Image.CarveAreas();
        TellNotes(Image);
        const std::unique_ptr<TByteSource> Media = Image.Media();
        TBlockFile File;
        File.Open(*Media);
        for (const TCarveArea& Area : Areas)
            CarveRanges(Area.Source, File, Area.Ranges);
    }
    void SumImageSizes(size_t Image) {
        for (const TImageFile& File : Images[Image]->Files)
            FTotalBlocks += static_cast<uint32_t>(File.Size); // wraps, as the 32-bit total always has
    }
    // Reads each index.dat file found in the image as a file on disk is read.
    void ReadImage(size_t Image) {
        TImage& Taken = *Images[Image];
        for (const TImageFile& Found : Taken.Files) {
            std::wstring Why;
            const std::unique_ptr<TByteSource> Bytes = Taken.Image.OpenFile(Found, Why);
            if (!Bytes) {
                DoReadError(Found.Source, Why);
                continue;
            }
            TBlockFile File;
            File.Open(*Bytes);
            ReadIndexDatBytes(Found.Source, File);
        }
    }
#else
    // This build reads no disk images: one that is named ends the run before anything is read.
    size_t TakeDiskImage(const std::wstring& Path) {
        const TFileSignature Signature = SignatureOfFile(Path);
        if (Signature != TFileSignature::ImageContainer && Signature != TFileSignature::BootSector)
            return NotTaken;
        if (ImageRefused.empty())
            ImageRefused = Path;
        return NoImage;
    }
    void SumImageSizes(size_t) {}
    void ReadImage(size_t) {}
#endif

  protected:
    // A search for records shows its bytes, for files large enough to take a while.
    void DoProgress() override {
        if (FCarveTotal == 0)
            Progress.Show(FPercent, FCurrentFile);
        else if (FCarveTotal >= CarveProgressFrom)
            Progress.ShowBytes(FCarvedBytes, FCarveTotal, FEntryCount, FCurrentFile);
    }
    static constexpr uint64_t CarveProgressFrom = uint64_t{64} << 20;
    void DoReadError(const std::wstring& Path, const std::wstring& Reason) override {
        ++FilesFound;
        Complain(L"cannot read " + Path + L": " + Reason, Path);
    }
    void DoFileDamaged(const std::wstring& Path, const std::wstring& What) override {
        Complain(L"damaged: " + Path + L": " + What, Path);
    }
    void DoFileMetAgain(const std::wstring&) override {
        ++FilesFound;
    }
    // Not a failure: the folder it leads to is read where it lies, if it lies in what is read.
    void DoLinkSkipped(const std::wstring& Path) override {
        const std::string Note = "note: a linked folder is not followed: " + MessageText(Path);
        WriteStandardError("ordanel-export: " + Note + "\n");
        if (Manifest)
            Manifest->Note(Path, Note);
    }
    // A file that neither begins as an index.dat file nor holds a single record is something else; a
    // damaged one, or one another program wrote, still counts by its records.
    void DoFileRead(const std::wstring& Path, bool IndexDatHeader, uint32_t Records) override {
        ++FilesFound;
        if (!IndexDatHeader && Records == 0)
            Complain(L"not an index.dat file: " + Path, Path);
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
        if (A == L"--carve") {
            Options.Carve = true;
        } else if (A == L"--dedupe") {
            Options.Dedupe = true;
        } else if (A == L"--with-source") {
            Options.WithSource = true;
        } else if (A == L"--details") {
            Options.Details = Options.WithSource = true;
        } else if (A == L"--no-formula-guard") {
            Options.FormulaGuard = false;
        } else if (A == L"--format" || A == L"--codepage" || A == L"--utc-offset" || A == L"--manifest") {
            if (i + 1 == Args.size())
                return Fail(Utf16ToUtf8(A) + " needs a value (see --help)", 2);
            const std::wstring Value = Args[++i];
            if (A == L"--manifest") {
                Options.Manifest = Value;
            } else if (A == L"--format") {
                if (SameTextAsciiFold(Value, L"jsonl"))
                    Options.Format = TExportFormat::JsonLines;
                else if (SameTextAsciiFold(Value, L"csv"))
                    Options.Format = TExportFormat::Csv;
                else if (SameTextAsciiFold(Value, L"tsv"))
                    Options.Format = TExportFormat::TabSeparated;
                else if (SameTextAsciiFold(Value, L"timesketch"))
                    Options.Format = TExportFormat::Timesketch;
                else if (SameTextAsciiFold(Value, L"bodyfile"))
                    Options.Format = TExportFormat::Bodyfile;
                else
                    return Fail("unknown format '" + MessageText(Value) +
                                    "' (jsonl, csv, tsv, timesketch or bodyfile)",
                                2);
            } else if (A == L"--utc-offset") {
                int32_t Minutes;
                if (!ParseOffsetText(Value, Minutes))
                    return Fail("--utc-offset takes an offset from UTC as +HH:MM or -HH:MM, from -12:00 to "
                                "+14:00, such as +01:00 or -05:30",
                                2);
                Options.UtcOffset = Minutes;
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

int Write(TExportReading& Reading, const TOptions& Options, TCaseManifest* Manifest);

int Run(const std::vector<std::wstring>& Args) {
    TOptions Options;
    if (const int Code = ParseArguments(Args, Options); Code >= 0)
        return Code;
    // A timeline places the times as stored, whole, and tells each event's record and what it holds.
    if (Options.Timeline())
        Options.Details = Options.WithSource = true;

    TExportReading Reading;
    Reading.CodePage = Options.CodePage;
    Reading.KeepDetails = Options.Details;
    std::optional<TCaseManifest> Manifest;
    if (!Options.Manifest.empty())
        Reading.Manifest = &Manifest.emplace(Args);
    if (Options.Carve) {
        if (Options.Paths.empty())
            return Fail("--carve needs a PATH: a file to search for records (see --help)", 2);
        Reading.CarvePaths(Options.Paths);
    } else if (Options.Paths.empty()) {
#ifdef _WIN32
        Reading.Read(LookUpSpecialFolders()); // the reader thread's own reading, sort included
#else
        return Fail("a PATH is needed: an index.dat file or a folder holding index.dat files (see --help)",
                    2);
#endif
    } else {
        Reading.ReadPaths(Options.Paths);
        if (!Reading.ImageRefused.empty()) {
#ifdef _WIN32
            return Fail("disk images are read by the Linux exporter, not on Windows: " +
                            MessageText(Reading.ImageRefused),
                        2);
#else
            return Fail(
                "this exporter was built without the Sleuth Kit's library, and reads no disk images: " +
                    MessageText(Reading.ImageRefused),
                2);
#endif
        }
    }
    Reading.Progress.Finish();
    if (const uint64_t Count = Reading.AddressesOutside())
        WriteStandardError(
            "ordanel-export: " + std::to_string(Count) +
            (Count == 1 ? " record was passed over: its" : " records were passed over: their") +
            " address offset points outside the record\n");
    try {
        return Write(Reading, Options, Reading.Manifest);
    } catch (const std::bad_alloc&) {
        // Every row before the one that could not be made is written.
        std::fflush(stdout);
        return Fail("not enough memory to write every row (the rows before were written)", 1);
    }
}

// Names, once for each file whose offset-8 times are local, the offset from UTC that places them and what
// shows it.
void TellClocks(const TIndexDatReading& Reading, const std::vector<TFileClock>& Clocks,
                TCaseManifest* Manifest) {
    const std::vector<std::wstring>& Sources = Reading.Sources();
    for (size_t s = 0; s < Clocks.size(); ++s) {
        const TFileClock& C = Clocks[s];
        // Carved records' local times are placed only by a given offset; those left out are counted.
        if (!C.LocalFirstTime() || (C.Carved && !C.Given))
            continue;
        const std::string File = MessageText(Sources[s]);
        std::string Said;
        const std::string Records =
            std::to_string(C.Agreeing) + " of " + std::to_string(C.Compared) + " records";
        // The daily files of a weekly one's History folder whose records show its offset.
        const std::string Dailies =
            C.ShownByFiles == 1
                ? MessageText(Sources[C.ShownBy]) + ", a daily history file of the same History folder"
                : std::to_string(C.ShownByFiles) + " daily history files of the same History folder";
        if (C.Given && C.Shows && C.ShownMinutes != C.OffsetMinutes) {
            const std::string Warning = "warning: --utc-offset " + OffsetText(C.OffsetMinutes) +
                                        " disagrees with " + File + ", whose records show UTC" +
                                        OffsetText(C.ShownMinutes) + " (" + Records +
                                        "); the given offset is used";
            WriteStandardError("ordanel-export: " + Warning + "\n");
            if (Manifest)
                Manifest->Note(Sources[s], Warning);
        }
        if (C.Carved)
            Said = std::string("local time of the ") + RulesOf(C.Kind).Name + " records carved out of " +
                   File + " is taken as UTC" + OffsetText(C.OffsetMinutes) + ", as --utc-offset gives it";
        else if (C.Given)
            Said = "local time of " + File + " is taken as UTC" + OffsetText(C.OffsetMinutes) +
                   ", as --utc-offset gives it";
        else if (C.OffsetKnown && C.ShownBy == s)
            Said =
                "local time is UTC" + OffsetText(C.OffsetMinutes) + ", shown by " + Records + " of " + File;
        else if (C.OffsetKnown)
            Said = "local time of " + File + " is taken as UTC" + OffsetText(C.OffsetMinutes) +
                   ", shown by " + Records + " of " + Dailies;
        else if (C.Kind == TIndexFileKind::DailyHistory)
            Said = "no offset from UTC is shown by " + File + ": at most " + Records +
                   " agree on one (its visits are placed by their UTC time)";
        else if (C.ShownByFiles > 0)
            Said = "no offset from UTC is known for " + File + ": at most " + Records + " of " + Dailies +
                   " agree on one";
        else
            Said = "no offset from UTC is known for " + File +
                   ": no daily history file of the same History folder shows one";
        WriteStandardError("ordanel-export: " + Said + "\n");
        if (Manifest)
            Manifest->Note(Sources[s], Said);
    }
}

// Writes every entry where it lies, or with --dedupe the newest of each address; in export order either way.
int Write(TExportReading& Reading, const TOptions& Options, TCaseManifest* Manifest) {
    const TDetailsOfParts Details = Reading.DetailsOfEntries();
    const TExportOrder Rows = [&] {
        if (!Options.Dedupe)
            return TExportOrder(Reading.EntryParts());
        std::vector<const TUrlEntry*> Kept;
        Reading.ForEachEntry([&](const TUrlEntry& Entry) { Kept.push_back(&Entry); });
        KeepNewestOfEachAddress(Kept);
        return TExportOrder(Kept);
    }();
    TTimeline Timeline;
    std::vector<TFileClock> Clocks;
    // The kind of each file: for the timelines, each row's file_kind and the manifest.
    if (Options.Timeline() || Options.WithSource || Manifest) {
        Clocks = ReadFileClocks(Reading, Options.UtcOffset);
        Timeline.Clocks = &Clocks;
    }
    if (Options.Timeline())
        TellClocks(Reading, Clocks, Manifest);
    bool Written = true;
    WriteRows(
        Rows, Options.Format,
        [&](const std::string& Part) {
            Written = Written && std::fwrite(Part.data(), 1, Part.size(), stdout) == Part.size();
        },
        Options.WithSource ? &Reading.Sources() : nullptr, Options.Details ? &Details : nullptr,
        TWriteOptions{Options.FormulaGuard, StandardOutputIsTerminal()}, &Timeline);
    if (!Written || std::fflush(stdout) != 0)
        return Fail("could not write the output", 1);
    if (const size_t Count = Timeline.NoOffset.load())
        WriteStandardError("ordanel-export: " + std::to_string(Count) +
                           (Count == 1 ? " local time was" : " local times were") +
                           " left out: no offset from UTC is known for its history file (give --utc-offset "
                           "+HH:MM or -HH:MM)\n");
    if (const size_t Count = Timeline.BeforeStoredTimes.load())
        WriteStandardError(
            "ordanel-export: " + std::to_string(Count) +
            (Count == 1 ? " local time was" : " local times were") +
            " left out: placed in UTC with the offset of its history file, it would lie before "
            "1601, where stored times begin\n");
    if (const size_t Count = Timeline.NoKind.load())
        WriteStandardError(
            "ordanel-export: " + std::to_string(Count) + (Count == 1 ? " time was" : " times were") +
            " left out: neither the path nor the records of its file tell what kind of file it is, "
            "so whether its offset-8 time is local is not known\n");
    if (Manifest) {
        std::wstring Why;
        if (!WriteTextFile(Options.Manifest, Manifest->Document(Reading, Clocks), Why))
            return Fail(
                "cannot write the manifest " + MessageText(Options.Manifest) + ": " + MessageText(Why), 1);
    }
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
