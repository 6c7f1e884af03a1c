/*
 * Collects the paths a reading failed on into two lists and turns them into a short count and a
 * longer listing. Both lists are filled through one helper that merges repeated paths, so the
 * counts are of paths, not of reasons. The two text functions only read the lists.
 */
#include "ReadingProblems.h"

#include <algorithm>

namespace {

std::wstring Counted(size_t Count, const wchar_t* One, const wchar_t* Many) {
    return std::to_wstring(Count) + L" " + (Count == 1 ? One : Many);
}

// Only the last entry is compared, so reasons for one path merge only when they arrive one after
// another; the first call's Folder value stays.
void Add(std::vector<TReadingProblem>& List, const std::wstring& Path, const std::wstring& Reason,
         bool Folder) {
    if (!List.empty() && List.back().Path == Path) {
        List.back().Reason += L"; " + Reason;
        return;
    }
    List.push_back({Path, Reason, Folder});
}

} // namespace

std::wstring ReadingProblemsSummary(const TReadingProblems& Problems) {
    std::wstring Text;
    // Folders are counted only among the unread, since AddDamaged records its paths as files.
    const size_t Folders = static_cast<size_t>(std::count_if(
        Problems.NotRead.begin(), Problems.NotRead.end(), [](const TReadingProblem& P) { return P.Folder; }));
    const size_t Files = Problems.NotRead.size() - Folders;
    if (Files > 0)
        Text = Counted(Files, L"file", L"files");
    if (Folders > 0)
        Text += (Text.empty() ? L"" : L" and ") + Counted(Folders, L"folder", L"folders");
    if (!Text.empty())
        Text += L" not read";
    if (!Problems.Damaged.empty())
        Text +=
            (Text.empty() ? L"" : L", ") + Counted(Problems.Damaged.size(), L"file", L"files") + L" damaged";
    return Text;
}

std::wstring ReadingProblemsDetails(const TReadingProblems& Problems, size_t MostLines) {
    std::wstring Text;
    // Both lists share these counters, and headings do not count as lines. With MostLines 3, two
    // unread and four damaged give two lines, then one, then "... and 3 more".
    size_t Lines = 0, Left = 0;
    const auto List = [&](const std::vector<TReadingProblem>& Items, const wchar_t* Heading) {
        if (Items.empty())
            return;
        // With no lines left, the heading is dropped too, so none stands without an item under it.
        if (Lines >= MostLines) {
            Left += Items.size();
            return;
        }
        Text += (Text.empty() ? L"" : L"\n") + std::wstring(Heading);
        for (const TReadingProblem& Item : Items) {
            if (Lines >= MostLines) {
                ++Left;
                continue;
            }
            Text += L"\n" + Item.Path + L": " + Item.Reason;
            ++Lines;
        }
    };
    List(Problems.NotRead, L"Not read:");
    List(Problems.Damaged, L"Read in part:");
    if (Left > 0)
        Text += L"\n... and " + std::to_wstring(Left) + L" more";
    return Text;
}

void TReadingProblems::AddNotRead(const std::wstring& Path, const std::wstring& Reason, bool Folder) {
    Add(NotRead, Path, Reason, Folder);
}

void TReadingProblems::AddDamaged(const std::wstring& Path, const std::wstring& What) {
    Add(Damaged, Path, What, false);
}
