// Writes BMP files of every pixel format together with their source pixels
// (as binary PPM), for an independent decoder to check (check_bmp.py, run
// by CTest). The directory comes from ZOP_BMP_SAMPLES_DIR, else a
// temporary directory of this test alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "image_test_util.h"
#include "tests/common/tempdir.h"

using namespace Zop_platform;

namespace {

void WritePpm(const TBitmap& bmp, const std::string& fileName) {
  std::ofstream out(fileName, std::ios::binary);
  out << "P6\n" << bmp.Width() << " " << bmp.Height() << "\n255\n";
  for (int32_t y = 0; y < bmp.Height(); ++y)
    for (int32_t x = 0; x < bmp.Width(); ++x) {
      const TColor c = bmp.ScanLine(y)[x];
      const char rgb[3] = {static_cast<char>(GetRValue(c)), static_cast<char>(GetGValue(c)),
                           static_cast<char>(GetBValue(c))};
      out.write(rgb, 3);
    }
  ASSERT_TRUE(out.good());
}

}  // namespace

TEST(BmpSamples, WriteEveryFormatForAnIndependentDecoder) {
  const char* env = std::getenv("ZOP_BMP_SAMPLES_DIR");
  std::optional<zop_test::TempDir> temp;
  if (!(env && *env)) temp.emplace();
  const std::filesystem::path dir = temp ? temp->Path() : std::filesystem::path(env);
  std::filesystem::create_directories(dir);
  const std::pair<TPixelFormat, const char*> formats[] = {
      {pf1bit, "1"}, {pf4bit, "4"}, {pf8bit, "8"}, {pf15bit, "15"}, {pf16bit, "16"}, {pf24bit, "24"}, {pf32bit, "32"}};
  for (const auto& [format, name] : formats) {
    TBitmap bmp(45, 17);  // odd sizes: every kind of row padding
    zop_test::FillRandom(bmp, 1000u + format);
    bmp.ScanLine(0)[0] = clSilver;
    bmp.ScanLine(16)[44] = RGB(200, 196, 190);  // near silver
    bmp.SetPixelFormat(format);
    const std::string base = (dir / (std::string("sample_") + name)).string();
    bmp.SaveToFile(base + ".bmp");
    WritePpm(bmp, base + ".ppm");
    TBitmap back;
    back.LoadFromFile(base + ".bmp");
    EXPECT_EQ(back.PixelFormat(), format);
  }
}
