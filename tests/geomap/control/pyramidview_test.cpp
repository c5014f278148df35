// Views of a map image beyond the classic pixel limit, read from its image
// pyramid below full resolution: the very pixels of the full-resolution
// copy at magnification 1 and above, down to 1/2 and without averaging;
// below 1/2 the copy from the coarsest level with enough resolution (how
// far that lies from the exact average: tests/platform/graphics); no
// scaled-image cache; golden images at magnifications 1/2, 1/4 and of
// the whole map. ZOP_UPDATE_GOLDEN=1 rewrites the images
// (look at each before committing it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "render_scenes.h"
#include "tests/common/golden.h"

using namespace map_test;
using Zop_platform::TPoint;

namespace {

const std::filesystem::path GoldenDir = std::filesystem::path(ZOP_TEST_DIR) / "golden";

// 2400 x 1300 pixels (3.12 megapixels, beyond the classic limit) drawn
// like a scanned map: soft shading, paper grain, a blue river band and a
// grid of thin dark lines every 100 pixels, with a few labels' worth of
// dark dots.
TBitmap& LargeMapImage() {
  static TBitmap image(2400, 1300);
  static const bool drawn = [] {
    std::mt19937 rng(21);
    for (int32_t y = 0; y < image.Height(); ++y)
      for (int32_t x = 0; x < image.Width(); ++x) {
        const double shade = 0.62 + 0.18 * std::sin(x / 210.0) * std::cos(y / 170.0);
        const int grain = static_cast<int>(rng() % 7) - 3;
        const auto at = [&](double s) { return static_cast<uint8_t>(std::clamp<int>(static_cast<int>(255 * s) + grain, 0, 255)); };
        TColor c = Zop_platform::RGB(at(shade), at(shade * 0.95), at(shade * 0.8));
        const double river = std::fabs(y - 650 - 180 * std::sin(x / 400.0));
        if (river < 14) c = Zop_platform::RGB(70, 120, 200);
        if (x % 100 == 0 || y % 100 == 0) c = Zop_platform::RGB(60, 50, 40);
        image.ScanLine(y)[x] = c;
      }
    return true;
  }();
  (void)drawn;
  return image;
}

void ShowLargeMap(ProbeMap& m, int32_t w, int32_t h, double mag, bool antiAlias = true) {
  m.SetSuppressPaint(true);
  m.SetMaxMapPixels(10'000'000);
  m.SetBounds(0, 0, w, h);
  m.SetMapBitMap(LargeMapImage());
  m.SetMagnification(mag);
  m.SetAntiAlias(antiAlias);
  m.SetFrameStyle(Zop_zopbase::fsNone);
}

// The view as the plain copy from the full-resolution image makes it, or,
// from pyramid level `level` > 0, as the level copy makes it.
void FullResolutionView(TBitmap& view, ProbeMap& m, TPoint topLeft, double mag, int32_t w, int32_t h,
                        bool antiAlias, int32_t level = 0) {
  view.SetSize(w, h);
  view.Canvas().Brush().SetColor(m.ColorBackGnd());
  view.Canvas().FillRect(Zop_platform::Rect(0, 0, w, h));
  // The window the view shows: to Round(TopLeft + size / mag), at least a pixel.
  const auto extent = [&](int32_t from, int32_t size) {
    return std::max<int32_t>(static_cast<int32_t>(std::nearbyint(from + size / mag)) - from, 1);
  };
  if (level > 0) {
    Zop_platform::StretchCentredFromLevel(view.Canvas(), 0, 0, w, h, m.FImage.Pyramid(), level, LargeMapImage(),
                                          topLeft.X, topLeft.Y, extent(topLeft.X, w), extent(topLeft.Y, h));
    return;
  }
  Zop_platform::SetStretchBltMode(view.Canvas().Handle(), antiAlias ? Zop_platform::HALFTONE : Zop_platform::COLORONCOLOR);
  Zop_platform::StretchBltCentred(view.Canvas().Handle(), 0, 0, w, h, LargeMapImage().Canvas().Handle(), topLeft.X,
                                  topLeft.Y, extent(topLeft.X, w), extent(topLeft.Y, h), Zop_platform::SRCCOPY);
}

void ControlView(TBitmap& view, ProbeMap& m, TPoint topLeft, double mag, int32_t w, int32_t h) {
  view.SetSize(w, h);
  m.CopyToBMP(view, topLeft, mag, 0, 0, w, h);
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
  for (int32_t y = 0; y < a.Height(); ++y)
    if (!std::equal(a.ScanLine(y), a.ScanLine(y) + a.Width(), b.ScanLine(y))) return false;
  return true;
}

struct ViewCase {
  double Mag;
  bool AntiAlias;
  int32_t Level;  // the pyramid level read, 0: the very full-resolution copy
};

TEST(PyramidView, ViewsBelowHalfResolutionReadTheCoarsestLevelWithEnoughResolutionAndOthersKeepTheirPixels) {
  const ViewCase cases[] = {
      {4.0, true, 0},   {2.0, true, 0},  {1.5, true, 0},      {1.0, true, 0},   {0.75, true, 0},
      {0.51, true, 0},  {0.5, false, 0}, {0.25, false, 0},    {0.5, true, 1},   {0.4, true, 1},
      {1.0 / 3, true, 1}, {0.25, true, 2}, {0.2, true, 2},    {0.125, true, 3}, {0.07, true, 3}};
  ProbeMap m;
  ShowLargeMap(m, 300, 200, 1.0);
  ASSERT_TRUE(m.FImage.UsesPyramid());
  for (const ViewCase& c : cases) {
    m.SetAntiAlias(c.AntiAlias);
    for (const TPoint topLeft : {TPoint{0, 0}, TPoint{333, 517}, TPoint{1201, 77}}) {
      TBitmap ours, expected;
      ControlView(ours, m, topLeft, c.Mag, 300, 200);
      FullResolutionView(expected, m, topLeft, c.Mag, 300, 200, c.AntiAlias, c.Level);
      EXPECT_TRUE(SamePixels(ours, expected)) << c.Mag << " at " << topLeft.X << "," << topLeft.Y;
    }
  }
  // Only the levels the views asked for were built.
  EXPECT_TRUE(m.FImage.Pyramid().Built(3));
  EXPECT_FALSE(m.FImage.Pyramid().Built(4));
}

TEST(PyramidView, PaintsReadTheLevelAndBuildNoScaledImageCache) {
  ProbeMap m;
  ShowLargeMap(m, 300, 200, 0.25);
  m.SetSuppressPaint(false);
  EXPECT_EQ(m.FImage.FCache.FCacheMag, 0.0);  // below CacheMagLimit, yet no cache of 0.8 megapixels
  EXPECT_TRUE(m.FImage.Pyramid().Built(2));
  EXPECT_FALSE(m.FImage.Pyramid().Built(1));
  TBitmap expected;
  FullResolutionView(expected, m, TPoint{0, 0}, 0.25, 300, 200, true, 2);
  TBitmap painted(300, 200);
  Zop_platform::BitBlt(painted.Canvas().Handle(), 0, 0, 300, 200, m.Canvas().Handle(), 0, 0, Zop_platform::SRCCOPY);
  EXPECT_TRUE(SamePixels(painted, expected));
}

TEST(PyramidView, ANewImageDropsTheLevelsOfTheOldOne) {
  ProbeMap m;
  ShowLargeMap(m, 300, 200, 0.25);
  m.SetSuppressPaint(false);
  ASSERT_TRUE(m.FImage.Pyramid().Built(2));
  m.SetSuppressPaint(true);
  m.SetMapBitMap(LargeMapImage());
  EXPECT_FALSE(m.FImage.Pyramid().Built(2));
}

class PyramidGolden : public ::testing::TestWithParam<std::pair<double, const char*>> {};

TEST_P(PyramidGolden, ViewMatchesTheGoldenImage) {
  ProbeMap m;
  ShowLargeMap(m, 400, 300, GetParam().first);
  m.SetFrameStyle(Zop_zopbase::fsSimple);
  m.SetSuppressPaint(false);
  m.BringMapPixelToCenter(Zop_platform::Point(1250, 640));
  EXPECT_TRUE(zop_test::MatchesGolden(m.Canvas().Bitmap(), GoldenDir, GetParam().second));
}

INSTANTIATE_TEST_SUITE_P(Magnifications, PyramidGolden,
                         ::testing::Values(std::make_pair(0.5, "pyramid-half"), std::make_pair(0.25, "pyramid-quarter"),
                                           std::make_pair(400.0 / 2400, "pyramid-whole")));

}  // namespace
