// JPEG files of kinds our encoder does not write (CMYK, progressive),
// produced with libjpeg directly and read through TJPEGImage.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "tests/platform/graphics/image_test_util.h"
#include "platform/graphics/graphicerror.h"
#include "platform/imagefiles/jpeg.h"

using namespace Zop_platform;

namespace {

// Encodes w x h pixels of `components` bytes each; errors end the test
// program (libjpeg's default handler), which is acceptable for fixed input.
std::string EncodeRaw(const std::vector<uint8_t>& pixels, int w, int h, J_COLOR_SPACE space, int components,
                      bool progressive) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(h);
  cinfo.input_components = components;
  cinfo.in_color_space = space;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  for (int y = 0; y < h; ++y) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + static_cast<size_t>(y) * w * components);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string bytes(reinterpret_cast<char*>(out), size);
  std::free(out);
  return bytes;
}

void Decode(const std::string& bytes, TBitmap& bmp) {
  TMemoryStream s;
  zop_test::SetBytes(s, bytes);
  TJPEGImage jpg;
  jpg.LoadFromStream(s);
  jpg.AssignTo(bmp);
}

bool Near(TColor a, TColor b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

}  // namespace

TEST(JpegVariants, CmykIsReadAsInvertedInk) {
  // Ink is stored inverted (255 = none): (0, 255, 255, 255) is full cyan,
  // (255, 0, 0, 255) full magenta and yellow, that is red.
  const int w = 32, h = 16;
  std::vector<uint8_t> cmyk;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t px[4] = {uint8_t(x < 16 ? 0 : 255), uint8_t(x < 16 ? 255 : 0), uint8_t(x < 16 ? 255 : 0), 255};
      cmyk.insert(cmyk.end(), px, px + 4);
    }
  TBitmap bmp;
  Decode(EncodeRaw(cmyk, w, h, JCS_CMYK, 4, false), bmp);
  ASSERT_EQ(bmp.Width(), w);
  EXPECT_TRUE(Near(bmp.ScanLine(8)[4], clAqua, 8)) << std::hex << bmp.ScanLine(8)[4];
  EXPECT_TRUE(Near(bmp.ScanLine(8)[28], clRed, 8)) << std::hex << bmp.ScanLine(8)[28];
}

TEST(JpegVariants, ProgressiveFilesDecodeAndTruncatedOnesFail) {
  const int w = 48, h = 40;
  std::vector<uint8_t> rgb;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t px[3] = {uint8_t(x * 5), uint8_t(y * 6), 90};
      rgb.insert(rgb.end(), px, px + 3);
    }
  const std::string bytes = EncodeRaw(rgb, w, h, JCS_RGB, 3, true);
  TBitmap bmp;
  Decode(bytes, bmp);
  EXPECT_TRUE(Near(bmp.ScanLine(20)[30], RGB(150, 120, 90), 6)) << std::hex << bmp.ScanLine(20)[30];

  // Cut after the first scans: a coarse picture exists, but the file is
  // incomplete and is refused.
  for (size_t n = bytes.size() / 2; n + 2 < bytes.size(); n += 37) EXPECT_THROW(Decode(bytes.substr(0, n), bmp), EInvalidGraphic) << n;
}
