#include "UrlOrder.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#ifdef _WIN32
#include <windows.h>

#include <thread>
#endif

bool SameTextAsciiFold(std::wstring_view A, std::wstring_view B) {
    if (A.size() != B.size())
        return false;
    for (size_t i = 0; i < A.size(); ++i)
        if (FoldAscii(A[i]) != FoldAscii(B[i]))
            return false;
    return true;
}

#ifdef _WIN32

int CompareUrlText(std::wstring_view A, std::wstring_view B) {
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, A.data(), static_cast<int>(A.size()), B.data(),
                          static_cast<int>(B.size())) -
           CSTR_EQUAL;
}

namespace {

// The sort keys of Texts[First, Last) in one block of memory, each found by its offset.
struct TSortKeys {
    std::vector<unsigned char> Bytes;
    std::vector<size_t> Offsets;

    void Make(const std::vector<std::wstring_view>& Texts, size_t First, size_t Last) {
        constexpr DWORD Flags = LCMAP_SORTKEY | NORM_IGNORECASE;
        Offsets.resize(Last - First + 1);
        Bytes.reserve((Last - First) * 128);
        for (size_t i = First; i < Last; ++i) {
            const std::wstring_view T = Texts[i];
            const size_t At = Bytes.size();
            Offsets[i - First] = At;
            // A key is rarely longer than this guess, so one call usually does it; otherwise it is sized.
            size_t Room = T.size() * 6 + 32;
            Bytes.resize(At + Room);
            int Made = LCMapStringW(LOCALE_USER_DEFAULT, Flags, T.data(), static_cast<int>(T.size()),
                                    reinterpret_cast<LPWSTR>(Bytes.data() + At), static_cast<int>(Room));
            if (Made == 0) {
                Room = static_cast<size_t>(
                    LCMapStringW(LOCALE_USER_DEFAULT, Flags, T.data(), static_cast<int>(T.size()), nullptr, 0));
                Bytes.resize(At + Room);
                Made = Room ? LCMapStringW(LOCALE_USER_DEFAULT, Flags, T.data(), static_cast<int>(T.size()),
                                           reinterpret_cast<LPWSTR>(Bytes.data() + At), static_cast<int>(Room))
                            : 0;
            }
            Bytes.resize(At + static_cast<size_t>(Made > 0 ? Made : 0));
        }
        Offsets[Last - First] = Bytes.size();
    }
};

struct TKeyRef {
    uint64_t Prefix; // the key's first eight bytes, big-endian, so most comparisons are one integer compare
    const unsigned char* Key;
    uint32_t Length;
    uint32_t Index;
};

} // namespace

std::vector<size_t> UrlSortOrder(const std::vector<std::wstring_view>& Texts) {
    // Making the keys is most of the work and each is independent: half of them on a second thread.
    const size_t Half = Texts.size() / 2;
    TSortKeys Low, High;
    if (Texts.size() >= 20000) {
        std::thread Helper([&] { High.Make(Texts, Half, Texts.size()); });
        Low.Make(Texts, 0, Half);
        Helper.join();
    } else {
        Low.Make(Texts, 0, Half);
        High.Make(Texts, Half, Texts.size());
    }

    std::vector<TKeyRef> Refs(Texts.size());
    for (size_t i = 0; i < Texts.size(); ++i) {
        const TSortKeys& K = i < Half ? Low : High;
        const size_t j = i < Half ? i : i - Half;
        TKeyRef& R = Refs[i];
        R.Key = K.Bytes.data() + K.Offsets[j];
        R.Length = static_cast<uint32_t>(K.Offsets[j + 1] - K.Offsets[j]);
        R.Index = static_cast<uint32_t>(i);
        R.Prefix = 0;
        for (uint32_t b = 0; b < 8; ++b)
            R.Prefix = (R.Prefix << 8) | (b < R.Length ? R.Key[b] : 0);
    }
    std::sort(Refs.begin(), Refs.end(), [](const TKeyRef& L, const TKeyRef& R) {
        if (L.Prefix != R.Prefix)
            return L.Prefix < R.Prefix;
        const int c = std::memcmp(L.Key, R.Key, std::min(L.Length, R.Length));
        return c < 0 || (c == 0 && L.Length < R.Length);
    });
    std::vector<size_t> Order(Texts.size());
    for (size_t i = 0; i < Refs.size(); ++i)
        Order[i] = Refs[i].Index;
    return Order;
}

#else

int CompareUrlText(std::wstring_view A, std::wstring_view B) {
    const size_t n = std::min(A.size(), B.size());
    for (size_t i = 0; i < n; ++i) {
        const wchar_t a = FoldAscii(A[i]), b = FoldAscii(B[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    return A.size() < B.size() ? -1 : (A.size() > B.size() ? 1 : 0);
}

std::vector<size_t> UrlSortOrder(const std::vector<std::wstring_view>& Texts) {
    std::vector<size_t> Order(Texts.size());
    std::iota(Order.begin(), Order.end(), size_t{0});
    std::sort(Order.begin(), Order.end(),
              [&](size_t L, size_t R) { return CompareUrlText(Texts[L], Texts[R]) < 0; });
    return Order;
}

#endif
