// The boxes of a landmark: every pixel a symbol sets lies in its box (the
// symbols drawn on a bitmap are the oracle), and the caption goes where the
// landmark layer's alignment rule puts it.
#include "geomap/landmarks/landmarkboxes.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "geomap/landmarks/symbols.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

using namespace Zop_geomap;

namespace {

TEST(LandMarkBoxes, EverySymbolPixelLiesInTheSymbolBox) {
  constexpr int32_t side = 161, c = 80;
  for (int kind = 0; kind <= lmUserDef + 1; ++kind)
    for (const bool transparent : {false, true})
      for (const int32_t size : {0, 1, 3, 7, 20, -5})
        for (const int32_t direction : {0, 33, 90, 200, -45})
          for (const int32_t length : {0, 15, 40}) {
            Zop_platform::TBitmap bmp(side, side);
            Zop_platform::TCanvas canvas(bmp);
            canvas.Brush().SetColor(0x123456);
            canvas.FillRect({0, 0, side, side});
            const auto k = static_cast<TLandMarkElement>(kind);
            DrawLandMarkSymbolOnCanvas(canvas, c, c, k, 0x0000FF, 0xFFFFFF, size, direction, length, transparent);
            TSymbolProperties sp;
            sp.Kind = k;
            sp.Size = size;
            sp.Direction = direction;
            sp.Length = length;
            sp.Transparent = transparent;
            const TLayoutBox box = BoxAt(SymbolBox(sp), c, c);
            for (int32_t y = 0; y < side; ++y)
              for (int32_t x = 0; x < side; ++x)
                if (bmp.ScanLine(y)[x] != 0x123456) {
                  ASSERT_TRUE(x >= box.X0 && x < box.X1 && y >= box.Y0 && y < box.Y1)
                      << "kind " << kind << " size " << size << " direction " << direction << " length " << length
                      << " pixel " << x << "," << y;
                }
          }
}

TEST(LandMarkBoxes, CaptionFollowsTheAlignmentRule) {
  struct Case {
    Zop_platform::TAlignment h;
    Zop_zopbase::TVerticalAlignment v;
    int32_t dx, dy;
    int64_t x, y;  // TextOut's point for a text of 41 x 15 pixels (halves 20, 7)
  };
  const Case cases[] = {
      {Zop_platform::taLeftJustify, Zop_zopbase::vaTop, 0, 0, 0, 0},
      {Zop_platform::taCenter, Zop_zopbase::vaCenter, 5, -3, 5 - 20, -3 - 7},
      {Zop_platform::taRightJustify, Zop_zopbase::vaBottom, 0, 0, -40, -14},
  };
  for (const Case& k : cases) {
    TLMTextProperties caption;
    caption.HAlignment = k.h;
    caption.VAlignment = k.v;
    caption.dx = k.dx;
    caption.dy = k.dy;
    const TCaptionGeometry g = CaptionGeometry(caption, 41, 15);
    EXPECT_EQ(g.OriginX, k.x);
    EXPECT_EQ(g.OriginY, k.y);
    EXPECT_EQ(g.Box, (TLayoutBox{static_cast<int32_t>(k.x), static_cast<int32_t>(k.y), static_cast<int32_t>(k.x) + 41, static_cast<int32_t>(k.y) + 15}));
  }
  // Turned a quarter counter-clockwise the text runs upwards from its point.
  TLMTextProperties up;
  up.Direction = 90;
  const TCaptionGeometry g = CaptionGeometry(up, 41, 15);
  EXPECT_LE(g.Box.Y0, -41);
  EXPECT_GE(g.Box.X1, 15);
  EXPECT_LE(g.Box.Y1, 2);
  EXPECT_GE(g.Box.X0, -2);
}

}  // namespace
