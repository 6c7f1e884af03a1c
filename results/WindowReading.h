#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "reader/uIndexDatReaderThreaded.h"
#include "results/ReadingProblems.h"

// The window's reading: what could not be read, or only in part, is kept to be shown with the entries.
// Kept on the reader's thread and read on the window's once the reading has reported its end.
class TWindowReading : public TRecordedUrlThread {
  public:
    TReadingProblems Problems;

  protected:
    void DoReadError(const std::wstring& Path, const std::wstring& Reason) override;
    void DoFileDamaged(const std::wstring& Path, const std::wstring& What) override;
};

// The readings of one window, each on a thread of its own that frees itself once it has reported its end.
// Their reports reach the events below on the window's thread while this lives; a reading that outlives
// it reports to nobody, and its entries are then freed with it.
class TWindowReadings {
  public:
    TWindowReadings();
    ~TWindowReadings();
    TWindowReadings(const TWindowReadings&) = delete;
    TWindowReadings& operator=(const TWindowReadings&) = delete;

    TUrlProgressEvent OnProgress;
    TUrlEntriesFoundEvent OnFound;
    // The sender is the reading's TWindowReading.
    TUrlEntriesDoneEvent OnDone;

    // Reads Folder (empty: the account's own folders) and, when given, File as well, whatever its name.
    // False when no thread could be had: nothing then reports the end of this reading.
    bool Read(const std::wstring& Folder, const std::wstring& File);
    // Searches File, a file of any kind, for records wherever they lie in it; false as for Read.
    bool Search(const std::wstring& File);
    // Stops the search last started: the rows found before it are handed over as a reading's are.
    void StopSearch();
    // What the reading last started reads: "Read: " and the folder, or "Searched: " and the file; empty
    // when the name could not be made.
    const std::wstring& What() const { return FWhat; }

  private:
    // Starts a reading on a thread of its own, set up by Set.
    bool Run(const std::function<void(TWindowReading&)>& Set);
    // Names what a reading reads; a name that cannot be made leaves it unnamed, and the reading goes on.
    void Name(const std::function<std::wstring()>& Make) noexcept;

    // Readings still running when this goes hold it; it tells them nobody listens any more.
    std::shared_ptr<TWindowReadings*> FAlive;
    std::wstring FWhat;
    // Stops the search for records last started; null when none was.
    std::shared_ptr<std::atomic<bool>> FStopSearch;
};
