// The decluttered landmark layer of the control: on a dense scene the
// captions it draws never meet each other nor another drawn symbol and lie
// in the view, and a pan keeps every caption it still shows where it was
// beside its landmark; golden images of the same region in both layouts.
// ZOP_UPDATE_GOLDEN=1 rewrites the images (look at them before committing).
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "geomap/landmarks/landmarkboxes.h"
#include "render_scenes.h"
#include "tests/common/golden.h"

using namespace map_test;

namespace {

using DeclutterTest = MapTest;

TCalibData AffinePoints() { return calib_test::GridPoints(calib_test::AffineMap(), 3, 3); }

// n towns of four classes scattered about map pixel (500, 400).
void DenseTowns(ProbeMap& m, int n, double spread) {
  std::mt19937 rng(20261213);
  std::normal_distribution<double> d(0.0, spread);
  for (int i = 0; i < n; ++i) {
    double lat = 0, lon = 0;
    calib_test::AffineMap().ToGeo(500 + d(rng), 400 + d(rng), lat, lon);
    TLandMark lm = LandMarkAt(lat, lon, lmCircle, 0x0000C0, 3);
    lm.ClassFlag = static_cast<uint8_t>(i % 4);
    lm.Caption.Text = "Town" + std::to_string(i);
    lm.Caption.Size = 8;
    lm.Caption.Transparent = true;
    lm.Caption.FGColor = 0x400000;
    lm.Caption.dx = 6;
    lm.Caption.dy = 0;
    lm.Caption.HAlignment = Zop_platform::taLeftJustify;
    lm.Caption.VAlignment = Zop_zopbase::vaCenter;
    PutLandMark(m, lm);
  }
}

// The anchor of landmark i (1-based) in the control.
Zop_platform::TPoint Anchor(const ProbeMap& m, int32_t i) {
  const TLandMark lm = m.GetLandMarkData(i);
  int32_t x = 0, y = 0;
  EXPECT_TRUE(m.CalcPixelCoords(lm.Latitude, lm.Longitude, x, y));
  return m.MapImageToControl({x, y});
}

// The captions drawn meet no other caption and no other drawn symbol, and
// lie in the view; gives each one's box relative to its anchor.
std::map<int32_t, TLayoutBox> CheckedCaptions(const ProbeMap& m) {
  const TLayoutBox view{0, 0, m.Width(), m.Height()};
  const std::vector<TPlacedCaption>& placed = m.PlacedCaptions();
  std::map<int32_t, TLayoutBox> relative;
  for (size_t a = 0; a < placed.size(); ++a) {
    EXPECT_TRUE(BoxInside(placed[a].Box, view)) << placed[a].LandMark;
    for (size_t b = a + 1; b < placed.size(); ++b)
      EXPECT_FALSE(BoxesIntersect(placed[a].Box, placed[b].Box)) << placed[a].LandMark << " " << placed[b].LandMark;
    const Zop_platform::TPoint p = Anchor(m, placed[a].LandMark);
    relative[placed[a].LandMark] = BoxAt(placed[a].Box, -int64_t{p.X}, -int64_t{p.Y});
  }
  // Every landmark of the scene shows its symbol when its anchor lies in
  // the view.
  for (int32_t i = 1; i <= m.NumLandMarks(); ++i) {
    const Zop_platform::TPoint p = Anchor(m, i);
    if (p.X < 1 || p.X >= m.Width() || p.Y < 1 || p.Y >= m.Height()) continue;
    const TLayoutBox symbol = BoxAt(SymbolBox(m.GetLandMarkData(i).SymbolProps), p.X, p.Y);
    for (const TPlacedCaption& c : placed)
      if (c.LandMark != i) {
        EXPECT_FALSE(BoxesIntersect(c.Box, symbol)) << "caption " << c.LandMark << " on " << i;
      }
  }
  return relative;
}

TEST_F(DeclutterTest, CaptionsNeverMeetAndStayPutWhileThePanMoves) {
  for (const double mag : {1.0, 0.77, 1.6}) {
    ProbeMap m;
    PlainScene(m, 400, 300, mag);
    Calibrate(m, cmEquiRect, AffinePoints());
    DenseTowns(m, 400, 150);
    m.SetLMCaptionLayout(clmDeclutter);
    const Zop_platform::TPoint start{static_cast<int32_t>(440 - 200 / mag), static_cast<int32_t>(360 - 150 / mag)};
    m.SetTopLeft(start);
    Show(m);
    std::map<int32_t, TLayoutBox> last = CheckedCaptions(m);
    EXPECT_GT(last.size(), 10u) << mag;
    EXPECT_LT(last.size(), 400u) << mag;
    size_t kept = 0;
    for (int step = 1; step <= 5; ++step) {
      m.SetTopLeft({start.X + 13 * step, start.Y + 7 * step});
      const std::map<int32_t, TLayoutBox> now = CheckedCaptions(m);
      for (const auto& [lm, box] : now) {
        const auto before = last.find(lm);
        if (before == last.end()) continue;
        ++kept;
        EXPECT_EQ(box, before->second) << "landmark " << lm << " moved its caption at magnification " << mag;
      }
      last = now;
    }
    EXPECT_GT(kept, 20u) << mag;
  }
}

TEST_F(DeclutterTest, TheMoreImportantClassKeepsItsCaption) {
  // Two towns, one above the other, whose captions at their own offsets
  // (right of them) would overlap: the one of the class named first keeps
  // its offset, whatever the list order.
  ProbeMap m;
  PlainScene(m, 300, 200, 1.0);
  Calibrate(m, cmEquiRect, AffinePoints());
  m.SetTopLeft({400, 330});
  for (const int32_t dy : {0, 8}) {
    double lat = 0, lon = 0;
    calib_test::AffineMap().ToGeo(500, 400 + dy, lat, lon);
    TLandMark lm = LandMarkAt(lat, lon, lmCircle, 0x0000C0, 2);
    lm.ClassFlag = static_cast<uint8_t>(dy == 0 ? 5 : 9);
    lm.Caption.Text = "Somewhere";
    lm.Caption.dx = 6;
    lm.Caption.dy = 0;
    lm.Caption.HAlignment = Zop_platform::taLeftJustify;
    lm.Caption.VAlignment = Zop_zopbase::vaCenter;
    PutLandMark(m, lm);
  }
  Show(m);
  const auto captionOf = [&](int32_t i) {
    for (const TPlacedCaption& c : m.PlacedCaptions())
      if (c.LandMark == i) return BoxAt(c.Box, -int64_t{Anchor(m, i).X}, -int64_t{Anchor(m, i).Y});
    return TLayoutBox{};
  };
  const TLayoutBox own1 = captionOf(1), own2 = captionOf(2);
  ASSERT_TRUE(BoxesIntersect(BoxAt(own1, 0, 0), BoxAt(own2, 0, 8)));
  m.SetLMCaptionLayout(clmDeclutter);
  EXPECT_EQ(captionOf(1), own1);
  EXPECT_NE(captionOf(2), own2);
  EXPECT_FALSE(captionOf(2).Empty());
  const uint8_t nineFirst[] = {9};
  m.SetLMClassOrder(nineFirst);
  EXPECT_EQ(m.LMClassOrder()[0], 9);
  EXPECT_NE(captionOf(1), own1);
  EXPECT_EQ(captionOf(2), own2);
  // Where only captioned landmarks show, both still find room.
  m.SetLMUncaptionedSymbols(false);
  EXPECT_EQ(m.PlacedCaptions().size(), 2u);
}

TEST_F(DeclutterTest, DenseRegionInBothLayouts) {
  for (const TCaptionLayoutMode mode : {clmOwnOffset, clmDeclutter}) {
    ProbeMap m;
    PlainScene(m, 320, 240, 1.0);
    Calibrate(m, cmEquiRect, AffinePoints());
    m.SetTopLeft({340, 280});
    DenseTowns(m, 160, 90);
    m.SetLMCaptionLayout(mode);
    Show(m);
    EXPECT_TRUE(zop_test::MatchesGolden(m.Canvas().Bitmap(), std::filesystem::path(ZOP_TEST_DIR) / "golden",
                                        mode == clmDeclutter ? "landmarks-declutter" : "landmarks-own-offsets"));
  }
}

}  // namespace
