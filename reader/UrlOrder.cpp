#include "UrlOrder.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#ifdef _WIN32
#include <windows.h>

#include "HelperThread.h"
#endif

namespace {

template <typename TA, typename TB> bool SameFolded(TA A, TB B) {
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
    return A.Visit([&](auto a) { return B.Visit([&](auto b) { return CompareFolded(a, b); }); });
}

namespace {

// The units of a text, handed to Use as one view.
template <typename TUse> decltype(auto) VisitUnits(std::wstring_view Text, TUse&& Use) {
    return Use(Text);
}
template <typename TUse> decltype(auto) VisitUnits(const TUrlText& Text, TUse&& Use) {
    return Text.Visit(Use);
}

// A text as wide text, copied into Buffer where it is not kept so.
[[maybe_unused]] std::wstring_view WideOf(std::wstring_view Text, std::wstring&) {
    return Text;
}
[[maybe_unused]] std::wstring_view WideOf(const TUrlText& Text, std::wstring& Buffer) {
    return Text.View(Buffer);
}

} // namespace

#ifdef _WIN32

int CompareUrlText(std::wstring_view A, std::wstring_view B) {
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, A.data(), static_cast<int>(A.size()),
                          B.data(), static_cast<int>(B.size())) -
           CSTR_EQUAL;
}

namespace {

constexpr DWORD SortKeyFlags = LCMAP_SORTKEY | NORM_IGNORECASE;

// Appends the system's sort key of T to Bytes.
void AppendSortKey(std::wstring_view T, std::vector<unsigned char>& Bytes) {
    const size_t At = Bytes.size();
    // A key is rarely longer than this guess, so one call usually does it; otherwise it is sized.
    size_t Room = T.size() * 6 + 32;
    Bytes.resize(At + Room);
    int Made = LCMapStringW(LOCALE_USER_DEFAULT, SortKeyFlags, T.data(), static_cast<int>(T.size()),
                            reinterpret_cast<LPWSTR>(Bytes.data() + At), static_cast<int>(Room));
    if (Made == 0) {
        Room = static_cast<size_t>(LCMapStringW(LOCALE_USER_DEFAULT, SortKeyFlags, T.data(),
                                                static_cast<int>(T.size()), nullptr, 0));
        Bytes.resize(At + Room);
        Made = Room ? LCMapStringW(LOCALE_USER_DEFAULT, SortKeyFlags, T.data(), static_cast<int>(T.size()),
                                   reinterpret_cast<LPWSTR>(Bytes.data() + At), static_cast<int>(Room))
                    : 0;
    }
    Bytes.resize(At + static_cast<size_t>(Made > 0 ? Made : 0));
}

// A sort key begins with the weights that tell letters apart (ending at the first byte 1), then those
// of accents, case and the characters a word sort sets aside. Two keys whose first parts differ are
// ordered by those parts alone.
size_t FirstLevelLength(const unsigned char* Key, size_t Length) {
    const auto* End = static_cast<const unsigned char*>(std::memchr(Key, 1, Length));
    return End ? static_cast<size_t>(End - Key) : Length;
}

// The first-level weights of each printable ASCII character. Where the system's keys of such texts are
// the weights of their characters one after another (checked on every pair of characters, so no two
// of them combine), the first part of a key is put together from this table without asking the
// system.
class TAsciiWeights {
public:
    TAsciiWeights() {
        std::vector<unsigned char> Key;
        for (wchar_t c = First; c <= Last; ++c) {
            Key.clear();
            AppendSortKey(std::wstring_view(&c, 1), Key);
            TWeight& W = FWeights[c - First];
            W.Length = static_cast<unsigned char>(FirstLevelLength(Key.data(), Key.size()));
            if (W.Length > sizeof W.Bytes)
                return;
            std::copy(Key.begin(), Key.begin() + W.Length, W.Bytes);
            if (std::any_of(W.Bytes, W.Bytes + W.Length, [](unsigned char b) { return b < 2; }))
                return; // a weight that could pass for the end of the first part
        }
        // One text in which every ordered pair of these characters stands side by side once (a de
        // Bruijn sequence), so one key of the system's checks them all.
        std::wstring Pairs;
        for (wchar_t a = First; a <= Last; ++a) {
            Pairs += a;
            for (wchar_t b = a + 1; b <= Last; ++b)
                Pairs.append({a, b});
        }
        Pairs += First;
        Key.clear();
        AppendSortKey(Pairs, Key);
        std::vector<unsigned char> Made;
        Append(Pairs, Made);
        FUsable = Made.size() == FirstLevelLength(Key.data(), Key.size()) &&
                  std::equal(Made.begin(), Made.end(), Key.begin());
        // A plain character has weights of the usual length that no other character shares, but for the
        // capital of a small letter, itself not plain. Two texts of plain characters whose first parts
        // agree are the same text.
        const unsigned char Usual = FWeights[L'a' - First].Length;
        for (wchar_t c = First; c <= Last; ++c) {
            const TWeight& W = FWeights[c - First];
            bool Plain = W.Length == Usual && !(c >= L'A' && c <= L'Z');
            for (wchar_t d = First; d <= Last && Plain; ++d)
                Plain = d == c || FoldAscii(d) == c || !W.SameAs(FWeights[d - First]);
            FWeights[c - First].Plain = Plain;
        }
        // When every weight that is not empty has the usual length, each can stand for its rank among
        // them in one byte (from 1): a text's ranks then order as its weights do, in half the bytes.
        std::vector<const TWeight*> ByWeight;
        for (const TWeight& W : FWeights)
            if (W.Length > 0)
                ByWeight.push_back(&W);
        FRankable = std::all_of(ByWeight.begin(), ByWeight.end(),
                                [&](const TWeight* W) { return W->Length == Usual; });
        std::sort(ByWeight.begin(), ByWeight.end(), [](const TWeight* A, const TWeight* B) {
            return std::lexicographical_compare(A->Bytes, A->Bytes + A->Length, B->Bytes,
                                                B->Bytes + B->Length);
        });
        unsigned char Rank = 0;
        for (size_t i = 0; i < ByWeight.size(); ++i) {
            if (i == 0 || !ByWeight[i]->SameAs(*ByWeight[i - 1]))
                ++Rank;
            const_cast<TWeight*>(ByWeight[i])->Rank = Rank;
        }
    }

    // Whether ranks can stand for the weights of texts this table covers.
    bool Rankable() const { return FUsable && FRankable; }

    // Whether the first part of T's key can be put together here.
    template <typename TText> bool Covers(const TText& T) const {
        return FUsable && VisitUnits(T, [](auto Units) {
                   return std::all_of(Units.begin(), Units.end(), [](auto c) {
                       return static_cast<uint32_t>(c) >= First && static_cast<uint32_t>(c) <= Last;
                   });
               });
    }
    // Appends the first part of the key of a text it covers, or the ranks of its weights; says
    // whether every character is plain.
    template <typename TText>
    bool Append(const TText& T, std::vector<unsigned char>& Bytes, bool Ranks = false) const {
        size_t At = Bytes.size();
        Bytes.resize(At + T.size() * sizeof(TWeight::Bytes));
        bool Plain = true;
        VisitUnits(T, [&](auto Units) {
            for (auto c : Units) {
                const TWeight& W = FWeights[static_cast<uint32_t>(c) - First];
                if (Ranks) {
                    Bytes[At] = W.Rank;
                    At += W.Length > 0;
                } else {
                    std::memcpy(Bytes.data() + At, W.Bytes, sizeof W.Bytes);
                    At += W.Length;
                }
                Plain = Plain && W.Plain;
            }
        });
        Bytes.resize(At);
        return Plain;
    }

private:
    static constexpr wchar_t First = 0x20, Last = 0x7e;
    struct TWeight {
        unsigned char Bytes[4] = {};
        unsigned char Length = 0;
        unsigned char Rank = 0;
        bool Plain = false;
        bool SameAs(const TWeight& Other) const {
            return Length == Other.Length && std::equal(Bytes, Bytes + Length, Other.Bytes);
        }
    };
    TWeight FWeights[Last - First + 1];
    bool FUsable = false;
    bool FRankable = false;
};

const TAsciiWeights& AsciiWeights() {
    static const TAsciiWeights Weights;
    return Weights;
}

struct TKeyRef {
    uint64_t Chunk; // eight of the key's bytes, big-endian and padded with zeros, compared as one integer
    const unsigned char* Key;
    uint32_t Length : 31;
    uint32_t Plain : 1; // every character of the text plain: a key shared with another such text means the
                        // same text
    uint32_t Index;
};

// What a key is made of: the system's whole sort key; only its first part; or, for texts all of
// printable ASCII, the ranks of the first part's weights.
enum class TKeyKind { Whole, FirstLevel, Ranks };

// Keys of texts in one block of memory: the whole sort key, or only its first part.
struct TSortKeys {
    std::vector<unsigned char> Bytes;

    // Makes the keys of Texts[First, Last) for Refs[First, Last).
    template <typename TText>
    void Make(const std::vector<TText>& Texts, std::vector<TKeyRef>& Refs, size_t First, size_t Last,
              TKeyKind Kind) {
        const TAsciiWeights* Ascii = Kind == TKeyKind::Whole ? nullptr : &AsciiWeights();
        size_t Units = 0;
        for (size_t i = First; i < Last; ++i)
            Units += Texts[Refs[i].Index].size();
        Bytes.reserve(Units * 2 + (Last - First) * 16);
        std::vector<size_t> Offsets(Last - First + 1);
        std::wstring Wide;
        for (size_t i = First; i < Last; ++i) {
            const TText& T = Texts[Refs[i].Index];
            const size_t At = Bytes.size();
            Offsets[i - First] = At;
            Refs[i].Plain = false;
            // Ranks are made only when every text has been found covered.
            if (Ascii && (Kind == TKeyKind::Ranks || Ascii->Covers(T))) {
                Refs[i].Plain = Ascii->Append(T, Bytes, Kind == TKeyKind::Ranks);
                continue;
            }
            AppendSortKey(WideOf(T, Wide), Bytes);
            if (Kind == TKeyKind::FirstLevel)
                Bytes.resize(At + FirstLevelLength(Bytes.data() + At, Bytes.size() - At));
        }
        Offsets[Last - First] = Bytes.size();
        // Pointers only now that the block no longer moves.
        for (size_t i = First; i < Last; ++i) {
            Refs[i].Key = Bytes.data() + Offsets[i - First];
            Refs[i].Length = static_cast<uint32_t>(Offsets[i - First + 1] - Offsets[i - First]);
        }
    }
};

void LoadChunk(TKeyRef& R, uint32_t Depth) {
    if (Depth + 8 <= R.Length) {
        uint64_t Bytes;
        std::memcpy(&Bytes, R.Key + Depth, 8);
        R.Chunk = __builtin_bswap64(Bytes);
        return;
    }
    R.Chunk = 0;
    for (uint32_t b = Depth; b < Depth + 8; ++b)
        R.Chunk = (R.Chunk << 8) | (b < R.Length ? R.Key[b] : 0);
}

// A run of Refs whose keys are identical: [First, Last).
struct TTie {
    size_t First, Last;
};

// Orders keys as their bytes compare (a shorter key first when it is the other's beginning), eight
// bytes at a time: sorted by the bytes at one depth, then each run that agrees there by the next
// eight. Keys with many bytes in common cost integer compares, not a byte compare from the start each
// time. Identical keys keep the order of their texts; each run of them is told to OnTie.
template <typename TOnTie> void SortKeyRefs(std::vector<TKeyRef>& Refs, TOnTie OnTie) {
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
        // A few keys (often the same address read from several files) are compared whole from here on
        // rather than taken eight bytes a level down to their ends.
        if (Run.Last - Run.First <= 16) {
            const uint32_t Depth = Run.Depth;
            const auto Compare = [Depth](const TKeyRef& A, const TKeyRef& B) {
                const int Bytes =
                    std::memcmp(A.Key + Depth, B.Key + Depth, std::min(A.Length, B.Length) - Depth);
                return Bytes != 0 ? Bytes : (A.Length < B.Length ? -1 : (A.Length > B.Length ? 1 : 0));
            };
            std::sort(First, Last, [&](const TKeyRef& A, const TKeyRef& B) {
                const int Order = Compare(A, B);
                return Order != 0 ? Order < 0 : A.Index < B.Index;
            });
            for (TKeyRef* Tie = First; Tie != Last;) {
                TKeyRef* TieEnd = Tie + 1;
                while (TieEnd != Last && Compare(*Tie, *TieEnd) == 0)
                    ++TieEnd;
                if (TieEnd - Tie > 1)
                    OnTie(TTie{static_cast<size_t>(Tie - Refs.data()),
                               static_cast<size_t>(TieEnd - Refs.data())});
                Tie = TieEnd;
            }
            continue;
        }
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
                TKeyRef* Going =
                    std::stable_partition(Same, End, [&](const TKeyRef& R) { return R.Length <= Next; });
                std::sort(Same, Going, [](const TKeyRef& A, const TKeyRef& B) {
                    return A.Length != B.Length ? A.Length < B.Length : A.Index < B.Index;
                });
                for (TKeyRef* Tie = Same; Tie != Going;) {
                    TKeyRef* TieEnd = Tie + 1;
                    while (TieEnd != Going && TieEnd->Length == Tie->Length)
                        ++TieEnd;
                    if (TieEnd - Tie > 1)
                        OnTie(TTie{static_cast<size_t>(Tie - Refs.data()),
                                   static_cast<size_t>(TieEnd - Refs.data())});
                    Tie = TieEnd;
                }
                if (End - Going > 1)
                    Pending.push_back({static_cast<size_t>(Going - Refs.data()),
                                       static_cast<size_t>(End - Refs.data()), Next});
            }
            Same = End;
        }
    }
}

// Sorts Refs by the keys of their texts, made in two halves (each on its own thread when there are
// many); identical keys keep the order of Refs' indices. Says each run of identical keys to OnTie.
template <typename TText, typename TOnTie>
void SortByKeys(const std::vector<TText>& Texts, std::vector<TKeyRef>& Refs, TKeyKind Kind, TOnTie OnTie) {
    const size_t Half = Refs.size() / 2;
    TSortKeys Low, High;
    if (Refs.size() >= 20000) {
        THelperThread Helper([&] { High.Make(Texts, Refs, Half, Refs.size(), Kind); });
        Low.Make(Texts, Refs, 0, Half, Kind);
        Helper.Join();
    } else {
        Low.Make(Texts, Refs, 0, Half, Kind);
        High.Make(Texts, Refs, Half, Refs.size(), Kind);
    }
    SortKeyRefs(Refs, OnTie);
}

template <typename TText> std::vector<size_t> SortOrder(const std::vector<TText>& Texts) {
    std::vector<TKeyRef> Refs(Texts.size());
    for (size_t i = 0; i < Texts.size(); ++i)
        Refs[i].Index = static_cast<uint32_t>(i);
    // Few texts: by their whole keys. Many: first by the first part of their keys, which for ASCII
    // addresses comes from a table at a fraction of the system's cost; only texts that agree there and
    // may still differ (in case, by hyphens or apostrophes, or beyond ASCII) are then ordered by their
    // whole keys. The same address read from several files is already in reading order. Both ways give
    // exactly the order of the whole keys.
    if (Texts.size() < 2000) {
        SortByKeys(Texts, Refs, TKeyKind::Whole, [](TTie) {});
    } else {
        const TAsciiWeights& Ascii = AsciiWeights();
        const bool AllAscii =
            Ascii.Rankable() &&
            std::all_of(Texts.begin(), Texts.end(), [&](const TText& T) { return Ascii.Covers(T); });
        std::vector<TTie> Undecided;
        SortByKeys(Texts, Refs, AllAscii ? TKeyKind::Ranks : TKeyKind::FirstLevel, [&](TTie Tie) {
            const TKeyRef* const First = Refs.data() + Tie.First;
            const TKeyRef* const Last = Refs.data() + Tie.Last;
            const TText& Text = Texts[First->Index];
            if (!std::all_of(First, Last, [](const TKeyRef& R) { return R.Plain; }) &&
                !std::all_of(First + 1, Last, [&](const TKeyRef& R) { return Texts[R.Index] == Text; }))
                Undecided.push_back(Tie);
        });
        std::vector<TKeyRef> Alike;
        for (const TTie& Tie : Undecided) {
            Alike.assign(Refs.begin() + static_cast<std::ptrdiff_t>(Tie.First),
                         Refs.begin() + static_cast<std::ptrdiff_t>(Tie.Last));
            SortByKeys(Texts, Alike, TKeyKind::Whole, [](TTie) {});
            for (size_t i = 0; i < Alike.size(); ++i)
                Refs[Tie.First + i].Index = Alike[i].Index;
        }
    }
    std::vector<size_t> Order(Texts.size());
    for (size_t i = 0; i < Refs.size(); ++i)
        Order[i] = Refs[i].Index;
    return Order;
}

} // namespace

std::vector<size_t> UrlSortOrder(const std::vector<std::wstring_view>& Texts) {
    return SortOrder(Texts);
}
std::vector<size_t> UrlSortOrder(const std::vector<TUrlText>& Texts) {
    return SortOrder(Texts);
}

#else

int CompareUrlText(std::wstring_view A, std::wstring_view B) {
    return CompareAsciiFold(A, B);
}

namespace {

template <typename TText> std::vector<size_t> SortOrder(const std::vector<TText>& Texts) {
    std::vector<size_t> Order(Texts.size());
    std::iota(Order.begin(), Order.end(), size_t{0});
    std::sort(Order.begin(), Order.end(),
              [&](size_t L, size_t R) { return CompareAsciiFold(Texts[L], Texts[R]) < 0; });
    return Order;
}

} // namespace

std::vector<size_t> UrlSortOrder(const std::vector<std::wstring_view>& Texts) {
    return SortOrder(Texts);
}
std::vector<size_t> UrlSortOrder(const std::vector<TUrlText>& Texts) {
    return SortOrder(Texts);
}

#endif
