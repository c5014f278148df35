// The pixel limit as a property of the map control: the library keeps its
// 3,000,000 pixels and its message unless a program raises the limit, and
// every way an image enters the control (memory, files, generated and
// resized maps) answers to the limit in force.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "geomap/calibration/generated.h"
#include "geomap/control/pixellimit.h"
#include "platform/core/machine.h"
#include "tests/common/tempdir.h"
#include "tests/geomap/control/imagemagick.h"
#include "tests/geomap/control/map_probe.h"

namespace map_test {
namespace {

std::string LimitMessage(int64_t limit, int64_t w, int64_t h) {
  return "Component \"GeoMap1\": Cannot use map image, maximum of " + std::to_string(limit) +
         " pixels exceeded (size of map is " + std::to_string(w) + " x " + std::to_string(h) + ")";
}

template <typename Action>
std::string Refusal(Action action) {
  try {
    action();
  } catch (const EZOPGeoMapError& e) {
    return e.what();
  }
  return "no error";
}

TEST(MaxMapPixels, DefaultsToTheLibraryLimitAndRefusesValuesBelowOne) {
  ProbeMap m;
  EXPECT_EQ(m.MaxMapPixels(), MaxMapImagePixels);
  EXPECT_EQ(MaxMapImagePixels, 3000000);
  for (const int64_t bad : {int64_t{0}, int64_t{-1}, INT64_MIN}) {
    EXPECT_THROW(m.SetMaxMapPixels(bad), EZOPGeoMapError);
    EXPECT_EQ(m.MaxMapPixels(), MaxMapImagePixels);
  }
}

TEST(MaxMapPixels, EveryWayInAnswersToTheLimitInForce) {
  zop_test::TempDir dir;
  ASSERT_TRUE(MakeTwoColourImage(dir.File("wide.png"), 2700, 1350));  // a common world texture
  struct TCase {
    int64_t limit;
    bool taken;
  };
  const TCase cases[] = {{MaxMapImagePixels, false}, {2700 * 1350 - 1, false}, {2700 * 1350, true}, {50000000, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.limit);
    ProbeMap m;
    m.SetName("GeoMap1");
    m.SetMaxMapPixels(c.limit);
    const TBitmap image(2700, 1350);
    if (c.taken) {
      m.SetMapBitMap(image);
      EXPECT_EQ(m.MapImgWidth(), 2700);
      m.SetMapImgName(dir.File("wide.png"));
      EXPECT_EQ(m.MapImgFile(), dir.File("wide.png"));
      EXPECT_EQ(m.MapImgHeight(), 1350);
      continue;
    }
    const std::string expected = LimitMessage(c.limit, 2700, 1350);
    EXPECT_EQ(Refusal([&] { m.SetMapBitMap(image); }), expected);
    EXPECT_EQ(Refusal([&] { m.SetMapImgName(dir.File("wide.png")); }), expected);
    EXPECT_EQ(Refusal([&] { m.CreateEmptyMapInMemory(40, 0, 50, 20, 1, 1, 2700, 1350, true, nullptr); }), expected);
    EXPECT_EQ(m.MapImgWidth(), 0);
  }
}

TEST(MaxMapPixels, ResizeIsCheckedAgainstTheLimitInForce) {
  ProbeMap m;
  m.SetName("GeoMap1");
  m.SetMapBitMap(TBitmap(1000, 1000));
  EXPECT_EQ(Refusal([&] { m.ResizeMap(2.0); }), LimitMessage(MaxMapImagePixels, 2000, 2000));
  m.SetMaxMapPixels(4000000);
  m.ResizeMap(2.0);
  EXPECT_EQ(m.MapImgWidth(), 2000);
  EXPECT_EQ(Refusal([&] { m.ResizeMap(1.001); }), LimitMessage(4000000, 2002, 2002));
}

TEST(MaxMapPixels, HeaderSizesThatOverflowAProductAreRefusedWithTheLimitMessage) {
  zop_test::TempDir dir;
  // An IHDR of 0xC0000000 x 0xC0000000: the product of the two sides does
  // not fit 64 signed bits.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\xc0\0\0\0\xc0\0\0\0\x08\x02\0\0\0", 29);
  zop_test::WriteBytes(dir.File("huge.png"), png + std::string(100, '\0'));
  ProbeMap m;
  m.SetName("GeoMap1");
  m.SetMaxMapPixels(INT64_MAX);
  const std::string message = Refusal([&] { m.SetMapImgName(dir.File("huge.png")); });
  EXPECT_NE(message.find("Cannot use map image, maximum of"), std::string::npos) << message;
}

TEST(MaxMapPixels, MachineSizedLimitIsAQuarterOfMemoryWithinTheBitmapLimit) {
  const int64_t memory = Zop_platform::PhysicalMemoryBytes();
  ASSERT_GT(memory, 0);
  const int64_t limit = MachineSizedMapPixelLimit();
  EXPECT_GE(limit, MaxMapImagePixels);
  EXPECT_LE(limit, int64_t{1} << 28);
  EXPECT_LE(limit, std::max(MaxMapImagePixels, memory / 16));
  // 130-megapixel scans fit on any machine with 2 GiB or more.
  if (memory >= (int64_t{2} << 30)) {
    EXPECT_GE(limit, 130000000);
  }
}

}  // namespace
}  // namespace map_test
