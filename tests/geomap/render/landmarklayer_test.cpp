// The landmark layer through RenderMap: a handled landmark is not drawn,
// the thinning beyond the sample limit, and captions that leave the
// canvas's font as they found it. (The order of the control's events
// around the layer: tests/geomap/control/layers_test.cpp.)
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geomap/render/mapscene.h"
#include "platform/graphics/bitmap.h"
#include "render_fixtures.h"

using namespace render_test;
using Zop_platform::TBitmap;
using Zop_platform::TCanvas;
using Zop_platform::TPoint;

namespace {

constexpr Zop_platform::TColor kRed = 0x0000FF;

// The 250 x 200 view of the whole map (view pixel = map pixel / 4).
const TRenderView kView{{0, 0}, 0.25, 250, 200, 0, 0};

}  // namespace

TEST(LandMarkLayer, AHandledLandmarkIsNotDrawn) {
  TPlainMap map;
  map.Put(400, 400, lmPlus, kRed, 3);
  map.Put(600, 400, lmPlus, kRed, 3);
  TMapScene scene = map.Scene();
  scene.Hooks.DrawLandMark = [](bool& handled, TCanvas&, TPoint p, const TLandMark&) { handled = p.X == 100; };
  TBitmap picture(250, 200);
  RenderMap(scene, kView, picture.Canvas());
  EXPECT_EQ(picture.Canvas().Pixels(100, 100), kPaper);
  EXPECT_EQ(picture.Canvas().Pixels(150, 100), kRed);
}

TEST(LandMarkLayer, BeyondTheSampleLimitLandmarksAreThinnedAtRandom) {
  TPlainMap map;
  for (int i = 0; i < 40000; ++i) map.Put(20 + (i % 200) * 4, 20 + (i / 200) * 3, lmPlus, kRed, 3);
  TMapScene scene = map.Scene();
  int raised = 0;
  scene.Hooks.DrawLandMark = [&](bool& handled, TCanvas&, TPoint, const TLandMark&) {
    ++raised;
    handled = true;
  };
  TBitmap picture(250, 200);
  scene.LandMarks.SampleLimit = 20000;
  RenderMap(scene, kView, picture.Canvas());
  // 20000 of 40000 in view: each drawn with probability 1/2.
  EXPECT_NEAR(raised, 20000, 600);
  raised = 0;
  scene.LandMarks.SampleLimit = 50000;
  RenderMap(scene, kView, picture.Canvas());
  EXPECT_EQ(raised, 40000) << "below the limit every landmark is drawn";
}

TEST(LandMarkLayer, TurnedCaptionsLeaveNoTurnedFontBehind) {
  TPlainMap map;
  map.Put(400, 400, lmPlus, kRed, 3);
  TLandMark lm = map.list.GetLandMarkData(1);
  lm.Caption.Text = "Turned";
  lm.Caption.Direction = 90;
  lm.Caption.Size = 20;
  map.list.SetLandMarkData(1, lm);
  TBitmap picture(250, 200);
  RenderMap(map.Scene(), kView, picture.Canvas());
  // Then the map is gone: the message is written as on a fresh canvas.
  TMapScene empty = map.Scene();
  empty.Image.InUse = false;
  RenderMap(empty, kView, picture.Canvas());
  TBitmap fresh(250, 200);
  RenderMap(empty, kView, fresh.Canvas());
  int differ = 0, text = 0;
  for (int32_t y = 2; y < 60; ++y)
    for (int32_t x = 2; x < 200; ++x) {
      differ += picture.Canvas().Pixels(x, y) != fresh.Canvas().Pixels(x, y);
      text += fresh.Canvas().Pixels(x, y) != 0xC0C0C0u;
    }
  EXPECT_GT(text, 20);
  EXPECT_EQ(differ, 0);
}
