// Landmark symbols: every kind opaque and transparent against golden
// images, and the shapes' defining pixels checked one by one.
#include "geomap/landmarks/symbols.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include "tests/common/golden.h"

using namespace Zop_geomap;
using Zop_platform::TBitmap;
using Zop_platform::TCanvas;

namespace {

constexpr TColor Fg = 0x0000C0;  // dark red
constexpr TColor Bg = 0xFFFFFF;  // white
constexpr TColor Paper1 = 0xD8E8F0, Paper2 = 0xB8D0E0;  // checkerboard, so that fills and gaps show

const std::filesystem::path GoldenDir = std::filesystem::path(ZOP_TEST_DIR) / "golden";

void FillCheckerboard(TBitmap& bmp) {
  for (int32_t y = 0; y < bmp.Height(); ++y)
    for (int32_t x = 0; x < bmp.Width(); ++x) bmp.ScanLine(y)[x] = ((x / 4 + y / 4) % 2) ? Paper2 : Paper1;
}

TColor Pixel(const TBitmap& bmp, int32_t x, int32_t y) { return bmp.ScanLine(y)[x] & 0xFFFFFF; }

// ------------------------------------------------------------ golden images

// One sheet per kind: two rows (half-size 6 and arrow length 14; half-size
// 9 and arrow length 18), in each row the symbol opaque and transparent,
// each in two directions.
class SymbolSheet : public ::testing::TestWithParam<TLandMarkElement> {};

TEST_P(SymbolSheet, MatchesGoldenImage) {
  constexpr int32_t Cell = 48;
  struct Row {
    int32_t Size, Length, Dir1, Dir2;
  };
  constexpr Row Rows[] = {{6, 14, 0, 30}, {9, 18, 135, 250}};
  TBitmap bmp(4 * Cell, 2 * Cell);
  FillCheckerboard(bmp);
  TCanvas& canvas = bmp.Canvas();
  for (int32_t r = 0; r < 2; ++r) {
    const Row& row = Rows[r];
    const int32_t cy = r * Cell + Cell / 2;
    const std::pair<int32_t, bool> cells[] = {
        {row.Dir1, false}, {row.Dir2, false}, {row.Dir1, true}, {row.Dir2, true}};
    for (int32_t c = 0; c < 4; ++c)
      DrawLandMarkSymbolOnCanvas(canvas, c * Cell + Cell / 2, cy, GetParam(), Fg, Bg, row.Size, cells[c].first,
                                 row.Length, cells[c].second);
  }
  EXPECT_TRUE(zop_test::MatchesGolden(bmp, GoldenDir, "symbol-" + std::string(LMTypeNames[GetParam()])));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SymbolSheet,
                         ::testing::Values(lmPlus, lmSquare, lmTriangle, lmCircle, lmArrowFrom, lmArrowTo,
                                           lmCrossBox, lmSpade, lmCross, lmUserDef),
                         [](const auto& info) {
                           std::string n(LMTypeNames[info.param]);
                           n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                           return n;
                         });

// ------------------------------------------------------------ defining pixels

// Draws one symbol on a blank 41 x 41 sheet centred at (20, 20) and
// returns the set of pixels it changed.
struct Drawn {
  TBitmap Bmp{41, 41};
  std::set<std::pair<int32_t, int32_t>> Changed;
  Drawn(TLandMarkElement kind, int32_t size, int32_t direction, int32_t length, bool transparent) {
    FillCheckerboard(Bmp);
    TBitmap before;
    before.Assign(Bmp);
    DrawLandMarkSymbolOnCanvas(Bmp.Canvas(), 20, 20, kind, Fg, Bg, size, direction, length, transparent);
    for (int32_t y = 0; y < 41; ++y)
      for (int32_t x = 0; x < 41; ++x)
        if (Pixel(Bmp, x, y) != Pixel(before, x, y)) Changed.insert({x, y});
  }
  bool Has(TColor c, int32_t x, int32_t y) const { return Pixel(Bmp, x, y) == c; }
};

TEST(Symbols, OpaquePlusIsACrossInAOnePixelHalo) {
  // The cross of half-size 3: x = 20, y = 17..23 and y = 20, x = 17..23.
  const Drawn plus(lmPlus, 3, 0, 0, false);
  auto onCross = [](int32_t x, int32_t y) {
    return (x == 20 && y >= 17 && y <= 23) || (y == 20 && x >= 17 && x <= 23);
  };
  for (int32_t y = 0; y < 41; ++y)
    for (int32_t x = 0; x < 41; ++x) {
      bool nextToCross = false;
      for (int32_t i = -1; i <= 1; ++i)
        for (int32_t j = -1; j <= 1; ++j) nextToCross = nextToCross || onCross(x + i, y + j);
      SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
      if (onCross(x, y))
        EXPECT_TRUE(plus.Has(Fg, x, y));
      else if (nextToCross)
        EXPECT_TRUE(plus.Has(Bg, x, y));
      else
        EXPECT_FALSE(plus.Changed.count({x, y}));
    }
}

TEST(Symbols, TransparentCircleLeavesItsInsideAlone) {
  const Drawn transparent(lmCircle, 8, 0, 0, true);
  const Drawn opaque(lmCircle, 8, 0, 0, false);
  for (int32_t y = 0; y < 41; ++y)
    for (int32_t x = 0; x < 41; ++x) {
      const int32_t r2 = (x - 20) * (x - 20) + (y - 20) * (y - 20);
      if (r2 > 5 * 5) continue;
      EXPECT_FALSE(transparent.Changed.count({x, y})) << x << ", " << y;
      EXPECT_TRUE(opaque.Has(Bg, x, y)) << x << ", " << y;
    }
  for (const auto& [x, y] : transparent.Changed) EXPECT_TRUE(transparent.Has(Fg, x, y));
  EXPECT_TRUE(transparent.Has(Fg, 20, 12));  // the top of the outline
  EXPECT_TRUE(transparent.Has(Fg, 12, 20));  // its left end
}

// Where the shapes start, end and point, for each kind that has a direction
// or a shaft: pixels that must carry the outline colour, and a bounding box
// that nothing of the symbol leaves.
struct ShapeCase {
  const char* What;
  TLandMarkElement Kind;
  int32_t Size, Direction, Length;
  bool Transparent;
  std::vector<std::pair<int32_t, int32_t>> Outline;
  int32_t Left, Top, Right, Bottom;  // inclusive box of every changed pixel
};

TEST(Symbols, ShapesStartEndAndPointWhereTheyShould) {
  // Half-size 6: the barbs lie round(6 sin 20°) = 2 pixels to the side of
  // the shaft and round(6 cos 20°) = 6 along it. An opaque head fills its
  // part of the shaft with the fill colour.
  std::vector<std::pair<int32_t, int32_t>> shaftUp, headUp, shaftRight, headRight;
  for (int32_t k = 0; k <= 20; ++k) {
    shaftUp.push_back({20, k});      // (20, 0) .. (20, 20)
    shaftRight.push_back({20 + k, 20});  // (20, 20) .. (40, 20)
    if (k <= 14 || k == 20) headUp.push_back({20, k});
    if (k <= 14 || k == 20) headRight.push_back({20 + k, 20});
  }
  headUp.insert(headUp.end(), {{18, 14}, {22, 14}});
  headRight.insert(headRight.end(), {{34, 18}, {34, 22}});
  const ShapeCase cases[] = {
      // Shaft from (x, y - 20) to the centre, the head at the centre opening upwards.
      {"arrow to, up", lmArrowTo, 6, 0, 20, false, headUp, 18, 0, 22, 20},
      {"arrow to, up, transparent", lmArrowTo, 6, 0, 20, true, shaftUp, 18, 0, 22, 20},
      // Direction 90 points right: the tip at (x + 20, y), the barbs behind it.
      {"arrow from, right", lmArrowFrom, 6, 90, 20, false, headRight, 20, 18, 40, 22},
      {"arrow from, right, transparent", lmArrowFrom, 6, 90, 20, true, shaftRight, 20, 18, 40, 22},
      // Direction 0: the apex straight above the centre.
      {"triangle, up", lmTriangle, 10, 0, 0, false, {{20, 10}}, 11, 10, 29, 25},
      {"triangle, up, transparent", lmTriangle, 10, 0, 0, true, {{20, 10}}, 11, 10, 29, 25},
      // Direction 180: the apex straight below.
      {"triangle, down", lmTriangle, 10, 180, 0, false, {{20, 30}}, 11, 15, 29, 30},
      {"spade", lmSpade, 5, 0, 0, true, {{25, 20}, {20, 25}, {15, 20}, {20, 15}}, 15, 15, 25, 25},
      {"square", lmSquare, 4, 0, 0, true, {{16, 16}, {24, 16}, {16, 24}, {24, 24}}, 16, 16, 24, 24},
      {"cross, transparent", lmCross, 4, 0, 0, true, {{16, 16}, {24, 24}, {16, 24}, {24, 16}}, 16, 16, 24, 24},
      // The halo reaches one pixel beyond the shape.
      {"cross", lmCross, 4, 0, 0, false, {{16, 16}, {24, 24}, {16, 24}, {24, 16}}, 15, 15, 25, 25},
      {"cross box", lmCrossBox, 4, 0, 0, true, {{16, 16}, {20, 20}, {24, 24}, {16, 24}}, 16, 16, 24, 24},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.What);
    const Drawn d(c.Kind, c.Size, c.Direction, c.Length, c.Transparent);
    for (const auto& [x, y] : c.Outline) EXPECT_TRUE(d.Has(Fg, x, y)) << "outline at " << x << ", " << y;
    ASSERT_FALSE(d.Changed.empty());
    int32_t left = 41, top = 41, right = -1, bottom = -1;
    for (const auto& [x, y] : d.Changed) {
      left = std::min(left, x), top = std::min(top, y);
      right = std::max(right, x), bottom = std::max(bottom, y);
    }
    EXPECT_EQ(left, c.Left);
    EXPECT_EQ(top, c.Top);
    EXPECT_EQ(right, c.Right);
    EXPECT_EQ(bottom, c.Bottom);
  }
}

TEST(Symbols, UserDefinedDrawsNothingAndUnknownKindsAFixedPlus) {
  EXPECT_TRUE(Drawn(lmUserDef, 6, 0, 10, false).Changed.empty());
  EXPECT_TRUE(Drawn(lmUserDef, 6, 0, 10, true).Changed.empty());
  for (int kind : {10, 200, 255}) {
    SCOPED_TRACE(kind);
    // Whatever size is asked, a plus of half-size 4 in the outline colour.
    const Drawn d(static_cast<TLandMarkElement>(kind), 9, 0, 0, false);
    std::set<std::pair<int32_t, int32_t>> plus;
    for (int32_t k = -4; k <= 4; ++k) plus.insert({20 + k, 20}), plus.insert({20, 20 + k});
    EXPECT_EQ(d.Changed, plus);
    for (const auto& [x, y] : plus) EXPECT_TRUE(d.Has(Fg, x, y));
  }
}

TEST(Symbols, LeaveThePenAndBrushAsTheySetThem) {
  TBitmap bmp(41, 41);
  TCanvas& canvas = bmp.Canvas();
  DrawLandMarkSymbolOnCanvas(canvas, 20, 20, lmCircle, Fg, Bg, 5, 0, 0, true);
  EXPECT_EQ(canvas.Pen().Color(), Fg);
  EXPECT_EQ(canvas.Brush().Color(), Bg);
  EXPECT_EQ(canvas.Brush().Style(), Zop_platform::bsClear);
  // The next symbol's colours make the brush solid again.
  DrawLandMarkSymbolOnCanvas(canvas, 20, 20, lmSquare, 0x00FF00, 0x0000FF, 5, 0, 0, false);
  EXPECT_EQ(canvas.Pen().Color(), 0x00FF00u);
  EXPECT_EQ(canvas.Brush().Color(), 0x0000FFu);
  EXPECT_EQ(canvas.Brush().Style(), Zop_platform::bsSolid);
  EXPECT_EQ(Pixel(bmp, 20, 20), 0x0000FFu);
}

TEST(Symbols, ExtremeSizesAndPositionsAreClippedNotWrapped) {
  constexpr int32_t Max = std::numeric_limits<int32_t>::max(), Min = std::numeric_limits<int32_t>::min();
  for (int kind = 0; kind <= LandMarkElementCount; ++kind)
    for (bool transparent : {false, true}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << (transparent ? " transparent" : " opaque"));
      // Near the ends of the coordinate range a symbol stays there: the
      // far side of its shape is not wrapped round onto the sheet.
      for (const auto& [x, y] : {std::pair{Max, Max}, {Min, Min}, {Max - 3, Min + 2}, {Min + 1, 20}, {20, Max}}) {
        TBitmap bmp(41, 41);
        FillCheckerboard(bmp);
        DrawLandMarkSymbolOnCanvas(bmp.Canvas(), x, y, static_cast<TLandMarkElement>(kind), Fg, Bg, 9, 45, 30,
                                   transparent);
        for (int32_t py = 0; py < 41; ++py)
          for (int32_t px = 0; px < 41; ++px)
            ASSERT_TRUE(Pixel(bmp, px, py) == Paper1 || Pixel(bmp, px, py) == Paper2)
                << "centre " << x << ", " << y << ": pixel " << px << ", " << py;
      }
      // Sizes and lengths at the ends of their range draw a clipped shape.
      for (int32_t size : {Max, Min}) {
        TBitmap bmp(41, 41);
        DrawLandMarkSymbolOnCanvas(bmp.Canvas(), 20, 20, static_cast<TLandMarkElement>(kind), Fg, Bg, size, 45,
                                   size, transparent);
      }
    }
}

}  // namespace

// ------------------------------------------- plus and cross as their lines

// The plus and the cross, drawn by runs of pixels, give exactly the pixels
// of their lines drawn one by one with the canvas: every half-size from 0
// to 12, opaque and transparent, centred inside and across each edge.
TEST(Symbols, PlusAndCrossArePixelForPixelTheirLines) {
  constexpr int32_t W = 23, H = 19;
  const auto lines = [](TCanvas& c, int32_t x, int32_t y, TLandMarkElement kind, int32_t d, bool transparent) {
    const auto line = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
      c.MoveTo(x + x0, y + y0);
      c.LineTo(x + x1, y + y1);
    };
    if (!transparent) {
      c.Pen().SetColor(Bg);
      for (int32_t i = -1; i <= 1; ++i)
        for (int32_t j = -1; j <= 1; ++j)
          if (kind == lmPlus) {
            line(i, j - d, i, j + d + 1);
            line(i - d, j, i + d + 1, j);
          } else {
            line(d + i, -d + j, -d + i - 1, d + j + 1);
            line(-d + i, -d + j, d + i + 1, d + j + 1);
          }
    }
    c.Pen().SetColor(Fg);
    if (kind == lmPlus) {
      line(0, -d, 0, d + 1);
      line(-d, 0, d + 1, 0);
    } else {
      line(-d, -d, d + 1, d + 1);
      line(-d, d, d + 1, -d - 1);
    }
  };
  for (const TLandMarkElement kind : {lmPlus, lmCross})
    for (const bool transparent : {false, true})
      for (int32_t d = 0; d <= 12; ++d)
        for (const int32_t x : {-14, -3, 0, 1, 11, W - 2, W, W + 13})
          for (const int32_t y : {-14, -2, 0, 9, H - 1, H + 1, H + 13}) {
            TBitmap drawn(W, H), expected(W, H);
            FillCheckerboard(drawn);
            FillCheckerboard(expected);
            DrawLandMarkSymbolOnCanvas(drawn.Canvas(), x, y, kind, Fg, Bg, d, 0, 10, transparent);
            lines(expected.Canvas(), x, y, kind, d, transparent);
            int32_t differing = 0;
            for (int32_t py = 0; py < H; ++py)
              for (int32_t px = 0; px < W; ++px) differing += Pixel(drawn, px, py) != Pixel(expected, px, py);
            ASSERT_EQ(differing, 0) << LMTypeNames[kind] << " d=" << d << " at " << x << "," << y
                                    << (transparent ? " transparent" : " opaque");
            EXPECT_EQ(drawn.Canvas().Pen().Color(), Fg);
            EXPECT_EQ(drawn.Canvas().PenPos().X, expected.Canvas().PenPos().X);
            EXPECT_EQ(drawn.Canvas().PenPos().Y, expected.Canvas().PenPos().Y);
          }
}
