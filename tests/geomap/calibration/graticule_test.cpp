// The graticule model: parabolas through traced parallels and meridians,
// interpolation between the two nearest lines of each kind.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <initializer_list>
#include <utility>
#include <vector>

#include "synthetic_maps.h"

using namespace calib_test;

namespace {

// Appends a line of the given kind and value through the pixels.
void AddLine(TCalibData& data, TGratLineKind kind, double value, std::initializer_list<std::pair<int, int>> pixels) {
  // The count is incremented before it is used as an index, so the first line added goes to
  // CalLines[1] and NumCalLines always equals the slot of the last line. NumPoints is reset so
  // that the pre-increment below starts at CalPoints[1].
  TCalibLine& line = data.CalLines[++data.NumCalLines];
  line.LineType = kind;
  line.LineValue = value;
  line.NumPoints = 0;
  // Each pixel pair goes into the next one-based point slot. Nothing checks the capacity here, so
  // callers pass at most the per-line point capacity, which is 10 in a new record.
  for (auto [x, y] : pixels) line.CalPoints[++line.NumPoints] = {x, y};
}

// Parallels and meridians of a map traced by `points` rounded pixels each,
// sampled across the image.
TCalibData TracedGraticule(const TSyntheticMap& map, const std::vector<double>& lats,
                           const std::vector<double>& lons, int points) {
  TCalibData data;
  // The lambda captures data and map by reference and appends one line per call. All parallels are
  // therefore stored before all meridians, in the order the vectors list them.
  const auto trace = [&](TGratLineKind kind, double value) {
    TCalibLine& line = data.CalLines[++data.NumCalLines];
    line.LineType = kind;
    line.LineValue = value;
    for (int i = 0; i < points; ++i) {
      // Walk along the line through the other coordinate's range.
      double x = 0, y = 0, lat = 0, lon = 0;
      // Sample i is the pixel at fraction (i+0.5)/points along the image diagonal; with 6 points
      // and a width of 600, x runs 50, 150, …, 550. A parallel keeps that sample's longitude and
      // takes the line's latitude, and a meridian keeps the latitude and takes the line's
      // longitude.
      map.ToGeo(map.Width * (i + 0.5) / points, map.Height * (i + 0.5) / points, lat, lon);
      if (kind == gtlParallel)
        map.ToPixel(value, lon, x, y);
      else
        map.ToPixel(lat, value, x, y);
      // Rounding to whole pixels moves each traced point by up to half a pixel per axis. The
      // traced fits are judged against an error bound of one pixel.
      line.CalPoints[++line.NumPoints] = {static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))};
    }
  };
  for (double lat : lats) trace(gtlParallel, lat);
  for (double lon : lons) trace(gtlMeridian, lon);
  return data;
}

// Parallels at 20° (row 100) and 10° (row 300), meridians at 0° (column
// 100) and 10° (column 300), all straight.
TCalibData SquareGraticule() {
  TCalibData data;
  // Latitude falls by 10° over 200 rows, which is 0.05° per pixel, and it grows upward. Longitude
  // rises by 10° over 200 columns.
  AddLine(data, gtlParallel, 20, {{0, 100}, {200, 100}, {400, 100}});
  AddLine(data, gtlParallel, 10, {{0, 300}, {200, 300}, {400, 300}});
  AddLine(data, gtlMeridian, 0, {{100, 0}, {100, 200}, {100, 400}});
  AddLine(data, gtlMeridian, 10, {{300, 0}, {300, 200}, {300, 400}});
  return data;
}

// Row 200 is halfway from row 100 to row 300, giving (20+10)/2 = 15. Row 50 lies 50 rows above the
// 20° line, giving 20 + 50·0.05 = 22.5. Column 250 gives 0 + 150·0.05 = 7.5. The inverse of (15°,
// 5°) lands on the middle of both pairs of lines, at pixel (200, 200).
TEST(Graticule, InterpolatesAndExtrapolatesBetweenTheNearestLines) {
  const TMapCalibration cal = Fitted(cmParabolicIp, SquareGraticule(), 400, 400);
  bool valid = false;
  EXPECT_DOUBLE_EQ(cal.CalcLatitude(200, 200, valid), 15.0);
  EXPECT_TRUE(valid);
  EXPECT_DOUBLE_EQ(cal.CalcLatitude(200, 50, valid), 22.5);  // above the upper parallel
  EXPECT_DOUBLE_EQ(cal.CalcLongitude(250, 0, valid), 7.5);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(cal.CalcPixelCoords(15.0, 5.0, x, y));
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 200);
}

// Map builds the synthetic map and Lats and Lons are the values of the lines traced on it.
// MaxError bounds all three measured errors. PrintTo makes gtest print only the case name.
struct TGraticuleCase {
  const char* Name;
  TSyntheticMap (*Map)();
  std::vector<double> Lats, Lons;
  double MaxError;  // pixels
  friend void PrintTo(const TGraticuleCase& c, std::ostream* os) { *os << c.Name; }
};

class TracedGraticuleFit : public ::testing::TestWithParam<TGraticuleCase> {};

TEST_P(TracedGraticuleFit, ReproducesUnfittedPositions) {
  const TGraticuleCase& c = GetParam();
  const TSyntheticMap map = c.Map();
  TMapCalibration cal;
  // Six traced points per line. The graticule matrix is rebuilt from the traced data and must
  // succeed before the parabolic model is selected and measured.
  cal.SetCalibData(TracedGraticule(map, c.Lats, c.Lons, 6));
  cal.SetMapImageSize(map.Width, map.Height);
  ASSERT_TRUE(cal.RecalcGratMat());
  cal.SetCalibModel(cmParabolicIp);
  const TFitErrors e = Measure(cal, map);
  EXPECT_EQ(e.Invalid, 0);
  EXPECT_LE(e.PixelToGeo, c.MaxError);
  EXPECT_LE(e.GeoToPixel, c.MaxError);
  EXPECT_LE(e.RoundTrip, c.MaxError);
}

// The name generator gives instantiations names such as
// SyntheticMaps/TracedGraticuleFit.ReproducesUnfittedPositions/Lambert.
INSTANTIATE_TEST_SUITE_P(
    SyntheticMaps, TracedGraticuleFit,
    ::testing::Values(TGraticuleCase{"Affine", AffineMap, {50.0, 51.0, 52.0}, {9.0, 11.0, 13.0}, 1.0},
                      TGraticuleCase{"Lambert", LambertConicMap, {45.0, 46.0, 47.0, 48.0, 49.0},
                                     {0.0, 2.0, 4.0, 6.0, 8.0}, 1.0}),
    [](const ::testing::TestParamInfo<TGraticuleCase>& info) { return std::string(info.param.Name); });

TEST(Graticule, AnUnderPopulatedParallelIsKeptButNotCounted) {
  TCalibData data = SquareGraticule();
  AddLine(data, gtlParallel, 30, {{0, 0}, {400, 0}});  // two points only
  for (int i = 0; i < 5; ++i) AddLine(data, gtlMeridian, 20 + i, {{500 + 10 * i, 0}, {500 + 10 * i, 200}, {500 + 10 * i, 400}});
  ASSERT_EQ(data.NumCalLines, 10);
  TMapCalibration cal;
  cal.SetCalibData(data);
  ASSERT_TRUE(cal.RecalcGratMat());
  // The matrix keeps a row for every line, the two-point parallel included. Its row holds kind 1,
  // the ordinal of gtlParallel, and the value 30.
  EXPECT_EQ(cal.GratMat().NrOfRows(), 10);
  EXPECT_EQ(cal.GratMat().GetVal(gmcKind, 5), 1.0);
  EXPECT_EQ(cal.GratMat().GetVal(gmcValue, 5), 30.0);
  EXPECT_FALSE(cal.GratLineFitted(5));
  EXPECT_TRUE(cal.GratLineFitted(1));

  // With the second fitted parallel gone, the graticule is not usable.
  cal.CalibData().CalLines[2].NumPoints = 2;
  EXPECT_FALSE(cal.RecalcGratMat());
  EXPECT_EQ(cal.GratMat().NrOfRows(), 1);
  EXPECT_EQ(cal.GratMat(), Zop_matrix::TMatrix(5, 1));
  cal.StoreCalibModel(cmParabolicIp);
  // Neither direction answers at the point that the square graticule maps to (15°, 5°).
  ExpectNoPosition(cal, 200, 200);
  ExpectNoPixel(cal, 15, 5);
}

// Lines listed in order of decreasing distance: each becomes the nearest in
// turn and must push the former nearest down to second.
TEST(Graticule, ANewNearestLinePushesTheFormerNearestToSecond) {
  TCalibData data;
  AddLine(data, gtlParallel, 30, {{0, 100}, {200, 100}, {400, 100}});
  AddLine(data, gtlParallel, 20, {{0, 300}, {200, 300}, {400, 300}});
  AddLine(data, gtlParallel, 10, {{0, 500}, {200, 500}, {400, 500}});
  AddLine(data, gtlMeridian, 0, {{100, 0}, {100, 200}, {100, 400}});
  AddLine(data, gtlMeridian, 10, {{300, 0}, {300, 200}, {300, 400}});
  AddLine(data, gtlMeridian, 20, {{500, 0}, {500, 200}, {500, 400}});
  const TMapCalibration cal = Fitted(cmParabolicIp, data, 600, 600);
  bool valid = false;
  // The nearest parallels to row 480 are 10° at row 500 and 20° at row 300, so the latitude is 20
  // − 180·(10/200) = 11. Likewise column 480 gives 10 + 180·(10/200) = 19.
  EXPECT_DOUBLE_EQ(cal.CalcLatitude(200, 480, valid), 11.0);
  EXPECT_TRUE(valid);
  EXPECT_DOUBLE_EQ(cal.CalcLongitude(480, 200, valid), 19.0);
  EXPECT_TRUE(valid);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(cal.CalcPixelCoords(11.0, 19.0, x, y));
  EXPECT_EQ(x, 480);
  EXPECT_EQ(y, 480);
}

TEST(Graticule, CoincidentLinesGiveNoValue) {
  TCalibData data = SquareGraticule();
  // Both parallels now pass through row 100 with different values. valid starts true, so the test
  // also checks that it is cleared.
  data.CalLines[2].CalPoints = data.CalLines[1].CalPoints;  // 10° drawn on top of 20°
  const TMapCalibration cal = Fitted(cmParabolicIp, data, 400, 400);
  bool valid = true;
  EXPECT_EQ(cal.CalcLatitude(200, 200, valid), 0.0);
  EXPECT_FALSE(valid);
}

TEST(Graticule, DivergingIntersectionIsNotValid) {
  // Steep parabolas: the fixed-point iteration runs away.
  TCalibData data;
  // Each pair of lines runs only 10 pixels apart. The parallels climb 400 rows over 20 columns,
  // and the meridians are the same shape transposed.
  AddLine(data, gtlParallel, 20, {{0, 0}, {10, 100}, {20, 400}});
  AddLine(data, gtlParallel, 10, {{0, 10}, {10, 110}, {20, 410}});
  AddLine(data, gtlMeridian, 0, {{0, 0}, {100, 10}, {400, 20}});
  AddLine(data, gtlMeridian, 10, {{10, 0}, {110, 10}, {410, 20}});
  const TMapCalibration cal = Fitted(cmParabolicIp, data, 400, 400);
  int32_t x = 0, y = 0;
  // Only the false return is checked; x and y are not inspected.
  EXPECT_FALSE(cal.CalcPixelCoords(15, 5, x, y));
}

}  // namespace
