// The graticule that suits the view: its automatic step on a world map, a
// continent and a 1-degree sheet (golden images), the fixed cases of a span
// below a degree and of a given spacing, and the labels in degrees and
// minutes where the lines enter the view.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "geomap/render/graticulelabels.h"
#include "render_scenes.h"
#include "tests/common/golden.h"

using namespace map_test;

namespace {

const std::filesystem::path GoldenDir = std::filesystem::path(ZOP_TEST_DIR) / "golden";
constexpr TColor kLine = 0xFF0000;  // ColorGraticule
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using GraticuleTest = MapTest;

// An equirectangular map of width x height pixels from (latTop, lonLeft)
// at its top-left corner to (latBottom, lonRight) at its bottom-right one.
calib_test::TSyntheticMap PlateCarree(int32_t width, int32_t height, double latTop, double latBottom, double lonLeft,
                                      double lonRight) {
  calib_test::TSyntheticMap m;
  m.Width = width;
  m.Height = height;
  m.ToGeo = [=](double x, double y, double& lat, double& lon) {
    lat = latTop + (latBottom - latTop) * y / height;
    lon = lonLeft + (lonRight - lonLeft) * x / width;
  };
  m.ToPixel = [=](double lat, double lon, double& x, double& y) {
    y = (lat - latTop) / (latBottom - latTop) * height;
    x = (lon - lonLeft) / (lonRight - lonLeft) * width;
  };
  return m;
}

struct SheetScene {
  const char* Name;
  int32_t ViewWidth, ViewHeight;
  double Magnify;
  Zop_platform::TPoint TopLeft;
  int32_t MapWidth, MapHeight;
  double LatTop, LatBottom, LonLeft, LonRight;
  double GratLineDist;
};

// The scene's map with its graticule and labels, painted once.
void ShowSheet(ProbeMap& m, const SheetScene& s) {
  PlainScene(m, s.ViewWidth, s.ViewHeight, s.Magnify, s.MapWidth, s.MapHeight);
  m.FView.FTopLeft = s.TopLeft;
  m.SetGratLineDist(s.GratLineDist);
  m.SetShowGraticule(sgLines);
  m.SetGraticuleLabels(true);
  const auto map = PlateCarree(s.MapWidth, s.MapHeight, s.LatTop, s.LatBottom, s.LonLeft, s.LonRight);
  Calibrate(m, cmEquiRect, calib_test::GridPoints(map, 3, 3));
  Show(m);
}

class SheetGraticule : public GraticuleTest, public ::testing::WithParamInterface<SheetScene> {};

TEST_P(SheetGraticule, MatchesTheGoldenImage) {
  ProbeMap m;
  ShowSheet(m, GetParam());
  EXPECT_TRUE(zop_test::MatchesGolden(m.Canvas().Bitmap(), GoldenDir, std::string("graticule-") + GetParam().Name));
}

INSTANTIATE_TEST_SUITE_P(
    WorldContinentSheet, SheetGraticule,
    ::testing::Values(
        // The whole world at 2 view pixels a degree: lines every 30 degrees.
        SheetScene{"world", 730, 370, 0.5, {-5, -5}, 1440, 720, 90, -90, -180, 180, 0.0},
        // A window on Europe at 10 pixels a degree: every 5 degrees, the
        // labels where the lines enter the view.
        SheetScene{"continent", 400, 300, 0.5, {100, 60}, 1000, 720, 71, 35, -10, 40, 0.0},
        // A 1-degree sheet at 240 pixels a degree keeps the 1 degree.
        SheetScene{"sheet", 320, 240, 0.4, {0, 0}, 800, 600, 47.8, 46.8, 7.7, 8.7, 0.0},
        // The same sheet every quarter of a degree, labelled in minutes.
        SheetScene{"sheet-quarter", 320, 240, 0.4, {0, 0}, 800, 600, 47.8, 46.8, 7.7, 8.7, 0.25}),
    [](const ::testing::TestParamInfo<SheetScene>& info) {
      std::string n = info.param.Name;
      for (char& c : n)
        if (c == '-') c = '_';
      return n;
    });

// The rows of a column (or the columns of a row) where a line crosses it,
// one per run of line pixels.
std::vector<int32_t> Crossings(DEreVuv& m, bool alongColumn, int32_t at) {
  std::vector<int32_t> found;
  bool in = false;
  const int32_t n = alongColumn ? m.Height() : m.Width();
  for (int32_t i = 2; i < n - 2; ++i) {
    const bool line = (alongColumn ? m.Canvas().Pixels(at, i) : m.Canvas().Pixels(i, at)) == kLine;
    if (line && !in) found.push_back(i);
    in = line;
  }
  return found;
}

// A map spanning 0.35 degrees of latitude draws its parallels every 0.1
// degree from Trunc(LatLo * 10) / 10, however few pixels a degree has; a
// spacing of 0.25 draws multiples of 0.25 however close they lie.
TEST_F(GraticuleTest, SpansBelowADegreeAndGivenSpacingsKeepTheirSteps) {
  struct Case {
    const char* Name;
    double LatTop, LatBottom, GratLineDist;
    std::vector<double> Parallels;
  } const cases[] = {
      {"0.35 degrees", 50.39, 50.04, 0.0, {50.1, 50.2, 50.3}},  // 50.0 lies below the map
      {"0.25 spacing", 49.0, 40.0, 0.25, {}},
  };
  for (const Case& c : cases) {
    ProbeMap m;
    // 800 map rows at 0.25: 200 view rows for the span.
    PlainScene(m, 250, 200, 0.25);
    m.SetGratLineDist(c.GratLineDist);
    m.SetShowGraticule(sgLines);
    const auto map = PlateCarree(1000, 800, c.LatTop, c.LatBottom, 8.0, 8.1);
    Calibrate(m, cmEquiRect, calib_test::GridPoints(map, 3, 3));
    Show(m);
    std::vector<double> expected = c.Parallels;
    if (c.GratLineDist == 0.25)
      for (double lat = 40.25; lat < 49.0; lat += 0.25) expected.push_back(lat);
    std::vector<int32_t> rows;
    for (double lat : expected) {
      double x = 0, y = 0;
      map.ToPixel(lat, 8.05, x, y);
      rows.push_back(static_cast<int32_t>(std::lround(y * 0.25)));
    }
    const std::vector<int32_t> found = Crossings(m, true, 113);  // clear of the meridians
    ASSERT_EQ(found.size(), rows.size()) << c.Name;
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_NEAR(found[found.size() - 1 - i], rows[i], 1) << c.Name;
  }
}

// Only where 1-degree lines would lie closer than about 50 view pixels is
// the automatic step coarsened: the same map zoomed in gets its 1 degree.
TEST_F(GraticuleTest, TheAutomaticStepFollowsTheMagnification) {
  // 20 degrees of longitude over 1000 map pixels.
  struct Case {
    double Magnify;
    std::vector<int32_t> Columns;  // of the meridians, beyond the left edge
  } const cases[] = {
      {0.25, {62, 125, 188}},       // 12.5 view pixels a degree: every 5 degrees
      {1.0, {50, 100, 150, 200}},  // 50 pixels a degree: every degree
      {4.0, {200}},                // 200 pixels a degree: every degree
  };
  for (const Case& c : cases) {
    ProbeMap m;
    PlainScene(m, 250, 200, c.Magnify);
    m.SetShowGraticule(sgLines);
    const auto map = PlateCarree(1000, 800, 60.0, 44.0, 0.0, 20.0);
    Calibrate(m, cmEquiRect, calib_test::GridPoints(map, 3, 3));
    Show(m);
    // Row 77 meets no parallel at these magnifications.
    const std::vector<int32_t> found = Crossings(m, false, 77);
    ASSERT_EQ(found.size(), c.Columns.size()) << c.Magnify;
    for (size_t i = 0; i < found.size(); ++i) EXPECT_NEAR(found[i], c.Columns[i], 1) << c.Magnify;
  }
}

TEST_F(GraticuleTest, LabelsAreOffByDefaultAndDrawnOnlyWithTheLines) {
  const SheetScene scene{"sheet", 320, 240, 0.4, {0, 0}, 800, 600, 47.8, 46.8, 7.7, 8.7, 0.0};
  ProbeMap plain, labelled;
  EXPECT_FALSE(plain.GraticuleLabels());
  ShowSheet(labelled, scene);
  ShowSheet(plain, scene);
  plain.SetGraticuleLabels(false);
  EXPECT_GT(CountInView(labelled, kWhite), 0) << "the labels' ground";
  EXPECT_EQ(CountInView(plain, kWhite), 0);
  labelled.SetShowGraticule(sgNone);
  EXPECT_EQ(CountInView(labelled, kWhite), 0) << "no labels without lines";
}

TEST(GraticuleLabelText, DegreesAndMinutesToTheStepWithTheHemisphere) {
  struct Case {
    double Value, Step;
    bool Latitude;
    const char* Text;
  } const cases[] = {
      {47.0, 1.0, true, "47°N"},
      {-30.0, 30.0, true, "30°S"},
      {0.0, 30.0, true, "0°"},
      {-1e-13, 5.0, true, "0°"},
      {-120.0, 30.0, false, "120°W"},
      {15.0, 15.0, false, "15°E"},
      {180.0, 45.0, false, "180°"},
      {-180.0, 30.0, false, "180°"},
      {210.0, 30.0, false, "150°W"},  // east of the antimeridian
      {0.0, 1.0, false, "0°"},
      {47.25, 0.25, true, "47°15'N"},
      {47.0, 0.25, true, "47°00'N"},
      {-8.5, 0.5, false, "8°30'W"},
      {50.1, 0.1, true, "50°06'N"},
      {47.01, 0.01, true, "47°00.6'N"},
      {47.003, 0.001, true, "47°00.18'N"},
      {7.0001, 0.0001, false, "7°00.006'E"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GraticuleLabelText(c.Value, c.Step, c.Latitude), c.Text) << c.Value << " every " << c.Step;
}

TEST(ViewEntry, TheFirstPointOfALineInsideTheView) {
  TRenderView view;
  view.Width = 100;
  view.Height = 80;
  struct Case {
    const char* Name;
    std::vector<TViewPoint> Points;
    bool FromEnd, Found;
    double X, Y;
  } const cases[] = {
      {"from the west edge", {{-50, 40}, {50, 40}, {150, 40}}, false, true, 0, 40},
      {"starting inside", {{10, 20}, {90, 20}}, false, true, 10, 20},
      {"from the north edge, walked from the end", {{30, 150}, {30, 40}, {30, -60}}, true, true, 30, 0},
      {"beyond the view", {{-50, -10}, {150, -10}}, false, false, 0, 0},
      {"a gap before the view", {{-50, 40}, {kNaN, kNaN}, {20, 40}, {150, 40}}, false, true, 20, 40},
      {"a lone point inside", {{kNaN, 0}, {60, 60}}, false, true, 60, 60},
      {"no points", {}, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    TViewPoint entry;
    ASSERT_EQ(ViewEntry(c.Points, c.FromEnd, view, entry), c.Found) << c.Name;
    if (!c.Found) continue;
    EXPECT_NEAR(entry.X, c.X, 1e-9) << c.Name;
    EXPECT_NEAR(entry.Y, c.Y, 1e-9) << c.Name;
  }
}

// Count of the white label-box pixels a set of lines leaves on a black view.
int LabelPixels(const std::vector<std::vector<TViewPoint>>& meridians,
                const std::vector<std::vector<TViewPoint>>& parallels) {
  TRenderView view;
  view.Width = 100;
  view.Height = 80;
  Zop_platform::TBitmap bitmap(view.Width, view.Height);
  std::fill(bitmap.Bits(), bitmap.Bits() + 100 * 80, Zop_platform::TColor{0});
  {
    TGraticuleLabels labels(bitmap.Canvas(), view, 0xFF0000);
    for (const auto& m : meridians) labels.AddMeridian(m, 30, 30);
    for (const auto& p : parallels) labels.AddParallel(p, 30, 30);
    labels.Write();
  }
  return static_cast<int>(std::count(bitmap.Bits(), bitmap.Bits() + 100 * 80, Zop_platform::TColor{0xFFFFFF}));
}

TEST(GraticuleLabels, LinesCreepingAlongASideEdgeAreNotLabelledThere) {
  // A meridian entering from the north, and a parallel from the west, get labels.
  EXPECT_GT(LabelPixels({{{30, 150}, {30, -60}}}, {}), 0);
  EXPECT_GT(LabelPixels({}, {{{-50, 40}, {150, 40}}}), 0);
  // The 180th meridian of a world map filling the view, tilted by its fit so
  // that it creeps in along the west edge halfway down; a parallel along
  // the top edge likewise.
  EXPECT_EQ(LabelPixels({{{0.3, 150}, {0.3, 40}, {-0.7, -60}}}, {}), 0);
  EXPECT_EQ(LabelPixels({}, {{{-50, -0.7}, {40, 0.3}, {150, 0.3}}}), 0);
}

}  // namespace
