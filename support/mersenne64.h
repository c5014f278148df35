// The 64-bit Mersenne Twister: the engine and the outputs of
// std::mt19937_64, with the state renewed a block of 312 numbers at a time
// without a branch on the random bits, so that the long series of random
// decisions the landmark layer takes on each paint costs a few
// instructions a number.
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

  friend bool operator==(const TMersenneTwister64&, const TMersenneTwister64&) = default;

 private:
  static constexpr size_t StateSize = 312;

  static result_type Temper(uint64_t y) {
    y ^= (y >> 29) & 0x5555555555555555u;
    y ^= (y << 17) & 0x71D67FFFEDA60000u;
    y ^= (y << 37) & 0xFFF7EEE000000000u;
    return y ^ (y >> 43);
  }
  // The next 312 words of the state.
  void Twist();

  std::array<uint64_t, StateSize> FState;
  size_t FNext = StateSize;  // the next word to temper; StateSize: the state is used up
};

}  // namespace Zop_math1
