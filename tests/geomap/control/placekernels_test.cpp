// The loops over all landmark positions in vector form, on every
// instruction set compiled in that this machine runs, against the scalar
// tests they stand for: random points and the awkward ones (on an edge, on
// a corner, NaN, the ends of the integer range), in every lane position
// and in the tail.
#include "geomap/control/placekernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "tests/common/vectortargets.h"

using namespace Zop_geomap;
using namespace Zop_geomap::place_kernels;

using zop_test::ForEachVectorTarget;

namespace {

// Reads bit i of a packed bit array: word i / 64, counted from the low end of that word, so i = 70
// is bit 6 of word 1.
bool Bit(const std::vector<uint64_t>& bits, size_t i) { return (bits[i / 64] >> (i % 64)) & 1; }

// Builds a corner array from four (latitude, longitude) pairs given in the order top-left,
// bottom-left, bottom-right, top-right.
TCornerArray Corners(double tlLat, double tlLon, double blLat, double blLon, double brLat, double brLon,
                     double trLat, double trLon) {
  TCornerArray c{};
  c[gcoTopLeft] = {tlLat, tlLon};
  c[gcoBottomLeft] = {blLat, blLon};
  c[gcoBottomRight] = {brLat, brLon};
  c[gcoTopRight] = {trLat, trLon};
  return c;
}

}  // namespace

TEST(PlaceKernels, InsideQuadrilateralIsContainsForEveryPoint) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A skewed quadrilateral, one whose four corners all coincide, and a rectangle spanning
  // latitudes -10..10 and longitudes -20..20.
  const TCornerArray quads[] = {Corners(50, 10, 49, 10.1, 49.05, 11.2, 50.1, 11), Corners(1, 1, 1, 1, 1, 1, 1, 1),
                                Corners(-10, -20, 10, -20, 10, 20, -10, 20)};
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> lat(-12, 52), lon(-22, 22);
  for (const TCornerArray& corners : quads) {
    std::vector<double> la, lo;
    // A corner and an edge midpoint of the first quadrilateral, a NaN in each coordinate, and
    // points on the latitude-10 and longitude-20 edges of the third.
    const double specials[][2] = {{50, 10}, {49.5, 10.05}, {nan, 10.5}, {49.5, nan}, {10, 0}, {0, 20}};
    for (int i = 0; i < 1000; ++i) {
      la.push_back(lat(rng));
      lo.push_back(lon(rng));
      // Every 37th draw adds one special point, cycling through them by i % 6, so 28 specials join
      // the 1000 random points.
      if (i % 37 == 0) la.push_back(specials[i % 6][0]), lo.push_back(specials[i % 6][1]);
    }
    const TMapQuadrilateral quad(corners);
    ForEachVectorTarget([&] {
      // Counts of 0, 1, 63, 64 and 130 cover an empty input, a single lane, one short of a full
      // word, exactly one word, and a tail of 2 bits in a third word.
      for (const size_t n : {la.size(), size_t{0}, size_t{1}, size_t{63}, size_t{64}, size_t{130}}) {
        // Every bit starts set and one extra guard word follows, so stale bits past n or a write
        // past the end would show.
        std::vector<uint64_t> bits(BitWords(n) + 1, ~uint64_t{0});
        InsideQuadrilateral(quad, la.data(), lo.data(), n, bits.data());
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(Bit(bits, i), quad.Contains(la[i], lo[i])) << "point " << i;
        // Skipped when n fills whole words, because then bits[n / 64] is the guard word.
        if (n % 64 != 0) {
          EXPECT_EQ(bits[n / 64] >> (n % 64), 0u) << "bits beyond " << n;
        }
        EXPECT_EQ(bits.back(), ~uint64_t{0});
      }
    });
  }
}

TEST(PlaceKernels, ViewAnchorsAreTheCanvasPixelsOfTheView) {
  constexpr int32_t Min = std::numeric_limits<int32_t>::min(), Max = std::numeric_limits<int32_t>::max();
  std::mt19937 rng(5);
  std::vector<int32_t> x, y;
  for (int i = 0; i < 700; ++i) {
    x.push_back(static_cast<int32_t>(rng() % 2400) - 200);
    y.push_back(static_cast<int32_t>(rng() % 1800) - 150);
    // Every 41st point adds an extreme pair; i = 0 adds x = Max, y = Min.
    if (i % 41 == 0) x.push_back(i % 2 ? Min : Max), y.push_back(i % 3 ? 10 : Min);
  }
  // Views at magnifications that round halves both ways, with origins that
  // shift the canvas and one that saturates it.
  std::vector<TRenderView> views(5);
  views[0] = {{500, 350}, 1.0, 1000, 800, 0, 0};
  views[1] = {{0, 0}, 0.5, 1000, 800, 0, 0};
  views[2] = {{-7, 3}, 0.25, 250, 200, 40, -30};
  views[3] = {{13, 11}, 1.5, 300, 200, 0, 0};
  views[4] = {{0, 0}, 3.0, 500, 400, Min + 10, Max - 10};
  ForEachVectorTarget([&] {
    for (const TRenderView& view : views) {
      std::vector<uint64_t> bits(BitWords(x.size()));
      std::vector<int32_t> ax(x.size()), ay(x.size());
      ViewAnchors(view, x.data(), y.data(), x.size(), ax.data(), ay.data(), bits.data());
      for (size_t i = 0; i < x.size(); ++i) {
        Zop_platform::TPoint p;
        view.CanvasPixelOfMap(x[i], y[i], p);
        // Widened to 64 bits, since view 4's origin lies near the int32 limits; a point counts as
        // visible only from pixel 1 up to Width - 1 and Height - 1.
        const int64_t vx = int64_t{p.X} + view.OriginX, vy = int64_t{p.Y} + view.OriginY;
        ASSERT_EQ(Bit(bits, i), vx >= 1 && vx < view.Width && vy >= 1 && vy < view.Height)
            << "point " << i << " at magnification " << view.Magnify;
        ASSERT_EQ(ax[i], p.X) << "point " << i << " at magnification " << view.Magnify;
        ASSERT_EQ(ay[i], p.Y) << "point " << i << " at magnification " << view.Magnify;
      }
    }
  });
}

TEST(PlaceKernels, DepositPutsTheLowBitsOnTheMask) {
  // Low value bits fill the set mask positions from the lowest up: mask bits 3, 4 and 6 receive 1,
  // 0 and 1.
  EXPECT_EQ(DepositBitsPlain(0b101, 0b1011000), 0b1001000u);
  EXPECT_EQ(DepositBits(0b101, 0b1011000), 0b1001000u);
  EXPECT_EQ(DepositBits(0x1234, ~uint64_t{0}), 0x1234u);
  // An empty mask yields 0 whatever the value.
  EXPECT_EQ(DepositBits(~uint64_t{0}, 0), 0u);
  std::mt19937_64 rng(9);
  for (int i = 0; i < 10000; ++i) {
    // ANDing two draws sets each mask bit with probability 1/4.
    const uint64_t value = rng(), mask = rng() & rng();
    ASSERT_EQ(DepositBits(value, mask), DepositBitsPlain(value, mask)) << value << " on " << mask;
  }
}
