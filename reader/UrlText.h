#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

// A UTF-16 code unit as an address store keeps it: wchar_t where that is 16 bits (Windows), char16_t
// elsewhere.
using TWideUnit = std::conditional_t<sizeof(wchar_t) == 2, wchar_t, char16_t>;

// The UTF-16 text of an address, where a store keeps it: a byte a unit when every unit is below U+0100
// (plain ASCII and Latin-1, nearly every address), two bytes a unit otherwise. Which of the two is kept
// changes nothing in what the text is: its size, its units and their order are those of the UTF-16 text.
class TUrlText {
  public:
    using TNarrow = std::basic_string_view<unsigned char>;
    using TWide = std::basic_string_view<TWideUnit>;

    TUrlText() = default;
    TUrlText(const unsigned char* Bytes, size_t Size)
        : FData(Bytes), FSize(static_cast<uint32_t>(Size)), FNarrow(true) {}
    TUrlText(const TWideUnit* Units, size_t Size)
        : FData(Units), FSize(static_cast<uint32_t>(Size)), FNarrow(false) {}

    size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }
    // Whether the units are kept a byte each.
    bool Narrow() const { return FNarrow; }
    TNarrow Bytes() const { return {static_cast<const unsigned char*>(FData), FSize}; }
    TWide Units() const { return {static_cast<const TWideUnit*>(FData), FSize}; }
    uint32_t operator[](size_t i) const { return FNarrow ? Bytes()[i] : static_cast<uint32_t>(Units()[i]); }

    // Calls Use with the units as a view of bytes or of wide units, and gives back what it returns.
    template <typename TUse> decltype(auto) Visit(TUse&& Use) const {
        return FNarrow ? Use(Bytes()) : Use(Units());
    }

    TUrlText substr(size_t Position, size_t Count = std::wstring_view::npos) const {
        Position = std::min<size_t>(Position, FSize);
        Count = std::min<size_t>(Count, FSize - Position);
        return FNarrow ? TUrlText(Bytes().data() + Position, Count)
                       : TUrlText(Units().data() + Position, Count);
    }

    // The units as wide text.
    std::wstring Wide() const {
        return Visit([](auto Units) { return std::wstring(Units.begin(), Units.end()); });
    }
    explicit operator std::wstring() const { return Wide(); }
    // The units as a view of wide text: the text itself where it is kept in wide units of wchar_t's
    // size, a copy made in Buffer otherwise. Valid while both are.
    std::wstring_view View(std::wstring& Buffer) const {
        if constexpr (std::is_same_v<TWideUnit, wchar_t>)
            if (!FNarrow)
                return {static_cast<const wchar_t*>(FData), FSize};
        Buffer = Wide();
        return Buffer;
    }

    // Unit by unit, a text before any longer one it begins.
    friend int Compare(const TUrlText& A, const TUrlText& B) {
        if (A.FNarrow && B.FNarrow) {
            const uint32_t Shorter = std::min(A.FSize, B.FSize);
            const int Order = Shorter ? std::memcmp(A.FData, B.FData, Shorter) : 0;
            if (Order != 0)
                return Order < 0 ? -1 : 1;
        } else {
            const size_t Shorter = std::min(A.FSize, B.FSize);
            for (size_t i = 0; i < Shorter; ++i)
                if (A[i] != B[i])
                    return A[i] < B[i] ? -1 : 1;
        }
        return A.FSize < B.FSize ? -1 : (A.FSize > B.FSize ? 1 : 0);
    }
    friend bool operator==(const TUrlText& A, const TUrlText& B) {
        return A.FSize == B.FSize && Compare(A, B) == 0;
    }
    friend bool operator<(const TUrlText& A, const TUrlText& B) { return Compare(A, B) < 0; }
    friend bool operator==(const TUrlText& A, std::wstring_view B) {
        return A.Visit([B](auto Units) {
            return Units.size() == B.size() &&
                   std::equal(Units.begin(), Units.end(), B.begin(), [](auto a, wchar_t b) {
                       return static_cast<uint32_t>(a) == static_cast<uint32_t>(b);
                   });
        });
    }

  private:
    const void* FData = nullptr;
    uint32_t FSize = 0;
    bool FNarrow = true;
};
