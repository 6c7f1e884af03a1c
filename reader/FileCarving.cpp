// The search of files of any kind for records: the carving side of a reading.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>

#include "BlockFile.h"
#include "FileSystem.h"
#include "HelperThread.h"
#include "IndexDatReading.h"
#include "RecordCarver.h"

namespace {

constexpr uint64_t BlockSize = 128;
// Each searching thread reads through a window this large: a record of the largest size carving takes
// lies in it whole, and few of them are read twice where it moves.
constexpr uint32_t CarveWindow = 4u << 20;
constexpr uint64_t NoFailure = ~uint64_t{0};
// The kinds of file a carved record's address can tell, and a kind not yet given a source.
constexpr size_t KindCount = static_cast<size_t>(TIndexFileKind::Cookies) + 1;
constexpr uint32_t NoSource = ~uint32_t{0};

// The second half of a file, searched on a thread of its own while the reading searches the first.
// The reading waits for it under Lock, woken by Finished, and meanwhile reports its progress.
struct TCarveHalf {
    uint64_t Start = 0;
    TBlockFile File;
    TUrlEntryStore Entries;
    std::atomic<uint64_t> Searched{0}; // bytes of the half searched so far
    std::atomic<int32_t> Rows{0};
    uint64_t FailedAt = NoFailure;
    bool OutOfMemory = false; // its entries outgrew the memory there was: it stopped there
    std::mutex Lock;
    std::condition_variable Finished;
    bool Done = false;
};

// Room for the entries a search of this many bytes is likely to find, made up front so that a store full
// of rows is not moved again and again as it grows: one record in 2 KiB at the most, and no more room than
// half a million entries take, however large the file.
size_t RoomFor(uint64_t Bytes) {
    return static_cast<size_t>(std::min<uint64_t>(Bytes / 2048, 1u << 19));
}

// Where a search that stopped at Stopped, short of End, met a read that failed; NoFailure when it did not.
uint64_t FailureOf(const TBlockFile& File, uint64_t Stopped, uint64_t End) {
    return File.Failure().empty() ? NoFailure : std::min(Stopped, End);
}

} // namespace

bool FileIsNoIndexDat(const std::wstring& Path) {
    constexpr char Signature[] = "Client UrlCache MMF Ver ";
    constexpr uint32_t Size = sizeof Signature - 1;
    TBlockFile File;
    if (!File.OpenRaw(Path))
        return false;
    File.SetReadAhead(false);
    char Begins[Size];
    return File.Read(0, Begins, Size) != Size ? File.Failure().empty()
                                              : std::memcmp(Begins, Signature, Size) != 0;
}

void TIndexDatReading::Carve(const std::vector<std::wstring>& Paths) {
    Reset();
    for (const std::wstring& Path : Paths) {
        TBlockFile File;
        if (File.OpenRaw(Path))
            FCarveTotal += File.Size();
    }
    DoProgress();
    for (const std::wstring& Path : Paths) {
        if (StopCarving && *StopCarving) {
            FCarvingStopped = true;
            break;
        }
        CarvePath(Path);
    }
}

void TIndexDatReading::CarveProgress(uint64_t Done, int32_t Rows) {
    FCarvedBytes = Done;
    FEntryCount = Rows;
    const uint64_t Total = std::max(FCarveTotal, Done);
    FPercent = Total == 0 ? 100 : static_cast<int32_t>(Done * 100 / Total);
    if (FPercent != FLastPercent) {
        DoProgress();
        FLastPercent = FPercent;
    }
}

void TIndexDatReading::GiveCarvedSources(const std::wstring& Path, TUrlEntryStore& Found, size_t From,
                                         std::vector<uint32_t>& SourceOf) {
    for (size_t i = From; i < Found.size(); ++i) {
        TUrlEntry& Entry = Found[i];
        uint32_t& Source = SourceOf[Entry.Source];
        if (Source == NoSource) {
            Source = static_cast<uint32_t>(FSources.size());
            FSources.push_back(Path);
            FCarvedKinds.push_back({Source, static_cast<TIndexFileKind>(Entry.Source)});
        }
        Entry.Source = Source;
    }
}

bool TIndexDatReading::ReadyToCarve(const std::wstring& Path, TBlockFile& File) {
    if (FSources.size() + KindCount > TUrlEntry::MostSources) {
        DoReadError(Path,
                    L"one reading holds at most " + std::to_wstring(TUrlEntry::MostSources) + L" files");
        return false;
    }
    File.SetWindowCapacity(CarveWindow);
    if (KeepDetails)
        FEntries.KeepDetails();
    return true;
}

void TIndexDatReading::CarveRanges(const std::wstring& Source, TBlockFile& File,
                                   const std::vector<TByteRange>& Ranges) {
    try {
        FCurrentFile = Source;
        DoProgress();
        if (!ReadyToCarve(Source, File))
            return;
        uint64_t Total = 0;
        for (const TByteRange& Range : Ranges)
            Total += Range.End - Range.First;
        const uint64_t Base = FCarvedBytes;
        FCarveTotal = std::max(FCarveTotal, Base + Total);
        const int32_t RowsBefore = FEntryCount;
        const size_t First = FEntries.size();
        const std::shared_ptr<std::atomic<bool>> Stop = StopCarving;
        TRecordCarver Carver(File, CodePage, FEntries);
        uint64_t Done = 0, FailedAt = NoFailure;
        bool Whole = true;
        for (const TByteRange& Range : Ranges) {
            // Records lie on 128-byte boundaries of the media, as of any file.
            const uint64_t From = (Range.First + BlockSize - 1) / BlockSize * BlockSize;
            const uint64_t To = std::min(Range.End, TUrlEntry::MostOffset + 1);
            if (From >= To)
                continue;
            const uint64_t Reached = Carver.Carve(From, To, [&](uint64_t Position) {
                CarveProgress(Base + Done + (Position - From),
                              RowsBefore + static_cast<int32_t>(FEntries.size() - First));
                return !(Stop && Stop->load(std::memory_order_relaxed));
            });
            Done += Reached - From;
            if (Reached < To) {
                FailedAt = FailureOf(File, Reached, To);
                Whole = false;
                break;
            }
        }
        std::vector<uint32_t> SourceOf(KindCount, NoSource);
        GiveCarvedSources(Source, FEntries, First, SourceOf);
        FEntryCount = RowsBefore + static_cast<int32_t>(FEntries.size() - First);
        CarveProgress(Base + Done, FEntryCount);
        FCarvedBytes = Base + Total;
        if (FailedAt != NoFailure)
            DoReadError(Source, L"a read failed at offset " + std::to_wstring(FailedAt) + L": " +
                                    File.Failure() + L"; what lay before it was searched");
        else if (!Whole && Stop && *Stop)
            FCarvingStopped = true;
    } catch (const std::bad_alloc&) {
        DoReadError(Source, L"not enough memory");
    }
}

bool TIndexDatReading::CarvedKind(size_t Source, TIndexFileKind& Kind) const {
    for (const auto& [Carved, Its] : FCarvedKinds)
        if (Carved == Source) {
            Kind = Its;
            return true;
        }
    return false;
}

void TIndexDatReading::CarveFile(const std::wstring& Path) {
    try {
        if (KindOfPath(Path) == TPathKind::Folder) {
            DoReadError(Path, L"it is a folder: only a file's bytes can be searched for records");
            return;
        }
        FCurrentFile = Path;
        DoProgress();
        TBlockFile File;
        if (!File.OpenRaw(Path)) {
            DoReadError(Path, File.Failure());
            return;
        }
        if (!ReadyToCarve(Path, File))
            return;
        const uint64_t Base = FCarvedBytes;
        FCarveTotal = std::max(FCarveTotal, Base + File.Size()); // also for a file searched on its own
        const int32_t RowsBefore = FEntryCount;
        const size_t First = FEntries.size();
        const uint64_t Size = File.Size();
        const uint64_t Searchable = std::min(Size, TUrlEntry::MostOffset + 1);
        const std::shared_ptr<std::atomic<bool>> Stop = StopCarving;
        const auto Stopped = [&Stop] { return Stop && Stop->load(std::memory_order_relaxed); };

        // The second half of a large file is searched on a thread of its own. Each boundary is looked at
        // alone, so the two halves give together what one search gives.
        TCarveHalf Half;
        Half.Start = std::min(SecondCarveStart(Size), Searchable) / BlockSize * BlockSize;
        if (KeepDetails)
            Half.Entries.KeepDetails();
        THelperThread Helper;
        if (Half.Start > 0 && Half.File.OpenSame(File)) {
            try {
                Half.File.SetWindowCapacity(CarveWindow);
                Helper = THelperThread([&Half, &Stopped, Page = CodePage, Searchable] {
                    uint64_t At = Half.Start;
                    try {
                        Half.Entries.ReserveMore(RoomFor(Searchable - Half.Start));
                        TRecordCarver Carver(Half.File, Page, Half.Entries);
                        At = Carver.Carve(Half.Start, Searchable, [&](uint64_t Position) {
                            Half.Searched = Position - Half.Start;
                            Half.Rows = static_cast<int32_t>(Half.Entries.size());
                            return !Stopped();
                        });
                    } catch (...) {
                        // Out of memory: what was found stays, and the search is said to have stopped here.
                        At = Half.Start + Half.Searched;
                        Half.OutOfMemory = true;
                    }
                    const std::lock_guard<std::mutex> Held(Half.Lock);
                    Half.FailedAt = FailureOf(Half.File, At, Searchable);
                    Half.Searched = At - Half.Start;
                    Half.Done = true;
                    Half.Finished.notify_all();
                });
            } catch (const std::exception&) {
                Half.Start = 0; // no thread or no window to be had: one search does it all
            }
        } else {
            Half.Start = 0;
        }
        const uint64_t OwnEnd = Half.Start > 0 ? Half.Start : Searchable;

        FEntries.ReserveMore(RoomFor(OwnEnd));
        TRecordCarver Carver(File, CodePage, FEntries);
        const auto Report = [&](uint64_t Own) {
            CarveProgress(Base + Own + Half.Searched.load(),
                          RowsBefore + static_cast<int32_t>(FEntries.size() - First) + Half.Rows.load());
        };
        const uint64_t Reached = Carver.Carve(0, OwnEnd, [&](uint64_t Position) {
            Report(Position);
            return !Stopped();
        });
        uint64_t FailedAt = FailureOf(File, Reached, OwnEnd);
        bool Whole = Reached >= OwnEnd;
        if (Helper.Joinable()) {
            // Waited for with its progress still shown, and a stop still answered.
            std::unique_lock<std::mutex> Held(Half.Lock);
            while (!Half.Done) {
                Half.Finished.wait_for(Held, std::chrono::milliseconds(50));
                if (!Half.Done) {
                    Held.unlock();
                    Report(Reached);
                    Held.lock();
                }
            }
            Held.unlock();
            Helper.Join();
            // What the second half found is kept also when the first stopped short of it.
            FailedAt = std::min(FailedAt, Half.FailedAt);
            Whole = Whole && Half.Start + Half.Searched >= Searchable;
        }

        std::vector<uint32_t> SourceOf(KindCount, NoSource);
        GiveCarvedSources(Path, FEntries, First, SourceOf);
        GiveCarvedSources(Path, Half.Entries, 0, SourceOf);
        FEntryCount = RowsBefore + static_cast<int32_t>(FEntries.size() - First + Half.Entries.size());
        // What the second half found follows as a part of its own, where it lies, rather than copied.
        if (!Half.Entries.empty()) {
            FEarlierParts.reserve(FEarlierParts.size() + 2);
            FEarlierParts.push_back(std::move(FEntries));
            FEarlierParts.push_back(std::move(Half.Entries));
        }
        CarveProgress(Base + (Whole ? Size : Reached), FEntryCount);
        if (Whole || !Stopped())
            FCarvedBytes = Base + Size; // the next file's bytes count from the end of this one's

        if (FailedAt != NoFailure) {
            const std::wstring& Why = File.Failure().empty() ? Half.File.Failure() : File.Failure();
            DoReadError(Path, L"a read failed at offset " + std::to_wstring(FailedAt) + L": " + Why +
                                  L"; what lay before it was searched");
        } else if (Half.OutOfMemory) {
            DoReadError(Path, L"not enough memory for the records after offset " +
                                  std::to_wstring(Half.Start + Half.Searched) +
                                  L"; what lay before it was searched");
        } else if (!Whole && Stopped()) {
            FCarvingStopped = true;
        } else if (!Whole) {
            // A device or a file that shrank while it was read: the end came early, without a failure.
            const uint64_t EndedAt = Reached < OwnEnd ? Reached : Half.Start + Half.Searched;
            DoFileDamaged(Path, L"it ended at offset " + std::to_wstring(EndedAt) + L", short of the " +
                                    std::to_wstring(Size) + L" bytes it had when the search began");
        } else if (Size > Searchable) {
            DoFileDamaged(Path, L"only its first " + std::to_wstring((TUrlEntry::MostOffset + 1) >> 30) +
                                    L" GiB were searched");
        }
    } catch (const std::bad_alloc&) {
        DoReadError(Path, L"not enough memory");
    }
}
