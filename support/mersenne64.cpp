// The 64-bit Mersenne Twister.
#include "support/mersenne64.h"

namespace Zop_math1 {

namespace {

constexpr size_t ShiftSize = 156;
constexpr uint64_t MatrixA = 0xB5026F5AA96619E9u;
constexpr uint64_t UpperMask = ~uint64_t{0} << 31;
constexpr uint64_t LowerMask = ~UpperMask;

}  // namespace

TMersenneTwister64::TMersenneTwister64(uint64_t seed) {
  FState[0] = seed;
  for (size_t i = 1; i < StateSize; ++i)
    FState[i] = 6364136223846793005u * (FState[i - 1] ^ (FState[i - 1] >> 62)) + i;
}

void TMersenneTwister64::Twist() {
  // Word i takes the upper bit of itself and the lower bits of word i + 1,
  // and word i + 156 (already renewed once that lies beyond the end); the
  // matrix is added when the combined word is odd, by a mask, not a branch.
  const auto renewed = [this](size_t i, size_t next, size_t shifted) {
    const uint64_t y = (FState[i] & UpperMask) | (FState[next] & LowerMask);
    FState[i] = FState[shifted] ^ (y >> 1) ^ ((0 - (y & 1)) & MatrixA);
  };
  size_t i = 0;
  for (; i < StateSize - ShiftSize; ++i) renewed(i, i + 1, i + ShiftSize);
  for (; i < StateSize - 1; ++i) renewed(i, i + 1, i + ShiftSize - StateSize);
  renewed(StateSize - 1, 0, ShiftSize - 1);
  FNext = 0;
}

}  // namespace Zop_math1
