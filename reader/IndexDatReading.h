#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ByteSource.h"
#include "IndexFileKind.h"
#include "UrlEntry.h"

class TBlockFile;
struct TWalkFromMiddle;

// The user's three Internet Explorer folders; an empty path is a folder that could not be resolved.
struct TSpecialFolders {
    std::wstring Cookies;
    std::wstring History;
    std::wstring InternetCache;
    // The account's Roaming, Local and LocalLow application data folders, where the browser keeps the
    // rest of its index.dat files under Microsoft (download history, DOM storage, user data, ...).
    std::vector<std::wstring> AppData;
};

// Whether the file at Path can be read and does not begin as the browser's index.dat files do: bytes to
// search for records rather than a file to read.
bool FileIsNoIndexDat(const std::wstring& Path);

// The system's MulDiv: A * B / C in 64 bits, rounded half away from zero; -1 when C is 0 or the
// result does not fit a signed 32-bit integer.
int32_t MulDivRounded(int32_t A, int32_t B, int32_t C);

// MulDivRounded(Done, 100, Total) for a count that grows a little at a time: what it gave last holds
// until Done reaches the next whole step, so most calls cost a comparison instead of a division.
class TPercentOf {
  public:
    int32_t operator()(int32_t Done, int32_t Total);

  private:
    int32_t FTotal = 0;
    int32_t FPercent = 0;
    int64_t FFrom = 1, FUntil = 0; // FPercent is the answer for every Done in [FFrom, FUntil) of FTotal
};

// One whole reading of index.dat files: the measuring walk and the record scan of each file. Portable; the
// reader thread runs it on Windows and the exporter runs it directly.
//
// A reading tells what happens to it (progress, a file not read, a file damaged, ...) through the virtual
// Do... hooks below, each empty here, which a kind of reading overrides: the reader thread, the window's
// reading, the reading of rows again, the exporter's and the tests'. A hook runs on the reading's own
// thread, in the middle of its work, and sees its counters as they stand. The On... members of the reader
// thread (OnProgress, OnFound, OnDoneEx) are events instead: set by whoever starts the thread, from outside,
// and raised on the window's thread. A new report a subclass needs is a hook; one the window needs is an
// event of the reader thread, raised from that thread's hook.
class TIndexDatReading {
  public:
    virtual ~TIndexDatReading() = default;

    std::wstring Folder; // empty: the default folders
    // With Folder, a file read as well, first, whatever its name (a renamed copy chosen by hand).
    std::wstring File;
    uint32_t CodePage = 0; // of the address texts; 0: the system's ANSI code page (Windows-1252 elsewhere)
    // Whether each entry keeps what its record holds beside its address (hits, account, cached file,
    // expiry, last checked, title), for an export that lists it.
    bool KeepDetails = false;

    // Resets the counters and lists and reads Folder (or the default folders). The entries are in the
    // order they were found: whoever shows them puts them in the order shown.
    void Read(const TSpecialFolders& Defaults);

    void ReadIndexDatFile(const std::wstring& Path);
    // Reads a file opened elsewhere (a file inside a disk image) as an index.dat file; Source names it
    // in the entries' sources and the messages.
    void ReadIndexDatBytes(const std::wstring& Source, TBlockFile& File);
    void SumFileSize(const std::wstring& Path);
    void SumFolderSizes(const std::wstring& Folder);
    void ReadFolder(const std::wstring& Folder);
    // The folders under the account's application data folders that hold the browser's other index.dat
    // files and are there: IEDownloadHistory, DOMStore, UserData, PrivacIE, IECompatCache, IETldCache and
    // Feeds Cache, in Microsoft, Microsoft\Windows or Microsoft\Internet Explorer.
    static std::vector<std::wstring> AccountFolders(const std::vector<std::wstring>& AppData);

    // Searches each file for records wherever they lie in it (a disk image, a page file, a memory dump),
    // as raw bytes from its start to its end, instead of reading index.dat files; resets the counters
    // and lists first, as Read does. Progress counts bytes; the entries are in the order of their offsets.
    void Carve(const std::vector<std::wstring>& Paths);
    void CarveFile(const std::wstring& Path);
    // Searches the Ranges of File (offsets in it) for records as CarveFile searches a whole file, their
    // rows named Source and their offsets File's: the unallocated space and page files of a disk image's
    // media, read through the library that opens the image.
    void CarveRanges(const std::wstring& Source, TBlockFile& File, const std::vector<TByteRange>& Ranges);
    // Set from any thread, stops a search for records within a megabyte or so; what was found stays.
    std::shared_ptr<std::atomic<bool>> StopCarving = std::make_shared<std::atomic<bool>>(false);
    // Whether a search for records was stopped before its end.
    bool CarvingStopped() const { return FCarvingStopped; }
    // The kind of file whose records a searched file's Source holds, told by their addresses; false for
    // a source that was read as an index.dat file.
    bool CarvedKind(size_t Source, TIndexFileKind& Kind) const;
    // The bytes searched so far of all the files given to Carve, and all of their bytes.
    uint64_t CarvedBytes() const { return FCarvedBytes; }
    uint64_t CarveTotal() const { return FCarveTotal; }

    // The address texts found, in the entries' order: made from the entries when asked for, instead of
    // being kept twice.
    std::vector<std::wstring> Urls() const;
    // The entries, in one store: those that lie in parts of their own are gathered into it first.
    TUrlEntryStore& Entries() {
        GatherEntries();
        return FEntries;
    }
    // The entries, in their order, as the parts they lie in: without gathering them first.
    std::vector<std::span<const TUrlEntry>> EntryParts() const {
        std::vector<std::span<const TUrlEntry>> Parts;
        for (const TUrlEntryStore& Part : FEarlierParts)
            Parts.push_back(Part.All());
        Parts.push_back(FEntries.All());
        return Parts;
    }
    // The details of every entry where it lies, for a reading that keeps them: without gathering first.
    TDetailsOfParts DetailsOfEntries() const {
        std::vector<const TUrlEntryStore*> Parts;
        for (const TUrlEntryStore& Part : FEarlierParts)
            Parts.push_back(&Part);
        Parts.push_back(&FEntries);
        return TDetailsOfParts(std::move(Parts));
    }
    // Calls Use with each entry, in the entries' order, where it lies: without gathering them first.
    template <typename TUse> void ForEachEntry(TUse&& Use) const {
        for (const std::span<const TUrlEntry> Part : EntryParts())
            for (const TUrlEntry& Entry : Part)
                Use(Entry);
    }
    // Every file opened for reading, in the order read; an entry's Source indexes this list.
    const std::vector<std::wstring>& Sources() const { return FSources; }
    int32_t Percent() const { return FPercent; }
    int32_t EntryCount() const { return FEntryCount; }
    const std::wstring& CurrentFile() const { return FCurrentFile; }
    uint32_t TotalBlocks() const { return FTotalBlocks; }
    int32_t ProcessedBlocks() const { return FProcessedBlocks; }
    // URL and LEAK records passed over because their address offset points outside them.
    uint64_t AddressesOutside() const { return FAddressesOutside; }

  protected:
    virtual void DoProgress() {}
    // A file or folder that is there but could not be read or listed, and the system's reason. It is
    // skipped and the reading goes on; whoever must account for every file hears of it here.
    virtual void DoReadError(const std::wstring& Path, const std::wstring& Reason) {
        (void)Path;
        (void)Reason;
    }
    // A file that was read, but not whole: a record that claims more than the file holds (stepped over
    // as one block, so that what follows is still found), or a file shorter than its header says. What
    // says which, in words, with the offset where it applies; told at most once a file.
    virtual void DoFileDamaged(const std::wstring& Path, const std::wstring& What) {
        (void)Path;
        (void)What;
    }
    // A linked folder or other reparse point that the walk leaves out, so that it never loops: told once
    // for each, as a note, not a failure.
    virtual void DoLinkSkipped(const std::wstring& Path) { (void)Path; }
    // A file walked to its end: whether it begins as the browser's index.dat files do, and how many
    // records of a known kind it holds.
    virtual void DoFileRead(const std::wstring& Path, bool IndexDatHeader, uint32_t Records) {
        (void)Path;
        (void)IndexDatHeader;
        (void)Records;
    }
    // A file that another of the reading's paths or folders led to before: it is not read again.
    virtual void DoFileMetAgain(const std::wstring& Path) { (void)Path; }
    // Where a second walker starts on a file of this size, on a block boundary (rounded down to one);
    // 0 for none. Large files are walked from their middle as well; the reading is the same either way.
    virtual uint64_t SecondWalkStart(uint64_t FileSize) const;
    // Where a second thread starts to search a file of this size for records; 0 for none. By default
    // where a second walker starts: the one threshold of work worth a second thread.
    virtual uint64_t SecondCarveStart(uint64_t FileSize) const { return SecondWalkStart(FileSize); }
    // Searches one of the PATHs given to Carve: its bytes from its start to its end, unless a subclass
    // knows better (a disk image's unallocated space).
    virtual void CarvePath(const std::wstring& Path) { CarveFile(Path); }
    // Moves the entries of every earlier part to the front of FEntries, in their order.
    void GatherEntries();
    // Puts pointers to entries in an order, in place, each of them kept once.
    using TArrangement = std::function<void(std::vector<const TUrlEntry*>& Rows)>;
    // Gathers the entries of every part into FEntries in the order Arrange puts them in, given them in the
    // order found. All or nothing.
    void GatherEntries(const TArrangement& Arrange);

    // The entries found last; those found before them may lie in earlier parts until they are gathered.
    TUrlEntryStore FEntries;
    std::vector<std::wstring> FSources;
    std::wstring FCurrentFile;
    uint32_t FTotalBlocks = 0;
    int32_t FProcessedBlocks = 0;
    int32_t FLastPercent = 0;
    int32_t FPercent = 0;
    int32_t FEntryCount = 0;
    uint64_t FAddressesOutside = 0;
    TPercentOf FPercentOf;
    uint64_t FCarvedBytes = 0, FCarveTotal = 0;

  private:
    // The files measured and read by this reading, by path as the system compares names: a file that two
    // of its folders lead to (the cookies' folder lies in the account's roaming folder) is read once.
    std::set<std::wstring> FMeasured, FRead;
    // Entries found before FEntries' own, in the order found: a walk from the middle is taken over
    // where it lies instead of being copied to the end of the reading's store.
    std::vector<TUrlEntryStore> FEarlierParts;

    size_t EntriesFound() const; // in every part
    // Empties the lists and sets the counters to 0, for a new reading.
    void Reset();
    // Reads a file; one the folder walk listed (Listed) is named when it is not there to open.
    void ReadFile(const std::wstring& Path, bool Listed);
    void ReadFileRecords(const std::wstring& Path, bool Listed);
    void ReadOpenFile(const std::wstring& Path, TBlockFile& File);
    // Reads the index.dat files of one folder; returns its subfolders to walk, in the order listed.
    std::vector<std::wstring> ReadFolderFiles(const std::wstring& Folder);
    // Takes what the walk from the middle found from its position From on; returns its records' count.
    // A record there that claims more than the file holds sets Damaged to its offset, unless it is set.
    uint32_t TakeOverWalk(TWalkFromMiddle& Walk, size_t From, uint64_t& Damaged);
    void AddProcessedBlocks(uint32_t Count);
    void UpdatePercent();
    // Counts the bytes of a file searched so far, with the rows found, and reports the percentage of
    // all the files' bytes when it changes.
    void CarveProgress(uint64_t Done, int32_t Rows);
    // Gives each entry of Found from From on its source: Path once for each kind of file the entries'
    // addresses tell, in the order the kinds are first met; SourceOf holds the source given each kind.
    // Whether the reading has room for Path's sources; if so, readies File's window and the store for a
    // search. Path is named when it has none.
    bool ReadyToCarve(const std::wstring& Path, TBlockFile& File);
    void GiveCarvedSources(const std::wstring& Path, TUrlEntryStore& Found, size_t From,
                           std::vector<uint32_t>& SourceOf);

    // The sources of searched files, each with the kind of file its entries' addresses tell.
    std::vector<std::pair<uint32_t, TIndexFileKind>> FCarvedKinds;
    bool FCarvingStopped = false;
};
