// Rendered views compared pixel for pixel with golden images: the overlay
// of every calibration model, the UTM grid across a zone edge, captions in
// every alignment level and turned, the highlighted landmark, the trace
// and a generated map. ZOP_UPDATE_GOLDEN=1 rewrites the images (look at
// each before committing it).
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "geomap/calibration/generated.h"
#include "render_scenes.h"
#include "tests/common/golden.h"

using namespace map_test;
using calib_test::GridPoints;

namespace {

const std::filesystem::path GoldenDir = std::filesystem::path(ZOP_TEST_DIR) / "golden";

using RenderGoldenTest = MapTest;

void ExpectGolden(ProbeMap& m, const std::string& name) {
  EXPECT_TRUE(zop_test::MatchesGolden(m.Canvas().Bitmap(), GoldenDir, name));
}

// Parallels 45..49° and meridians 0..8° of a Lambert conic map traced by
// up to five pixels each; then a parallel of two points and a meridian of
// one, which get markers but no curve.
TCalibData ConicGraticuleLines() {
  const calib_test::TSyntheticMap map = calib_test::LambertConicMap();
  TCalibData data;
  const auto addLine = [&](TGratLineKind kind, double value, const std::vector<double>& along) {
    TCalibLine& line = data.CalLines[++data.NumCalLines];
    line.LineType = kind;
    line.LineValue = value;
    for (double a : along) {
      double x = 0, y = 0;
      if (kind == gtlParallel)
        map.ToPixel(value, a, x, y);
      else
        map.ToPixel(a, value, x, y);
      if (x < 0 || x > 1000 || y < 0 || y > 800) continue;
      line.CalPoints[++line.NumPoints] = Zop_platform::TPoint{static_cast<int32_t>(std::lround(x)),
                                                               static_cast<int32_t>(std::lround(y))};
    }
  };
  for (double lat : {45.0, 46.0, 47.0, 48.0, 49.0}) addLine(gtlParallel, lat, {0, 2, 4, 6, 8});
  for (double lon : {0.0, 2.0, 4.0, 6.0, 8.0}) addLine(gtlMeridian, lon, {45, 46, 47, 48, 49});
  addLine(gtlParallel, 44.9, {3, 5});
  addLine(gtlMeridian, 7.0, {47});
  return data;
}

struct ModelScene {
  const char* Name;
  TCalibModel Model;
  TCalibData (*Points)();
  double GratLineDist;
};

TCalibData AffinePoints() { return GridPoints(calib_test::AffineMap(), 3, 3); }
TCalibData LambertPoints() { return GridPoints(calib_test::LambertConicMap(), 4, 4); }
TCalibData EquidistantConicPoints() { return GridPoints(calib_test::EquidistantConicMap(), 4, 4); }
TCalibData MillerPoints() { return GridPoints(calib_test::MillerMap(), 3, 3); }
TCalibData UTMZone32Points() { return UTMPoints(32, 48.0, 47.0, 8.0, 10.0); }

class ModelOverlay : public RenderGoldenTest, public ::testing::WithParamInterface<ModelScene> {};

TEST_P(ModelOverlay, LinesAndPointsMatchTheGoldenImage) {
  const ModelScene& scene = GetParam();
  ProbeMap m;
  PlainScene(m, 250, 200, 0.25);
  m.SetGratLineDist(scene.GratLineDist);
  m.SetShowGraticule(sgPointsAndLines);
  if (scene.Model == cmUTM) m.SetUTMZone(32);
  Calibrate(m, scene.Model, scene.Points());
  Show(m);
  ExpectGolden(m, std::string("overlay-") + scene.Name);
}

INSTANTIATE_TEST_SUITE_P(
    EveryModel, ModelOverlay,
    ::testing::Values(ModelScene{"parabolic", cmParabolicIp, ConicGraticuleLines, 0.0},
                      ModelScene{"biquadratic", cmBiquadraticPn, LambertPoints, 0.0},
                      ModelScene{"conic", cmConicConformal, EquidistantConicPoints, 0.0},
                      ModelScene{"miller", cmMillerCylindrical, MillerPoints, 10.0},
                      ModelScene{"equirect", cmEquiRect, AffinePoints, 0.0},
                      ModelScene{"utm", cmUTM, UTMZone32Points, 0.0}),
    [](const ::testing::TestParamInfo<ModelScene>& info) { return std::string(info.param.Name); });

// A zone-33 map from 11.5°E to 13.5°E at 47.5°N: its left part lies in
// zone 32, yet the grid is that of zone 33 throughout, eastings included.
TEST_F(RenderGoldenTest, UTMGridAcrossAZoneEdge) {
  for (TShowGrat show : {sgUTMGrid, sgPointsAndUTMGrid}) {
    ProbeMap m;
    PlainScene(m, 250, 200, 0.25);
    m.SetShowGraticule(show);
    m.SetUTMZone(33);
    Calibrate(m, cmUTM, UTMPoints(33, 48.0, 47.0, 11.5, 13.5));
    Show(m);
    ExpectGolden(m, show == sgUTMGrid ? "utmgrid-zone-edge" : "utmgrid-zone-edge-points");
  }
}

// Captions left, centred and right aligned (rows: top, centre, bottom
// vertical alignment), level and turned by 45°, each on a white ground
// beside a small plus at its landmark.
TEST_F(RenderGoldenTest, CaptionsInEveryAlignment) {
  for (int32_t direction : {0, 45}) {
    ProbeMap m;
    PlainScene(m, 300, 240, 0.25, 1200, 960);
    Calibrate(m, cmEquiRect, AffinePoints());
    const Zop_platform::TAlignment hs[] = {Zop_platform::taLeftJustify, Zop_platform::taCenter,
                                           Zop_platform::taRightJustify};
    const Zop_zopbase::TVerticalAlignment vs[] = {Zop_zopbase::vaTop, Zop_zopbase::vaCenter, Zop_zopbase::vaBottom};
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        double lat = 0, lon = 0;
        calib_test::AffineMap().ToGeo(200 + 400 * col, 160 + 320 * row, lat, lon);
        TLandMark lm = LandMarkAt(lat, lon, lmPlus, 0x0000C0, 2);
        lm.Caption.Text = std::string("Caption ") + static_cast<char>('A' + 3 * row + col);
        lm.Caption.Transparent = false;
        lm.Caption.BGColor = 0xFFFFFF;
        lm.Caption.FGColor = 0x400000;
        lm.Caption.dx = 0;
        lm.Caption.dy = 0;
        lm.Caption.Direction = direction;
        lm.Caption.HAlignment = hs[col];
        lm.Caption.VAlignment = vs[row];
        PutLandMark(m, lm);
      }
    Show(m);
    ExpectGolden(m, "captions-" + std::to_string(direction));
  }
}

// Three landmarks; the second is highlighted, drawn on top in the
// highlight colours without its caption.
TEST_F(RenderGoldenTest, TheHighlightedLandmark) {
  ProbeMap m;
  PlainScene(m, 250, 200, 0.25);
  Calibrate(m, cmEquiRect, AffinePoints());
  const int32_t xs[] = {300, 500, 700};
  for (int i = 0; i < 3; ++i) {
    double lat = 0, lon = 0;
    calib_test::AffineMap().ToGeo(xs[i], 400, lat, lon);
    TLandMark lm = LandMarkAt(lat, lon, i == 1 ? lmSquare : lmTriangle, 0x0000C0, 6);
    lm.Caption.Text = std::string("LM ") + static_cast<char>('1' + i);
    PutLandMark(m, lm);
  }
  m.SetHighLightLandMark(2);
  m.SetHighLightProperties(0x00C000, 0x00FFFF, false);
  Show(m);
  ExpectGolden(m, "highlighted-landmark");
}

// Two strokes that are not joined: a white one drawn exclusive-or and a
// red one drawn over the image; the view is panned and zoomed, so the
// strokes follow their map-image pixels.
TEST_F(RenderGoldenTest, TheTrace) {
  ProbeMap m;
  PlainScene(m, 250, 200, 0.5);
  m.FView.FTopLeft = {100, 80};
  for (int i = 0; i <= 10; ++i)
    PutTracePoint(m, 150 + 25 * i, 150 + 20 * std::sin(i * 0.6), 0xFFFFFF,
                  Zop_zopbase::cpInverted | (i == 10 ? Zop_zopbase::cpEndOfStroke : 0));
  for (int i = 0; i <= 10; ++i)
    PutTracePoint(m, 150 + 25 * i, 300 + 8.5 * i, 0x0000FF, i == 10 ? Zop_zopbase::cpEndOfStroke : 0);
  Show(m);
  ExpectGolden(m, "trace");
}

// A generated map with its graticule and labels, calibrated by its nine
// points, shown with its own graticule and calibration points on top.
TEST_F(RenderGoldenTest, AGeneratedMap) {
  ProbeMap m;
  m.SetSuppressPaint(true);
  m.SetBounds(0, 0, 300, 240);
  const TGeneratedMapParams p = NormaliseGeneratedMap(46.0, 9.0, 48.0, 12.0, 0.5, 1.0, 600, 480, "GeoMap1");
  const auto img = CreateGeneratedMapBitmap(p, true, Zop_platform::pf24bit, nullptr);
  m.FImage.SetBitmap(*img);
  m.FImage.SetName(GeneratedMapMemoryName);
  m.SetMagnification(0.5);
  m.SetShowGraticule(sgPointsAndLines);
  m.SetGratLineDist(0.5);
  Calibrate(m, cmBiquadraticPn, GeneratedMapCalibration(p, true, GeneratedMapMemoryName));
  Show(m);
  ExpectGolden(m, "generated-map");
}

}  // namespace
