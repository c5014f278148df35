// The 64-bit Mersenne Twister. The renewal of the state and the tempering
// of a block of outputs are compiled once per instruction set by Highway
// (foreach_target re-includes this file) and dispatched to the best one the
// processor has: every word of a renewal reads only words that the same
// step does not write, so lanes of a vector renew neighbouring words.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "support/mersenne64.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>
#include <cstring>

#include "support/mersenne64.h"

#ifndef ZOP_SUPPORT_MERSENNE64_CONSTANTS
#define ZOP_SUPPORT_MERSENNE64_CONSTANTS
namespace Zop_math1::mersenne_detail {

constexpr size_t StateSize = 312;
constexpr size_t ShiftSize = 156;
constexpr uint64_t MatrixA = 0xB5026F5AA96619E9u;
constexpr uint64_t UpperMask = ~uint64_t{0} << 31;
constexpr uint64_t LowerMask = ~UpperMask;

// Word i renewed: the upper bit of itself and the lower bits of the word
// after it, and the word `shifted`; the matrix is added when the combined
// word is odd, by a mask, not a branch.
inline uint64_t Renewed(uint64_t word, uint64_t next, uint64_t shifted) {
  const uint64_t y = (word & UpperMask) | (next & LowerMask);
  return shifted ^ (y >> 1) ^ ((0 - (y & 1)) & MatrixA);
}

// ORs `value` (its low `lanes` bits) into the bit array at bit `at`.
inline void PutBits(uint64_t* bits, size_t at, uint64_t value, size_t lanes) {
  const size_t shift = at % 64;
  bits[at / 64] |= value << shift;
  if (shift + lanes > 64) bits[at / 64 + 1] |= value >> (64 - shift);
}

}  // namespace Zop_math1::mersenne_detail
#endif

HWY_BEFORE_NAMESPACE();
namespace Zop_math1::mersenne_detail {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Renews the `count` words from `words` on, word k with shifted[k]: each
// vector reads the word after its last lane before any lane is stored, so
// that word is still the old one.
HWY_INLINE void RenewRange(uint64_t* words, int count, const uint64_t* shifted) {
  const hn::ScalableTag<uint64_t> d;
  const int lanes = static_cast<int>(hn::Lanes(d));
  const auto upper = hn::Set(d, UpperMask), lower = hn::Set(d, LowerMask), matrix = hn::Set(d, MatrixA);
  const auto one = hn::Set(d, 1), zero = hn::Zero(d);
  int k = 0;
  for (; k + lanes <= count; k += lanes) {
    const auto y = hn::Or(hn::And(hn::LoadU(d, words + k), upper), hn::And(hn::LoadU(d, words + k + 1), lower));
    const auto odd = hn::Sub(zero, hn::And(y, one));
    hn::StoreU(hn::Xor(hn::Xor(hn::LoadU(d, shifted + k), hn::ShiftRight<1>(y)), hn::And(odd, matrix)), d,
               words + k);
  }
  for (; k < count; ++k) words[k] = Renewed(words[k], words[k + 1], shifted[k]);
}

// Words 0..155 take the old words 156..311; words 156..310 the renewed
// words 0..154; word 311 the old word 311, the renewed word 0 and 155.
void Twist(uint64_t* state) {
  constexpr int Rest = static_cast<int>(StateSize - ShiftSize);
  RenewRange(state, Rest, state + ShiftSize);
  RenewRange(state + Rest, static_cast<int>(ShiftSize) - 1, state);
  state[StateSize - 1] = Renewed(state[StateSize - 1], state[0], state[ShiftSize - 1]);
}

void BitsBelow(const uint64_t* words, size_t count, uint64_t threshold, uint64_t* bits, size_t at) {
  const hn::ScalableTag<uint64_t> d;
  const hn::RebindToSigned<decltype(d)> di;
  const size_t lanes = hn::Lanes(d);
  // Unsigned order as signed order, with the top bit flipped.
  const auto flip = hn::Set(d, uint64_t{1} << 63);
  const auto limit = hn::BitCast(di, hn::Xor(hn::Set(d, threshold), flip));
  // The bits of the `lanes` outputs from word i on, lowest first.
  const auto below = [&](size_t i) {
    // TMersenneTwister64::Temper, lane by lane.
    auto y = hn::LoadU(d, words + i);
    y = hn::Xor(y, hn::And(hn::ShiftRight<29>(y), hn::Set(d, 0x5555555555555555u)));
    y = hn::Xor(y, hn::And(hn::ShiftLeft<17>(y), hn::Set(d, 0x71D67FFFEDA60000u)));
    y = hn::Xor(y, hn::And(hn::ShiftLeft<37>(y), hn::Set(d, 0xFFF7EEE000000000u)));
    y = hn::Xor(y, hn::ShiftRight<43>(y));
    uint8_t packed[8] = {};
    hn::StoreMaskBits(di, hn::Lt(hn::BitCast(di, hn::Xor(y, flip)), limit), packed);
    uint64_t value = 0;
    std::memcpy(&value, packed, sizeof value);
    return value;
  };
  size_t i = 0;
  // 64 outputs gathered in a register, then put at once: putting each
  // vector's bits would chain every step through the same word in memory.
  if (64 % lanes == 0)
    for (; i + 64 <= count; i += 64) {
      uint64_t value = 0;
      for (size_t j = 0; j < 64; j += lanes) value |= below(i + j) << j;
      PutBits(bits, at + i, value, 64);
    }
  for (; i + lanes <= count; i += lanes) PutBits(bits, at + i, below(i), lanes);
  for (; i < count; ++i) PutBits(bits, at + i, uint64_t{TMersenneTwister64::Temper(words[i]) < threshold}, 1);
}

}  // namespace HWY_NAMESPACE
}  // namespace Zop_math1::mersenne_detail
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace Zop_math1 {

namespace mersenne_detail {
HWY_EXPORT(Twist);
HWY_EXPORT(BitsBelow);
void TwistBest(uint64_t* state) { HWY_DYNAMIC_DISPATCH(Twist)(state); }
void BitsBelowBest(const uint64_t* words, size_t count, uint64_t threshold, uint64_t* bits, size_t at) {
  HWY_DYNAMIC_DISPATCH(BitsBelow)(words, count, threshold, bits, at);
}
}  // namespace mersenne_detail

TMersenneTwister64::TMersenneTwister64(uint64_t seed) {
  FState[0] = seed;
  for (size_t i = 1; i < StateSize; ++i)
    FState[i] = 6364136223846793005u * (FState[i - 1] ^ (FState[i - 1] >> 62)) + i;
}

void TMersenneTwister64::Twist() {
  mersenne_detail::TwistBest(FState.data());
  FNext = 0;
}

void TMersenneTwister64::BitsBelow(uint64_t threshold, size_t count, uint64_t* bits) {
  std::fill_n(bits, (count + 63) / 64, uint64_t{0});
  for (size_t done = 0; done < count;) {
    if (FNext == StateSize) Twist();
    const size_t take = std::min(StateSize - FNext, count - done);
    mersenne_detail::BitsBelowBest(FState.data() + FNext, take, threshold, bits, done);
    FNext += take;
    done += take;
  }
}

}  // namespace Zop_math1
#endif
