// The landmark layer's fast way - positions kept between paints, only the
// view's landmarks placed, the thinning drawn in one series, symbols
// stamped - against its plain way, which a handler of OnDrawLandmark takes
// (every sampled landmark placed and drawn in order): the same picture and
// the same random decisions. And the kept positions follow every change of
// the list and of the calibration.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "render_scenes.h"
#include "support/math1.h"

using namespace map_test;
using Zop_math1::BRandomGenerator;
using Zop_math1::TMersenneTwister64;

namespace {

using LandMarkPlacesTest = MapTest;

// A 250 x 200 view at magnification 0.25 of a 1000 x 800 map, with
// `count` landmarks spread over the map and beyond it, of mixed kinds
// (among them circles, which have no stamp, when `circles`) and classes,
// class 3 hidden.
void CrowdedScene(ProbeMap& m, int count, bool circles) {
  PlainScene(m, 250, 200, 0.25);
  Calibrate(m, cmEquiRect, EquiRectPoints());
  std::mt19937 rng(17);
  const TLandMarkElement kinds[] = {lmCross, lmPlus, lmSquare, lmCrossBox, circles ? lmCircle : lmPlus};
  std::vector<TLandMark> landmarks;
  for (int i = 0; i < count; ++i) {
    const double x = static_cast<double>(rng() % 1400) - 200, y = static_cast<double>(rng() % 1100) - 150;
    TLandMark lm = LandMarkAt(50.0 - 0.001 * y, 10.0 + 0.0015 * x, kinds[rng() % 5],
                              static_cast<TColor>(rng() & 0xFFFFFF), static_cast<int32_t>(rng() % 6));
    lm.SymbolProps.Transparent = rng() % 3 == 0;
    lm.ClassFlag = static_cast<uint8_t>(rng() % 5);
    landmarks.push_back(lm);
  }
  m.FLMStore.ResizeStorage(count);
  m.FLMStore.AppendLandMarks(landmarks);
  m.FLMStore.SetClassVisibility(3, false);
}

std::vector<TColor> Pixels(ProbeMap& m) {
  std::vector<TColor> pixels;
  for (int32_t y = 0; y < m.Height(); ++y)
    for (int32_t x = 0; x < m.Width(); ++x) pixels.push_back(m.Canvas().Pixels(x, y));
  return pixels;
}

// Paints `m` both ways from the same state of the random generator and
// expects the same picture and the same generator state after.
void ExpectBothWaysAlike(ProbeMap& m, const std::string& what) {
  const TMersenneTwister64 start = BRandomGenerator();
  m.Paint();
  const std::vector<TColor> fast = Pixels(m);
  const TMersenneTwister64 afterFast = BRandomGenerator();
  BRandomGenerator() = start;
  int raised = 0;
  m.OnDrawLandmark = [&](TObject*, bool&, Zop_platform::TCanvas&, Zop_platform::TPoint, const TLandMark&) {
    ++raised;
  };
  m.Paint();
  m.OnDrawLandmark = nullptr;
  EXPECT_GT(raised, 0) << what;
  EXPECT_TRUE(BRandomGenerator() == afterFast) << what << ": the same number of decisions";
  const std::vector<TColor> plain = Pixels(m);
  ASSERT_EQ(fast.size(), plain.size());
  int differing = 0;
  for (size_t i = 0; i < fast.size(); ++i) differing += fast[i] != plain[i];
  EXPECT_EQ(differing, 0) << what;
}

}  // namespace

TEST_F(LandMarkPlacesTest, ThinnedCrowdIsDrawnAsInOrder) {
  for (const bool circles : {false, true}) {
    ProbeMap m;
    CrowdedScene(m, 30000, circles);
    Show(m);
    ExpectBothWaysAlike(m, circles ? "with circles" : "stamps only");
    // Magnified, with most landmarks outside the view.
    m.SetSuppressPaint(true);
    m.SetMagnification(1.5);
    m.SetTopLeft({300, 250});
    m.SetSuppressPaint(false);
    ExpectBothWaysAlike(m, "magnified");
  }
}

TEST_F(LandMarkPlacesTest, CaptionsAndUnthinnedListsAreDrawnAsInOrder) {
  ProbeMap m;
  CrowdedScene(m, 3000, false);
  TLandMark ten = m.GetLandMarkData(11), twoThousand = m.GetLandMarkData(2001);
  ten.Caption.Text = "Ten";
  twoThousand.Caption.Text = "Two thousand";
  twoThousand.Caption.Direction = 30;
  m.FLMStore.SetLandMarkData(11, ten);
  m.FLMStore.SetLandMarkData(2001, twoThousand);
  Show(m);
  ExpectBothWaysAlike(m, "captions, below the threshold");
  m.SetLMRandomDisplayThreshold(1200);
  ExpectBothWaysAlike(m, "captions, thinned");
}

TEST_F(LandMarkPlacesTest, KeptPositionsFollowTheListAndTheCalibration) {
  // Each change, after a paint that kept the positions, paints what a
  // control given the changed state afresh paints.
  struct Change {
    const char* what;
    void (*apply)(ProbeMap&);
  };
  const Change changes[] = {
      {"moved landmark", [](ProbeMap& m) {
         m.SetLandMarkData(5, LandMarkAt(49.6, 10.6, lmSquare, kRed, 5));
       }},
      {"removed landmark", [](ProbeMap& m) { m.RemoveLandMark(7); }},
      {"added landmark", [](ProbeMap& m) { m.AddLandMark(49.8, 10.6, 0.0); }},
      {"hidden class", [](ProbeMap& m) { m.SetClassVisibility(1, false); }},
      {"new calibration", [](ProbeMap& m) {
         TCalibData data = EquiRectPoints();
         for (int i = 1; i <= data.NumCalQuads; ++i) data.CalQuads[i].MapX += 40;
         m.SetCalibData(data);
         m.RecalcCalibration();
       }},
      {"assigned list", [](ProbeMap& m) {
         ProbeMap other;
         CrowdedScene(other, 200, false);
         other.FLMStore.SetLandMarkData(1, LandMarkAt(49.6, 10.6, lmSquare, kRed, 5));
         m.FLMStore = other.FLMStore;
         m.Paint();
       }},
  };
  for (const Change& change : changes) {
    ProbeMap kept, fresh;
    CrowdedScene(kept, 200, false);
    Show(kept);
    change.apply(kept);
    kept.Paint();
    CrowdedScene(fresh, 200, false);
    change.apply(fresh);
    Show(fresh);
    EXPECT_EQ(Pixels(kept), Pixels(fresh)) << change.what;
  }
}
