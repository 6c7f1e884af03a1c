#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
    // A path told again with another reason (a file whose read failed part-way, say) is one problem.
    void AddNotRead(const std::wstring& Path, const std::wstring& Reason, bool Folder);
    void AddDamaged(const std::wstring& Path, const std::wstring& What);
};

// A few words on them for beside the count of entries, such as "2 files not read, 1 file damaged";
// empty when there are none.
std::wstring ReadingProblemsSummary(const TReadingProblems& Problems);
// Each of them on a line of its own, path and reason, the unread first. After MostLines lines the rest
// are only counted.
std::wstring ReadingProblemsDetails(const TReadingProblems& Problems, size_t MostLines = SIZE_MAX);
