// Curve fitting, simple statistics of paired values, and great-circle
// distances on a sphere.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace Zop_math2 {

// Great-circle distance in metres between (lat1, long1) and (lat2, long2),
// in degrees, on a sphere of the given radius in metres; always the shorter
// way round, so at most half the circumference. Accurate for every pair of
// points, antipodal and coincident ones included.
double SphereGreatCircleDist(double radius, double lat1, double long1, double lat2, double long2);

// The straight line y = k*x + d of TCurveFit::CalcLinFit through the pairs
// (xs[i], ys[i]) (spans of equal length), without entering them: the same
// k and d, to the last bit.
void LinearFit(std::span<const double> xs, std::span<const double> ys, double& k, double& d);
// The same with the means of xs and ys given, as SequentialMean gives them
// (a caller that forms its values one by one can sum them on the way).
void LinearFit(std::span<const double> xs, std::span<const double> ys, double mx, double my, double& k, double& d);
// The mean as the fits take it: the values summed in order, divided by
// their count; 0 for none.
double SequentialMean(std::span<const double> v);

// Least-squares fits and statistics over pairs (x, y).
//
// Usage: Init, EnterStatValue(x, y) for each pair, then any of the Calc
// functions (they do not change the entered pairs, so several may follow).
// The pairs are kept, and the fits work on centred and scaled values, so a
// parabola through pixel columns in the thousands is as exact as one near 0.
class TCurveFit {
 public:
  // Forgets all pairs (the storage is kept for the next round).
  void Init() { FX.clear(); FY.clear(); }

  void EnterStatValue(double x, double y) {
    FX.push_back(x);
    FY.push_back(y);
  }

  int32_t NumData() const { return static_cast<int32_t>(FX.size()); }

  // Straight line y = k*x + d. Quality: the root-mean-square residual
  // sqrt(mean((y - k*x - d)^2)). When the x values do not vary (fewer than
  // two distinct values) the line is horizontal: k = 0, d = mean of y; with
  // no pairs k = d = 0 and the quality is 0.
  void CalcLinFit(double& k, double& d, double& quality) const;

  // Parabola y = a + b*x + c*x^2. Quality: the root-mean-square residual.
  // With fewer than three distinct x values the parabola degenerates to the
  // straight line of CalcLinFit (c = 0); with no pairs a = b = c = 0.
  void CalcParabolFit(double& a, double& b, double& c, double& quality) const;

  // Statistics of the pairs, in this order:
  //   numData     the number of pairs;
  //   meanX       mean of x;
  //   meanY       mean of y;
  //   stdDevX     standard deviation of x (divisor n - 1; 0 for n < 2);
  //   stdDevY     standard deviation of y (divisor n - 1; 0 for n < 2);
  //   corrCoeff   Pearson correlation of x and y (0 when either does not vary);
  //   rmsDiff     root-mean-square difference sqrt(mean((x - y)^2));
  //   maxAbsDiff  the largest |x - y|.
  // rmsDiff is the residual of pairs (observed, predicted), e.g. in pixels
  // for the calibration quality. With no pairs every value is 0.
  void CalcStatistics(int32_t& numData, double& meanX, double& meanY, double& stdDevX, double& stdDevY,
                      double& corrCoeff, double& rmsDiff, double& maxAbsDiff) const;

 private:
  // Number of distinct x values, counted up to `limit`.
  int32_t DistinctX(int32_t limit) const;

  std::vector<double> FX;
  std::vector<double> FY;
};

}  // namespace Zop_math2
