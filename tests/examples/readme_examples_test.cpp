// The C++ examples of the README, compiled and checked, so that the README
// stays true to the code.
#include <gtest/gtest.h>

#include <filesystem>

#include "geobasics/geobasics.h"
#include "geomap/geomap.h"
#include "platform/graphics/canvas.h"
#include "platform/imagefiles/png.h"
#include "tests/common/tempdir.h"

TEST(ReadmeExamples, Geodesy) {
  using namespace Zop_geobasics;
  int32_t zone;
  double easting, northing;
  // The zone follows from the longitude in 6-degree strips from -180, floor((16.3738 + 180) / 6) +
  // 1 = 33, and the 0.001 tolerances hold easting and northing to the millimetre.
  LatLongToUTM(48.2082, 16.3738, gelWGS84, zone, easting, northing);
  EXPECT_EQ(zone, 33);
  EXPECT_NEAR(easting, 602065.207, 0.001);
  EXPECT_NEAR(northing, 5340353.594, 0.001);
}

TEST(ReadmeExamples, CalibrationWithoutAControl) {
  using namespace Zop_geomap;
  TMapCalibration cal;
  cal.SetMapImageSize(1000, 800);
  // Corners of a 1000 x 800 image that spans latitudes 48 to 52 and longitudes 8 to 14, each given
  // as latitude, longitude, pixel x, pixel y.
  const TCalQuad points[] = {{52, 8, 0, 0}, {52, 14, 1000, 0}, {48, 8, 0, 800}, {48, 14, 1000, 800}};
  auto& data = cal.CalibData();
  // The pre-increment writes slots 1 to 4, leaves slot 0 unused and leaves NumCalQuads at 4.
  for (const auto& p : points) data.CalQuads[++data.NumCalQuads] = p;
  cal.SetCalibModel(cmEquiRect);
  bool valid = false;
  // Pixel (250, 200) lies a quarter across and a quarter down, so latitude 52 - 4/4 = 51 and
  // longitude 8 + 6/4 = 9.5.
  EXPECT_NEAR(cal.CalcLatitude(250, 200, valid), 51.0, 1e-9);
  EXPECT_TRUE(valid);
  EXPECT_NEAR(cal.CalcLongitude(250, 200, valid), 9.5, 1e-9);
  const TFitReport fit = cal.FitReport();
  EXPECT_TRUE(fit.Determined);
  EXPECT_EQ(fit.Rank, 3);
  EXPECT_EQ(fit.Unknowns, 3);
  double lat = 0, lon = 0, x = 0, y = 0;
  ASSERT_TRUE(cal.CalcConsistentPosition(250, 200, lat, lon));
  ASSERT_TRUE(cal.CalcConsistentPixel(lat, lon, x, y));
  EXPECT_NEAR(x, 250, 1e-9);
  EXPECT_NEAR(y, 200, 1e-9);
}

TEST(ReadmeExamples, MapControl) {
  const zop_test::TempDir dir;
  const std::string alps = dir.File("alps.xml");
  {
    // The braces end the maker's life before the second control reads the file.
    Zop_geomap::DEreVuv maker(nullptr);  // what `zopgeo map generate` writes
    maker.CreateAndLoadEmptyMap(alps, 45.5, 5.5, 48, 11, 0.5, 1, 1000, 700, nullptr);
  }
  Zop_geomap::DEreVuv map(nullptr);
  map.SetWidth(800);
  map.SetHeight(600);
  ASSERT_TRUE(map.LoadCalDataFromXML(alps, ""));
  map.SetShowGraticule(Zop_geomap::sgLines);
  EXPECT_TRUE(map.AddCalibPoint(46.948, 7.4474, 363, 299));
  bool valid;
  // Control pixel (120, 80) is first converted to map-image coordinates; near the top of a map
  // whose northern edge is 48, the latitude falls just below that edge.
  const double lat = map.CalcLatitude(map.ControlToMapImage({120, 80}), valid);
  EXPECT_TRUE(valid);
  EXPECT_GT(lat, 47.5);
  EXPECT_LT(lat, 48.0);
  // SaveMap writes the image and a calibration file with the same stem, and the two checks below
  // look for both.
  map.SaveMap(dir.File("alps-copy.jpg"), "map");
  EXPECT_TRUE(std::filesystem::exists(dir.File("alps-copy.jpg")));
  EXPECT_TRUE(std::filesystem::exists(dir.File("alps-copy.xml")));
}

TEST(ReadmeExamples, Canvas) {
  using namespace Zop_platform;
  TBitmap bmp(400, 300);
  TCanvas& c = bmp.Canvas();
  c.Pen().SetColor(clRed);
  c.MoveTo(10, 10);
  c.LineTo(200, 120);
  c.Font().SetName("DejaVu Sans");
  c.TextOut(20, 200, "Wien");
  const zop_test::TempDir dir;
  const std::string file = dir.File("readme-example.png");
  SaveBitmapToPng(bmp, file);
  EXPECT_EQ(bmp.Canvas().Pixels(10, 10), clRed);
  EXPECT_NE(bmp.Canvas().Pixels(200, 120), clRed);  // the end pixel is not painted
  EXPECT_TRUE(std::filesystem::exists(file));
  std::filesystem::remove(file);
}
