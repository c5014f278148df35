#include "support/math2.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace Zop_math2 {

double SphereGreatCircleDist(double radius, double lat1, double long1, double lat2, double long2) {
  constexpr double deg = std::numbers::pi / 180.0;
  const double phi1 = lat1 * deg, phi2 = lat2 * deg, dLambda = (long2 - long1) * deg;
  const double s1 = std::sin(phi1), c1 = std::cos(phi1);
  const double s2 = std::sin(phi2), c2 = std::cos(phi2);
  const double sdl = std::sin(dLambda), cdl = std::cos(dLambda);
  // Vincenty's form of the central angle: well conditioned for small,
  // large and antipodal distances alike.
  const double y1 = c2 * sdl;
  const double y2 = c1 * s2 - s1 * c2 * cdl;
  const double x = s1 * s2 + c1 * c2 * cdl;
  return radius * std::atan2(std::hypot(y1, y2), x);
}

namespace {

double Mean(const std::vector<double>& v) {
  double s = 0.0;
  for (double e : v) s += e;
  return v.empty() ? 0.0 : s / static_cast<double>(v.size());
}

}  // namespace

int32_t TCurveFit::DistinctX(int32_t limit) const {
  double seen[3];  // limit is at most 3
  int32_t count = 0;
  for (double x : FX) {
    bool isNew = true;
    for (int32_t i = 0; i < count; ++i) isNew = isNew && seen[i] != x;
    if (isNew) {
      seen[count++] = x;
      if (count >= limit) break;
    }
  }
  return count;
}

void TCurveFit::CalcLinFit(double& k, double& d, double& quality) const {
  k = d = quality = 0.0;
  if (FX.empty()) return;
  const double mx = Mean(FX), my = Mean(FY);
  if (DistinctX(2) < 2) {
    d = my;
  } else {
    double sxx = 0.0, sxy = 0.0;
    for (size_t i = 0; i < FX.size(); ++i) {
      const double dx = FX[i] - mx;
      sxx += dx * dx;
      sxy += dx * (FY[i] - my);
    }
    k = sxy / sxx;
    d = my - k * mx;
  }
  double sum = 0.0;
  for (size_t i = 0; i < FX.size(); ++i) {
    const double r = (FY[i] - my) - k * (FX[i] - mx);
    sum += r * r;
  }
  quality = std::sqrt(sum / static_cast<double>(FX.size()));
}

void TCurveFit::CalcParabolFit(double& a, double& b, double& c, double& quality) const {
  a = b = c = quality = 0.0;
  if (DistinctX(3) < 3) {
    CalcLinFit(b, a, quality);  // the straight line y = b*x + a
    return;
  }
  // Fit y - my = al + be*t + ga*t^2 with t = (x - mx) / s in [-1, 1].
  const double mx = Mean(FX), my = Mean(FY);
  double s = 0.0;
  for (double x : FX) s = std::fmax(s, std::fabs(x - mx));
  double m[3][4] = {};  // normal equations, augmented
  for (size_t i = 0; i < FX.size(); ++i) {
    const double t = (FX[i] - mx) / s, y = FY[i] - my;
    const double p[3] = {1.0, t, t * t};
    for (int r = 0; r < 3; ++r) {
      for (int col = 0; col < 3; ++col) m[r][col] += p[r] * p[col];
      m[r][3] += p[r] * y;
    }
  }
  // Gaussian elimination with partial pivoting.
  for (int col = 0; col < 3; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 3; ++r)
      if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
    if (m[pivot][col] == 0.0) {  // only by underflow: three distinct x exist
      CalcLinFit(b, a, quality);
      return;
    }
    for (int j = 0; j < 4; ++j) std::swap(m[col][j], m[pivot][j]);
    for (int r = col + 1; r < 3; ++r) {
      const double f = m[r][col] / m[col][col];
      for (int j = col; j < 4; ++j) m[r][j] -= f * m[col][j];
    }
  }
  double sol[3];
  for (int r = 2; r >= 0; --r) {
    double v = m[r][3];
    for (int j = r + 1; j < 3; ++j) v -= m[r][j] * sol[j];
    sol[r] = v / m[r][r];
  }
  const double al = sol[0], be = sol[1], ga = sol[2];
  double sum = 0.0;
  for (size_t i = 0; i < FX.size(); ++i) {
    const double t = (FX[i] - mx) / s;
    const double r = (FY[i] - my) - (al + t * (be + t * ga));
    sum += r * r;
  }
  quality = std::sqrt(sum / static_cast<double>(FX.size()));
  // Back to y = a + b*x + c*x^2.
  c = ga / (s * s);
  b = be / s - 2.0 * c * mx;
  a = my + al - be * mx / s + c * mx * mx;
}

void TCurveFit::CalcStatistics(int32_t& numData, double& meanX, double& meanY, double& stdDevX,
                               double& stdDevY, double& corrCoeff, double& rmsDiff,
                               double& maxAbsDiff) const {
  numData = NumData();
  meanX = Mean(FX);
  meanY = Mean(FY);
  stdDevX = stdDevY = corrCoeff = rmsDiff = maxAbsDiff = 0.0;
  if (FX.empty()) return;
  double sxx = 0.0, syy = 0.0, sxy = 0.0, sdd = 0.0;
  for (size_t i = 0; i < FX.size(); ++i) {
    const double dx = FX[i] - meanX, dy = FY[i] - meanY, diff = FX[i] - FY[i];
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
    sdd += diff * diff;
    maxAbsDiff = std::fmax(maxAbsDiff, std::fabs(diff));
  }
  const double n = static_cast<double>(FX.size());
  rmsDiff = std::sqrt(sdd / n);
  if (FX.size() >= 2) {
    stdDevX = std::sqrt(sxx / (n - 1.0));
    stdDevY = std::sqrt(syy / (n - 1.0));
  }
  if (sxx > 0.0 && syy > 0.0) corrCoeff = sxy / std::sqrt(sxx * syy);
}

}  // namespace Zop_math2
