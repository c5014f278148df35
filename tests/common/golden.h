// Golden images: a rendered bitmap compared pixel for pixel with a PNG kept
// in the repository.
//
// On a mismatch the actual image and a diff image (unchanged pixels faded,
// changed ones red) are written to <build>/golden-out/, and the failure
// names them. Running a test with ZOP_UPDATE_GOLDEN=1 in the environment
// writes the actual image as the new golden file instead; look at every
// such image before committing it. A test linking this needs the PNG unit
// (platform/imagefiles).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/graphics/bitmap.h"
#include "platform/imagefiles/png.h"

namespace zop_test {

inline ::testing::AssertionResult MatchesGolden(const Zop_platform::TBitmap& actual,
                                                const std::filesystem::path& goldenDir, const std::string& name) {
  namespace fs = std::filesystem;
  using Zop_platform::TBitmap;
  using Zop_platform::TColor;
  const fs::path golden = goldenDir / (name + ".png");
  const char* update = std::getenv("ZOP_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    fs::create_directories(goldenDir);
    Zop_platform::SaveBitmapToPng(actual, golden.string());
    return ::testing::AssertionSuccess() << "golden image written: " << golden;
  }

  const fs::path outDir = fs::path(ZOP_BINARY_DIR) / "golden-out";
  fs::create_directories(outDir);
  const fs::path actualFile = outDir / (name + ".actual.png");
  const fs::path diffFile = outDir / (name + ".diff.png");

  TBitmap expected;
  try {
    Zop_platform::LoadBitmapFromPng(expected, golden.string());
  } catch (const std::exception& e) {
    Zop_platform::SaveBitmapToPng(actual, actualFile.string());
    return ::testing::AssertionFailure() << "cannot read golden image " << golden << " (" << e.what()
                                         << "); actual image in " << actualFile;
  }
  if (expected.Width() != actual.Width() || expected.Height() != actual.Height()) {
    Zop_platform::SaveBitmapToPng(actual, actualFile.string());
    return ::testing::AssertionFailure() << name << ": size " << actual.Width() << " x " << actual.Height()
                                         << ", golden " << expected.Width() << " x " << expected.Height()
                                         << "; actual image in " << actualFile;
  }

  TBitmap diff(actual.Width(), actual.Height());
  int64_t changed = 0;
  std::ostringstream first;
  for (int32_t y = 0; y < actual.Height(); ++y) {
    const TColor* a = actual.ScanLine(y);
    const TColor* e = expected.ScanLine(y);
    TColor* dst = diff.ScanLine(y);
    for (int32_t x = 0; x < actual.Width(); ++x) {
      const TColor av = a[x] & 0xFFFFFF, ev = e[x] & 0xFFFFFF;
      if (av != ev) {
        if (changed++ == 0)
          first << " first at (" << x << ", " << y << "): $" << std::hex << av << " instead of $" << ev;
        dst[x] = Zop_platform::clRed;
      } else {
        // Faded towards white, so that the red pixels stand out.
        const auto fade = [](uint8_t c) { return static_cast<uint8_t>(c / 4 + 191); };
        dst[x] = Zop_platform::RGB(fade(Zop_platform::GetRValue(av)), fade(Zop_platform::GetGValue(av)),
                                   fade(Zop_platform::GetBValue(av)));
      }
    }
  }
  if (changed == 0) return ::testing::AssertionSuccess();
  Zop_platform::SaveBitmapToPng(actual, actualFile.string());
  Zop_platform::SaveBitmapToPng(diff, diffFile.string());
  return ::testing::AssertionFailure() << name << ": " << changed << " pixels differ from " << golden << ","
                                       << first.str() << "; actual image in " << actualFile << ", diff in "
                                       << diffFile;
}

}  // namespace zop_test
