#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "forms/Thread.h"
#include "reader/IndexDatReading.h"

class TRecordedUrlThread;

using TUrlProgressEvent = std::function<void(TRecordedUrlThread* Sender, int32_t Percent, int32_t EntryCount,
                                             const std::wstring& FileName)>;
using TUrlEntriesFoundEvent = std::function<void(TRecordedUrlThread* Sender, size_t Count)>;
// The receiver may take the whole store (std::move) to keep it; whatever is left in it when the thread
// ends is freed with it.
using TUrlEntriesDoneEvent =
    std::function<void(TRecordedUrlThread* Sender, TUrlEntryStore& Entries, uint32_t Elapsed)>;

// One reading in the background. Created suspended; the creator sets Folder and the
// events, then calls Start and forgets the thread, which frees itself when it has reported.
class TRecordedUrlThread : public forms::TThread, public TIndexDatReading {
  public:
    TRecordedUrlThread();
    ~TRecordedUrlThread() override;

    TUrlProgressEvent OnProgress;
    TUrlEntriesDoneEvent OnDoneEx;
    // Told once every file is read, with how many entries were found, before they are put in order and
    // handed over: the receiver may ready itself for them meanwhile.
    TUrlEntriesFoundEvent OnFound;

    // When set, the thread searches this file for records wherever they lie in it (any file, of any
    // size) instead of reading index.dat files; StopCarving stops it.
    std::wstring SearchedFile;
    // Where the tick count comes from; tests replace it to make the counter wrap.
    std::function<uint32_t()> TickCount;
    // Where the user's folders come from; tests may replace it.
    std::function<TSpecialFolders()> LookUpFolders;
    // The order the entries are handed over in, made on this thread; unset: the order they were found.
    TArrangement Arrange;
    // The least milliseconds between two progress reports on one file. Showing one costs the receiving
    // thread a few milliseconds, and this thread waits for it: a fast reading reaches a new percent far
    // more often than anyone can see. Each new file is reported at once.
    uint32_t ProgressEvery = 50;

  protected:
    void Execute() override;
    void DoProgress() override;
    void DoDone();

  private:
    uint32_t FElapsed = 0;
    bool FReported = false; // since the reading started
    uint64_t FReportedAt = 0;
    std::wstring FReportedFile;
};
