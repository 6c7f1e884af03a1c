/*
 * Compares texts for equality or order with only A-Z folded, through two templates that take the
 * wide views directly and the TUrlText operands by way of Visit.
 */
#include "AsciiFold.h"

#include <algorithm>

namespace {

template <typename TA, typename TB> bool SameFolded(TA A, TB B) {
    // Folding maps one unit to one unit, so texts of different lengths cannot match; this also
    // keeps B[i] in range below.
    if (A.size() != B.size())
        return false;
    for (size_t i = 0; i < A.size(); ++i)
        if (FoldAscii(static_cast<wchar_t>(A[i])) != FoldAscii(static_cast<wchar_t>(B[i])))
            return false;
    return true;
}

template <typename TA, typename TB> int CompareFolded(TA A, TB B) {
    const size_t n = std::min(A.size(), B.size());
    for (size_t i = 0; i < n; ++i) {
        const wchar_t a = FoldAscii(static_cast<wchar_t>(A[i])), b = FoldAscii(static_cast<wchar_t>(B[i]));
        // Folded values decide: '_' (0x5F) comes before 'A', which counts as 'a' (0x61).
        if (a != b)
            return a < b ? -1 : 1;
    }
    return A.size() < B.size() ? -1 : (A.size() > B.size() ? 1 : 0);
}

} // namespace

bool SameTextAsciiFold(std::wstring_view A, std::wstring_view B) {
    return SameFolded(A, B);
}

bool SameTextAsciiFold(const TUrlText& A, const TUrlText& B) {
    return A.Visit([&](auto a) { return B.Visit([&](auto b) { return SameFolded(a, b); }); });
}

int CompareAsciiFold(std::wstring_view A, std::wstring_view B) {
    return CompareFolded(A, B);
}

int CompareAsciiFold(const TUrlText& A, const TUrlText& B) {
    // The nested Visit calls settle each operand's type separately, so the two may differ.
    return A.Visit([&](auto a) { return B.Visit([&](auto b) { return CompareFolded(a, b); }); });
}
