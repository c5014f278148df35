// The 64-bit Mersenne Twister's vector steps, on every instruction set
// compiled in that this machine runs: the outputs of std::mt19937_64, and
// the bulk comparisons equal to comparing its outputs one by one, from any
// position in the state and for any count, with the generator left where
// as many single outputs leave it.
#include "support/mersenne64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>
#include <stdexcept>
#include <vector>

#include "support/math1.h"
#include "tests/common/vectortargets.h"

using Zop_math1::TMersenneTwister64;

using zop_test::ForEachVectorTarget;

TEST(MersenneTwister64Vectors, RenewTheStateAsTheStandardEngine) {
  ForEachVectorTarget([] {
    for (const uint64_t seed : {uint64_t{5489}, uint64_t{0x5EED1234u}, ~uint64_t{0}}) {
      std::mt19937_64 standard(seed);
      TMersenneTwister64 ours(seed);
      for (int i = 0; i < 3 * 312 + 5; ++i) ASSERT_EQ(ours(), standard()) << "seed " << seed << ", output " << i;
    }
  });
}

TEST(MersenneTwister64Vectors, BitsBelowCompareTheOutputsOneByOne) {
  // Thresholds at the ends and in between; starts at every kind of place in
  // a block of 312; counts across word and block boundaries.
  const uint64_t thresholds[] = {0, 1, uint64_t{1} << 63, 0x3333333333333333u, ~uint64_t{0}};
  const size_t starts[] = {0, 1, 7, 311, 312, 500};
  const size_t counts[] = {0, 1, 5, 63, 64, 65, 311, 312, 313, 1000};
  ForEachVectorTarget([&] {
    for (const uint64_t threshold : thresholds)
      for (const size_t start : starts)
        for (const size_t count : counts) {
          TMersenneTwister64 ours(0x5EED1234u), single(0x5EED1234u);
          std::mt19937_64 standard(0x5EED1234u);
          for (size_t i = 0; i < start; ++i) ours(), single(), standard();
          std::vector<uint64_t> bits((count + 63) / 64 + 1, ~uint64_t{0});
          ours.BitsBelow(threshold, count, bits.data());
          for (size_t k = 0; k < count; ++k) {
            single();
            ASSERT_EQ((bits[k / 64] >> (k % 64)) & 1, uint64_t{standard() < threshold})
                << "threshold " << threshold << ", start " << start << ", count " << count << ", bit " << k;
          }
          if (count % 64 != 0) {
            EXPECT_EQ(bits[count / 64] >> (count % 64), 0u) << "bits beyond the count";
          }
          EXPECT_EQ(bits.back(), ~uint64_t{0}) << "the word after the bits is left alone";
          EXPECT_TRUE(ours == single) << "start " << start << ", count " << count;
        }
  });
}

TEST(MersenneTwister64Vectors, RandomBitsAreTheSeriesOfSingleDecisions) {
  ForEachVectorTarget([] {
    for (const double p : {0.3, 0.2, 0.999, 1.0, 0.0}) {
      const TMersenneTwister64 saved = Zop_math1::BRandomGenerator();
      std::vector<bool> single(777);
      for (size_t k = 0; k < single.size(); ++k) single[k] = Zop_math1::BRandom(p);
      const TMersenneTwister64 afterSingle = Zop_math1::BRandomGenerator();
      Zop_math1::BRandomGenerator() = saved;
      std::vector<uint64_t> bits(13, 0x5555);
      Zop_math1::BRandomBits(p, single.size(), bits);
      for (size_t k = 0; k < single.size(); ++k)
        ASSERT_EQ(((bits[k / 64] >> (k % 64)) & 1) != 0, single[k]) << "p " << p << ", decision " << k;
      EXPECT_EQ(bits[12] >> (777 % 64), 0u) << "p " << p;
      EXPECT_TRUE(Zop_math1::BRandomGenerator() == afterSingle) << "p " << p;
    }
  });
  std::vector<uint64_t> tooFew(1);
  EXPECT_THROW(Zop_math1::BRandomBits(0.5, 65, tooFew), std::invalid_argument);
}
