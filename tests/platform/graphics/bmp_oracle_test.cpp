// Our reader against ImageMagick's: every <name>.bmp of ZOP_BMP_ORACLE_DIR
// must load to exactly the pixels of <name>.ppm, ImageMagick's reading of
// the same file (check_bmp_imagemagick.py, run by CTest, writes both).
//
// The test exists only where that directory is given: CTest lists the
// tests of this program without it, and so registers the check once, as
// the script, instead of a second time as a test that could only skip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"

using namespace Zop_platform;

namespace {

struct Ppm {
  int32_t width = 0, height = 0;
  std::vector<TColor> pixels;  // rows top-down
};

// A binary PPM with 8-bit channels.
Ppm ReadPpm(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  Ppm p;
  in >> magic >> p.width >> p.height >> maxValue;
  in.get();  // the one blank before the data
  EXPECT_EQ(magic, "P6");
  EXPECT_EQ(maxValue, 255);
  const std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(data.size(), static_cast<size_t>(p.width) * p.height * 3) << path;
  for (size_t i = 0; i + 2 < data.size(); i += 3)
    p.pixels.push_back(RGB(static_cast<uint8_t>(data[i]), static_cast<uint8_t>(data[i + 1]),
                           static_cast<uint8_t>(data[i + 2])));
  return p;
}

void ReadsLikeImageMagick(const char* dir) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".bmp") continue;
    std::filesystem::path ppmPath = entry.path();
    const Ppm expected = ReadPpm(ppmPath.replace_extension(".ppm"));
    TBitmap b;
    b.LoadFromFile(entry.path().string());
    ASSERT_EQ(b.Width(), expected.width) << entry.path();
    ASSERT_EQ(b.Height(), expected.height) << entry.path();
    int wrong = 0;
    for (int32_t y = 0; y < b.Height(); ++y)
      for (int32_t x = 0; x < b.Width(); ++x)
        if (b.ScanLine(y)[x] != expected.pixels[static_cast<size_t>(y) * expected.width + x] && ++wrong <= 3)
          ADD_FAILURE() << entry.path() << " pixel " << x << "," << y << ": " << std::hex << b.ScanLine(y)[x]
                        << " instead of " << expected.pixels[static_cast<size_t>(y) * expected.width + x];
    EXPECT_EQ(wrong, 0) << entry.path();
    ++files;
  }
  EXPECT_GE(files, 5);
}

class BmpOracle : public testing::Test {
 public:
  explicit BmpOracle(const char* dir) : FDir(dir) {}
  void TestBody() override { ReadsLikeImageMagick(FDir); }

 private:
  const char* FDir;
};

[[maybe_unused]] const bool registered = [] {
  const char* dir = std::getenv("ZOP_BMP_ORACLE_DIR");
  if (!dir || !*dir) return false;
  testing::RegisterTest("BmpOracle", "ReadsLikeImageMagick", nullptr, nullptr, __FILE__, __LINE__,
                        [dir]() -> testing::Test* { return new BmpOracle(dir); });
  return true;
}();

}  // namespace
