/*
 * Starts each reading on its own thread and passes its reports on to the owner's events. Read and
 * Search first name the reading, then give Run a function that sets the thread's inputs before it
 * starts. The callbacks share a cell holding the owner's address; the destructor nulls it, so a
 * later report is dropped.
 */
#include "WindowReading.h"

#include <windows.h>

#include "results/ResultsModel.h"

void TWindowReading::DoReadError(const std::wstring& Path, const std::wstring& Reason) {
    // Asked only after the failure: a path whose attributes cannot be had counts as a file, not a
    // folder.
    const DWORD Attributes = GetFileAttributesW(Path.c_str());
    const bool Folder = Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY);
    Problems.AddNotRead(Path, Reason, Folder);
}

void TWindowReading::DoFileDamaged(const std::wstring& Path, const std::wstring& What) {
    Problems.AddDamaged(Path, What);
}

TWindowReadings::TWindowReadings() : FAlive(std::make_shared<TWindowReadings*>(this)) {}

TWindowReadings::~TWindowReadings() {
    *FAlive = nullptr;
}

bool TWindowReadings::Read(const std::wstring& Folder, const std::wstring& File) {
    Name([&] {
        return L"Read: " + (Folder.empty() ? std::wstring(L"the account's folders")
                            : File.empty() ? Folder
                                           : File + L" and " + Folder);
    });
    return Run([&](TWindowReading& Thread) {
        Thread.Folder = Folder;
        Thread.File = File;
    });
}

bool TWindowReadings::Search(const std::wstring& File) {
    Name([&] { return L"Searched: " + File; });
    return Run([&](TWindowReading& Thread) {
        Thread.SearchedFile = File;
        // The flag is shared with the thread, so StopSearch may still set it after the search has
        // ended and freed itself.
        FStopSearch = Thread.StopCarving;
    });
}

void TWindowReadings::StopSearch() {
    if (FStopSearch)
        *FStopSearch = true;
}

void TWindowReadings::Name(const std::function<std::wstring()>& Make) noexcept {
    try {
        FWhat = Make();
    } catch (...) {
        // Otherwise What() would go on giving the previous reading's name.
        FWhat.clear();
    }
}

bool TWindowReadings::Run(const std::function<void(TWindowReading&)>& Set) {
    try {
        auto Thread = std::make_unique<TWindowReading>();
        Set(*Thread);
        // Put in the order shown on the reading's threads, so that the window only shows them.
        Thread->Arrange = TResultsModel::PutInShownOrder;
        // The callbacks capture this copy instead of the owner. The pointer in it is not atomic,
        // so the destructor must run on the thread the reports arrive on.
        std::shared_ptr<TWindowReadings*> Alive = FAlive;
        Thread->OnProgress = [Alive](TRecordedUrlThread* Sender, int32_t Percent, int32_t Count,
                                     const std::wstring& File) {
            if (*Alive && (*Alive)->OnProgress)
                (*Alive)->OnProgress(Sender, Percent, Count, File);
        };
        Thread->OnFound = [Alive](TRecordedUrlThread* Sender, size_t Count) {
            if (*Alive && (*Alive)->OnFound)
                (*Alive)->OnFound(Sender, Count);
        };
        Thread->OnDoneEx = [Alive](TRecordedUrlThread* Sender, TUrlEntryStore& Entries, uint32_t Elapsed) {
            if (*Alive && (*Alive)->OnDone)
                (*Alive)->OnDone(Sender, Entries, Elapsed);
        };
        // From here the thread frees itself; until now an exception during set-up would have freed
        // it through the unique_ptr.
        Thread.release()->Start();
        return true;
    } catch (...) {
        return false;
    }
}
