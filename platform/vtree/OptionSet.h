/*
 * Stores a set of enumeration members as one integer, so that testing, adding and combining are
 * single bit operations. Members with ordinals 0 and 3 give 1 | 8 = 9. The operators read as set
 * arithmetic: + is union, - is difference, * is intersection.
 */
#pragma once

#include <cstdint>
#include <initializer_list>

namespace vtree {

// A small set of enumeration members, one bit per ordinal, the way the option sets are read and written.
template <typename E, typename Bits = std::uint32_t> class TOptionSet {
  public:
    constexpr TOptionSet() = default;
    constexpr TOptionSet(std::initializer_list<E> members) {
        for (E m : members)
            FBits |= Bit(m);
    }
    // Takes the bits as they are, including those that match no member.
    static constexpr TOptionSet FromBits(Bits bits) {
        TOptionSet s;
        s.FBits = bits;
        return s;
    }
    constexpr bool Contains(E m) const { return (FBits & Bit(m)) != 0; }
    constexpr void Include(E m) { FBits |= Bit(m); }
    constexpr void Exclude(E m) { FBits &= static_cast<Bits>(~Bit(m)); }
    constexpr Bits ToBits() const { return FBits; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr TOptionSet operator+(TOptionSet o) const { return FromBits(FBits | o.FBits); }
    constexpr TOptionSet operator-(TOptionSet o) const {
        return FromBits(FBits & static_cast<Bits>(~o.FBits));
    }
    constexpr TOptionSet operator*(TOptionSet o) const { return FromBits(FBits & o.FBits); }
    constexpr bool operator==(const TOptionSet&) const = default;

  private:
    // The ordinal must be smaller than the number of bits in Bits, 32 by default; a wider
    // enumeration needs a wider type.
    static constexpr Bits Bit(E m) { return static_cast<Bits>(Bits(1) << static_cast<unsigned>(m)); }
    Bits FBits = 0;
};

} // namespace vtree
