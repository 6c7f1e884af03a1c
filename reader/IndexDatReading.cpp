#include "IndexDatReading.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <system_error>
#include <utility>

#include "AnsiText.h"
#include "AsciiFold.h"
#include "BlockFile.h"
#include "FileHeader.h"
#include "FileSystem.h"
#include "HelperThread.h"
#include "RecordLayout.h"
#include "RecordWalker.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

constexpr uint32_t BlockSize = TRecordWalker::BlockSize;
// How the browser's index.dat files begin; the version after it varies.
constexpr char FileSignature[] = "Client UrlCache MMF Ver ";
constexpr uint32_t FileSignatureSize = sizeof FileSignature - 1;
// Files from this size on are walked from their middle as well, on a second thread.
constexpr uint64_t TwoWalkersFrom = uint64_t{8} << 20;

bool IsIndexDatName(const std::wstring& Name) {
    return SameTextAsciiFold(Name, L"index.dat");
}

const std::wstring OutOfMemory = L"not enough memory to hold a record";
constexpr uint64_t NoDamage = ~uint64_t{0};

} // namespace

// A walk from the middle of a file, on a block boundary: every position it visits, in order, and the
// entries it finds. Walks from the start and from the middle meet at the first position the walk from
// the start visits that the other visited too; from there on both are one walk, so the reading takes
// over what the walk from the middle found from that position on, and nothing before it.
struct TWalkFromMiddle {
    uint64_t Start = 0;
    TUrlEntryStore Entries;
    std::vector<uint64_t> Visited; // with KnownMark, AddedMark and DamagedMark set where they hold
    uint64_t Stop = 0;             // where the walk stopped
    bool Finished = false; // stopped at the end of the file (Stop is visited); otherwise it gave up at Stop
};

namespace {

// Marks on a visited position (a multiple of the block size): it holds a record of a known kind, an
// entry was found there, the record there claims more than the file holds, and its address offset points
// outside it.
constexpr uint64_t KnownMark = 1, AddedMark = 2, DamagedMark = 4, OutsideMark = 8,
                   Marks = KnownMark | AddedMark | DamagedMark | OutsideMark;

// The walk from the middle of a file, on a thread of its own, while the reading walks from the start.
void WalkFromMiddle(TBlockFile& File, const TFileHeader& Header, uint32_t CodePage, uint32_t Source,
                    TWalkFromMiddle& Walk) {
    Walk.Stop = Walk.Start;
    try {
        const uint64_t Rest = File.Size() > Walk.Start ? File.Size() - Walk.Start : 0;
        const size_t Most = static_cast<size_t>(std::min<uint64_t>(Rest / BlockSize, 1u << 21));
        Walk.Entries.ReserveMore(Most);
        Walk.Visited.reserve(Most);
        TRecordWalker Walker(File, Header, CodePage, Source, Walk.Entries);
        for (uint64_t Position = Walk.Start;; Walk.Stop = Position) {
            uint32_t Blocks;
            bool Known, Added;
            const TRecordWalker::TStep Step = Walker.Step(Position, Blocks, Known, Added);
            if (Step == TRecordWalker::TStep::OutOfMemory)
                return; // the reading meets this record itself, and says so
            Walk.Visited.push_back(Position | (Known ? KnownMark : 0) | (Added ? AddedMark : 0) |
                                   (Step == TRecordWalker::TStep::Damaged ? DamagedMark : 0) |
                                   (Walker.AddressOutside() ? OutsideMark : 0));
            if (Step == TRecordWalker::TStep::End) {
                Walk.Finished = true;
                return;
            }
            Position += uint64_t{Blocks} * BlockSize;
        }
    } catch (...) {
        // Out of memory: the reading walks on alone from where this walk stopped.
    }
}

bool IsDotEntry(const std::wstring& Name) {
    return Name == L"." || Name == L"..";
}

} // namespace

int32_t MulDivRounded(int32_t A, int32_t B, int32_t C) {
#ifdef _WIN32
    return MulDiv(A, B, C);
#else
    if (C == 0)
        return -1;
    const int64_t Product = int64_t{A} * B;
    const bool Negative = (Product < 0) != (C < 0);
    const uint64_t Magnitude =
        Product < 0 ? 0 - static_cast<uint64_t>(Product) : static_cast<uint64_t>(Product);
    const uint64_t Divisor = C < 0 ? 0 - static_cast<uint64_t>(int64_t{C}) : static_cast<uint64_t>(C);
    const uint64_t Rounded = (Magnitude + Divisor / 2) / Divisor;
    if (Rounded > 0x7FFFFFFFu)
        return -1;
    return Negative ? -static_cast<int32_t>(Rounded) : static_cast<int32_t>(Rounded);
#endif
}

int32_t TPercentOf::operator()(int32_t Done, int32_t Total) {
    if (Total == FTotal && Done >= FFrom && Done < FUntil)
        return FPercent;
    FPercent = MulDivRounded(Done, 100, Total);
    FTotal = Total;
    FFrom = 1;
    FUntil = 0;
    if (Total > 0 && Done >= 0) {
        // For these the system rounds (100 Done + Total / 2) / Total, which only grows with Done: it
        // stays what it is until 100 Done + Total / 2 reaches the next multiple of Total. Past the largest
        // answer a signed 32-bit integer holds it stays -1 the same way.
        const int64_t Rounded = (int64_t{Done} * 100 + Total / 2) / Total;
        FFrom = Done;
        FUntil = ((Rounded + 1) * Total - Total / 2 + 99) / 100;
    }
    return FPercent;
}

void TIndexDatReading::AddProcessedBlocks(uint32_t Count) {
    // The counter is a signed 32-bit total that wraps like the stored block counts it adds up.
    FProcessedBlocks = static_cast<int32_t>(static_cast<uint32_t>(FProcessedBlocks) + Count);
}

void TIndexDatReading::UpdatePercent() {
    FPercent = FPercentOf(FProcessedBlocks, static_cast<int32_t>(FTotalBlocks));
    if (FPercent != FLastPercent) {
        DoProgress();
        FLastPercent = FPercent;
    }
}

void TIndexDatReading::ReadIndexDatFile(const std::wstring& Path) {
    ReadFile(Path, false);
}

void TIndexDatReading::ReadFile(const std::wstring& Path, bool Listed) {
    // Memory that runs out costs this file, named, and not the others' entries.
    try {
        ReadFileRecords(Path, Listed);
    } catch (const std::bad_alloc&) {
        DoReadError(Path, L"not enough memory");
    }
}

namespace {

// A path as the system compares it: in any letter case of A-Z where names do not keep their case.
std::wstring ComparedPath(const std::wstring& Path) {
    std::wstring Compared = Path;
    if (!FileNamesKeepCase)
        std::transform(Compared.begin(), Compared.end(), Compared.begin(), FoldAscii);
    return Compared;
}

} // namespace

void TIndexDatReading::ReadFileRecords(const std::wstring& Path, bool Listed) {
    if (!FRead.insert(ComparedPath(Path)).second) {
        DoFileMetAgain(Path);
        return;
    }
    std::wstring Why;
    const TPathKind Kind = KindOfPath(Path, &Why);
    // Listed, yet not there to open: a link to nothing, or a file removed while the walk went on.
    if (Kind == TPathKind::Missing && Listed)
        DoReadError(Path, L"it leads nowhere (a link to a missing file, or removed while read)");
    if (Kind == TPathKind::Missing || Kind == TPathKind::Folder)
        return;
    if (Kind == TPathKind::Unreachable) {
        DoReadError(Path, Why);
        return;
    }
    FCurrentFile = Path;
    DoProgress();
    if (Kind == TPathKind::Other) {
        DoReadError(Path, Why); // a pipe or a device is never opened: opening one can wait for ever
        return;
    }

    TBlockFile File;
    if (!File.Open(Path)) {
        DoReadError(Path, File.Failure()); // locked or unreadable: this file is skipped, the reading goes on
        return;
    }
    ReadOpenFile(Path, File);
}

void TIndexDatReading::ReadIndexDatBytes(const std::wstring& Source, TBlockFile& File) {
    try {
        FCurrentFile = Source;
        DoProgress();
        ReadOpenFile(Source, File);
    } catch (const std::bad_alloc&) {
        DoReadError(Source, L"not enough memory");
    }
}

void TIndexDatReading::ReadOpenFile(const std::wstring& Path, TBlockFile& File) {
    if (FSources.size() >= TUrlEntry::MostSources) {
        DoReadError(Path,
                    L"one reading holds at most " + std::to_wstring(TUrlEntry::MostSources) + L" files");
        return;
    }
    const uint32_t Source = static_cast<uint32_t>(FSources.size());
    FSources.push_back(Path);
    if (KeepDetails)
        FEntries.KeepDetails();
    // A file cannot hold more entries than blocks: room for them up front spares the store's regrowth.
    FEntries.ReserveMore(static_cast<size_t>(std::min<uint64_t>(File.Size() / BlockSize, 1u << 22)));
    uint32_t Records = 0;
    uint32_t SignatureGot;
    const uint8_t* Signature = File.Peek(0, FileSignatureSize, SignatureGot);
    const bool IndexDatHeader =
        SignatureGot == FileSignatureSize && std::memcmp(Signature, FileSignature, FileSignatureSize) == 0;
    TFileHeader Header;
    Header.Read(File);

    // The walk from the middle, when there is one, runs until the reading meets it; the thread is
    // waited for on every way out.
    TWalkFromMiddle FromMiddle;
    TBlockFile MiddleFile;
    THelperThread Helper;
    FromMiddle.Start = SecondWalkStart(File.Size()) / BlockSize * BlockSize;
    if (KeepDetails)
        FromMiddle.Entries.KeepDetails();
    bool Helped = FromMiddle.Start > 0 && MiddleFile.OpenSame(File);
    if (Helped) {
        try {
            Helper = THelperThread([&MiddleFile, &Header, &FromMiddle, Page = CodePage, Source] {
                WalkFromMiddle(MiddleFile, Header, Page, Source, FromMiddle);
            });
        } catch (const std::system_error&) {
            Helped = false; // no thread to be had: one walk does it all
        }
    }

    TRecordWalker Walker(File, Header, CodePage, Source, FEntries);
    size_t Met = 0;              // the first of the middle walk's positions not yet passed
    uint64_t Damaged = NoDamage; // the first record that claims more than the file holds
    uint64_t Position = 0;
    for (;;) {
        if (Helped && Position >= FromMiddle.Start) {
            if (Helper.Joinable()) {
                Helper.Join();
                // A read that failed may have cut the walk from the middle short: it is not taken.
                Helped = MiddleFile.Failure().empty();
            }
            const auto& Visited = FromMiddle.Visited;
            while (Met < Visited.size() && (Visited[Met] & ~Marks) < Position)
                ++Met;
            Helped = Helped && Met < Visited.size(); // once past all it visited, the walks cannot meet
            if (Helped && (Visited[Met] & ~Marks) == Position) {
                Records += TakeOverWalk(FromMiddle, Met, Damaged);
                Helped = false;
                Position = FromMiddle.Stop;
                if (FromMiddle.Finished)
                    break;
                continue;
            }
        }
        uint32_t Blocks;
        bool Known, Added;
        const TRecordWalker::TStep Step = Walker.Step(Position, Blocks, Known, Added);
        Records += Known;
        FEntryCount += Added;
        FAddressesOutside += Walker.AddressOutside();
        if (Step == TRecordWalker::TStep::End)
            break;
        if (Step == TRecordWalker::TStep::OutOfMemory) {
            DoReadError(Path, OutOfMemory); // too large to hold in memory: the rest of the file is skipped
            return;
        }
        if (Step == TRecordWalker::TStep::Damaged && Damaged == NoDamage)
            Damaged = Position;
        Position += uint64_t{Blocks} * BlockSize;
        AddProcessedBlocks(Blocks);
        UpdatePercent();
    }
    // A read that failed part-way looks like the end of the file; what came before it stays.
    if (!File.Failure().empty())
        DoReadError(Path, File.Failure());
    // What was read, but not all of the file: said once, in words.
    std::wstring Damage;
    const auto Also = [&Damage](const std::wstring& What) {
        Damage += (Damage.empty() ? L"" : L"; ") + What;
    };
    if (Damaged != NoDamage)
        Also(L"the record at offset " + std::to_wstring(Damaged) +
             L" claims more than the file holds; what lies after it was still read");
    if (Header.StatedSize() > File.Size())
        Also(L"the file is shorter than its header says (" + std::to_wstring(File.Size()) + L" of " +
             std::to_wstring(Header.StatedSize()) + L" bytes): it was cut short");
    // The walk ended where the file held a whole header when it was opened: it was cut short since, by
    // another program, and what lay after the cut is lost.
    if (File.Failure().empty() && Position <= TUrlEntry::MostOffset &&
        Position + layout::HeaderSize <= File.Size())
        Also(L"it was cut short while it was read: " +
             std::to_wstring(std::min(File.CurrentSize(), Position)) + L" of " +
             std::to_wstring(File.Size()) + L" bytes");
    if (Position > TUrlEntry::MostOffset && File.Size() > Position)
        Also(L"only its first " + std::to_wstring((TUrlEntry::MostOffset + 1) >> 30) + L" GiB were read");
    if (!Damage.empty())
        DoFileDamaged(Path, Damage);
    DoFileRead(Path, IndexDatHeader, Records);
}

uint64_t TIndexDatReading::SecondWalkStart(uint64_t FileSize) const {
    if (FileSize < TwoWalkersFrom)
        return 0;
    return std::min<uint64_t>(FileSize, TUrlEntry::MostOffset) / 2;
}

uint32_t TIndexDatReading::TakeOverWalk(TWalkFromMiddle& Walk, size_t From, uint64_t& Damaged) {
    const auto& Visited = Walk.Visited;
    TUrlEntryStore& Found = Walk.Entries;
    // Its entries from the meeting position on, up to where it gave up if it did.
    const uint64_t Met = Visited[From] & ~Marks;
    size_t First = 0, Last = Found.size();
    while (First < Last && Found[First].FileOffset() < Met)
        ++First;
    while (!Walk.Finished && Last > First && Found[Last - 1].FileOffset() >= Walk.Stop)
        --Last;

    // Every step it took from there is counted and reported as if the reading had taken it. Each entry
    // from First to Last was found at one of these positions, and marked there.
    uint32_t Records = 0;
    for (size_t i = From; i < Visited.size(); ++i) {
        const uint64_t Position = Visited[i] & ~Marks;
        Records += (Visited[i] & KnownMark) != 0;
        FEntryCount += (Visited[i] & AddedMark) != 0;
        FAddressesOutside += (Visited[i] & OutsideMark) != 0;
        if ((Visited[i] & DamagedMark) && Damaged == NoDamage)
            Damaged = Position;
        if (Walk.Finished && i + 1 == Visited.size())
            break; // the position where the file ends: no step from it
        const uint64_t Next = i + 1 < Visited.size() ? Visited[i + 1] & ~Marks : Walk.Stop;
        AddProcessedBlocks(static_cast<uint32_t>((Next - Position) / BlockSize));
        UpdatePercent();
    }
    // Nearly always the walk from the middle found nothing before the meeting position: its store
    // becomes a part of the reading as it is, after the reading's own, and the reading goes on in a new
    // one. Otherwise its entries from the meeting on are copied to the end of the reading's own.
    if (First == 0) {
        Found.Truncate(Last);
        FEarlierParts.reserve(FEarlierParts.size() + 2);
        FEarlierParts.push_back(std::move(FEntries));
        FEarlierParts.push_back(std::move(Found));
    } else {
        FEntries.Append(std::move(Found), First, Last);
    }
    return Records;
}

void TIndexDatReading::GatherEntries() {
    if (FEarlierParts.empty())
        return;
    const size_t Count = EntriesFound();
    TUrlEntryStore All = std::move(FEarlierParts.front());
    All.ReserveMore(Count - All.size());
    for (size_t i = 1; i < FEarlierParts.size(); ++i)
        All.Append(std::move(FEarlierParts[i]), 0, FEarlierParts[i].size());
    All.Append(std::move(FEntries), 0, FEntries.size());
    FEntries = std::move(All);
    FEarlierParts.clear();
}

void TIndexDatReading::GatherEntries(const TArrangement& Arrange) {
    std::vector<const TUrlEntry*> Rows;
    Rows.reserve(EntriesFound());
    ForEachEntry([&Rows](const TUrlEntry& Entry) { Rows.push_back(&Entry); });
    Arrange(Rows);
    FEntries.Gather(FEarlierParts, Rows);
    FEarlierParts.clear();
}

size_t TIndexDatReading::EntriesFound() const {
    size_t Count = 0;
    for (const std::span<const TUrlEntry> Part : EntryParts())
        Count += Part.size();
    return Count;
}

void TIndexDatReading::SumFileSize(const std::wstring& Path) {
    uint32_t Size;
    if (FMeasured.insert(ComparedPath(Path)).second && FindEntrySize(Path, Size))
        FTotalBlocks += Size; // wraps, as the 32-bit total always has
}

namespace {

// The folders a walk has entered, by identity: a folder reached a second time (through a link the system
// does not call one) is not entered again, so that no walk can loop.
class TEnteredFolders {
  public:
    // False when Folder was entered before.
    bool Enter(const std::wstring& Folder) {
        uint64_t Device, Number;
        if (!FolderIdentity(Folder, Device, Number))
            return true; // nothing to know it by: the walk of a tree is finite all the same without links
        return FEntered.insert({Device, Number}).second;
    }

  private:
    std::set<std::pair<uint64_t, uint64_t>> FEntered;
};

// Walks the tree below Top depth first, a folder's own entries before its subfolders', in the order the
// system lists them. Visit(Folder) reads a folder and gives back its subfolders to walk; SeenAgain(Folder)
// hears of a folder reached a second time, which is not entered again. The folders still to be walked are
// kept in a list of their own rather than on the stack: a tree thousands of folders deep is walked like
// any other.
template <typename TVisit, typename TSeenAgain>
void WalkFolders(const std::wstring& Top, TVisit Visit, TSeenAgain SeenAgain) {
    std::vector<std::wstring> Pending{Top};
    TEnteredFolders Entered;
    while (!Pending.empty()) {
        const std::wstring Folder = std::move(Pending.back());
        Pending.pop_back();
        if (!Entered.Enter(Folder)) {
            SeenAgain(Folder);
            continue;
        }
        const std::vector<std::wstring> Subfolders = Visit(Folder);
        Pending.insert(Pending.end(), Subfolders.rbegin(), Subfolders.rend());
    }
}

} // namespace

void TIndexDatReading::SumFolderSizes(const std::wstring& Top) {
    WalkFolders(
        Top,
        [this](const std::wstring& Folder) {
            std::vector<std::wstring> Subfolders;
            ListFolder(Folder, [&](const TFolderEntry& Entry) {
                if (IsDotEntry(Entry.Name))
                    return;
                if (IsIndexDatName(Entry.Name)) {
                    if (FMeasured.insert(ComparedPath(Folder + PathDelimiter + Entry.Name)).second)
                        FTotalBlocks += Entry.SizeLow;
                } else if (Entry.IsFolder)
                    Subfolders.push_back(Folder + PathDelimiter + Entry.Name);
            });
            return Subfolders;
        },
        [](const std::wstring&) {});
}

void TIndexDatReading::ReadFolder(const std::wstring& Top) {
    // A folder reached again through a link is read once, where it was met first.
    WalkFolders(
        Top, [this](const std::wstring& Folder) { return ReadFolderFiles(Folder); },
        [this](const std::wstring& Folder) { DoLinkSkipped(Folder); });
}

std::vector<std::wstring> TIndexDatReading::ReadFolderFiles(const std::wstring& Folder) {
    const std::wstring Own = Folder + PathDelimiter + L"index.dat";
    std::vector<std::wstring> Files, Subfolders;
    std::wstring Why;
    const bool Listed = ListFolder(
        Folder,
        [&](const TFolderEntry& Entry) {
            if (IsDotEntry(Entry.Name))
                return;
            const std::wstring Path = Folder + PathDelimiter + Entry.Name;
            if (!Entry.Unexamined.empty())
                DoReadError(Path, Entry.Unexamined); // it may be a folder or an index.dat file: named
            else if (Entry.IsLinkedFolder)
                DoLinkSkipped(Path);
            else if (Entry.IsFolder)
                Subfolders.push_back(Path);
            else if (IsIndexDatName(Entry.Name))
                Files.push_back(Path);
        },
        &Why);
    if (!Listed) {
        // The folder's own file may still be reached by its name. When even that is refused, the
        // folder's own failure says why, once.
        if (KindOfPath(Own) != TPathKind::Unreachable)
            ReadIndexDatFile(Own);
        if (!Why.empty())
            DoReadError(Folder, Why);
        return {};
    }
    // The folder's own index.dat comes first. Where names keep their case, a file named INDEX.DAT or
    // Index.dat is that file all the same; where they do not, it is opened by its name.
    if (!FileNamesKeepCase) {
        ReadIndexDatFile(Own);
    } else {
        for (const std::wstring& File : Files)
            ReadFile(File, true);
    }
    return Subfolders;
}

void TIndexDatReading::Reset() {
    FEarlierParts.clear();
    FEntries.Clear();
    FSources.clear();
    FMeasured.clear();
    FRead.clear();
    FCarvedKinds.clear();
    FCurrentFile.clear();
    FPercent = FEntryCount = FProcessedBlocks = FLastPercent = 0;
    FAddressesOutside = 0;
    FTotalBlocks = 0;
    FCarvedBytes = FCarveTotal = 0;
    FCarvingStopped = false;
}

void TIndexDatReading::Read(const TSpecialFolders& Defaults) {
    Reset();
    DoProgress();

    if (!Folder.empty()) {
        if (!File.empty())
            SumFileSize(File);
        SumFolderSizes(Folder);
        FTotalBlocks /= BlockSize;
        if (!File.empty())
            ReadIndexDatFile(File);
        ReadFolder(Folder);
    } else {
        // A folder the system could not name is skipped rather than probed as a path built from nothing.
        // Protected-mode browsers keep their cache and history in the Low folders beside the usual ones;
        // these are read last, after the four usual sources.
        std::vector<std::wstring> CookieFiles, Folders;
        if (!Defaults.Cookies.empty()) {
            CookieFiles.push_back(ChildPath(Defaults.Cookies, L"index.dat"));
            CookieFiles.push_back(ChildPath(ChildPath(Defaults.Cookies, L"low"), L"index.dat"));
        }
        const std::wstring& Cache = Defaults.InternetCache;
        const std::wstring& History = Defaults.History;
        if (!Cache.empty())
            Folders.push_back(ChildPath(Cache, L"Content.IE5"));
        if (!History.empty())
            Folders.push_back(ChildPath(History, L"History.IE5"));
        if (!Cache.empty())
            Folders.push_back(ChildPath(ChildPath(Cache, L"Low"), L"Content.IE5"));
        if (!History.empty())
            Folders.push_back(ChildPath(ChildPath(History, L"Low"), L"History.IE5"));

        // Then the browser's other files, in the account's application data folders.
        for (const std::wstring& Path : AccountFolders(Defaults.AppData))
            Folders.push_back(Path);

        for (const std::wstring& File : CookieFiles)
            SumFileSize(File);
        for (const std::wstring& Path : Folders)
            SumFolderSizes(Path);
        FTotalBlocks /= BlockSize;
        for (const std::wstring& File : CookieFiles)
            ReadIndexDatFile(File);
        for (const std::wstring& Path : Folders)
            ReadFolder(Path);
    }
}

std::vector<std::wstring> TIndexDatReading::AccountFolders(const std::vector<std::wstring>& AppData) {
    static const wchar_t* const Parents[] = {L"", L"Windows", L"Internet Explorer"};
    static const wchar_t* const Names[] = {L"IEDownloadHistory", L"DOMStore",   L"UserData",   L"PrivacIE",
                                           L"IECompatCache",     L"IETldCache", L"Feeds Cache"};
    std::vector<std::wstring> Found;
    for (const std::wstring& Base : AppData) {
        if (Base.empty())
            continue;
        const std::wstring Microsoft = ChildPath(Base, L"Microsoft");
        for (const wchar_t* Parent : Parents)
            for (const wchar_t* Name : Names) {
                const std::wstring Folder =
                    ChildPath(*Parent ? ChildPath(Microsoft, Parent) : Microsoft, Name);
                if (KindOfPath(Folder) == TPathKind::Folder)
                    Found.push_back(Folder);
            }
    }
    return Found;
}

std::vector<std::wstring> TIndexDatReading::Urls() const {
    std::vector<std::wstring> Texts;
    Texts.reserve(EntriesFound());
    ForEachEntry([&](const TUrlEntry& Entry) { Texts.push_back(Entry.Url.Wide()); });
    return Texts;
}
