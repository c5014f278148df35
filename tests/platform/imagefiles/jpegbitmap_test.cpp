// JPEG files decoded straight into a bitmap and encoded from a bitmap's own
// pixels: the very pixels and bytes of the TJPEGImage round trip, the
// scaled decodes' sizes, and a damaged file refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/graphics/graphicerror.h"
#include "platform/imagefiles/jpeg.h"
#include "platform/imagefiles/png.h"
#include "platform/io/errors.h"
#include "tests/platform/graphics/image_test_util.h"

using namespace Zop_platform;

namespace {

// Writes a smooth w x h picture to file at the default quality.
void WriteSample(const std::string& file, int32_t w, int32_t h) {
  TBitmap bmp(w, h);
  zop_test::FillSmooth(bmp);
  TJPEGImage jpg;
  jpg.Assign(bmp);
  jpg.SaveToFile(file);
}

// Compares the sizes, then each row's Width pixels with std::equal.
bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int32_t y = 0; y < a.Height(); ++y)
    if (!std::equal(a.ScanLine(y), a.ScanLine(y) + a.Width(), b.ScanLine(y))) return false;
  return true;
}

TEST(JpegIntoBitmap, DecodesTheVeryPixelsOfTheJpegImage) {
  zop_test::TempDir dir;
  const std::string file = dir.File("a.jpg");
  WriteSample(file, 301, 157);
  TJPEGImage jpg;
  jpg.LoadFromFile(file);
  TBitmap viaImage, direct(5, 5);
  jpg.AssignTo(viaImage);
  // direct starts at 5 x 5; the loader gives it the file's size and must produce the very pixels
  // the TJPEGImage path does.
  LoadJpegIntoBitmap(file, direct);
  EXPECT_TRUE(SamePixels(viaImage, direct));
  EXPECT_EQ(direct.PixelFormat(), pf24bit);
}

TEST(JpegIntoBitmap, ScaledDecodesRoundEachSideUp) {
  zop_test::TempDir dir;
  const std::string file = dir.File("a.jpg");
  WriteSample(file, 301, 157);
  // Each side is divided by denom and rounded up: 301/2 = 150.5 gives 151, and 157/8 = 19.6 gives
  // 20.
  const struct { int denom; int32_t w, h; } cases[] = {{1, 301, 157}, {2, 151, 79}, {4, 76, 40}, {8, 38, 20}};
  for (const auto& c : cases) {
    TBitmap bmp;
    LoadJpegIntoBitmap(file, bmp, {}, nullptr, c.denom);
    EXPECT_EQ(bmp.Width(), c.w) << c.denom;
    EXPECT_EQ(bmp.Height(), c.h) << c.denom;
  }
  TBitmap bmp;
  // A denominator of 3 is refused.
  EXPECT_THROW(LoadJpegIntoBitmap(file, bmp, {}, nullptr, 3), EInvalidGraphic);
}

TEST(JpegIntoBitmap, RefusesDamagedAndMissingFiles) {
  zop_test::TempDir dir;
  const std::string file = dir.File("a.jpg");
  WriteSample(file, 64, 48);
  std::string bytes = zop_test::ReadBytes(file);
  // Only the first half of the file is kept.
  zop_test::WriteBytes(file, bytes.substr(0, bytes.size() / 2));
  TBitmap bmp;
  EXPECT_THROW(LoadJpegIntoBitmap(file, bmp), EInvalidGraphic);
  EXPECT_THROW(LoadJpegIntoBitmap(dir.File("missing.jpg"), bmp), EInOutError);
}

TEST(JpegFromBitmap, WritesTheBytesOfTheJpegImage) {
  zop_test::TempDir dir;
  TBitmap bmp(211, 99);
  zop_test::FillSmooth(bmp);
  // Setting the top byte of one pixel must not change the output: both writers at quality 77 must
  // produce identical files.
  bmp.ScanLine(3)[4] |= 0xAB000000;  // a top byte, which neither writer may read as colour
  TJPEGImage jpg;
  jpg.Assign(bmp);
  jpg.SetCompressionQuality(77);
  jpg.SaveToFile(dir.File("image.jpg"));
  SaveBitmapToJpeg(bmp, dir.File("bitmap.jpg"), 77);
  EXPECT_EQ(zop_test::ReadBytes(dir.File("image.jpg")), zop_test::ReadBytes(dir.File("bitmap.jpg")));
  // An empty bitmap cannot be saved.
  EXPECT_THROW(SaveBitmapToJpeg(TBitmap(), dir.File("empty.jpg")), EInvalidGraphic);
}

TEST(PngIntoBitmap, ReadsThePixelsItWrote) {
  zop_test::TempDir dir;
  TBitmap bmp(123, 45), back(3, 3);
  zop_test::FillRandom(bmp, 9);
  SaveBitmapToPng(bmp, dir.File("a.png"));
  // back starts at 3 x 3 and takes the saved size; the PNG round trip is exact.
  LoadBitmapFromPng(back, dir.File("a.png"));
  EXPECT_TRUE(SamePixels(bmp, back));
}

}  // namespace
