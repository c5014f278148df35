// The atlas as a screen shows it: the command panel with its glyphs and the
// selector, the coarse map of a shelf of three shrunk to fit, and the
// outlines of the two finer maps over it.
#include <gtest/gtest.h>

#include "tests/common/golden.h"
#include "atlas_shelf.h"
#include "platform/controls/application.h"
#include "platform/graphics/canvas.h"

namespace {

TEST(AtlasGolden, CoarseMapWithTheOutlinesOfTheFinerOnes) {
  atlas_test::ThreeMaps maps;
  Zop_geoatlas::TGeoAtlas atlas(nullptr);
  maps.RegisterAll(atlas);
  ASSERT_TRUE(atlas.SelectMap(1));
  // Outlines follow the view's magnification.
  atlas.CurrentMap().SetMagnification(0.35);
  atlas.SetMapOutlineColor(0x0000FF);
  Zop_platform::Application().ProcessMessages();

  Zop_platform::TBitmap screen(atlas.Width(), atlas.Height());
  atlas.PaintTo(screen.Canvas(), 0, 0);
  EXPECT_TRUE(zop_test::MatchesGolden(screen, ZOP_TEST_DIR "/golden", "atlas-outlines"));

  // Without outlines the map differs exactly where they were drawn.
  atlas.SetMapOutlineVisible(false);
  Zop_platform::TBitmap plain(atlas.Width(), atlas.Height());
  atlas.PaintTo(plain.Canvas(), 0, 0);
  int32_t red = 0;
  for (int32_t y = 0; y < screen.Height(); ++y)
    for (int32_t x = 0; x < screen.Width(); ++x)
      if (screen.Canvas().Pixels(x, y) != plain.Canvas().Pixels(x, y)) {
        ++red;
        EXPECT_EQ(screen.Canvas().Pixels(x, y) & 0xFFFFFF, 0x0000FFu) << x << ", " << y;
      }
  EXPECT_GT(red, 400);
}

}  // namespace
