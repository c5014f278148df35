// The vector screening of the conic apex search: its distances and angles
// stay well inside the errors its margins allow for, and the limits it
// gives hold the objective the exact evaluation computes, on every vector
// target the machine runs.
#include "geomap/calibration/conicscreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>


#include "conic_plain.h"
#include "synthetic_maps.h"
#include "tests/common/vectortargets.h"

using namespace calib_test;

using zop_test::ForEachVectorTarget;

namespace {

// 2^-53 is the unit roundoff of a double; the error limits below are multiples of it.
constexpr double kUnit = 0x1p-53;

// Integer differences of all sizes an apex search meets, and a few exact
// cases (equal magnitudes, zeros, ±1).
void DifferencePairs(std::vector<double>& dx, std::vector<double>& dy) {
  // A fixed seed gives the same pairs on every run. Magnitudes are below 2^33, and a draw with b =
  // 0 gives 0.
  std::mt19937_64 rng(7);
  for (int i = 0; i < 4096; ++i) {
    const int bits = static_cast<int>(rng() % 34);
    const auto draw = [&](int b) {
      const double v = static_cast<double>(rng() % (uint64_t{1} << b));
      return rng() % 2 ? v : -v;
    };
    dx.push_back(draw(bits));
    dy.push_back(draw(static_cast<int>(rng() % 34)));
  }
  const double fixed[][2] = {{1, 1}, {-1, 1}, {7, -7}, {0, 5}, {0, -1}, {1, 4294967296.0}, {4294967296.0, 1},
                             {3, 4}, {2000000, 1}, {1, 2000000}, {-4000000000.0, 3}, {5, 0}};
  for (const auto& p : fixed) dx.push_back(p[0]), dy.push_back(p[1]);
  while (dx.size() % 16 != 0) dx.push_back(1), dy.push_back(2);
  // Zeros only in dx, since each angle divides dx by dy.
  for (double& v : dy)
    if (v == 0) v = 1;  // the angles are taken off the apex row only
}

TEST(ConicScreen, DistancesAndAnglesStayWellInsideTheirMargins) {
  std::vector<double> dx, dy;
  DifferencePairs(dx, dy);
  // The lambda runs once for each vector target the machine can run.
  ForEachVectorTarget([&] {
    std::vector<double> r(dx.size()), t(dx.size());
    ScreenDistances(dx.data(), dy.data(), r.data(), dx.size());
    ScreenAngles(dx.data(), dy.data(), t.data(), dx.size());
    double worstR = 0, worstT = 0;
    for (size_t i = 0; i < dx.size(); ++i) {
      const double exactR = std::sqrt(dx[i] * dx[i] + dy[i] * dy[i]), exactT = std::atan(dx[i] / dy[i]);
      worstR = std::max(worstR, std::fabs(r[i] - exactR) / exactR);
      // The relative error is not defined when the exact angle is 0 (dx = 0), so that case must
      // come out exactly 0 instead.
      if (exactT != 0) worstT = std::max(worstT, std::fabs(t[i] - exactT) / std::fabs(exactT));
      if (exactT == 0) {
        EXPECT_EQ(t[i], 0.0) << dx[i] << " / " << dy[i];
      }
    }
    // The margins allow 32u and 64u.
    EXPECT_LE(worstR, 8 * kUnit);
    EXPECT_LE(worstT, 16 * kUnit);
  });
  // Distance 0: the apex on a point.
  ForEachVectorTarget([] {
    // The output starts at 1.0, so a value left unwritten would fail the check.
    std::vector<double> zeros(16, 0.0), out(16, 1.0);
    ScreenDistances(zeros.data(), zeros.data(), out.data(), 16);
    for (const double v : out) EXPECT_EQ(v, 0.0);
  });
}

// Copies quads 1 to NumCalQuads into the four arrays SetPoints takes, and expects the set to be
// accepted.
TConicScreen ScreenOf(const TCalibData& data) {
  std::vector<double> x, y, lat, lon;
  for (int32_t i = 1; i <= data.NumCalQuads; ++i) {
    x.push_back(data.CalQuads[i].MapX);
    y.push_back(data.CalQuads[i].MapY);
    lat.push_back(data.CalQuads[i].Latitude);
    lon.push_back(data.CalQuads[i].Longitude);
  }
  TConicScreen screen;
  EXPECT_TRUE(screen.SetPoints(x, y, lat, lon));
  return screen;
}

// n points at random pixels in 1000 × 800, with every fourth point on row 300. Their geographic
// values come from the map, plus uniform noise in ±noise.
TCalibData RandomPoints(const TSyntheticMap& map, int n, double noise, unsigned seed) {
  TCalibData data;
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int32_t> ux(0, 1000), uy(0, 800);
  std::uniform_real_distribution<double> un(-noise, noise);
  for (int i = 0; i < n; ++i) {
    TCalQuad& q = data.CalQuads[++data.NumCalQuads];
    q.MapX = ux(rng);
    // Apexes placed on row 300 then share a row with these points, which leaves those points out
    // of the longitude fit.
    q.MapY = i % 4 == 0 ? 300 : uy(rng);
    map.ToGeo(q.MapX, q.MapY, q.Latitude, q.Longitude);
    q.Latitude += un(rng);
    q.Longitude += un(rng);
  }
  return data;
}

TEST(ConicScreen, LimitsHoldTheExactObjective) {
  struct TSet {
    std::string What;
    TCalibData Data;
  };
  const std::vector<TSet> sets = {
      {"Lambert, exact", RandomPoints(LambertConicMap(), 200, 0.0, 1)},
      {"Lambert, noisy", RandomPoints(LambertConicMap(), 120, 1e-4, 2)},
      {"equidistant, exact", RandomPoints(EquidistantConicMap(), 60, 0.0, 3)},
      {"affine, noisy", RandomPoints(AffineMap(), 200, 1e-6, 4)},
      {"affine, 3 points", RandomPoints(AffineMap(), 3, 0.0, 5)},
      {"equidistant, rough", RandomPoints(EquidistantConicMap(), 30, 0.5, 6)},
  };
  std::mt19937 rng(11);
  ForEachVectorTarget([&] {
    for (const TSet& set : sets) {
      TConicScreen screen = ScreenOf(set.Data);
      int tight = 0, tried = 0;
      for (int a = 0; a < 200; ++a) {
        // Apexes near and far, on rows of points and on points.
        const int64_t reach = int64_t{1} << (rng() % 22);
        double x0 = 500.0 + static_cast<double>(static_cast<int64_t>(rng() % (2 * reach + 1)) - reach);
        double y0 = 400.0 + static_cast<double>(static_cast<int64_t>(rng() % (2 * reach + 1)) - reach);
        if (a % 10 == 0) y0 = 300;
        // Every tenth apex sits on row 300. When a % 25 == 1, the apex sits on the first point,
        // giving that point distance 0.
        if (a % 25 == 1) x0 = set.Data.CalQuads[1].MapX, y0 = set.Data.CalQuads[1].MapY;
        TConicPars pars{};
        const double exact = PlainConicObjective(set.Data, x0, y0, pars);
        const TResidualRange range = screen.ObjectiveRange(x0, y0, std::numeric_limits<double>::infinity());
        // The limits must bracket the exact objective computed by the plain evaluation.
        EXPECT_LE(range.Floor, exact) << set.What << " at " << x0 << ", " << y0;
        EXPECT_GE(range.Ceiling, exact) << set.What << " at " << x0 << ", " << y0;
        ++tried;
        // An apex counts as tight when the width of its range is at most a millionth of the exact
        // objective.
        if (range.Ceiling - range.Floor <= 1e-6 * exact) ++tight;
      }
      // Not vacuous: for points that do not fit exactly, most limits are close.
      if (set.What.find("exact") == std::string::npos && set.Data.NumCalQuads > 3) {
        EXPECT_GT(tight, tried / 2) << set.What;
      }
    }
  });
}

TEST(ConicScreen, RefusesValuesItCannotBound) {
  TConicScreen screen;
  const std::vector<double> x = {1, 2, 3}, y = {4, 5, 6}, good = {1, 2, 3};
  const std::vector<double> bad = {1, std::numeric_limits<double>::quiet_NaN(), 3};
  // A NaN latitude makes SetPoints fail, and the screen, holding no points, then returns the
  // unbounded range from −inf to +inf.
  EXPECT_FALSE(screen.SetPoints(x, y, bad, good));
  const TResidualRange none = screen.ObjectiveRange(0, 0, 1.0);
  EXPECT_EQ(none.Floor, -std::numeric_limits<double>::infinity());
  EXPECT_EQ(none.Ceiling, std::numeric_limits<double>::infinity());
  EXPECT_TRUE(screen.SetPoints(x, y, good, good));
  // A set of 209 points is refused, even though every value is finite.
  EXPECT_FALSE(screen.SetPoints(std::vector<double>(209, 1.0), std::vector<double>(209, 1.0),
                                std::vector<double>(209, 1.0), std::vector<double>(209, 1.0)));
  // Pixel positions and apexes must be whole numbers.
  EXPECT_FALSE(screen.SetPoints(std::vector<double>{1, 2.5, 3}, y, good, good));
  EXPECT_TRUE(screen.SetPoints(x, y, good, good));
  // With accepted points, a half-pixel apex still gets a floor of −inf, so its limits decide
  // nothing.
  EXPECT_EQ(screen.ObjectiveRange(0.5, 0, 1.0).Floor, -std::numeric_limits<double>::infinity());
}

}  // namespace
