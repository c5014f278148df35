// Generated empty maps: the checked request, the graticule on the image,
// the nine calibration points and the two files of the file form.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

#include "geomap/calibration/calfile.h"
#include "geomap/calibration/calibration.h"
#include "geomap/calibration/generated.h"
#include "geomap/calibration/geomaperror.h"
#include "platform/graphics/canvas.h"
#include "raised_message.h"
#include "tests/common/tempdir.h"

using namespace Zop_geomap;
using zop_test::ReadBytes;
using zop_test::TempDir;

namespace {

// Component name passed to every normalisation; a refused request carries it in the message prefix
// "Component \"Map1\": ".
const std::string kName = "Map1";
// Not-a-number and infinity must both be refused as bounds or spacings, whichever argument carries
// them.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Longitudes are fixed at 10° to 12° with 1° spacing, so only latitudes, latitude spacing and size
// vary; Params(10.5, 12, 1) gives a 400 x 300 map of 1.5° by 2°.
TGeneratedMapParams Params(double latLow, double latHigh, double dLat, int32_t wid = 400, int32_t hgt = 300) {
  return NormaliseGeneratedMap(latLow, 10.0, latHigh, 12.0, dLat, 1.0, wid, hgt, kName);
}

// Pixels of the row (or column) between two positions that have the colour.
int CountColour(const Zop_platform::TBitmap& b, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Zop_platform::TColor c) {
  // Both ends are included, so the frame's top row from x = 30 to 370 spans 341 pixels; each match
  // adds the comparison's 0 or 1.
  int n = 0;
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) n += b.ScanLine(y)[x] == c;
  return n;
}

uint32_t LittleEndian(const std::string& bytes, size_t at, int size) {
  // Bytes are taken from the highest offset down, shifting left each time, so the byte at `at`
  // ends lowest; bytes 0x90 0x01 0x00 0x00 give 400.
  uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return v;
}

}  // namespace

TEST(GeneratedMap, NormalisesTheRequest) {
  // Bounds given high before low come out ordered, spacings of 0 and -2 become 1, and a 50 x 20
  // request becomes 100 x 100.
  const TGeneratedMapParams p = NormaliseGeneratedMap(50, 17, 40, 16, 0, -2, 50, 20, kName);
  EXPECT_EQ(p.LatLow, 40);
  EXPECT_EQ(p.LatHigh, 50);
  EXPECT_EQ(p.LongLow, 16);
  EXPECT_EQ(p.LongHigh, 17);
  EXPECT_EQ(p.dLat, 1.0);
  EXPECT_EQ(p.dLong, 1.0);
  EXPECT_EQ(p.Wid, 100);
  EXPECT_EQ(p.Hgt, 100);
}

TEST(GeneratedMap, RefusesBadRequestsBeforeCreatingAnything) {
  const std::string prefix = "Component \"Map1\": ";
  struct Case {
    double latLow, longLow, latHigh, longHigh, dLat, dLong;
    int32_t wid, hgt;
    std::string message;
  };
  // Shared text of the three non-finite cases.
  const std::string finite = "generated map: bounds and spacings must be finite numbers";
  // 2000 x 1501 is 3002000 pixels and is refused; 2000 x 1500 is exactly 3000000 and passes. 46341
  // squared exceeds the largest int32_t, so the limit must hold for a product that overflows 32
  // bits. 1e-320 is subnormal but still nonzero.
  const Case cases[] = {
      {40, 10, 40, 12, 1, 1, 400, 300, "generated map: the rectangle has zero height or width"},
      {40, 10, 50, 10, 1, 1, 400, 300, "generated map: the rectangle has zero height or width"},
      {kNaN, 10, 50, 12, 1, 1, 400, 300, finite},
      {40, 10, kInf, 12, 1, 1, 400, 300, finite},
      {40, 10, 50, 12, 1, kNaN, 400, 300, finite},
      {-1e308, 10, 1e308, 12, 1, 1, 400, 300, "generated map: the rectangle is too large"},
      {40, 10, 50, 12, 1e-15, 1, 400, 300, "generated map: graticule spacing too fine (more than 100000 lines)"},
      {40, 10, 50, 12, 1, 1e-320, 400, 300, "generated map: graticule spacing too fine (more than 100000 lines)"},
      {40, 10, 50, 12, 1, 1, 2000, 1501,
       "Cannot use map image, maximum of 3000000 pixels exceeded (size of map is 2000 x 1501)"},
      {40, 10, 50, 12, 1, 1, 46341, 46341,
       "Cannot use map image, maximum of 3000000 pixels exceeded (size of map is 46341 x 46341)"},
      {40, 10, 50, 12, 1, 1, 2000, 1500, ""},
  };
  for (const Case& c : cases) {
    // An empty expected message means the call must raise nothing.
    EXPECT_EQ(calib_test::RaisedMessage([&] {
                NormaliseGeneratedMap(c.latLow, c.longLow, c.latHigh, c.longHigh, c.dLat, c.dLong, c.wid, c.hgt, kName);
              }),
              c.message.empty() ? "" : prefix + c.message)
        << c.latLow << " " << c.latHigh << " " << c.dLat << " " << c.wid;
  }
}

TEST(GeneratedMap, GraticuleValuesAndLabelFormats) {
  // The first value may lie below the low bound (10 for 10.5), and the high bound itself is never
  // listed.
  EXPECT_EQ(GraticuleValues(10.5, 12, 1), (std::vector<double>{10, 11}));
  EXPECT_EQ(GraticuleValues(-10.5, -8, 1), (std::vector<double>{-10, -9}));
  EXPECT_EQ(GraticuleValues(40, 42, 0.5), (std::vector<double>{40, 40.5, 41, 41.5}));
  // Only the count is checked: 0, 0.3, 0.6 and 0.9, whose sums need not be exact in binary.
  EXPECT_EQ(GraticuleValues(0, 1, 0.3).size(), 4u);
  EXPECT_TRUE(GraticuleValues(0, 1, 1e-15).empty()) << "too many lines";
  struct Case {
    double spacing;
    Zop_zopbase::TDegreeFormat format;
  };
  // The switch from minutes to seconds lies between spacings of 0.07° and 0.06°.
  const Case cases[] = {{2, Zop_zopbase::dfDegrees},
                        {1, Zop_zopbase::dfDegrees},
                        {0.5, Zop_zopbase::dfDegreesMinutes},
                        {0.07, Zop_zopbase::dfDegreesMinutes},
                        {0.06, Zop_zopbase::dfDegreesMinutesSeconds},
                        {0.05, Zop_zopbase::dfDegreesMinutesSeconds}};
  for (const Case& c : cases) EXPECT_EQ(GraticuleLabelFormat(c.spacing), c.format) << c.spacing;
}

TEST(GeneratedMap, DrawsFrameAndTheLinesInsideIt) {
  // 10.5° to 12°: the parallel of 10° lies below the frame and is skipped,
  // 11° is drawn at row 300 - round(0.5 / 1.5 * 240) - 30 = 190.
  const TGeneratedMapParams p = Params(10.5, 12, 1);
  // Graticule on, no map data: the frame sits 30 pixels in, leaving 340 x 240 pixels for 2° by
  // 1.5°.
  const auto bitmap = CreateGeneratedMapBitmap(p, true, Zop_platform::pf24bit, {});
  ASSERT_EQ(bitmap->Width(), 400);
  ASSERT_EQ(bitmap->Height(), 300);
  const Zop_platform::TColor silver = Zop_platform::clSilver, black = Zop_platform::clBlack;
  // Dashed, so fewer than the 161 pixels of the span are silver.
  EXPECT_GT(CountColour(*bitmap, 120, 190, 280, 190, silver), 40) << "the dashed parallel of 11°";
  int strays = 0;  // silver pixels off the parallel's row and the meridian's column
  for (int32_t y = 0; y < 300; ++y)
    for (int32_t x = 0; x < 400; ++x) strays += y != 190 && x != 200 && bitmap->ScanLine(y)[x] == silver;
  EXPECT_EQ(strays, 0) << "one parallel (11°) and one meridian (11°, column 30 + round(0.5 * 340) = 200)";
  EXPECT_GT(CountColour(*bitmap, 200, 40, 200, 260, silver), 40) << "the dashed meridian of 11°";
  // The solid frame; the dashed lines start on it, the first dash over it.
  EXPECT_EQ(CountColour(*bitmap, 30, 30, 370, 30, black), 340);
  EXPECT_EQ(bitmap->ScanLine(30)[200], silver);
  // 240 of 241: the parallel's first dash covers row 190 of the left frame column; the right
  // column keeps all 241.
  EXPECT_EQ(CountColour(*bitmap, 30, 30, 30, 270, black), 240);
  EXPECT_EQ(CountColour(*bitmap, 370, 30, 370, 270, black), 241);
  // A dotted line four pixels outside the frame: some but not all of its 349 pixels are black.
  const int dotted = CountColour(*bitmap, 26, 26, 374, 26, black);
  EXPECT_GT(dotted, 50);
  EXPECT_LT(dotted, 300) << "the dotted frame";
  // Labels sit inside the frame beside the parallel and in the margins beside the meridian.
  EXPECT_GT(CountColour(*bitmap, 31, 180, 100, 200, black), 10) << "a label left of the parallel";
  EXPECT_GT(CountColour(*bitmap, 300, 180, 369, 200, black), 10) << "a label right of the parallel";
  EXPECT_GT(CountColour(*bitmap, 180, 0, 220, 25, black), 10) << "a label above the meridian";
  EXPECT_GT(CountColour(*bitmap, 180, 276, 220, 299, black), 10) << "a label below the meridian";
}

TEST(GeneratedMap, WithoutGraticuleOnlyTheMapDataIsDrawn) {
  const TGeneratedMapParams p = Params(40, 50, 1, 200, 100);
  TGeneratedMapParams seen;
  const auto bitmap = CreateGeneratedMapBitmap(p, false, Zop_platform::pf24bit, [&](Zop_platform::TCanvas& c) {
    c.SetPixels(5, 6, Zop_platform::clRed);
  });
  // Without a graticule every pixel but the one set by the callback stays white.
  EXPECT_EQ(CountColour(*bitmap, 0, 0, 199, 99, Zop_platform::clWhite), 200 * 100 - 1);
  EXPECT_EQ(bitmap->ScanLine(6)[5], Zop_platform::clRed);
}

TEST(GeneratedMap, NinePointsOnTheFrameOrTheBorders) {
  const TGeneratedMapParams p = Params(40, 50, 1, 400, 300);
  // Framed points lie on the frame (x 30, 200, 370; y 30, 150, 270); bare points lie on the image
  // borders (x 0, 200, 400; y 0, 150, 300).
  const TCalibData framed = GeneratedMapCalibration(p, true, "x.bmp");
  const TCalibData bare = GeneratedMapCalibration(p, false, GeneratedMapMemoryName);
  ASSERT_EQ(framed.NumCalQuads, 9);
  EXPECT_EQ(framed.Caption, "Map generated by DEreVuv");
  EXPECT_EQ(bare.MapFName, "$unknown$");
  EXPECT_EQ(framed.UTMZone, -1);
  EXPECT_EQ(framed.Corners[gcoTopLeft], (TCoords{50, 10}));
  EXPECT_EQ(framed.Corners[gcoBottomRight], (TCoords{40, 12}));
  struct Case {
    int32_t point;
    TCalQuad framed, bare;
  };
  // Points run left to right from the bottom row: 1 and 3 at the low latitude, 5 in the centre, 7
  // and 9 at the high latitude.
  const Case cases[] = {
      {1, {40, 10, 30, 270}, {40, 10, 0, 300}},
      {3, {40, 12, 370, 270}, {40, 12, 400, 300}},
      {5, {45, 11, 200, 150}, {45, 11, 200, 150}},
      {7, {50, 10, 30, 30}, {50, 10, 0, 0}},
      {9, {50, 12, 370, 30}, {50, 12, 400, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(framed.CalQuads[c.point], c.framed) << c.point;
    EXPECT_EQ(bare.CalQuads[c.point], c.bare) << c.point;
  }
  // Odd sizes round halves to even: (101 - 60) / 2 + 30 = 50.5 -> 50.
  EXPECT_EQ(GeneratedMapCalibration(Params(40, 50, 1, 101, 101), true, "").CalQuads[5].MapX, 50);
}

TEST(GeneratedMap, TheNinePointsLieOnAnAffineGrid) {
  const TGeneratedMapParams p = Params(40, 50, 1, 400, 300);
  TMapCalibration cal;
  // Image size is given before the data and the model, so the fit sees all three.
  cal.SetMapImageSize(p.Wid, p.Hgt);
  cal.SetCalibData(GeneratedMapCalibration(p, false, GeneratedMapMemoryName));
  cal.SetCalibModel(cmEquiRect);
  // The affine model reproduces all nine bare points to 1e-9, so they lie exactly on one affine
  // grid.
  for (int32_t i = 1; i <= 9; ++i) {
    const TCalQuad& q = cal.CalibData().CalQuads[i];
    bool valid = false;
    EXPECT_NEAR(cal.CalcLatitude(q.MapX, q.MapY, valid), q.Latitude, 1e-9);
    EXPECT_NEAR(cal.CalcLongitude(q.MapX, q.MapY, valid), q.Longitude, 1e-9);
  }
}

TEST(GeneratedMap, FileFormWritesA4BitBmpAndACalibrationWithResolution) {
  TempDir dir;
  const TGeneratedMapParams p = Params(40, 50, 2, 400, 300);
  // Given a .jpg name, an image is written under the .bmp name and the calibration under the .xml
  // name, whose path is returned.
  const std::string cal = WriteGeneratedMapFiles(dir.File("x.jpg"), p, {});
  EXPECT_EQ(cal, dir.File("x.xml"));

  // The BMP header read byte by byte: "BM", width, height, 4 bits per pixel.
  const std::string bmp = ReadBytes(dir.File("x.bmp"));
  // The 54-byte header must be complete before offsets up to 31 are read.
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(LittleEndian(bmp, 18, 4), 400u);
  EXPECT_EQ(LittleEndian(bmp, 22, 4), 300u);
  EXPECT_EQ(LittleEndian(bmp, 28, 2), 4u);
  // The size field at offset 2 must equal the bytes actually written.
  EXPECT_EQ(LittleEndian(bmp, 2, 4), bmp.size());

  TCalFileContent content;
  // The file form stores the biquadratic model for the nine points.
  ASSERT_TRUE(LoadCalDataFromXMLFile(cal, GeneratedMapDataID, kName, content));
  EXPECT_EQ(content.Model, cmBiquadraticPn);
  EXPECT_EQ(content.MapFileName, dir.File("x.bmp"));
  EXPECT_EQ(content.Data.NumCalQuads, 9);
  // The image spans 2° of longitude on 340 of its 400 pixels at 45°: the
  // resolution follows from the great circle of the middle row.
  EXPECT_NEAR(content.Data.Resolution, 2.0 * 400 / 340 * 111317.1 * std::cos(45 * 3.141592653589793 / 180) / 400, 1.0);
  // The image's left edge lies 30 pixels west of the frame's 10° meridian.
  EXPECT_LT(content.Data.Corners[gcoTopLeft].Longit, 10.0) << "the image reaches beyond the frame";
  int entries = 0;
  // Exactly the image and the calibration file; nothing is written under the .jpg name.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 2);
}
