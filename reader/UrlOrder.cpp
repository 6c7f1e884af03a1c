#include "UrlOrder.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

wchar_t FoldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }

} // namespace

bool SameTextAsciiFold(const std::wstring& A, const std::wstring& B) {
    if (A.size() != B.size())
        return false;
    for (size_t i = 0; i < A.size(); ++i)
        if (FoldAscii(A[i]) != FoldAscii(B[i]))
            return false;
    return true;
}

#ifdef _WIN32

int CompareUrlText(const std::wstring& A, const std::wstring& B) {
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, A.data(), static_cast<int>(A.size()), B.data(),
                          static_cast<int>(B.size())) -
           CSTR_EQUAL;
}

std::vector<size_t> UrlSortOrder(const std::vector<const std::wstring*>& Texts) {
    // All keys live in one block; each text's key is found by its offset.
    std::vector<unsigned char> Keys;
    std::vector<size_t> Offsets(Texts.size() + 1);
    Keys.reserve(Texts.size() * 64);
    for (size_t i = 0; i < Texts.size(); ++i) {
        const std::wstring& T = *Texts[i];
        Offsets[i] = Keys.size();
        const int Need = LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, T.data(),
                                      static_cast<int>(T.size()), nullptr, 0);
        if (Need > 0) {
            Keys.resize(Keys.size() + static_cast<size_t>(Need));
            LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, T.data(), static_cast<int>(T.size()),
                         reinterpret_cast<LPWSTR>(Keys.data() + Offsets[i]), Need);
        }
    }
    Offsets[Texts.size()] = Keys.size();
    std::vector<size_t> Order(Texts.size());
    std::iota(Order.begin(), Order.end(), size_t{0});
    std::sort(Order.begin(), Order.end(), [&](size_t L, size_t R) {
        const size_t LenL = Offsets[L + 1] - Offsets[L], LenR = Offsets[R + 1] - Offsets[R];
        const int c = std::memcmp(Keys.data() + Offsets[L], Keys.data() + Offsets[R], std::min(LenL, LenR));
        return c < 0 || (c == 0 && LenL < LenR);
    });
    return Order;
}

#else

int CompareUrlText(const std::wstring& A, const std::wstring& B) {
    const size_t n = std::min(A.size(), B.size());
    for (size_t i = 0; i < n; ++i) {
        const wchar_t a = FoldAscii(A[i]), b = FoldAscii(B[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    return A.size() < B.size() ? -1 : (A.size() > B.size() ? 1 : 0);
}

std::vector<size_t> UrlSortOrder(const std::vector<const std::wstring*>& Texts) {
    std::vector<size_t> Order(Texts.size());
    std::iota(Order.begin(), Order.end(), size_t{0});
    std::sort(Order.begin(), Order.end(),
              [&](size_t L, size_t R) { return CompareUrlText(*Texts[L], *Texts[R]) < 0; });
    return Order;
}

#endif
