#include "support/math2.h"

#include <cmath>
#include <numbers>
#include <span>

#include "support/twofold.h"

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

double Mean(std::span<const double> v) {
  double s = 0.0;
  for (double e : v) s += e;
  return v.empty() ? 0.0 : s / static_cast<double>(v.size());
}

// Number of distinct values, counted up to `limit` (at most 3).
int32_t DistinctValues(std::span<const double> v, int32_t limit) {
  double seen[3];
  int32_t count = 0;
  for (double x : v) {
    bool isNew = true;
    for (int32_t i = 0; i < count; ++i) isNew = isNew && seen[i] != x;
    if (isNew) {
      seen[count++] = x;
      if (count >= limit) break;
    }
  }
  return count;
}

}  // namespace

int32_t TCurveFit::DistinctX(int32_t limit) const { return DistinctValues(FX, limit); }

double SequentialMean(std::span<const double> v) { return Mean(v); }

void LinearFit(std::span<const double> xs, std::span<const double> ys, double& k, double& d) {
  k = d = 0.0;
  if (xs.empty()) return;
  LinearFit(xs, ys, Mean(xs), Mean(ys), k, d);
}

void LinearFit(std::span<const double> xs, std::span<const double> ys, double mx, double my, double& k,
               double& d) {
  k = d = 0.0;
  if (xs.empty()) return;
  const double n = static_cast<double>(xs.size());
  // The rounded means are only centres: the sums of the deviations from
  // them (sdx, sdy) correct both the slope and the intercept.
  double sxx = 0.0, sxy = 0.0, sdx = 0.0, sdy = 0.0;
  for (size_t i = 0; i < xs.size(); ++i) {
    const double dx = xs[i] - mx, dy = ys[i] - my;
    sxx += dx * dx;
    sxy += dx * dy;
    sdx += dx;
    sdy += dy;
  }
  if (DistinctValues(xs, 2) >= 2) k = (sxy - sdx * sdy / n) / (sxx - sdx * sdx / n);
  // d = my - k·mx + mean residual, rounded once: a line whose values are
  // far from 0 where x is 0 keeps the digits of its intercept.
  TCompensatedSum intercept(my);
  intercept.AddProduct(-k, mx);
  intercept.Add((sdy - k * sdx) / n);
  d = intercept.Value();
}

void TCurveFit::CalcLinFit(double& k, double& d, double& quality) const {
  k = d = quality = 0.0;
  if (FX.empty()) return;
  LinearFit(FX, FY, k, d);
  const double mx = Mean(FX), my = Mean(FY);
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
  // Fit y - my = al + be*t + ga*t^2 with t = (x - mx)·s in [-1, 1], s a
  // power of two (so scaling loses nothing), by modified Gram-Schmidt on
  // the columns (1, t, t^2) and the right-hand side.
  const size_t n = FX.size();
  const double mx = Mean(FX), my = Mean(FY);
  double reach = 0.0;
  for (double x : FX) reach = std::fmax(reach, std::fabs(x - mx));
  int exponent = 0;
  std::frexp(reach, &exponent);
  const double s = std::ldexp(1.0, -exponent);
  std::vector<double> q(3 * n), r(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = (FX[i] - mx) * s;
    q[i] = 1.0;
    q[n + i] = t;
    q[2 * n + i] = t * t;
    r[i] = FY[i] - my;
  }
  const auto dot = [n](const double* u, const double* v) {
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) sum += u[i] * v[i];
    return sum;
  };
  double R[3][3] = {}, z[3] = {};
  for (int j = 0; j < 3; ++j) {
    double* qj = &q[j * n];
    R[j][j] = std::sqrt(dot(qj, qj));
    if (R[j][j] == 0.0) {  // only by underflow: three distinct x exist
      CalcLinFit(b, a, quality);
      return;
    }
    for (size_t i = 0; i < n; ++i) qj[i] /= R[j][j];
    for (int k = j + 1; k < 3; ++k) {
      double* qk = &q[k * n];
      R[j][k] = dot(qj, qk);
      for (size_t i = 0; i < n; ++i) qk[i] -= R[j][k] * qj[i];
    }
    z[j] = dot(qj, r.data());
    for (size_t i = 0; i < n; ++i) r[i] -= z[j] * qj[i];
  }
  double sol[3];
  for (int row = 2; row >= 0; --row) {
    double v = z[row];
    for (int j = row + 1; j < 3; ++j) v -= R[row][j] * sol[j];
    sol[row] = v / R[row][row];
  }
  const double al = sol[0], be = sol[1], ga = sol[2];
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double t = (FX[i] - mx) * s;
    const double res = (FY[i] - my) - (al + t * (be + t * ga));
    sum += res * res;
  }
  quality = std::sqrt(sum / static_cast<double>(n));
  // Back to y = a + b*x + c*x^2: c exactly, b rounded once, and a such
  // that the parabola keeps its centred value my + al at x = mx.
  c = ga * s * s;
  TCompensatedSum slope(be * s);
  slope.AddProduct(-2.0 * c, mx);
  b = slope.Value();
  TCompensatedSum constant(my);
  constant.Add(al);
  constant.AddProduct(-b, mx);
  constant.AddProduct(-c, mx, mx);
  a = constant.Value();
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
