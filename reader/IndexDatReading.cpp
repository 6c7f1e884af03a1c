#include "IndexDatReading.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "AnsiText.h"
#include "BlockFile.h"
#include "FileSystem.h"
#include "IndexTime.h"
#include "UrlOrder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

constexpr uint32_t BlockSize = 128;
constexpr uint32_t HeaderSize = 8;
constexpr uint32_t NoText = 0x0BADF00D;
// How the browser's index.dat files begin; the version after it varies.
constexpr char FileSignature[] = "Client UrlCache MMF Ver ";
constexpr uint32_t FileSignatureSize = sizeof FileSignature - 1;
// Where a record holds its fields, from the record's first byte.
constexpr uint32_t LastModifiedAt = 8, LastAccessedAt = 16, TextOffsetAt = 52, RedirectTextAt = 16;

enum class TRecordKind { Url, Leak, Redirect, Hash, None };

TRecordKind KindOf(const uint8_t* Header) {
    if (std::memcmp(Header, "URL ", 4) == 0)
        return TRecordKind::Url;
    if (std::memcmp(Header, "LEAK", 4) == 0)
        return TRecordKind::Leak;
    if (std::memcmp(Header, "REDR", 4) == 0)
        return TRecordKind::Redirect;
    if (std::memcmp(Header, "HASH", 4) == 0)
        return TRecordKind::Hash;
    return TRecordKind::None;
}

uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint64_t Le64(const uint8_t* p) { return uint64_t{Le32(p)} | uint64_t{Le32(p + 4)} << 32; }

// One block of memory per file for a record too large to decode in place; it only ever grows.
class TScratchBuffer {
public:
    bool Reserve(uint32_t Size) {
        if (Size <= FSize)
            return true;
        FData.reset();
        FSize = 0;
        FData.reset(new (std::nothrow) uint8_t[Size]);
        if (!FData)
            return false;
        FSize = Size;
        return true;
    }
    uint8_t* Data() const { return FData.get(); }

private:
    std::unique_ptr<uint8_t[]> FData;
    uint32_t FSize = 0;
};

bool IsIndexDatName(const std::wstring& Name) { return SameTextAsciiFold(Name, L"index.dat"); }

const std::wstring OutOfMemory = L"not enough memory to hold a record";

bool IsDotEntry(const std::wstring& Name) { return Name == L"." || Name == L".."; }

} // namespace

int32_t MulDivRounded(int32_t A, int32_t B, int32_t C) {
#ifdef _WIN32
    return MulDiv(A, B, C);
#else
    if (C == 0)
        return -1;
    const int64_t Product = int64_t{A} * B;
    const bool Negative = (Product < 0) != (C < 0);
    const uint64_t Magnitude = Product < 0 ? 0 - static_cast<uint64_t>(Product) : static_cast<uint64_t>(Product);
    const uint64_t Divisor = C < 0 ? 0 - static_cast<uint64_t>(int64_t{C}) : static_cast<uint64_t>(C);
    const uint64_t Rounded = (Magnitude + Divisor / 2) / Divisor;
    if (Rounded > 0x7FFFFFFFu)
        return -1;
    return Negative ? -static_cast<int32_t>(Rounded) : static_cast<int32_t>(Rounded);
#endif
}

void TIndexDatReading::AddProcessedBlocks(uint32_t Count) {
    // The counter is a signed 32-bit total that wraps like the stored block counts it adds up.
    FProcessedBlocks = static_cast<int32_t>(static_cast<uint32_t>(FProcessedBlocks) + Count);
}

void TIndexDatReading::UpdatePercent() {
    FPercent = MulDivRounded(FProcessedBlocks, 100, static_cast<int32_t>(FTotalBlocks));
    if (FPercent != FLastPercent) {
        DoProgress();
        FLastPercent = FPercent;
    }
}

void TIndexDatReading::ReadIndexDatFile(const std::wstring& Path) {
    std::wstring Why;
    const TPathKind Kind = KindOfPath(Path, &Why);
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
    TScratchBuffer Buffer; // for a record larger than the read-ahead window
    const uint32_t Source = static_cast<uint32_t>(FSources.size());
    FSources.push_back(Path);
    // A file cannot hold more entries than blocks: room for them up front spares the store's regrowth.
    FEntries.ReserveMore(static_cast<size_t>(std::min<uint64_t>(File.Size() / BlockSize, 1u << 22)));
    std::wstring Text;
    uint32_t Records = 0;
    uint32_t SignatureGot;
    const uint8_t* Signature = File.Peek(0, FileSignatureSize, SignatureGot);
    const bool IndexDatHeader =
        SignatureGot == FileSignatureSize && std::memcmp(Signature, FileSignature, FileSignatureSize) == 0;

    uint32_t Position = 0;
    for (;;) {
        uint32_t HeaderGot;
        const uint8_t* Header = File.Peek(Position, HeaderSize, HeaderGot);
        if (HeaderGot != HeaderSize)
            break;
        const TRecordKind Kind = KindOf(Header);
        if (Kind != TRecordKind::None)
            ++Records;
        uint32_t Blocks = Kind == TRecordKind::None ? 1 : Le32(Header + 4);
        // A record claiming no blocks would never move the scan: it is stepped over as one block.
        if (Blocks == 0)
            Blocks = 1;
        // Sizes and positions are 32-bit: a record that does not fit there ends the file.
        const uint64_t Size = uint64_t{Blocks} * BlockSize;
        if (Size > 0xFFFFFFFFu || Position + Size > 0xFFFFFFFFu)
            break;

        if (Kind == TRecordKind::Url || Kind == TRecordKind::Leak || Kind == TRecordKind::Redirect) {
            // Only what the file holds is taken: a record that runs past the end yields what was read.
            // The record is decoded where it lies in the read-ahead window; one larger than the window
            // is read into the scratch buffer.
            const uint64_t InFile = File.Size() > Position ? File.Size() - Position : 0;
            const uint32_t Want = static_cast<uint32_t>(Size < InFile ? Size : InFile);
            const uint8_t* Record; // Record[k] is the record's byte k
            uint32_t RecordEnd;
            if (Want <= File.WindowCapacity()) {
                Record = File.Peek(Position, Want, RecordEnd);
            } else {
                if (!Buffer.Reserve(Want)) {
                    DoReadError(Path, OutOfMemory); // too large to hold in memory: the rest of the file is skipped
                    return;
                }
                RecordEnd = File.Read(Position, Buffer.Data(), Want);
                Record = Buffer.Data();
            }

            // The text from Start up to its zero byte (or the record's end), widened into one buffer the
            // whole file shares; the entry takes its own copy of what is left after the clean-up.
            auto Add = [&](uint32_t Start, uint64_t LastModified, uint64_t LastAccessed) {
                const auto* First = reinterpret_cast<const char*>(Record + Start);
                const void* Zero = std::memchr(First, 0, RecordEnd - Start);
                const size_t Length = Zero ? static_cast<const char*>(Zero) - First : RecordEnd - Start;
                AnsiToUtf16(First, Length, CodePage, Text);
                if (TUrlEntry* Entry = AddUrlEntry(Text, LastModified, LastAccessed)) {
                    Entry->Offset = Position;
                    Entry->Source = Source;
                    Entry->Record = Kind == TRecordKind::Url ? rtUrl : Kind == TRecordKind::Leak ? rtLeak : rtRedirect;
                }
            };

            if (Kind == TRecordKind::Redirect) {
                // A redirect holds flags and a hash before its address, and no times.
                if (RecordEnd > RedirectTextAt)
                    Add(RedirectTextAt, 0, 0);
            } else if (RecordEnd >= TextOffsetAt + 4) {
                const uint32_t TextOffset = Le32(Record + TextOffsetAt);
                if (TextOffset != 0 && TextOffset != NoText && TextOffset >= HeaderSize && TextOffset < Size &&
                    TextOffset < RecordEnd)
                    Add(TextOffset, Le64(Record + LastModifiedAt), Le64(Record + LastAccessedAt));
            }
        }
        Position += static_cast<uint32_t>(Size);
        AddProcessedBlocks(Blocks);
        UpdatePercent();
    }
    // A read that failed part-way looks like the end of the file; what came before it stays.
    if (!File.Failure().empty())
        DoReadError(Path, File.Failure());
    DoFileRead(Path, IndexDatHeader, Records);
}

TUrlEntry* TIndexDatReading::AddUrlEntry(std::wstring_view Text, uint64_t LastModified, uint64_t LastAccessed) {
    size_t Last = Text.size();
    while (Last > 0 && static_cast<uint32_t>(Text[Last - 1]) <= 32)
        --Last;
    size_t First = 0;
    while (First < Last && static_cast<uint32_t>(Text[First]) <= 32)
        ++First;
    if (First == Last)
        return nullptr;
    Text = Text.substr(First, Last - First);

    // Cookie and history records put the user's name before the address: "Visited: name@address".
    if (Text[0] == L':' || Text.substr(0, 8) == L"Visited:") {
        const size_t At = Text.find(L'@');
        if (At != std::wstring_view::npos)
            Text.remove_prefix(At + 1);
    }

    TUrlEntry& Entry = FEntries.Add(Text);
    Entry.LastModified = IndexTimeToDateTime(LastModified);
    Entry.LastAccessed = IndexTimeToDateTime(LastAccessed);
    ++FEntryCount;
    return &Entry;
}

void TIndexDatReading::SumFileSize(const std::wstring& Path) {
    uint32_t Size;
    if (FindEntrySize(Path, Size))
        FTotalBlocks += Size; // wraps, as the 32-bit total always has
}

void TIndexDatReading::SumFolderSizes(const std::wstring& Folder) {
    ListFolder(Folder, [&](const TFolderEntry& Entry) {
        if (IsDotEntry(Entry.Name))
            return;
        if (IsIndexDatName(Entry.Name))
            FTotalBlocks += Entry.SizeLow;
        else if (Entry.IsFolder)
            SumFolderSizes(Folder + PathDelimiter + Entry.Name);
    });
}

void TIndexDatReading::ReadFolder(const std::wstring& Folder) {
    const std::wstring Own = Folder + PathDelimiter + L"index.dat";
    std::vector<std::wstring> Files, Subfolders;
    std::wstring Why;
    const bool Listed = ListFolder(
        Folder,
        [&](const TFolderEntry& Entry) {
            if (IsDotEntry(Entry.Name))
                return;
            if (Entry.IsFolder)
                Subfolders.push_back(Entry.Name);
            else if (IsIndexDatName(Entry.Name))
                Files.push_back(Folder + PathDelimiter + Entry.Name);
        },
        &Why);
    if (!Listed) {
        // The folder's own file may still be reached by its name. When even that is refused, the
        // folder's own failure says why, once.
        if (KindOfPath(Own) != TPathKind::Unreachable)
            ReadIndexDatFile(Own);
        if (!Why.empty())
            DoReadError(Folder, Why);
        return;
    }
    // The folder's own index.dat comes first. Where names keep their case, a file named INDEX.DAT or
    // Index.dat is that file all the same; where they do not, it is opened by its name.
    if (!FileNamesKeepCase)
        Files = {Own};
    for (const std::wstring& File : Files)
        ReadIndexDatFile(File);
    for (const std::wstring& Name : Subfolders)
        ReadFolder(Folder + PathDelimiter + Name);
}

void TIndexDatReading::Read(const TSpecialFolders& Defaults) {
    FEntries.Clear();
    FSources.clear();
    FCurrentFile.clear();
    FPercent = FEntryCount = FProcessedBlocks = FLastPercent = 0;
    FTotalBlocks = 0;
    DoProgress();

    if (!Folder.empty()) {
        SumFolderSizes(Folder);
        FTotalBlocks /= BlockSize;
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
    SortResults();
    if (RemoveDuplicates)
        RemoveDuplicateUrls();
}

void TIndexDatReading::SortResults() {
    std::vector<std::wstring_view> Texts;
    Texts.reserve(FEntries.size());
    for (const TUrlEntry& Entry : FEntries)
        Texts.push_back(Entry.Url);
    FEntries.Reorder(UrlSortOrder(Texts));
}

void TIndexDatReading::RemoveDuplicateUrls() {
    // Each run of equal neighbours keeps its first member.
    FEntries.RemoveAdjacent([](const TUrlEntry& A, const TUrlEntry& B) { return SameTextAsciiFold(A.Url, B.Url); });
}

std::vector<std::wstring> TIndexDatReading::Urls() const {
    std::vector<std::wstring> Texts;
    Texts.reserve(FEntries.size());
    for (const TUrlEntry& Entry : FEntries)
        Texts.emplace_back(Entry.Url);
    return Texts;
}
