// QGIS .points files: our own read back equal, QGIS's own layout imported,
// bad files refused with one message and nothing changed.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "exchange_fixtures.h"
#include "interop/calibration/qgispoints.h"
#include "geomap/calibration/geomaperror.h"
#include "tests/common/tempdir.h"

namespace {

using namespace Zop_interop;
using namespace Zop_geomap;

// Builds the path of a test data file in the data directory under ZOP_TEST_DIR, a macro the build
// must define.
std::string Fixture(const std::string& name) { return std::string(ZOP_TEST_DIR) + "/data/" + name; }

std::vector<TCalQuad> PointsOf(const TMapCalibration& cal) {
  const TCalibData& d = cal.CalibData();
  return {d.CalQuads.Items.begin(), d.CalQuads.Items.begin() + d.NumCalQuads};
}

TEST(QgisPoints, OurFilesReadBackEqual) {
  // The points are chosen to stress the text format: 17 significant digits, a negative pixel row,
  // the largest 32-bit column, a latitude of 1e-300, and thirds. A round trip only returns them
  // equal if the file keeps full double precision.
  TMapCalibration fine = zop_test::MakeCalibration(
      cmBiquadraticPn,
      {{0, 0, 48.123456789012345, 16.000000000000004}, {-5, 7, -33.3, -70.7}, {2147483647, 1, 1e-300, 179.99999999},
       {300, 200, 0.1, 0.2}, {10, 20, 1.0 / 3, 2.0 / 3}, {11, 19, 89.9, -179.9}},
      800, 600);
  // There is one calibration per kind of reference: equirect degrees, the fine biquadratic one,
  // UTM on WGS 84, UTM zone 7 on another ellipsoid, and zone 60 south on a sphere.
  for (const TMapCalibration& cal :
       {zop_test::EquirectMap(), fine, zop_test::UTMMap(), zop_test::UTMMap(7, true, Zop_geobasics::gelBess41),
        zop_test::UTMMap(60, false, Zop_geobasics::gelSphere)}) {
    zop_test::TempDir dir;
    // Saving returns the number of points written, which must be every point of the calibration.
    EXPECT_EQ(SaveQgisPoints(dir.File("a.points"), cal), cal.CalibData().NumCalQuads);
    const TQgisPoints read = LoadQgisPoints(dir.File("a.points"));
    EXPECT_EQ(read.SRS, CalibrationSRS(cal));
    EXPECT_EQ(read.Points, PointsOf(cal));
    EXPECT_EQ(read.Disabled, 0);

    TMapCalibration back;
    back.SetMapImageSize(cal.MapImgWidth(), cal.MapImgHeight());
    // The image size is set as in the original before taking over. Both the calibration data and
    // the equirect parameters must then match the original exactly, so the refit must reproduce
    // the first fit.
    TakeOverQgisPoints(back, read, cal.CalibModel());
    EXPECT_EQ(back.CalibData(), cal.CalibData());
    EXPECT_EQ(back.EquRectPLSP(), cal.EquRectPLSP());
  }
}

// Written as the QGIS georeferencer writes it: a WKT 2 #CRS line, pixel
// rows negative, fractional pixels, a disabled point.
TEST(QgisPoints, ImportsTheLayoutOfQgis) {
  // The fixture names WGS 84 in degrees, which is the default TCalibSRS, and holds one point whose
  // enable field is 0.
  const TQgisPoints read = LoadQgisPoints(Fixture("qgis-wgs84.points"));
  EXPECT_EQ(read.SRS, TCalibSRS{});
  EXPECT_EQ(read.Disabled, 1);
  // A TCalQuad reads latitude (or northing), longitude (or easting), pixel column, pixel row. The
  // rows here are positive although the file counts them negative.
  const std::vector<TCalQuad> expected = {
      {48.3, 16.2, 10, 21}, {48.3, 16.5, 610, 20}, {48.1, 16.2, 10, 420}, {48.1, 16.5, 611, 421}};
  EXPECT_EQ(read.Points, expected);  // 610.5 and 19.5 round to even
  // The pixels as the file gives them, fractions kept, rows counted down.
  ASSERT_EQ(read.Pixels.size(), read.Points.size());
  // Each pixel kept from the file lies within half a pixel of its rounded point.
  for (size_t i = 0; i < read.Pixels.size(); ++i) {
    EXPECT_LE(std::fabs(read.Pixels[i].first - read.Points[i].MapX), 0.5) << i;
    EXPECT_LE(std::fabs(read.Pixels[i].second - read.Points[i].MapY), 0.5) << i;
  }
  // Point 2 shows round-half-to-even in action: 610.5 became 610 and 19.5 became 20.
  EXPECT_EQ(read.Pixels[1], std::make_pair(610.5, 19.5));

  TMapCalibration cal;
  cal.SetMapImageSize(800, 600);
  TakeOverQgisPoints(cal, read, cmEquiRect);
  EXPECT_EQ(cal.CalibModel(), cmEquiRect);
  EXPECT_EQ(cal.CalibData().NumCalQuads, 4);
  bool valid = false;
  // Pixel (310, 220) is about the centre of the four corner points, so it must map to the middles
  // of their ranges: latitude 48.2 and longitude 16.35.
  EXPECT_NEAR(cal.CalcLatitude(310, 220, valid), 48.2, 0.001);
  EXPECT_NEAR(cal.CalcLongitude(310, 220, valid), 16.35, 0.001);
  EXPECT_GT(cal.CalibData().Resolution, 0);  // refitted, extents included
}

// QGIS 3.26 and later name the pixel columns sourceX and sourceY; lines
// end in CR LF on Windows.
TEST(QgisPoints, ImportsUTMPointsOfNewerQgis) {
  const TQgisPoints read = LoadQgisPoints(Fixture("qgis-utm33.points"));
  // The file names UTM zone 33, northern hemisphere, on WGS 84.
  EXPECT_EQ(read.SRS, (TCalibSRS{true, 33, false, Zop_geobasics::gelWGS84}));
  ASSERT_EQ(read.Points.size(), 3u);
  // The third point is northing 5340000 and easting 580000, at column 0 and row 800.
  EXPECT_EQ(read.Points[2], (TCalQuad{5340000, 580000, 0, 800}));
  TMapCalibration cal;
  cal.SetMapImageSize(1000, 800);
  TakeOverQgisPoints(cal, read, cmUTM);
  EXPECT_EQ(cal.CalibData().UTMZone, 33);
  int32_t x = 0, y = 0;
  // The inverse mapping must send these UTM coordinates to the centre of the 1000 by 800 image,
  // pixel (500, 400).
  ASSERT_TRUE(cal.CalcPixelCoordsUTM(5350000, 592500, x, y));
  EXPECT_EQ(x, 500);
  EXPECT_EQ(y, 400);
}

TEST(QgisPoints, BadFilesAreRefusedAndChangeNothing) {
  const std::string header = "mapX,mapY,pixelX,pixelY,enable,dX,dY,residual\n";
  const std::string row = "16.2,48.3,10,-20,1,0,0,0\n";
  std::string many = header;
  for (int i = 0; i < 201; ++i) many += row;
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"mapX,mapY,pixelX,enable,dX,dY,residual\n" + row, "in.points line 1: the header line has no pixelY column"},
      {header + row + "16.2,48.3,10\n", "in.points line 3: 3 fields, the header line names 8"},
      {header + "16.2,48.3,ten,-20,1,0,0,0\n", "in.points line 2: pixelX \"ten\" is not a number"},
      {row + row, "in.points line 1: no header line"},
      {header + "16.2,98.3,10,-20,1,0,0,0\n", "in.points line 2: latitude (mapY) 98.3 is outside -90..90"},
      {header + "16.2,48.3,10,-20,yes,0,0,0\n", "in.points line 2: enable \"yes\" is neither 1 nor 0"},
      {"#CRS: EPSG:3857\n" + header + row, "in.points line 1: the coordinate reference system EPSG:3857 is neither"},
      {"#CRS: " + std::string(30000, ' ') + "EPSG:4326x\n" + header + row,
       "in.points line 1: the coordinate reference system \"EPSG:4326x\" is not well-formed WKT"},
      {header + "16.2,48.3,1e10,-20,1,0,0,0\n", "in.points line 2: the pixel lies outside the 32-bit range"},
      {header, "in.points: no enabled ground control points"},
      {"", "in.points: no header line"},
      {many, "in.points line 202: more than 200 calibration points"},
  };
  // Every case starts from a copy of this calibration, and the copy must still equal it after the
  // refusal.
  const TMapCalibration before = zop_test::EquirectMap();
  for (const Case& c : cases) {
    TMapCalibration cal = before;
    try {
      TakeOverQgisPoints(cal, ParseQgisPoints(c.text, "in.points"), cmEquiRect);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const EZOPGeoMapError& e) {
      // Only the start of each message is compared, so a message may carry more after it; the
      // EPSG:3857 case relies on this.
      EXPECT_EQ(std::string(e.what()).substr(0, std::string(c.message).size()), c.message);
    }
    EXPECT_EQ(cal, before);
  }
}

// Each pair below mismatches points and model: degrees with UTM, UTM with degrees, and degrees
// with two more models. Each take-over must throw and leave the calibration unchanged.
TEST(QgisPoints, ModelMustSuitThePoints) {
  const TQgisPoints degrees = LoadQgisPoints(Fixture("qgis-wgs84.points"));
  const TQgisPoints utm = LoadQgisPoints(Fixture("qgis-utm33.points"));
  const TMapCalibration before = zop_test::EquirectMap();
  const std::pair<const TQgisPoints*, TCalibModel> cases[] = {
      {&degrees, cmUTM}, {&utm, cmEquiRect}, {&degrees, cmParabolicIp}, {&degrees, cmUndefined}};
  for (const auto& [points, model] : cases) {
    TMapCalibration cal = before;
    EXPECT_THROW(TakeOverQgisPoints(cal, *points, model), EZOPGeoMapError);
    EXPECT_EQ(cal, before);
  }
}

}  // namespace
