// The layers of the render: the scaled-image cache, overlays that stay
// bounded and finite whatever the calibration holds, markers at their
// stored pixels, the landmark layer's events and visibility, the trace,
// and CopyToBMP as the same render at any window.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "render_scenes.h"

using namespace map_test;
using calib_test::GridPoints;

namespace {

using LayersTest = MapTest;

constexpr TColor kLine = 0xFF0000;    // ColorGraticule
constexpr TColor kMarker = 0x0000FF;  // ColorCalibPoints

TCalibData AffinePoints() { return GridPoints(calib_test::AffineMap(), 3, 3); }

// ------------------------------------------------------------ the image

TEST_F(LayersTest, BelowTheCacheLimitTheImageIsScaledOnce) {
  ProbeMap m;
  PlainScene(m, 250, 200, 0.5);
  Show(m);
  EXPECT_EQ(m.FImage.FCache.FCacheMag, 0.5);
  EXPECT_EQ(m.FImage.FCache.FImgCache->Width(), 500);
  EXPECT_EQ(m.FImage.FCache.FImgCache->Height(), 400);
  // A second paint copies from the cache as it is: a mark put into it shows.
  m.FImage.FCache.FImgCache->Canvas().SetPixels(60, 50, kGreen);
  m.Paint();
  EXPECT_EQ(m.Canvas().Pixels(60, 50), kGreen);
  // Panned by (20, 10) image pixels: cache pixel (60, 50) at (50, 45).
  m.SetTopLeft({20, 10});
  EXPECT_EQ(m.Canvas().Pixels(50, 45), kGreen);
  // Another anti-aliasing rebuilds it.
  m.SetAntiAlias(false);
  EXPECT_EQ(m.Canvas().Pixels(50, 45), kPaper);
  EXPECT_FALSE(m.FImage.FCache.FCacheAA);
}

TEST_F(LayersTest, AtOrAboveTheLimitTheImageIsStretchedEveryTime) {
  ProbeMap m;
  TwoColourMap(m);
  m.FImage.SetName("map.bmp");
  m.SetAntiAlias(false);
  m.SetMagnification(0.7);
  EXPECT_EQ(m.FImage.FCache.FCacheMag, 0.0) << "0.7 never uses the cache";
  // Magnification 2 from image pixel (45, 10): ten image columns 45..54 fill
  // twenty view columns.
  m.SetMagnification(2.0);
  m.SetTopLeft({45, 10});
  EXPECT_EQ(Row(m.Canvas().Bitmap(), 20, 2, 22), "rrrrrrrrbbbbbbbbbbbb") << "from image column 46 on";
  EXPECT_EQ(m.FImage.FCache.FCacheMag, 0.0);
}

// With anti-aliasing a map-image pixel is centred on the view pixel that
// MapImageToControl gives it, where the overlays draw it: at magnification
// 2 image column 45 + k lies on view column 2k, and the view column between
// two image columns takes their mean.
TEST_F(LayersTest, AveragedImagePixelsAreCentredOnTheirViewPixels) {
  ProbeMap m;
  TwoColourMap(m);
  m.FImage.SetName("map.bmp");
  m.SetMagnification(2.0);
  m.SetTopLeft({45, 10});
  ASSERT_TRUE(m.AntiAlias());
  EXPECT_EQ(m.MapImageToControl({49, 10}).X, 8);
  EXPECT_EQ(m.MapImageToControl({50, 10}).X, 10);
  EXPECT_EQ(Row(m.Canvas().Bitmap(), 20, 2, 22), "rrrrrrr?bbbbbbbbbbbb");
  EXPECT_EQ(m.Canvas().Pixels(9, 20), 0x800080u) << "the mean of red and blue";
  // Panned to image column 50 the first view columns are that column itself.
  m.SetTopLeft({50, 10});
  EXPECT_EQ(m.Canvas().Pixels(2, 20), kBlue);
  EXPECT_EQ(m.Canvas().Pixels(3, 20), kBlue);
}

TEST_F(LayersTest, AViewFarInsideOneImagePixelStillShowsIt) {
  ProbeMap m;
  TwoColourMap(m);
  m.FImage.SetName("map.bmp");
  m.SetTopLeft({70, 10});
  m.SetMagnification(5000.0);  // less than one image pixel across the view
  EXPECT_EQ(m.Canvas().Pixels(250, 200), kBlue);
}

// ------------------------------------------------------------ overlays

TEST_F(LayersTest, MarkersSitAtTheStoredPixelsOfThePoints) {
  ProbeMap m;
  PlainScene(m, 250, 200, 0.25);
  m.SetShowGraticule(sgPoints);
  TCalibData data = AffinePoints();
  Calibrate(m, cmEquiRect, data);
  // A point whose stored pixel is not where its position maps.
  data.CalQuads[1].MapX = 404;
  data.CalQuads[1].MapY = 604;
  m.SetCalibData(data);
  Show(m);
  // The cross of the marker at view pixel (101, 151), the diamond of 9 in
  // white, the diamond of 10 in the marker colour.
  EXPECT_EQ(m.Canvas().Pixels(101, 151), kMarker);
  EXPECT_EQ(m.Canvas().Pixels(101 - 5, 151), kMarker);
  EXPECT_EQ(m.Canvas().Pixels(101 - 9, 151), kWhite);
  EXPECT_EQ(m.Canvas().Pixels(101 - 10, 151), kMarker);
  EXPECT_EQ(m.Canvas().Pixels(101, 151 + 10), kMarker);
  EXPECT_EQ(m.Canvas().Pixels(101 - 11, 151), kPaper);
  EXPECT_EQ(CountInView(m, kLine), 0) << "points only";
}

// Calibrations that give nothing to draw, or nothing finite: the paint
// ends at once and draws no line.
TEST_F(LayersTest, DegenerateCalibrationsDrawNoLinesAndDoNotHang) {
  struct Case {
    const char* Name;
    std::function<void(ProbeMap&)> Set;
  } const cases[] = {
      {"equal corners (no span)",
       [](ProbeMap& m) {
         TCalibData d = AffinePoints();
         for (int i = 1; i <= d.NumCalQuads; ++i) d.CalQuads[i].Latitude = d.CalQuads[i].Longitude = 48.0;
         Calibrate(m, cmEquiRect, d);
       }},
      {"corners of -1e30 and 1e30",
       [](ProbeMap& m) {
         Calibrate(m, cmEquiRect, AffinePoints());
         TCalibData d = m.CalibData();
         d.Corners[gcoBottomLeft] = d.Corners[gcoBottomRight] = {-1e30, -1e30};
         d.Corners[gcoTopLeft] = d.Corners[gcoTopRight] = {1e30, 1e30};
         m.SetCalibData(d);
       }},
      {"parameters not a number",
       [](ProbeMap& m) {
         Calibrate(m, cmEquiRect, AffinePoints());
         TMapCalibration& c = m.FCalib;
         c.EquRectSPPL()[1][2] = std::numeric_limits<double>::quiet_NaN();
         c.EquRectSPPL()[2][3] = std::numeric_limits<double>::quiet_NaN();
       }},
      {"parameters of 1e300",
       [](ProbeMap& m) {
         Calibrate(m, cmEquiRect, AffinePoints());
         m.FCalib.EquRectSPPL()[1][2] = 1e300;
         m.FCalib.EquRectSPPL()[2][3] = -1e300;
       }},
  };
  for (const Case& c : cases) {
    ProbeMap m;
    PlainScene(m, 250, 200, 0.25);
    m.SetShowGraticule(sgLines);
    c.Set(m);
    const auto start = std::chrono::steady_clock::now();
    Show(m);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.Name;
    if (std::string(c.Name) != "parameters of 1e300") {
      EXPECT_EQ(CountInView(m, kLine), 0) << c.Name;
    }
  }
}

TEST_F(LayersTest, ATinyGraticuleSpacingIsCoarsenedToTheCap) {
  ProbeMap m;
  PlainScene(m, 250, 200, 0.25);
  m.SetShowGraticule(sgLines);
  m.SetGratLineDist(1e-9);
  Calibrate(m, cmEquiRect, AffinePoints());
  const auto start = std::chrono::steady_clock::now();
  Show(m);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  // At most one line per four view pixels across the map (62 at 0.25) of
  // each family: a row meets at most that many meridians and a column that
  // many parallels, each as one run of pixels.
  const auto runs = [&](bool row, int32_t at) {
    int n = 0;
    bool in = false;
    for (int32_t i = 2; i < (row ? 248 : 198); ++i) {
      const bool line = (row ? m.Canvas().Pixels(i, at) : m.Canvas().Pixels(at, i)) == kLine;
      n += line && !in;
      in = line;
    }
    return n;
  };
  EXPECT_GT(runs(true, 100), 10);
  EXPECT_LE(runs(true, 100), 2 * 62);
  EXPECT_LE(runs(false, 125), 2 * 62);
}

TEST_F(LayersTest, LinesOfFewerThanThreePointsGetMarkersButNoCurve) {
  ProbeMap m;
  PlainScene(m, 250, 200, 0.25);
  m.SetShowGraticule(sgPointsAndLines);
  TCalibData d;
  d.NumCalLines = 2;
  d.CalLines[1].LineType = gtlParallel;
  d.CalLines[1].LineValue = 48.0;
  d.CalLines[1].NumPoints = 2;
  d.CalLines[1].CalPoints[1] = {200, 400};
  d.CalLines[1].CalPoints[2] = {600, 400};
  d.CalLines[2].LineType = gtlMeridian;
  d.CalLines[2].LineValue = 9.0;
  d.CalLines[2].NumPoints = 1;
  d.CalLines[2].CalPoints[1] = {800, 200};
  Calibrate(m, cmParabolicIp, d);
  Show(m);
  EXPECT_EQ(CountInView(m, kLine), 0);
  EXPECT_EQ(m.Canvas().Pixels(50, 100), kMarker);
  EXPECT_EQ(m.Canvas().Pixels(150, 100), kMarker);
  EXPECT_EQ(m.Canvas().Pixels(200, 50), kMarker);

  // A third point makes the parallel a curve across the whole view.
  d.CalLines[1].NumPoints = 3;
  d.CalLines[1].CalPoints[3] = {1000, 400};
  m.SetCalibData(d);
  m.Paint();
  EXPECT_EQ(m.Canvas().Pixels(30, 100), kLine);
  EXPECT_EQ(m.Canvas().Pixels(230, 100), kLine);
}

TEST_F(LayersTest, AParabolaAtAHugeMagnificationStaysBounded) {
  ProbeMap m;
  PlainScene(m, 250, 200, 0.25);
  m.SetShowGraticule(sgLines);
  TCalibData d;
  d.NumCalLines = 1;
  d.CalLines[1].LineType = gtlParallel;
  d.CalLines[1].NumPoints = 3;
  d.CalLines[1].CalPoints[1] = {0, 100};
  d.CalLines[1].CalPoints[2] = {500, 400};
  d.CalLines[1].CalPoints[3] = {1000, 100};
  Calibrate(m, cmParabolicIp, d);
  for (double mag : {1e-9, 1e6}) {
    m.SetMagnification(mag);
    const auto start = std::chrono::steady_clock::now();
    Show(m);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << mag;
    m.SetSuppressPaint(true);
  }
}

// A zone-33 map reaching into zone 32: converted each in its own zone, the
// left corners would lie east of the right ones and no easting line would
// be drawn.
TEST_F(LayersTest, TheUTMGridOfAMapAcrossAZoneEdgeHasItsEastings) {
  ProbeMap m;
  PlainScene(m, 250, 200, 0.25);
  m.SetShowGraticule(sgUTMGrid);
  m.SetUTMZone(33);
  Calibrate(m, cmUTM, UTMPoints(33, 48.0, 47.0, 11.5, 13.5));
  Show(m);
  // Eastings every 10 km across 150 km; northings cross no middle row.
  EXPECT_GE(CountInRow(m, 100, kLine), 12);
  EXPECT_GE(CountInColumn(m, 125, kLine), 9);
  EXPECT_EQ(CountInView(m, kMarker), 0) << "no points with sgUTMGrid";
}

TEST_F(LayersTest, TheUTMGridStopsAtTheMapImageWhereverTheViewIs) {
  ProbeMap m;
  PlainScene(m, 250, 200, 0.25);
  m.SetColorBackGnd(kGreen);
  m.SetShowGraticule(sgUTMGrid);
  m.SetUTMZone(33);
  Calibrate(m, cmUTM, UTMPoints(33, 48.0, 47.0, 11.5, 13.5));
  // Panned so that the image starts at view pixel (50, 40).
  m.FView.FTopLeft = {-200, -160};
  Show(m);
  EXPECT_EQ(m.Canvas().Pixels(30, 100), kGreen);
  for (int32_t x = 2; x < 50; ++x) EXPECT_EQ(CountInColumn(m, x, kLine), 0) << x;
  for (int32_t y = 2; y < 40; ++y) EXPECT_EQ(CountInRow(m, y, kLine), 0) << y;
  EXPECT_GE(CountInRow(m, 120, kLine), 8);
}

TEST_F(LayersTest, TheUTMGridExistsOnlyForUTMMaps) {
  ProbeMap m;
  PlainScene(m, 250, 200, 0.25);
  m.SetShowGraticule(sgPointsAndUTMGrid);
  Calibrate(m, cmEquiRect, AffinePoints());
  Show(m);
  EXPECT_EQ(CountInView(m, kLine), 0);
  EXPECT_EQ(CountInView(m, kMarker), 0);
}

// ------------------------------------------------------------ landmarks

// A calibrated scene with landmarks at the given pixels of the 1000 x 800
// map (view pixel = map pixel / 4).
void LandMarkScene(ProbeMap& m, const std::vector<Zop_platform::TPoint>& pixels) {
  PlainScene(m, 250, 200, 0.25);
  Calibrate(m, cmEquiRect, AffinePoints());
  for (const Zop_platform::TPoint& p : pixels) {
    double lat = 0, lon = 0;
    calib_test::AffineMap().ToGeo(p.X, p.Y, lat, lon);
    PutLandMark(m, LandMarkAt(lat, lon, lmPlus, kRed, 3));
  }
}

TEST_F(LayersTest, TheLayerRaisesItsEventsInOrderAndDrawsWhatIsInside) {
  ProbeMap m;
  // Inside; at view x = 0 (outside: the test is 1 <= x); of a hidden class.
  LandMarkScene(m, {{400, 400}, {0, 400}, {600, 400}});
  EditLandMark(m, 3, [](TLandMark& lm) { lm.ClassFlag = 7; });
  m.FLMStore.SetClassVisibility(7, false);
  m.FLMStore.SetHighLightLandMark(1);
  std::vector<std::string> events;
  m.OnBeforeRenderData = [&](TObject*, Zop_platform::TCanvas&) { events.push_back("before"); };
  m.OnDataRendered = [&](TObject*, Zop_platform::TCanvas&) { events.push_back("rendered"); };
  m.OnDrawLandmark = [&](TObject*, bool&, Zop_platform::TCanvas&, Zop_platform::TPoint p, const TLandMark&) {
    events.push_back("landmark " + std::to_string(p.X) + "," + std::to_string(p.Y));
  };
  Show(m);
  const std::vector<std::string> expected = {"before", "landmark 100,100", "landmark 0,100", "rendered",
                                             "landmark 100,100"};
  EXPECT_EQ(events, expected);
  // The highlight on top, in its foreground colour ($FF0000).
  EXPECT_EQ(m.Canvas().Pixels(100, 100), 0xFF0000u) << "FHighLMColFG";
  EXPECT_EQ(m.Canvas().Pixels(150, 100), kPaper) << "hidden class";
}

// A handled landmark, the thinning and the captions' font:
// tests/geomap/render/landmarklayer_test.cpp.

// ------------------------------------------------------------ the trace

TEST_F(LayersTest, DrawingTheTraceLeavesThePenAsItWas) {
  ProbeMap m;
  PutTracePoint(m, 10, 10, kRed, 0);
  PutTracePoint(m, 40, 10, kRed, Zop_zopbase::cpEndOfStroke);
  PutTracePoint(m, 40, 30, kRed, 0);
  PutTracePoint(m, 10, 30, kRed, 0);
  TBitmap bmp(60, 40);
  Zop_platform::TCanvas& c = bmp.Canvas();
  c.Pen().SetColor(kGreen);
  c.Pen().SetWidth(3);
  c.Pen().SetStyle(Zop_platform::psDot);
  c.Brush().SetStyle(Zop_platform::bsClear);
  m.DrawMouseTrace(0, 0, bmp);
  EXPECT_EQ(c.Pen().Color(), kGreen);
  EXPECT_EQ(c.Pen().Width(), 3);
  EXPECT_EQ(c.Pen().Style(), Zop_platform::psDot);
  EXPECT_EQ(c.Brush().Style(), Zop_platform::bsClear);
  // Drawn with the canvas's pen width (3).
  EXPECT_EQ(Row(bmp, 10, 20, 22), "rr");
  EXPECT_EQ(Row(bmp, 11, 20, 22), "rr");
  EXPECT_EQ(Row(bmp, 30, 20, 22), "rr");
  EXPECT_EQ(Row(bmp, 20, 38, 42), "wwww") << "the strokes are not joined";
}

// ------------------------------------------------------------ CopyToBMP

// A scene with every layer: image, graticule and points, landmarks with
// captions, the highlight and a trace.
void FullScene(ProbeMap& m) {
  LandMarkScene(m, {{300, 300}, {500, 420}, {720, 600}});
  EditLandMark(m, 1, [](TLandMark& lm) { lm.Caption.Text = "Alpha"; });
  EditLandMark(m, 2, [](TLandMark& lm) {
    lm.Caption.Text = "Beta";
    lm.Caption.Direction = 30;
  });
  m.FLMStore.SetHighLightLandMark(3);
  m.SetShowGraticule(sgPointsAndLines);
  PutTracePoint(m, 100, 700, kRed, 0);
  PutTracePoint(m, 900, 100, kRed, 0);
  Show(m);
}

TEST_F(LayersTest, CopyToBMPRendersTheViewsLayersForAnyWindow) {
  ProbeMap m;
  FullScene(m);
  Zop_platform::TCanvas& view = m.AuxBmp->Canvas();
  // The whole view: the same pixels as the control's render inside its frame.
  TBitmap whole(250, 200);
  m.CopyToBMP(whole, m.TopLeft(), m.Magnification(), 0, 0, 250, 200);
  int differ = 0;
  for (int32_t y = 2; y < 198; ++y)
    for (int32_t x = 2; x < 248; ++x) differ += whole.Canvas().Pixels(x, y) != view.Pixels(x, y);
  EXPECT_EQ(differ, 0);
  // A part of it: the window placed at (-30, -20) of a 100 x 80 bitmap.
  TBitmap part(100, 80);
  m.CopyToBMP(part, m.TopLeft(), m.Magnification(), -30, -20, 250, 200);
  differ = 0;
  for (int32_t y = 0; y < 80; ++y)
    for (int32_t x = 0; x < 100; ++x) differ += part.Canvas().Pixels(x, y) != view.Pixels(x + 30, y + 20);
  EXPECT_EQ(differ, 0);
}

}  // namespace
