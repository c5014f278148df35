// The conic apex search against the search as the rule reads: 25
// candidates a round, each fitted with two straight lines through
// TCurveFit, taken in turn when strictly better. The fast search skips
// apexes it tried before, decides most rounds on the limits its vector
// screening gives each objective, and evaluates exactly only where those
// do not decide; its result must not differ at all.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "conic_plain.h"
#include "synthetic_maps.h"
#include "tests/common/vectortargets.h"

using namespace calib_test;

namespace {

void ExpectSameSearch(const TCalibData& data, const std::string& what) {
  const TMapCalibration fitted = Fitted(cmConicConformal, data);
  const TConicPars want = PlainConicSearch(data, 1000, 800, TConicPars{});
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(fitted.ConicPars()[k], want[k]) << what << ", value " << k;
}

// Points of a map with noise of up to `noise` degrees.
TCalibData Noisy(const TSyntheticMap& map, int nx, int ny, double noise, unsigned seed) {
  TCalibData data = GridPoints(map, nx, ny);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-noise, noise);
  for (int32_t i = 1; i <= data.NumCalQuads; ++i) {
    data.CalQuads[i].Latitude += u(rng);
    data.CalQuads[i].Longitude += u(rng);
  }
  return data;
}

}  // namespace

TEST(ConicSearch, FindsWhatTheStepByStepSearchFinds) {
  ExpectSameSearch(GridPoints(LambertConicMap(), 20, 10), "Lambert, 200 points");
  ExpectSameSearch(GridPoints(EquidistantConicMap(), 5, 4), "equidistant, 20 points");
  ExpectSameSearch(GridPoints(AffineMap(), 3, 3), "affine, 9 points");
  for (unsigned seed = 1; seed <= 6; ++seed)
    ExpectSameSearch(Noisy(LambertConicMap(), 14, 9, 0.01 * seed, seed), "noisy Lambert, seed " + std::to_string(seed));
  // Scattered points, some of them on candidate apex rows.
  std::mt19937 rng(9);
  TCalibData scattered;
  for (int i = 0; i < 60; ++i) {
    TCalQuad& q = scattered.CalQuads[++scattered.NumCalQuads];
    q.MapX = static_cast<int32_t>(rng() % 1000);
    q.MapY = i % 7 == 0 ? 400 : static_cast<int32_t>(rng() % 800);
    q.Latitude = 40.0 + (rng() % 1000) * 0.01;
    q.Longitude = 5.0 + (rng() % 1000) * 0.01;
  }
  ExpectSameSearch(scattered, "scattered");
}

TEST(ConicSearch, EqualObjectivesKeepTheEarlierCandidate) {
  // Points symmetric about the column x = 500 with latitude and longitude
  // symmetric too: apexes mirrored about that column fit alike, and the
  // search must keep the one the plain search meets first.
  TCalibData data;
  const int32_t xs[] = {200, 800, 300, 700, 500}, ys[] = {100, 100, 600, 600, 350};
  for (int i = 0; i < 5; ++i) {
    TCalQuad& q = data.CalQuads[++data.NumCalQuads];
    q.MapX = xs[i];
    q.MapY = ys[i];
    q.Latitude = 50.0 - ys[i] * 0.001;
    q.Longitude = 10.0;
  }
  ExpectSameSearch(data, "symmetric");
  // Three points on one row: every candidate on that row leaves them all
  // out of the longitude fit.
  TCalibData row;
  for (int i = 0; i < 3; ++i) {
    TCalQuad& q = row.CalQuads[++row.NumCalQuads];
    q.MapX = 100 + 300 * i;
    q.MapY = 400;
    q.Latitude = 47.0;
    q.Longitude = 8.0 + i;
  }
  ExpectSameSearch(row, "one row");
}

// Point sets of many kinds: map shapes, point counts, noise, points sharing
// rows with candidate apexes, coincident points and degenerate sets. The
// fast search must match the plain one on every vector target the machine
// runs, since its screening differs from target to target.
TEST(ConicSearch, RandomPointSetsMatchOnEveryVectorTarget) {
  struct TCase {
    std::string What;
    TCalibData Data;
  };
  std::vector<TCase> cases;
  std::mt19937 rng(2024);
  const TSyntheticMap maps[] = {LambertConicMap(), EquidistantConicMap(), AffineMap()};
  const char* mapNames[] = {"Lambert", "equidistant", "affine"};
  const int counts[] = {3, 4, 7, 50, 200};
  const double noises[] = {0.0, 1e-9, 1e-6, 1e-3, 0.1};
  for (int m = 0; m < 3; ++m)
    for (const int n : counts)
      for (const double noise : noises) {
        TCalibData data;
        std::uniform_int_distribution<int32_t> ux(0, 1000), uy(0, 800);
        std::uniform_real_distribution<double> un(-noise, noise);
        for (int i = 0; i < n; ++i) {
          TCalQuad& q = data.CalQuads[++data.NumCalQuads];
          q.MapX = ux(rng);
          q.MapY = i % 5 == 1 ? 400 : uy(rng);  // some on the row of the first centre
          maps[m].ToGeo(q.MapX, q.MapY, q.Latitude, q.Longitude);
          q.Latitude += un(rng);
          q.Longitude += un(rng);
        }
        cases.push_back({std::string(mapNames[m]) + " n=" + std::to_string(n) + " noise=" + std::to_string(noise),
                         data});
      }
  // Grids of exact points: the objectives of neighbouring candidates then
  // differ in their last digits, the hardest case for the limits.
  for (int m = 0; m < 3; ++m)
    for (const auto& [nx, ny] : {std::pair{3, 3}, std::pair{5, 4}, std::pair{14, 9}, std::pair{20, 10}})
      cases.push_back({std::string(mapNames[m]) + " grid " + std::to_string(nx) + "x" + std::to_string(ny),
                       GridPoints(maps[m], nx, ny)});
  const auto add = [&](const std::string& what, const std::vector<std::array<double, 4>>& points) {
    TCalibData data;
    for (const auto& p : points) {
      TCalQuad& q = data.CalQuads[++data.NumCalQuads];
      q.MapX = static_cast<int32_t>(p[0]);
      q.MapY = static_cast<int32_t>(p[1]);
      q.Latitude = p[2];
      q.Longitude = p[3];
    }
    cases.push_back({what, data});
  };
  add("one point three times", {{500, 400, 47, 8}, {500, 400, 47, 8}, {500, 400, 47, 8}});
  add("one column", {{500, 100, 49, 8}, {500, 400, 48, 8}, {500, 700, 47, 8}});
  add("constant values", {{100, 100, 47.1, 8.1}, {900, 200, 47.1, 8.1}, {400, 700, 47.1, 8.1}, {600, 500, 47.1, 8.1}});
  add("mirrored", {{300, 200, 48, 7}, {700, 200, 48, 9}, {300, 600, 46, 7}, {700, 600, 46, 9}, {500, 400, 47, 8}});
  add("far outside the image", {{-2000000000, 5, 10, 1}, {2000000000, 9, 20, 2}, {7, 2100000000, 30, 3}});
  add("values far from 0", {{100, 100, 1e7, -3e6}, {900, 150, 1e7 + 1, -3e6 + 2}, {450, 700, 1e7 - 3, -3e6 + 1}});
  // The map of the benchmark: affine with a little latitude noise.
  {
    TCalibData data;
    std::uniform_int_distribution<int32_t> ux(0, 2000), uy(0, 1500);
    for (int i = 0; i < 200; ++i) {
      TCalQuad& q = data.CalQuads[++data.NumCalQuads];
      q.MapX = ux(rng);
      q.MapY = uy(rng);
      q.Latitude = 50.0 - 0.0005 * q.MapY + 0.00003 * q.MapX + (rng() % 1000) * 1e-9;
      q.Longitude = 10.0 + 0.0008 * q.MapX + 0.00002 * q.MapY;
    }
    cases.push_back({"affine with latitude noise", data});
  }

  std::vector<TConicPars> wanted;
  for (const TCase& c : cases) wanted.push_back(PlainConicSearch(c.Data, 1000, 800, TConicPars{}));
  zop_test::ForEachVectorTarget([&] {
    for (size_t c = 0; c < cases.size(); ++c) {
      const TMapCalibration fitted = Fitted(cmConicConformal, cases[c].Data);
      for (int k = 1; k <= 6; ++k) EXPECT_EQ(fitted.ConicPars()[k], wanted[c][k]) << cases[c].What << ", value " << k;
    }
  });
}
