// A map beyond the classic pixel limit through its files: loaded from JPEG,
// PNG and BMP into the very pixels the files hold, resized with its
// calibration, saved and loaded again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "map_probe.h"
#include "platform/imagefiles/jpeg.h"
#include "platform/imagefiles/png.h"
#include "tests/common/tempdir.h"

using namespace map_test;

namespace {

// 3000 x 1100 is 3,300,000 pixels.
constexpr int32_t kW = 3000, kH = 1100;  // 3.3 megapixels

// Dark lines every 50 pixels, and channels that repeat after 97, 89 and 61 pixels in between, make
// a shifted or misread copy differ from the source.
void FillLargeMap(TBitmap& bmp) {
  bmp.SetSize(kW, kH);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x)
      bmp.ScanLine(y)[x] = (x % 50 == 0 || y % 50 == 0) ? 0x303030
                                                        : Zop_platform::RGB(static_cast<uint8_t>(150 + x % 97),
                                                                            static_cast<uint8_t>(120 + y % 89),
                                                                            static_cast<uint8_t>(90 + (x + y) % 61));
}

// Bitmaps of different sizes never match; otherwise each row is compared over Width pixels.
bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int32_t y = 0; y < a.Height(); ++y)
    if (!std::equal(a.ScanLine(y), a.ScanLine(y) + a.Width(), b.ScanLine(y))) return false;
  return true;
}

TEST(LargeMap, LoadsEachFileTypeIntoThePixelsTheFileHolds) {
  zop_test::TempDir dir;
  TBitmap image;
  FillLargeMap(image);
  image.SaveToFile(dir.File("map.bmp"));
  Zop_platform::SaveBitmapToPng(image, dir.File("map.png"));
  Zop_platform::SaveBitmapToJpeg(image, dir.File("map.jpg"));
  // JPEG storage alters pixels, so the JPEG case is compared with the pixels decoded from that
  // same file instead of the source image.
  TBitmap jpegPixels;
  Zop_platform::TJPEGImage jpeg;
  jpeg.LoadFromFile(dir.File("map.jpg"));
  jpeg.AssignTo(jpegPixels);
  for (const char* name : {"map.bmp", "map.png", "map.jpg"}) {
    ProbeMap m;
    // The pixel limit is set to exactly the image's size, so this image is within it.
    m.SetMaxMapPixels(int64_t{kW} * kH);
    m.SetSuppressPaint(true);
    m.SetMapImgName(dir.File(name));
    ASSERT_EQ(m.MapImgWidth(), kW) << name;
    EXPECT_TRUE(SamePixels(m.MapBitmap(), std::string(name) == "map.jpg" ? jpegPixels : image)) << name;
  }
}

TEST(LargeMap, ResizesWithItsCalibrationAndSavesAndLoadsAgain) {
  zop_test::TempDir dir;
  TBitmap image;
  FillLargeMap(image);
  ProbeMap m;
  m.SetMaxMapPixels(int64_t{kW} * kH);
  m.SetSuppressPaint(true);
  m.SetMapBitMap(image);
  TCalibData data;
  // Three points with latitude and longitude linear in the pixel, e.g. (2900, 100) gives 49.9 and
  // 7.9; ++NumCalQuads fills CalQuads from index 1.
  const int32_t xs[] = {100, 2900, 100}, ys[] = {100, 100, 1000};
  for (int i = 0; i < 3; ++i) {
    TCalQuad& q = data.CalQuads[++data.NumCalQuads];
    q.MapX = xs[i];
    q.MapY = ys[i];
    q.Latitude = 50.0 - ys[i] / 1000.0;
    q.Longitude = 5.0 + xs[i] / 1000.0;
  }
  m.SetCalibData(data);
  m.SetCalibModel(cmEquiRect);
  // Halving gives 1500 x 550, and point 2's MapX goes from 2900 to 1450 with the image.
  m.ResizeMap(0.5);
  ASSERT_EQ(m.MapImgWidth(), 1500);
  ASSERT_EQ(m.MapImgHeight(), 550);
  EXPECT_EQ(m.CalibData().CalQuads[2].MapX, 1450);
  // The expected image is a HALFTONE StretchBlt of the full image to 1500 x 550, and the resized
  // map must equal it pixel for pixel.
  TBitmap expected(1500, 550);
  Zop_platform::SetStretchBltMode(expected.Canvas().Handle(), Zop_platform::HALFTONE);
  Zop_platform::StretchBlt(expected.Canvas().Handle(), 0, 0, 1500, 550, image.Canvas().Handle(), 0, 0, kW, kH,
                           Zop_platform::SRCCOPY);
  EXPECT_TRUE(SamePixels(m.MapBitmap(), expected));
  m.SaveMap(dir.File("half.xml"), "half");
  ProbeMap back;
  back.SetSuppressPaint(true);
  // Loading the saved XML with the id "half" must restore the halved 1500 x 550 image size.
  ASSERT_TRUE(back.LoadCalDataFromXML(dir.File("half.xml"), "half"));
  EXPECT_EQ(back.MapImgWidth(), 1500);
  EXPECT_EQ(back.MapImgHeight(), 550);
}

}  // namespace
