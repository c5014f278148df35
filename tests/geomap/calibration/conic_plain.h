// The conic apex search as the rule reads: 25 candidates a round, each
// fitted with two straight lines through TCurveFit, taken in turn when
// strictly better. The oracle the fast search must match to the bit.
#pragma once

#include <algorithm>
#include <cmath>

#include "geomap/calibration/calibration.h"
#include "support/math2.h"

namespace calib_test {

using namespace Zop_geomap;

// The objective of the apex (x0, y0), its six values into `pars`.
inline double PlainConicObjective(const TCalibData& data, double x0, double y0, TConicPars& pars) {
  const int32_t n = data.NumCalQuads;
  pars[1] = x0;
  pars[2] = y0;
  double quality = 0.0, latSum = 0.0, lonSum = 0.0;
  const auto distance = [&](const TCalQuad& q) {
    return std::sqrt((q.MapX - x0) * (q.MapX - x0) + (q.MapY - y0) * (q.MapY - y0));
  };
  Zop_math2::TCurveFit fit;
  for (int32_t p = 1; p <= n; ++p) fit.EnterStatValue(distance(data.CalQuads[p]), data.CalQuads[p].Latitude);
  fit.CalcLinFit(pars[3], pars[4], quality);
  for (int32_t p = 1; p <= n; ++p) {
    const double e = data.CalQuads[p].Latitude - pars[3] * distance(data.CalQuads[p]) - pars[4];
    latSum += e * e;
  }
  fit.Init();
  for (int32_t p = 1; p <= n; ++p) {
    const TCalQuad& q = data.CalQuads[p];
    if (q.MapY != y0) fit.EnterStatValue(std::atan((q.MapX - x0) / (q.MapY - y0)), q.Longitude);
  }
  fit.CalcLinFit(pars[5], pars[6], quality);
  for (int32_t p = 1; p <= n; ++p) {
    const TCalQuad& q = data.CalQuads[p];
    if (q.MapY == y0) continue;
    const double e = q.Longitude - pars[5] * std::atan((q.MapX - x0) / (q.MapY - y0)) - pars[6];
    lonSum += e * e;
  }
  return latSum / n + lonSum / n;
}

// The search step by step, with nothing skipped.
inline TConicPars PlainConicSearch(const TCalibData& data, int32_t width, int32_t height, const TConicPars& before) {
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
        const double objective =
            PlainConicObjective(data, cx + static_cast<double>(i * g), cy + static_cast<double>(j * g), candidate);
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

}  // namespace calib_test
