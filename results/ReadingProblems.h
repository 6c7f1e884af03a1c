#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "reader/uIndexDatReaderThreaded.h"

// A file or folder that a reading could not read, or read only in part, and why.
struct TReadingProblem {
    std::wstring Path;
    std::wstring Reason;
    bool Folder = false;
};

struct TReadingProblems {
    std::vector<TReadingProblem> NotRead;
    std::vector<TReadingProblem> Damaged;
    bool empty() const { return NotRead.empty() && Damaged.empty(); }
};

// A few words on them for beside the count of entries, such as "2 files not read, 1 file damaged";
// empty when there are none.
std::wstring ReadingProblemsSummary(const TReadingProblems& Problems);
// Each of them on a line of its own, path and reason, the unread first. After MostLines lines the rest
// are only counted.
std::wstring ReadingProblemsDetails(const TReadingProblems& Problems, size_t MostLines = SIZE_MAX);

// The window's reading: what could not be read, or only in part, is kept to be shown with the entries.
// Kept on the reader's thread and read on the window's once the reading has reported its end.
class TWindowReading : public TRecordedUrlThread {
  public:
    TReadingProblems Problems;

  protected:
    void DoReadError(const std::wstring& Path, const std::wstring& Reason) override;
    void DoFileDamaged(const std::wstring& Path, const std::wstring& What) override;
};
