// A calibrated map rendered without a control - a scene of plain values
// handed to RenderMap - gives the pixels the control paints from the same
// state: every layer, in the view and as a copy of a window.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geomap/render/mapscene.h"
#include "render_scenes.h"

using namespace map_test;

namespace {

using SceneTest = MapTest;

// Everything a render draws: the image (below the cache limit), the
// graticule with points and labels, landmarks with captions, a hidden
// class, the highlight and a trace.
void FullScene(ProbeMap& m) {
  PlainScene(m, 250, 200, 0.25);
  Calibrate(m, cmEquiRect, EquiRectPoints());
  const double positions[][2] = {{49.7, 10.45}, {49.58, 10.75}, {49.4, 11.08}, {49.5, 10.2}};
  for (const auto& p : positions) PutLandMark(m, LandMarkAt(p[0], p[1], lmCrossBox, kRed, 4));
  EditLandMark(m, 1, [](TLandMark& lm) { lm.Caption.Text = "Alpha"; });
  EditLandMark(m, 2, [](TLandMark& lm) {
    lm.Caption.Text = "Beta";
    lm.Caption.Direction = 30;
  });
  EditLandMark(m, 4, [](TLandMark& lm) { lm.ClassFlag = 9; });
  m.FLMStore.SetClassVisibility(9, false);
  m.FLMStore.SetHighLightLandMark(3);
  m.SetShowGraticule(sgPointsAndLines);
  m.SetGraticuleLabels(true);
  PutTracePoint(m, 100, 700, kRed, 0);
  PutTracePoint(m, 900, 100, kRed, Zop_zopbase::cpEndOfStroke);
  PutTracePoint(m, 100, 100, kGreen, 0);
  PutTracePoint(m, 500, 500, kGreen, 0);
  Show(m);
}

// The control's state, copied into values that owe nothing to it.
struct Copied {
  TBitmap image;
  TMapImageCache cache;
  TMapCalibration calib;
  TMapStyle style;
  TLandMarkList list;
  std::vector<Zop_zopbase::TColoredPoint> trace;

  explicit Copied(ProbeMap& m)
      : calib(m.Calibration()), style(m.FStyle), list(m.FLMStore),
        trace(m.FTrace.FMTrace.begin(), m.FTrace.FMTrace.begin() + m.NumMTracePoints()) {
    image.Assign(m.MapBitmap());
  }

  TMapScene Scene(TRenderPurpose purpose, int32_t limit, int32_t highlight) {
    TMapScene scene;
    scene.Purpose = purpose;
    scene.Image = {&image.Canvas(), purpose == TRenderPurpose::View ? &cache : nullptr, true};
    scene.Calibration = &calib;
    scene.Style = &style;
    scene.LandMarks.List = &list;
    scene.LandMarks.SampleLimit = limit;
    scene.LandMarks.Highlight = highlight;
    scene.Trace = trace;
    return scene;
  }
};

int Differing(TBitmap& a, TBitmap& b, int32_t w, int32_t h) {
  int n = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) n += a.Canvas().Pixels(x, y) != b.Canvas().Pixels(x, y);
  return n;
}

}  // namespace

TEST_F(SceneTest, AViewRenderedWithoutAControlIsTheControlsPaint) {
  ProbeMap m;
  FullScene(m);
  Copied values(m);
  for (const TLandMarkPath path : {TLandMarkPath::Fast, TLandMarkPath::General}) {
    TMapScene scene = values.Scene(TRenderPurpose::View, m.LMRandomDisplayThreshold(), m.HighLightLandMark());
    scene.LandMarks.Path = path;
    TBitmap picture(250, 200);
    picture.SetPixelFormat(Zop_platform::pf15bit);
    RenderMap(scene, TRenderView{m.TopLeft(), m.Magnification(), 250, 200, 0, 0}, picture.Canvas());
    EXPECT_EQ(values.cache.FCacheMag, 0.25) << "the scene's image was scaled once into its cache";
    TBitmap& painted = *m.AuxBmp;
    EXPECT_EQ(Differing(picture, painted, 250, 200), 0);
    // Not a picture of nothing: landmarks, trace and graticule are there.
    EXPECT_GT(CountInView(m, kRed), 20);
    EXPECT_GT(CountInView(m, kBlue), 100);
  }
}

TEST_F(SceneTest, ACopyRenderedWithoutAControlIsTheControlsCopy) {
  ProbeMap m;
  FullScene(m);
  Copied values(m);
  // A window at magnification 0.6 from map pixel (200, 150), its top-left
  // part cut off by the bitmap's edge.
  TBitmap byControl(300, 220);
  m.CopyToBMP(byControl, {200, 150}, 0.6, -40, -30, 340, 250);
  TRenderView view{{200, 150}, 0.6, 340, 250, 40, 30};
  TBitmap region(300, 220);
  RenderMap(values.Scene(TRenderPurpose::Copy, m.LMRandomDisplayThreshold(), m.HighLightLandMark()), view,
            region.Canvas());
  EXPECT_EQ(Differing(byControl, region, 300, 220), 0);
}

TEST_F(SceneTest, TheHooksFireWhereTheControlsEventsDo) {
  ProbeMap m;
  FullScene(m);
  Copied values(m);
  std::vector<std::string> byControl, byScene;
  m.OnBeforeRenderData = [&](TObject*, Zop_platform::TCanvas&) { byControl.push_back("before"); };
  m.OnDataRendered = [&](TObject*, Zop_platform::TCanvas&) { byControl.push_back("rendered"); };
  m.OnDrawLandmark = [&](TObject*, bool&, Zop_platform::TCanvas&, Zop_platform::TPoint p, const TLandMark&) {
    byControl.push_back(std::to_string(p.X) + "," + std::to_string(p.Y));
  };
  m.Paint();
  TMapScene scene = values.Scene(TRenderPurpose::View, m.LMRandomDisplayThreshold(), m.HighLightLandMark());
  scene.Hooks.BeforeData = [&](Zop_platform::TCanvas&) { byScene.push_back("before"); };
  scene.Hooks.DataRendered = [&](Zop_platform::TCanvas&) { byScene.push_back("rendered"); };
  scene.Hooks.DrawLandMark = [&](bool&, Zop_platform::TCanvas&, Zop_platform::TPoint p, const TLandMark&) {
    byScene.push_back(std::to_string(p.X) + "," + std::to_string(p.Y));
  };
  TBitmap picture(250, 200);
  RenderMap(scene, TRenderView{m.TopLeft(), m.Magnification(), 250, 200, 0, 0}, picture.Canvas());
  // Three landmarks of visible classes, then the highlighted one again.
  ASSERT_EQ(byControl.size(), 6u);
  EXPECT_EQ(byControl.front(), "before");
  EXPECT_EQ(byControl[4], "rendered");
  EXPECT_EQ(byScene, byControl);
}
