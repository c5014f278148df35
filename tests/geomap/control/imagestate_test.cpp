// The map image state: bitmap, size and cache move together, and copies
// are deep.
#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "geomap/control/erevuv.h"
#include "geomap/control/imagestate.h"
#include "geomap/control/landmarkstore.h"

namespace {

using Zop_geomap::DEreVuv;
using Zop_geomap::TLandMarkStore;
using Zop_geomap::TMapImageState;
using Zop_platform::TBitmap;

// Callers cannot change the image behind the control's back.
static_assert(std::is_same_v<decltype(std::declval<DEreVuv&>().MapBitmap()), const TBitmap&>);

// An image state with a valid cache built at magnification 0.5.
TMapImageState WithCache() {
  TMapImageState s;
  s.SetBitmap(TBitmap(40, 30));
  // Shrinking the cache to 20 x 15 (half of the 40 x 30 bitmap) and setting FCacheMag to 0.5 gives
  // a cache that agrees with the pixels, so a later reset of FCacheMag to 0.0 is visible.
  s.FCache.FImgCache->SetSize(20, 15);
  s.FCache.FCacheMag = 0.5;
  return s;
}

TEST(MapImageState, ANewBitmapBringsItsSizeAndInvalidatesTheCache) {
  TMapImageState s = WithCache();
  s.SetName("a.bmp");
  // Replacing the 40 x 30 bitmap with a 70 x 50 one must move Width and Height along with it and
  // drop FCacheMag from 0.5 to 0.0, while the name set just before stays.
  s.SetBitmap(TBitmap(70, 50));
  EXPECT_EQ(s.Width(), 70);
  EXPECT_EQ(s.Height(), 50);
  EXPECT_EQ(s.Bitmap().Width(), 70);
  EXPECT_EQ(s.Bitmap().Height(), 50);
  EXPECT_EQ(s.FCache.FCacheMag, 0.0);
  EXPECT_EQ(s.Name(), "a.bmp") << "the name is not the bitmap's business";
}

TEST(MapImageState, UnloadLeavesNoImageInUseButKeepsThePixelsAndTheCache) {
  TMapImageState s = WithCache();
  s.SetName("a.bmp");
  // Unload clears the name and reports a 0 x 0 image, yet Bitmap() still reports width 40 and
  // FCacheMag stays 0.5, since the pixels the cache was scaled from are unchanged.
  s.Unload();
  EXPECT_EQ(s.Name(), "");
  EXPECT_EQ(s.Width(), 0);
  EXPECT_EQ(s.Height(), 0);
  EXPECT_EQ(s.Bitmap().Width(), 40);
  EXPECT_EQ(s.FCache.FCacheMag, 0.5) << "the cache still matches the pixels";
}

TEST(MapImageState, CopiesOwnTheirBitmaps) {
  TMapImageState a = WithCache();
  // Marking a pixel before the copy lets the check on b show that pixels are copied, not just
  // sizes.
  a.SourceCanvas().SetPixels(1, 2, 0x123456);
  TMapImageState b = a;
  // After the copy, a's bitmap and cache are both resized; b must still show width 40, cache width
  // 20, magnification 0.5 and format pf15bit, which a shared bitmap or cache would not.
  a.SetBitmap(TBitmap(5, 5));
  a.FCache.FImgCache->SetSize(1, 1);
  EXPECT_EQ(b.Width(), 40);
  EXPECT_EQ(b.SourceCanvas().Pixels(1, 2), 0x123456u);
  EXPECT_EQ(b.FCache.FImgCache->Width(), 20);
  EXPECT_EQ(b.FCache.FCacheMag, 0.5);
  EXPECT_EQ(b.FCache.FImgCache->PixelFormat(), Zop_platform::pf15bit);
}

TEST(LandMarkStore, ACopyTakesTheLandmarksInUseInWholeSteps) {
  struct Case {
    size_t sourceSlots;
    int32_t inUse;
    size_t copiedSlots;
  };
  // Each case gives source slots, landmarks in use and the expected slots of the copy: the in-use
  // count rounded up to a whole 1000, with 1000 for none, so 1001 gives 2000 and 2500 gives 3000.
  const Case cases[] = {{1000, 0, 1000}, {5000, 1000, 1000}, {5000, 1001, 2000}, {3000, 2500, 3000}};
  for (const Case& c : cases) {
    TLandMarkStore src;
    src.ResizeStorage(static_cast<int32_t>(c.sourceSlots));
    std::vector<Zop_geomap::TLandMark> inUse(static_cast<size_t>(c.inUse));
    // Only the last landmark in use is tagged, so the check on the copy proves that it reached the
    // final entry.
    if (c.inUse > 0) inUse.back().Tag = 9;
    src.AppendLandMarks(inUse);
    ASSERT_EQ(src.Capacity(), static_cast<int32_t>(c.sourceSlots));
    TLandMarkStore dst;
    // The target starts with 4000 slots, so the expected counts show that assignment sets the
    // capacity from the source instead of keeping the target's.
    dst.ResizeStorage(4000);
    dst = src;
    EXPECT_EQ(static_cast<size_t>(dst.Capacity()), c.copiedSlots) << c.inUse;
    EXPECT_EQ(dst.NumLandMarks(), c.inUse);
    if (c.inUse > 0) {
      EXPECT_EQ(dst.Entries()[static_cast<size_t>(c.inUse - 1)].Tag, 9);
    }
  }
}

}  // namespace
