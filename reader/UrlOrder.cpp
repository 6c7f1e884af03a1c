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

int CompareAsciiFold(std::wstring_view A, std::wstring_view B) {
    const size_t n = std::min(A.size(), B.size());
    for (size_t i = 0; i < n; ++i) {
        const wchar_t a = FoldAscii(A[i]), b = FoldAscii(B[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    return A.size() < B.size() ? -1 : (A.size() > B.size() ? 1 : 0);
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
    uint64_t Chunk; // eight of the key's bytes, big-endian and padded with zeros, compared as one integer
    const unsigned char* Key;
    uint32_t Length;
    uint32_t Index;
};

void LoadChunk(TKeyRef& R, uint32_t Depth) {
    R.Chunk = 0;
    for (uint32_t b = Depth; b < Depth + 8; ++b)
        R.Chunk = (R.Chunk << 8) | (b < R.Length ? R.Key[b] : 0);
}

// Orders keys as their bytes compare (a shorter key first when it is the other's beginning), eight
// bytes at a time: sorted by the bytes at one depth, then each run that agrees there by the next
// eight. Keys with many bytes in common cost integer compares, not a byte compare from the start each
// time. Identical keys keep the order of their texts.
void SortKeyRefs(std::vector<TKeyRef>& Refs) {
    struct TRun {
        size_t First, Last;
        uint32_t Depth;
    };
    std::vector<TRun> Pending{{0, Refs.size(), 0}};
    while (!Pending.empty()) {
        const TRun Run = Pending.back();
        Pending.pop_back();
        if (Run.Last - Run.First < 2)
            continue;
        TKeyRef* const First = Refs.data() + Run.First;
        TKeyRef* const Last = Refs.data() + Run.Last;
        const uint32_t Next = Run.Depth + 8;
        bool AllAlike = true, AnyEnds = false;
        for (TKeyRef* R = First; R != Last; ++R) {
            LoadChunk(*R, Run.Depth);
            AllAlike = AllAlike && R->Chunk == First->Chunk;
            AnyEnds = AnyEnds || R->Length <= Next;
        }
        // A long beginning that all the keys share (every address's "http://www.") is passed over
        // without sorting by it.
        if (AllAlike && !AnyEnds) {
            Pending.push_back({Run.First, Run.Last, Next});
            continue;
        }
        if (!AllAlike)
            std::sort(First, Last, [](const TKeyRef& A, const TKeyRef& B) { return A.Chunk < B.Chunk; });
        for (TKeyRef* Same = First; Same != Last;) {
            TKeyRef* End = Same + 1;
            while (End != Last && End->Chunk == Same->Chunk)
                ++End;
            if (End - Same > 1) {
                // Keys that end within these bytes come first, shortest first; the rest go on.
                TKeyRef* Going = std::stable_partition(Same, End, [&](const TKeyRef& R) { return R.Length <= Next; });
                std::sort(Same, Going, [](const TKeyRef& A, const TKeyRef& B) {
                    return A.Length != B.Length ? A.Length < B.Length : A.Index < B.Index;
                });
                if (End - Going > 1)
                    Pending.push_back({static_cast<size_t>(Going - Refs.data()), static_cast<size_t>(End - Refs.data()),
                                       Next});
            }
            Same = End;
        }
    }
}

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
    }
    SortKeyRefs(Refs);
    std::vector<size_t> Order(Texts.size());
    for (size_t i = 0; i < Refs.size(); ++i)
        Order[i] = Refs[i].Index;
    return Order;
}

#else

int CompareUrlText(std::wstring_view A, std::wstring_view B) { return CompareAsciiFold(A, B); }

std::vector<size_t> UrlSortOrder(const std::vector<std::wstring_view>& Texts) {
    std::vector<size_t> Order(Texts.size());
    std::iota(Order.begin(), Order.end(), size_t{0});
    std::sort(Order.begin(), Order.end(),
              [&](size_t L, size_t R) { return CompareUrlText(Texts[L], Texts[R]) < 0; });
    return Order;
}

#endif
