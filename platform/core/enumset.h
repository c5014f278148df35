// TEnumSet: a small set of the values of an unscoped enumeration (at most
// 32 values, ordinals 0..31), used for shift states, component states and
// the like: `Shift.Contains(ssCtrl)` reads as "ssCtrl in Shift".
#pragma once

#include <cstdint>
#include <initializer_list>

namespace Zop_platform {

template <typename E>
class TEnumSet {
 public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> values) {
    for (E v : values) FBits |= Bit(v);
  }

  constexpr bool Contains(E v) const { return (FBits & Bit(v)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr void Include(E v) { FBits |= Bit(v); }
  constexpr void Exclude(E v) { FBits &= ~Bit(v); }
  constexpr uint32_t Bits() const { return FBits; }

  constexpr TEnumSet operator+(TEnumSet o) const { return FromBits(FBits | o.FBits); }
  constexpr TEnumSet operator-(TEnumSet o) const { return FromBits(FBits & ~o.FBits); }
  constexpr TEnumSet operator*(TEnumSet o) const { return FromBits(FBits & o.FBits); }
  constexpr TEnumSet operator+(E v) const { return FromBits(FBits | Bit(v)); }
  constexpr TEnumSet operator-(E v) const { return FromBits(FBits & ~Bit(v)); }
  constexpr bool operator==(const TEnumSet&) const = default;

  static constexpr TEnumSet FromBits(uint32_t bits) {
    TEnumSet s;
    s.FBits = bits;
    return s;
  }

 private:
  static constexpr uint32_t Bit(E v) { return uint32_t{1} << static_cast<unsigned>(v); }
  uint32_t FBits = 0;
};

}  // namespace Zop_platform
