#include "uIndexDatReaderThreaded.h"

#include <windows.h>

#include <algorithm>

#include "SpecialFolders.h"

TRecordedUrlThread::TRecordedUrlThread() : forms::TThread(true) {
    FreeOnTerminate = true;
    TickCount = [] { return static_cast<uint32_t>(GetTickCount()); };
    LookUpFolders = LookUpSpecialFolders;
}

TRecordedUrlThread::~TRecordedUrlThread() = default;

void TRecordedUrlThread::Execute() {
    FElapsed = TickCount();
    try {
        if (SearchedFile.empty())
            Read(LookUpFolders());
        else
            Carve({SearchedFile});
    } catch (...) {
        // Out of memory in the middle of a reading: what was found so far is still handed over.
    }
    if (OnFound)
        Synchronize([this] { OnFound(this, static_cast<size_t>(std::max(0, EntryCount()))); });
    try {
        if (Arrange)
            GatherEntries(Arrange);
    } catch (...) {
        // No memory for the order: they are gathered as they were found, and whoever shows them orders them.
    }
    try {
        GatherEntries();
    } catch (...) {
        // Out of memory again: the entries found last are handed over without the earlier ones.
    }
    FElapsed = TickCount() - FElapsed; // unsigned: right across a wrap of the tick counter
    DoDone();
}

void TRecordedUrlThread::DoProgress() {
    if (!OnProgress)
        return;
    const uint64_t Now = GetTickCount64();
    if (FReported && FCurrentFile == FReportedFile && Now - FReportedAt < ProgressEvery)
        return;
    FReported = true;
    FReportedAt = Now;
    FReportedFile = FCurrentFile;
    Synchronize([this] { OnProgress(this, FPercent, FEntryCount, FCurrentFile); });
}

void TRecordedUrlThread::DoDone() {
    Synchronize([this] {
        if (OnDoneEx)
            OnDoneEx(this, FEntries, FElapsed);
    });
}
