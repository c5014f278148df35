// The loops over all landmark positions in vector form, on every
// instruction set compiled in that this machine runs, against the scalar
// tests they stand for: random points and the awkward ones (on an edge, on
// a corner, NaN, the ends of the integer range), in every lane position
// and in the tail.
#include "geomap/render/placekernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "tests/common/vectortargets.h"

using namespace Zop_geomap;
using namespace Zop_geomap::place_kernels;

using zop_test::ForEachVectorTarget;

namespace {

// Reads bit i of a packed vector, low bit first: word i / 64, bit i % 64, so i = 70 reads bit 6 of
// word 1.
bool Bit(const std::vector<uint64_t>& bits, size_t i) { return (bits[i / 64] >> (i % 64)) & 1; }

// Places each corner by its gco index rather than by position, so the arguments run top-left,
// bottom-left, bottom-right, top-right whatever order the array uses.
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

// InsideQuadrilateral must set bit i exactly when Contains(la[i], lo[i]) holds, on every vector
// target and for every length tried.
TEST(PlaceKernels, InsideQuadrilateralIsContainsForEveryPoint) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A slightly skewed quadrilateral, one collapsed to the single point (1, 1), and an upright
  // rectangle from -10 to 10 latitude and -20 to 20 longitude.
  const TCornerArray quads[] = {Corners(50, 10, 49, 10.1, 49.05, 11.2, 50.1, 11), Corners(1, 1, 1, 1, 1, 1, 1, 1),
                                Corners(-10, -20, 10, -20, 10, 20, -10, 20)};
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> lat(-12, 52), lon(-22, 22);
  for (const TCornerArray& corners : quads) {
    std::vector<double> la, lo;
    // A corner and the midpoint of the left side of the first quadrilateral, NaN in either
    // coordinate, and points on the bottom and right sides of the rectangle.
    const double specials[][2] = {{50, 10}, {49.5, 10.05}, {nan, 10.5}, {49.5, nan}, {10, 0}, {0, 20}};
    for (int i = 0; i < 1000; ++i) {
      la.push_back(lat(rng));
      lo.push_back(lon(rng));
      // Every 37th step also appends special i % 6, so i = 0, 37, ..., 999 add 28 points and la
      // holds 1028 entries.
      if (i % 37 == 0) la.push_back(specials[i % 6][0]), lo.push_back(specials[i % 6][1]);
    }
    const TMapQuadrilateral quad(corners);
    ForEachVectorTarget([&] {
      // Lengths cover the full list, empty, one, just under a word, exactly a word and two words
      // with a tail of two.
      for (const size_t n : {la.size(), size_t{0}, size_t{1}, size_t{63}, size_t{64}, size_t{130}}) {
        // One word more than the kernel needs, all filled with ones, so stray writes past
        // BitWords(n) show up.
        std::vector<uint64_t> bits(BitWords(n) + 1, ~uint64_t{0});
        InsideQuadrilateral(quad, la.data(), lo.data(), n, bits.data());
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(Bit(bits, i), quad.Contains(la[i], lo[i])) << "point " << i;
        // In a partial last word the bits past n started as ones and must come back as zero.
        if (n % 64 != 0) {
          EXPECT_EQ(bits[n / 64] >> (n % 64), 0u) << "bits beyond " << n;
        }
        // The spare word after the kernel's range must be left untouched.
        EXPECT_EQ(bits.back(), ~uint64_t{0});
      }
    });
  }
}

// Anchors must equal CanvasPixelOfMap, and the bit must say whether the pixel, shifted by the
// view's origin, lies in 1 to Width - 1 and 1 to Height - 1, so row and column 0 count as outside.
TEST(PlaceKernels, ViewAnchorsAreTheCanvasPixelsOfTheView) {
  constexpr int32_t Min = std::numeric_limits<int32_t>::min(), Max = std::numeric_limits<int32_t>::max();
  std::mt19937 rng(5);
  std::vector<int32_t> x, y;
  for (int i = 0; i < 700; ++i) {
    x.push_back(static_cast<int32_t>(rng() % 2400) - 200);
    y.push_back(static_cast<int32_t>(rng() % 1800) - 150);
    // Every 41st step adds an integer extreme: x is Min on odd steps and Max on even ones, y is
    // Min unless i is a multiple of 3.
    if (i % 41 == 0) x.push_back(i % 2 ? Min : Max), y.push_back(i % 3 ? 10 : Min);
  }
  // Views at magnifications that round halves both ways, with origins that
  // shift the canvas and one that saturates it.
  std::vector<TRenderView> views(5);
  views[0] = {{500, 350}, 1.0, 1000, 800, 0, 0};
  views[1] = {{0, 0}, 0.5, 1000, 800, 0, 0};
  views[2] = {{-7, 3}, 0.25, 250, 200, 40, -30};
  views[3] = {{13, 11}, 1.5, 300, 200, 0, 0};
  // Origins near both ends of the int32 range, so shifting the anchors would wrap in 32 bits.
  views[4] = {{0, 0}, 3.0, 500, 400, Min + 10, Max - 10};
  ForEachVectorTarget([&] {
    for (const TRenderView& view : views) {
      std::vector<uint64_t> bits(BitWords(x.size()));
      std::vector<int32_t> ax(x.size()), ay(x.size());
      ViewAnchors(view, x.data(), y.data(), x.size(), ax.data(), ay.data(), bits.data());
      for (size_t i = 0; i < x.size(); ++i) {
        Zop_platform::TPoint p;
        view.CanvasPixelOfMap(x[i], y[i], p);
        // Widened to 64 bits so adding an origin near the int32 limits cannot wrap in the
        // reference.
        const int64_t vx = int64_t{p.X} + view.OriginX, vy = int64_t{p.Y} + view.OriginY;
        ASSERT_EQ(Bit(bits, i), vx >= 1 && vx < view.Width && vy >= 1 && vy < view.Height)
            << "point " << i << " at magnification " << view.Magnify;
        ASSERT_EQ(ax[i], p.X) << "point " << i << " at magnification " << view.Magnify;
        ASSERT_EQ(ay[i], p.Y) << "point " << i << " at magnification " << view.Magnify;
      }
    }
  });
}

// Value's low bits go, in order, to the set bits of the mask: 0b101 on 0b1011000 (bits 3, 4, 6)
// puts 1, 0, 1 there, giving bits 3 and 6, 0b1001000.
TEST(PlaceKernels, DepositPutsTheLowBitsOnTheMask) {
  EXPECT_EQ(DepositBitsPlain(0b101, 0b1011000), 0b1001000u);
  EXPECT_EQ(DepositBits(0b101, 0b1011000), 0b1001000u);
  EXPECT_EQ(DepositBits(0x1234, ~uint64_t{0}), 0x1234u);
  // An empty mask takes no bits and gives zero whatever the value.
  EXPECT_EQ(DepositBits(~uint64_t{0}, 0), 0u);
  std::mt19937_64 rng(9);
  for (int i = 0; i < 10000; ++i) {
    // Anding two draws leaves about a quarter of the mask bits set, so masks are sparse and
    // uneven.
    const uint64_t value = rng(), mask = rng() & rng();
    ASSERT_EQ(DepositBits(value, mask), DepositBitsPlain(value, mask)) << value << " on " << mask;
  }
}

namespace {

// Boxes of points against `quad`, and points of each: its corners, points
// on its sides and inside it, and neighbours of the corners by one unit in
// the last place inward.
struct TBoxSet {
  // One entry per box in parallel arrays, the layout ClassifyBoxes reads.
  std::vector<double> latLo, latHi, lonLo, lonHi;
  // Each pair is ordered low then high, so callers may pass the ends either way.
  void Add(double lat0, double lat1, double lon0, double lon1) {
    latLo.push_back(std::min(lat0, lat1));
    latHi.push_back(std::max(lat0, lat1));
    lonLo.push_back(std::min(lon0, lon1));
    lonHi.push_back(std::max(lon0, lon1));
  }
  // Forty points per box: all 16 pairings of the two ends and their one-step inward neighbours,
  // then 24 random points.
  std::vector<std::pair<double, double>> Points(size_t i, std::mt19937_64& rng) const {
    std::vector<std::pair<double, double>> points;
    std::uniform_real_distribution<double> t(0, 1);
    const double lats[] = {latLo[i], latHi[i], std::nextafter(latLo[i], latHi[i]), std::nextafter(latHi[i], latLo[i])};
    const double lons[] = {lonLo[i], lonHi[i], std::nextafter(lonLo[i], lonHi[i]), std::nextafter(lonHi[i], lonLo[i])};
    for (const double la : lats)
      for (const double lo : lons) points.push_back({la, lo});
    for (int k = 0; k < 24; ++k) {
      const double la = latLo[i] + t(rng) * (latHi[i] - latLo[i]), lo = lonLo[i] + t(rng) * (lonHi[i] - lonLo[i]);
      // Clamped because lo + t * (hi - lo) can round past hi.
      points.push_back({std::clamp(la, latLo[i], latHi[i]), std::clamp(lo, lonLo[i], lonHi[i])});
    }
    return points;
  }
};

}  // namespace

// A status of 1 must mean every sample point of the box is inside, -1 that every one is outside; 0
// leaves the box undecided and is not checked.
TEST(PlaceKernels, BoxesSurelyInsideOrOutsideHoldOnlySuchPoints) {
  // Quadrilaterals at ordinary scale, at scales where the products of the
  // sides underflow (1e-90) or overflow (1e150, 1e200), and degenerate.
  struct QuadCase {
    double scale;
    TCornerArray corners;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<QuadCase> quads;
  // Tiny and huge scales push the side products toward underflow and overflow.
  for (const double scale : {1.0, 1e-90, 1e-100, 1e-160, 1e150, 1e200})
    quads.push_back({scale, Corners(50 * scale, 10 * scale, 49 * scale, 10.1 * scale, 49.05 * scale, 11.2 * scale,
                                    50.1 * scale, 11 * scale)});
  quads.push_back({1.0, Corners(1, 1, 1, 1, 1, 1, 1, 1)});
  // A NaN corner, ahead of quadrilaterals with corners near the end of the double range.
  quads.push_back({1.0, Corners(50, 10, 49, 10, 49, 11, 50, nan)});
  // An edge along a parallel (dLat = 0) from a corner near the end of the
  // range: far points make its Side 0 * infinity.
  quads.push_back({1.0, Corners(50, -1.5e308, 49, 10, 49, 11, 50, 11)});
  quads.push_back({1.0, Corners(50, -1.5e308, 51, -1.5e308, 51, 1.7e308, 50, 1.7e308)});
  std::mt19937_64 rng(21);
  std::uniform_real_distribution<double> unit(0, 1);
  for (const QuadCase& q : quads) {
    const TMapQuadrilateral quad(q.corners);
    TBoxSet boxes;
    // Boxes all over, small ones, and thin ones hugging an edge within a
    // few units in the last place, where rounding decides.
    for (int i = 0; i < 400; ++i) {
      // Random boxes over the area of the base quadrilateral, scaled, from 1e-1 down to about
      // 1e-13 of the scale in size.
      const double lat = (48.8 + 1.5 * unit(rng)) * q.scale, lon = (9.8 + 1.6 * unit(rng)) * q.scale;
      const double size = std::pow(10.0, -1 - 12 * unit(rng)) * q.scale;
      boxes.Add(lat, lat + size * unit(rng), lon, lon + size * unit(rng));
    }
    for (int i = 0; i < 400; ++i) {
      // Edge boxes: a point at fraction t along the side from corner i % 4 to the next, so all
      // four sides get boxes.
      const TCoords &a = q.corners[static_cast<size_t>(i % 4)], &b = q.corners[static_cast<size_t>((i + 1) % 4)];
      const double t = unit(rng);
      const double lat = a.Latit + t * (b.Latit - a.Latit), lon = a.Longit + t * (b.Longit - a.Longit);
      // Up to seven units in the last place of lat, 0x1p-52 being one unit at 1.0; a draw of 0
      // gives a box of zero height.
      const double ulp = std::fabs(lat) * 0x1p-52 * static_cast<double>(rng() % 8);
      boxes.Add(lat, lat + ulp, lon, std::nextafter(lon, lon + (rng() % 2 ? 1 : -1)));
    }
    // A NaN box and boxes stretching to extreme or infinite longitudes.
    boxes.Add(nan, nan, 10, 11);
    boxes.Add(49.5 * q.scale, 49.6 * q.scale, 10.5 * q.scale, 1.5e308);
    boxes.Add(49.5 * q.scale, 49.6 * q.scale, -1.7e308, 10.5 * q.scale);
    boxes.Add(50.2, 50.4, 0, 1.6e308);
    boxes.Add(49.5 * q.scale, 49.6 * q.scale, 10.5 * q.scale, std::numeric_limits<double>::infinity());
    while (boxes.latLo.size() % 8 != 0) boxes.Add(0, 0, 0, 0);
    const size_t n = boxes.latLo.size();
    ForEachVectorTarget([&] {
      // Starts at 5, outside -1..1, so any entry the kernel fails to write breaks the range check.
      std::vector<int8_t> status(n, 5);
      ClassifyBoxes(quad, boxes.latLo.data(), boxes.latHi.data(), boxes.lonLo.data(), boxes.lonHi.data(), n,
                    status.data());
      int decided = 0;
      for (size_t i = 0; i < n; ++i) {
        ASSERT_TRUE(status[i] >= -1 && status[i] <= 1) << i;
        if (status[i] == 0) continue;
        ++decided;
        for (const auto& [la, lo] : boxes.Points(i, rng))
          ASSERT_EQ(quad.Contains(la, lo), status[i] > 0)
              << "box " << i << " at scale " << q.scale << ", point " << la << ", " << lo;
      }
      // Only at scale 1 with a first edge of nonzero dLat, which leaves out the single-point
      // quadrilateral, where every edge has dLat 0.
      if (q.scale == 1.0 && quad.Edges()[0].dLat != 0) {
        EXPECT_GT(decided, 300) << "most boxes away from the edges are decided";
      }
    });
  }
}

// CountInsideShown, InsideRectangle and KeepWords checked against plain loops over the same data
// on each vector target.
TEST(PlaceKernels, CountsRectanglesAndKeptWordsAreThoseOfThePlainLoops) {
  constexpr int32_t Min = std::numeric_limits<int32_t>::min(), Max = std::numeric_limits<int32_t>::max();
  std::mt19937_64 rng(8);
  const size_t n = 1000;
  std::vector<double> lat(n), lon(n);
  std::vector<int32_t> x(n), y(n);
  // shown has a spare word past the bits the data fills.
  std::vector<uint64_t> shown(BitWords(n) + 1), valid(BitWords(n));
  std::uniform_real_distribution<double> ulat(48.9, 50.2), ulon(9.9, 11.3);
  for (size_t i = 0; i < n; ++i) {
    lat[i] = ulat(rng);
    lon[i] = ulon(rng);
    // Every 97th x is an int32 extreme (Min on odd i, Max on even) and every 89th y is Min.
    x[i] = i % 97 == 0 ? (i % 2 ? Min : Max) : static_cast<int32_t>(rng() % 600) - 100;
    y[i] = i % 89 == 0 ? Min : static_cast<int32_t>(rng() % 500) - 100;
    // About three in four landmarks shown and eight in nine valid.
    if (rng() % 4 != 0) shown[i / 64] |= uint64_t{1} << (i % 64);
    if (rng() % 9 != 0) valid[i / 64] |= uint64_t{1} << (i % 64);
  }
  const TMapQuadrilateral quad(Corners(50, 10, 49, 10.1, 49.05, 11.2, 50.1, 11));
  const struct {
    int32_t xLo, xHi, yLo, yHi;
  } rects[] = {{0, 399, -20, 250}, {Min, Max, Min, Max}, {Min, -1, 0, 0}, {Max, Max, Min, Min + 5}};
  std::vector<uint64_t> decisions(BitWords(n) + 1);
  for (uint64_t& w : decisions) w = rng();
  ForEachVectorTarget([&] {
    // The whole list, an unaligned span, one aligned word, the single index 65, and an empty
    // range.
    for (const auto& [from, to] : {std::pair<size_t, size_t>{0, n}, {3, 70}, {64, 128}, {65, 66}, {500, 500}}) {
      size_t expected = 0;
      for (size_t i = from; i < to; ++i) expected += quad.Contains(lat[i], lon[i]) && Bit(shown, i);
      EXPECT_EQ(CountInsideShown(quad, lat.data(), lon.data(), shown.data(), from, to), expected) << from << ".." << to;
    }
    for (const auto& r : rects) {
      std::vector<uint64_t> bits(BitWords(n));
      InsideRectangle(x.data(), y.data(), n, r.xLo, r.xHi, r.yLo, r.yHi, bits.data());
      for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(Bit(bits, i), x[i] >= r.xLo && x[i] <= r.xHi && y[i] >= r.yLo && y[i] <= r.yHi) << i;
    }
    for (const bool thinned : {false, true}) {
      std::vector<uint64_t> kept(BitWords(n));
      // Unthinned, the decision and second shown arguments are null; the count returned must equal
      // the number of kept bits.
      const size_t count = KeepWords(shown.data(), thinned ? decisions.data() : nullptr, valid.data(),
                                     thinned ? shown.data() : nullptr, BitWords(n), kept.data());
      size_t decision = 0, expected = 0;
      for (size_t i = 0; i < n; ++i) {
        if (!Bit(shown, i)) {
          ASSERT_FALSE(Bit(kept, i)) << i;
          continue;
        }
        // The decision index advances only at shown positions, so the k-th shown landmark reads
        // decision bit k: shown positions 2 and 5 alone read bits 0 and 1.
        const bool keep = (!thinned || Bit(decisions, decision++)) && Bit(valid, i);
        ASSERT_EQ(Bit(kept, i), keep) << i;
        expected += keep;
      }
      EXPECT_EQ(count, expected);
    }
  });
}
