// The 64-bit Mersenne Twister: the engine and the outputs of
// std::mt19937_64, with the state renewed a block of 312 numbers at a time
// in vector steps without a branch on the random bits, and long series of
// comparisons drawn in bulk, so that the random decisions the landmark
// layer takes on each paint cost a fraction of an instruction each.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Zop_math1 {

class TMersenneTwister64 {
 public:
  using result_type = uint64_t;
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return ~uint64_t{0}; }

  explicit TMersenneTwister64(uint64_t seed);

  result_type operator()() {
    if (FNext == StateSize) Twist();
    return Temper(FState[FNext++]);
  }

  // Bit k % 64 of bits[k / 64], for k < count, := whether the k-th next
  // output lies below `threshold`; the bits of the last word beyond count
  // are cleared. The generator moves on by count outputs, as count calls
  // would move it. `bits` holds at least (count + 63) / 64 words.
  void BitsBelow(uint64_t threshold, size_t count, uint64_t* bits);

  friend bool operator==(const TMersenneTwister64&, const TMersenneTwister64&) = default;

  // The output of a state word.
  static result_type Temper(uint64_t y) {
    y ^= (y >> 29) & 0x5555555555555555u;
    y ^= (y << 17) & 0x71D67FFFEDA60000u;
    y ^= (y << 37) & 0xFFF7EEE000000000u;
    return y ^ (y >> 43);
  }

 private:
  static constexpr size_t StateSize = 312;

  // The next 312 words of the state.
  void Twist();

  std::array<uint64_t, StateSize> FState;
  size_t FNext = StateSize;  // the next word to temper; StateSize: the state is used up
};

}  // namespace Zop_math1
