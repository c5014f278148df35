// Stamped symbols against the symbols drawn line by line: every kind,
// opaque and transparent, in several sizes and directions, whole and cut
// by each edge of the bitmap, alone and overlapping, with the canvas left
// as the drawing leaves it.
#include "geomap/render/symbolstamps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "geomap/landmarks/symbols.h"
#include "tests/common/vectortargets.h"

using namespace Zop_geomap;
using Zop_platform::TBitmap;
using Zop_platform::TCanvas;

namespace {

constexpr int32_t kW = 61, kH = 47;

// A canvas on a patterned bitmap, so that what a symbol leaves untouched
// differs from what it sets.
struct Sheet {
  TBitmap bitmap{kW, kH};
  TCanvas canvas{bitmap};
  Sheet() {
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) bitmap.ScanLine(y)[x] = static_cast<TColor>((x * 7 + y * 13) & 0xFF) * 0x010101;
    canvas.Pen().SetColor(0x123456);
    canvas.Brush().SetColor(0x654321);
    canvas.MoveTo(3, 4);
  }
};

// Pixels and the state a symbol leaves behind are those of the oracle.
void ExpectSame(Sheet& got, Sheet& want, const std::string& what) {
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x)
      ASSERT_EQ(got.bitmap.ScanLine(y)[x], want.bitmap.ScanLine(y)[x]) << what << " at " << x << "," << y;
  EXPECT_EQ(got.canvas.Pen().Color(), want.canvas.Pen().Color()) << what;
  EXPECT_EQ(got.canvas.Brush().Color(), want.canvas.Brush().Color()) << what;
  EXPECT_EQ(got.canvas.Brush().Style(), want.canvas.Brush().Style()) << what;
  EXPECT_EQ(got.canvas.PenPos().X, want.canvas.PenPos().X) << what;
  EXPECT_EQ(got.canvas.PenPos().Y, want.canvas.PenPos().Y) << what;
}

std::vector<TSymbolProperties> EverySymbol() {
  std::vector<TSymbolProperties> symbols;
  for (int kind = lmPlus; kind <= lmUserDef + 1; ++kind)
    for (const bool transparent : {false, true})
      for (const int32_t size : {0, 1, 4, 7})
        for (const int32_t direction : {0, 35, 90, 200}) {
          TSymbolProperties s;
          s.Kind = static_cast<TLandMarkElement>(kind);
          s.Size = size;
          s.FGColor = 0x0000C0;
          s.BGColor = 0xF0F0F0;
          s.Transparent = transparent;
          s.Direction = direction;
          s.Length = size + 5;
          symbols.push_back(s);
        }
  return symbols;
}

std::string Describe(const TSymbolProperties& s, int32_t x, int32_t y) {
  return "kind " + std::to_string(s.Kind) + (s.Transparent ? " transparent" : " opaque") + " size " +
         std::to_string(s.Size) + " direction " + std::to_string(s.Direction) + " at " + std::to_string(x) + "," +
         std::to_string(y);
}

// Centres well inside and at every edge and corner, where the symbol is cut.
const std::vector<std::pair<int32_t, int32_t>> kCentres = {{30, 23}, {0, 23}, {-3, 10}, {kW - 1, 23}, {kW + 2, 40},
                                                           {30, 0},  {30, -4}, {20, kH - 1}, {0, 0}, {kW - 2, kH - 1}};

}  // namespace

TEST(SymbolStamps, DrawTheSamePixelsAndLeaveTheSameCanvas) {
  TSymbolStamps stamps;
  for (const TSymbolProperties& symbol : EverySymbol())
    for (const auto& [x, y] : kCentres) {
      Sheet got, want;
      stamps.Draw(got.canvas, x, y, symbol);
      DrawLandMarkSymbolOnCanvas(want.canvas, x, y, symbol);
      ExpectSame(got, want, Describe(symbol, x, y));
      if (HasFailure()) return;
    }
  EXPECT_GT(stamps.Count(), 0u);
}

TEST(SymbolStamps, OverlappingSymbolsEndAsDrawnInOrder) {
  // Symbols of lines and rectangles only, so that every one has a stamp;
  // among them the transparent arrows, wider than one chunk of a row.
  std::vector<TSymbolProperties> kinds;
  for (const TSymbolProperties& s : EverySymbol())
    if (((s.Kind == lmPlus || s.Kind == lmCross || s.Kind == lmSquare || s.Kind == lmCrossBox) && s.Size < 7) ||
        (s.Kind == lmArrowFrom && s.Transparent))
      kinds.push_back(s);
  std::mt19937 rng(11);
  zop_test::ForEachVectorTarget([&] {
    for (int round = 0; round < 20; ++round) {
      std::vector<TPlacedSymbol> placed;
      for (int i = 0; i < 60; ++i)
        placed.push_back({static_cast<int32_t>(rng() % (kW + 10)) - 5, static_cast<int32_t>(rng() % (kH + 10)) - 5,
                          static_cast<uint32_t>(rng() % kinds.size())});
      Sheet got, want;
      TSymbolStamps stamps;
      ASSERT_TRUE(stamps.DrawAll(got.canvas, kinds, placed));
      for (const TPlacedSymbol& p : placed) DrawLandMarkSymbolOnCanvas(want.canvas, p.X, p.Y, kinds[p.Symbol]);
      ExpectSame(got, want, "round " + std::to_string(round));
    }
  });
}

TEST(SymbolStamps, CrowdsEndAsDrawnInOrderCallAfterCall) {
  // One set of stamps for bitmaps of several sizes, most not whole tiles
  // of eight pixels: what a call lays aside for the next must not show.
  const std::vector<std::pair<int32_t, int32_t>> sizes = {{61, 47}, {13, 9}, {64, 64}, {8, 3}, {61, 47}, {100, 17}};
  std::vector<TSymbolProperties> kinds;
  for (const TSymbolProperties& s : EverySymbol())
    if ((s.Kind == lmCross || s.Kind == lmCrossBox || s.Kind == lmPlus) && s.Direction == 0) kinds.push_back(s);
  std::mt19937 rng(5);
  zop_test::ForEachVectorTarget([&] {
    TSymbolStamps stamps;
    for (const auto& [w, h] : sizes) {
      TBitmap got(w, h), want(w, h);
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) got.ScanLine(y)[x] = want.ScanLine(y)[x] = static_cast<TColor>(x * 3 + y);
      TCanvas gotCanvas(got), wantCanvas(want);
      std::vector<TPlacedSymbol> placed;
      for (int i = 0; i < 40; ++i)
        placed.push_back({static_cast<int32_t>(rng() % static_cast<uint32_t>(w + 20)) - 10,
                          static_cast<int32_t>(rng() % static_cast<uint32_t>(h + 20)) - 10,
                          static_cast<uint32_t>(rng() % kinds.size())});
      ASSERT_TRUE(stamps.DrawAll(gotCanvas, kinds, placed));
      for (const TPlacedSymbol& p : placed) DrawLandMarkSymbolOnCanvas(wantCanvas, p.X, p.Y, kinds[p.Symbol]);
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
          ASSERT_EQ(got.ScanLine(y)[x], want.ScanLine(y)[x]) << w << "x" << h << " at " << x << "," << y;
    }
  });
}

TEST(SymbolStamps, CrowdsOfManyColoursEndAsDrawnInOrder) {
  // More colours than a vector holds, then more than one-byte numbers can
  // name: the symbols past that are laid another way, with the same
  // result, alone and among others.
  std::vector<TSymbolProperties> kinds;
  for (uint32_t i = 0; i < 150; ++i) {
    TSymbolProperties s;
    s.Kind = i % 2 == 0 ? lmCross : lmPlus;
    s.Size = 3;
    s.FGColor = 0x010000 * (i + 1);
    s.BGColor = 0x000100 * (i + 1) + 7;
    kinds.push_back(s);
  }
  std::mt19937 rng(9);
  TSymbolStamps stamps;
  const std::pair<size_t, size_t> ranges[] = {{0, 10}, {0, 150}, {120, 150}, {0, 10}};
  for (const auto& [first, end] : ranges) {
    Sheet got, want;
    std::vector<TPlacedSymbol> placed;
    for (int i = 0; i < 300; ++i)
      placed.push_back({static_cast<int32_t>(rng() % (kW + 6)) - 3, static_cast<int32_t>(rng() % (kH + 6)) - 3,
                        static_cast<uint32_t>(first + rng() % (end - first))});
    ASSERT_TRUE(stamps.DrawAll(got.canvas, kinds, placed));
    for (const TPlacedSymbol& p : placed) DrawLandMarkSymbolOnCanvas(want.canvas, p.X, p.Y, kinds[p.Symbol]);
    ExpectSame(got, want, "symbols " + std::to_string(first) + " to " + std::to_string(end));
  }
}

TEST(SymbolStamps, RefuseWhatTheyCannotStandFor) {
  Sheet sheet;
  TSymbolStamps stamps;
  TSymbolProperties circle;
  circle.Kind = lmCircle;
  circle.Size = 5;
  TSymbolProperties plus;
  plus.Kind = lmPlus;
  plus.Size = 5;
  const Sheet before;
  // A circle is filled from floating-point edges: no stamp, nothing drawn.
  const TSymbolProperties table[] = {plus, circle};
  const TPlacedSymbol plusThenCircle[] = {{10, 10, 0}, {20, 20, 1}}, plusAlone[] = {{10, 10, 0}};
  EXPECT_FALSE(stamps.DrawAll(sheet.canvas, table, plusThenCircle));
  // A wide or dashed pen draws other pixels than the stamp holds.
  sheet.canvas.Pen().SetWidth(3);
  EXPECT_FALSE(stamps.DrawAll(sheet.canvas, table, plusAlone));
  sheet.canvas.Pen().SetWidth(1);
  sheet.canvas.Pen().SetStyle(Zop_platform::psDash);
  EXPECT_FALSE(stamps.DrawAll(sheet.canvas, table, plusAlone));
  // A place naming a symbol beyond the table.
  const TPlacedSymbol beyond[] = {{10, 10, 2}};
  EXPECT_THROW(stamps.DrawAll(sheet.canvas, table, beyond), std::out_of_range);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) ASSERT_EQ(sheet.bitmap.ScanLine(y)[x], before.bitmap.ScanLine(y)[x]);
  // A symbol too large for a stamp is still drawn, line by line.
  TSymbolProperties huge = plus;
  huge.Size = 500;
  Sheet got, want;
  stamps.Draw(got.canvas, 30, 20, huge);
  DrawLandMarkSymbolOnCanvas(want.canvas, 30, 20, huge);
  ExpectSame(got, want, "half-size 500");
}
