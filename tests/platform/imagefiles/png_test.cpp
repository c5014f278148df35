/*
 * Tests the PNG functions: a random bitmap written to a file must read back pixel for pixel. Empty
 * bitmaps, missing directories or files, and truncated streams must raise the errors shown.
 */
#include "platform/imagefiles/png.h"

#include <gtest/gtest.h>

#include "tests/platform/graphics/image_test_util.h"
#include "platform/graphics/graphicerror.h"
#include "platform/io/errors.h"

using namespace Zop_platform;

TEST(Png, RoundTripIsExact) {
  zop_test::TempDir dir;
  TBitmap source(37, 23);
  zop_test::FillRandom(source, 12);
  SaveBitmapToPng(source, dir.File("a.png"));
  const std::string bytes = zop_test::ReadBytes(dir.File("a.png"));
  ASSERT_GE(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1A\n");
  EXPECT_EQ(zop_test::Get32(bytes, 16), 37u << 24);  // IHDR width, big-endian
  EXPECT_EQ(uint8_t(bytes[25]), 2u);                  // colour type RGB

  TBitmap loaded;
  LoadBitmapFromPng(loaded, dir.File("a.png"));
  ASSERT_EQ(loaded.Width(), 37);
  ASSERT_EQ(loaded.Height(), 23);
  // Every pixel must match exactly, with no loss as in JPEG.
  for (int32_t y = 0; y < 23; ++y)
    for (int32_t x = 0; x < 37; ++x) ASSERT_EQ(loaded.ScanLine(y)[x], source.ScanLine(y)[x]);
}

TEST(Png, ErrorsAreClear) {
  zop_test::TempDir dir;
  TBitmap empty;
  EXPECT_THROW(SaveBitmapToPng(empty, dir.File("e.png")), EInvalidGraphic);
  TBitmap one(1, 1);
  EXPECT_THROW(SaveBitmapToPng(one, dir.File("no/dir/x.png")), EInOutError);
  EXPECT_THROW(LoadBitmapFromPng(one, dir.File("missing.png")), EInOutError);

  TBitmap source(20, 20);
  zop_test::FillRandom(source, 4);
  TMemoryStream good;
  SaveBitmapToPngStream(source, good);
  const std::string bytes = zop_test::StreamBytes(good);
  // Cuts every 7 bytes, stopping more than 12 bytes before the end, so every cut falls before the
  // file's last 12 bytes.
  for (size_t n = 0; n + 12 < bytes.size(); n += 7) {  // cut before the end chunk is complete
    TMemoryStream s;
    zop_test::SetBytes(s, bytes.substr(0, n));
    TBitmap b(2, 2);
    EXPECT_THROW(LoadBitmapFromPngStream(b, s), EInvalidGraphic) << n;
    // A failed load leaves the target bitmap at its old 2 x 2 size.
    EXPECT_EQ(b.Width(), 2);
  }
}
