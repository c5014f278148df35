// The conic apex search against the search as the rule reads: 25
// candidates a round, each fitted with two straight lines through
// TCurveFit, taken in turn when strictly better. The fast search skips
// apexes it tried before, takes the candidates nearest the centre first
// and leaves out the longitude fit of an apex whose latitude error alone
// rules it out; its result must not differ at all.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "support/math2.h"
#include "synthetic_maps.h"

using namespace calib_test;

namespace {

// The search step by step, with nothing skipped.
TConicPars PlainConicSearch(const TCalibData& data, int32_t width, int32_t height, const TConicPars& before) {
  const int32_t n = data.NumCalQuads;
  if (n < 3) return before;
  double xmin = width, ymin = height, xmax = 0.0, ymax = 0.0;
  for (int32_t i = 1; i <= n; ++i) {
    xmin = std::min<double>(xmin, data.CalQuads[i].MapX);
    xmax = std::max<double>(xmax, data.CalQuads[i].MapX);
    ymin = std::min<double>(ymin, data.CalQuads[i].MapY);
    ymax = std::max<double>(ymax, data.CalQuads[i].MapY);
  }
  double cx = std::trunc((xmin + xmax) / 2.0), cy = std::trunc((ymin + ymax) / 2.0);
  TConicPars best = before, candidate{};
  double bestObjective = 1e10;
  bool found = false;
  for (int64_t g = 1'000'000; g > 0; g /= 2) {
    for (int i = -2; i <= 2; ++i)
      for (int j = -2; j <= 2; ++j) {
        const double x0 = cx + static_cast<double>(i * g), y0 = cy + static_cast<double>(j * g);
        candidate[1] = x0;
        candidate[2] = y0;
        double quality = 0.0, latSum = 0.0, lonSum = 0.0;
        Zop_math2::TCurveFit fit;
        for (int32_t p = 1; p <= n; ++p) {
          const TCalQuad& q = data.CalQuads[p];
          fit.EnterStatValue(std::sqrt((q.MapX - x0) * (q.MapX - x0) + (q.MapY - y0) * (q.MapY - y0)), q.Latitude);
        }
        fit.CalcLinFit(candidate[3], candidate[4], quality);
        for (int32_t p = 1; p <= n; ++p) {
          const TCalQuad& q = data.CalQuads[p];
          const double r = std::sqrt((q.MapX - x0) * (q.MapX - x0) + (q.MapY - y0) * (q.MapY - y0));
          const double e = q.Latitude - candidate[3] * r - candidate[4];
          latSum += e * e;
        }
        fit.Init();
        for (int32_t p = 1; p <= n; ++p) {
          const TCalQuad& q = data.CalQuads[p];
          if (q.MapY != y0) fit.EnterStatValue(std::atan((q.MapX - x0) / (q.MapY - y0)), q.Longitude);
        }
        fit.CalcLinFit(candidate[5], candidate[6], quality);
        for (int32_t p = 1; p <= n; ++p) {
          const TCalQuad& q = data.CalQuads[p];
          if (q.MapY == y0) continue;
          const double e = q.Longitude - candidate[5] * std::atan((q.MapX - x0) / (q.MapY - y0)) - candidate[6];
          lonSum += e * e;
        }
        const double objective = latSum / n + lonSum / n;
        if (objective < bestObjective) {
          bestObjective = objective;
          best = candidate;
          found = true;
        }
      }
    if (found) {
      cx = std::nearbyint(best[1]);
      cy = std::nearbyint(best[2]);
    }
  }
  return best;
}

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
