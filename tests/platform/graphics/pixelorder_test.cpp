// The opaque XRGB order of the pixels against their channels read one by
// one, over lengths round every vector width, unaligned starts and every
// instruction set.
#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/graphics/pixelorder.h"

namespace Zop_platform {
namespace {

// The rule the conversion must meet: alpha is always 0xFF and red and blue swap places, so
// 0x7F123456 becomes 0xFF563412, as the case table below also lists.
uint32_t Expected(TColor c) {
  return 0xFF000000u | uint32_t{GetRValue(c)} << 16 | uint32_t{GetGValue(c)} << 8 | GetBValue(c);
}

void CheckLengthsAndStarts(uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<TColor> src(200);
  // Random top bytes check that the conversion ignores whatever the input carries there.
  for (TColor& c : src) c = static_cast<TColor>(rng());  // the top byte too
  for (size_t start = 0; start < 4; ++start)
    for (size_t count = 0; count <= 140; ++count) {
      // One guard word sits on each side of the output; if either still holds 0x12345678
      // afterwards, nothing was written before or past count.
      std::vector<uint32_t> dst(count + 2, 0x12345678u);
      ToOpaqueXrgb(src.data() + start, dst.data() + 1, count);
      ASSERT_EQ(dst.front(), 0x12345678u) << count;
      ASSERT_EQ(dst.back(), 0x12345678u) << count;
      for (size_t i = 0; i < count; ++i)
        ASSERT_EQ(dst[i + 1], Expected(src[start + i])) << "pixel " << i << " of " << count << " from " << start;
    }
}

TEST(PixelOrder, RedAndBlueChangePlacesAndTheTopByteIsOpaque) {
  const TColor cases[][2] = {{0x00000000, 0xFF000000}, {0x000000FF, 0xFFFF0000}, {0x0000FF00, 0xFF00FF00},
                             {0x00FF0000, 0xFF0000FF}, {0x7F123456, 0xFF563412}, {0xFFFFFFFF, 0xFFFFFFFF}};
  for (const auto& [pixel, expected] : cases) {
    uint32_t out = 0;
    ToOpaqueXrgb(&pixel, &out, 1);
    EXPECT_EQ(out, expected) << std::hex << pixel;
  }
}

TEST(PixelOrder, EveryLengthAndStartOnEveryInstructionSet) {
  // ASSERTs inside CheckLengthsAndStarts only leave that helper, so HasFatalFailure stops the loop
  // at the first failing target; selection is reset to 0 before that check.
  for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
    SCOPED_TRACE(hwy::TargetName(target));
    hwy::SetSupportedTargetsForTest(target);
    CheckLengthsAndStarts(static_cast<uint32_t>(target));
    hwy::SetSupportedTargetsForTest(0);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace Zop_platform
