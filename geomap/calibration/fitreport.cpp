// Whether the calibration points determine the fitted model: the rank and
// the condition of the designs that the fits solve.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "geomap/calibration/calibration.h"
#include "geomap/calibration/svd.h"

namespace Zop_geomap {

namespace {

constexpr double kPi = 3.141592653589793;

struct TDesignScore {
  int32_t Unknowns = 0;
  int32_t Rank = 0;
  double Condition = std::numeric_limits<double>::infinity();
  bool Full() const { return Rank == Unknowns && Condition <= FitConditionLimit; }
};

// A worse design first lacks more rank, then is worse conditioned.
bool Worse(const TDesignScore& a, const TDesignScore& b) {
  const int32_t lackA = a.Unknowns - a.Rank, lackB = b.Unknowns - b.Rank;
  if (lackA != lackB) return lackA > lackB;
  return a.Condition > b.Condition;
}

// The samples of two coordinates, each centred on the middle of its range,
// both scaled by one factor so that the wider range spans [-1, 1]: one
// factor for both keeps points on a nearly straight row nearly singular.
// Samples without spread become all zeros, a column the rank lacks.
void Normalise(std::vector<double>& u, std::vector<double>& v) {
  if (u.empty()) return;
  double half = 0.0;
  for (std::vector<double>* values : {&u, &v}) {
    const auto [lo, hi] = std::minmax_element(values->begin(), values->end());
    const double centre = (*lo + *hi) / 2.0;
    half = std::max(half, (*hi - *lo) / 2.0);
    for (double& s : *values) s -= centre;
  }
  for (std::vector<double>* values : {&u, &v})
    for (double& s : *values) s = half > 0.0 ? s / half : 0.0;
}

// The designs the fits solve.
enum class TDesign { Line, Parabola, Plane, Biquadratic };

// The design of the samples: (1, u), (1, u, u²), (1, u, v) or
// (1, u, v, u², u·v, v²); its rank and condition from its singular values.
TDesignScore ScoreDesign(std::span<const double> u, std::span<const double> v, TDesign kind) {
  const int32_t terms = kind == TDesign::Line ? 2 : kind == TDesign::Biquadratic ? 6 : 3;
  TDesignScore score;
  score.Unknowns = terms;
  const size_t rows = u.size();
  if (rows == 0) return score;
  std::vector<double> nu(u.begin(), u.end()), nv(v.begin(), v.end());
  Normalise(nu, nv);
  std::vector<double> design;
  design.reserve(rows * static_cast<size_t>(terms));
  for (size_t i = 0; i < rows; ++i) {
    const double a = nu[i], b = nv[i];
    const double plane[6] = {1.0, a, b, a * a, a * b, b * b}, parabola[3] = {1.0, a, a * a};
    const double* row = kind == TDesign::Parabola ? parabola : plane;
    design.insert(design.end(), row, row + terms);
  }
  std::vector<double> rhs(rows, 0.0), solution(static_cast<size_t>(terms));
  TLeastSquaresSolver solver;
  bool dropped = false;
  if (!solver.SolveLeastSquares(design, static_cast<int>(rows), terms, rhs, solution, dropped)) {
    score.Rank = 0;
    return score;
  }
  const std::span<const double> w = solver.SingularValues();
  const double largest = *std::max_element(w.begin(), w.end());
  double smallest = largest;
  score.Rank = 0;
  for (const double s : w) {
    if (s > FitRankTolerance * largest) ++score.Rank;
    smallest = std::min(smallest, s);
  }
  // With fewer samples than unknowns the decomposition sees the missing
  // rows as zeros: their singular values are 0 and the rank says so.
  score.Condition = smallest > 0.0 && score.Rank == terms ? largest / smallest : std::numeric_limits<double>::infinity();
  return score;
}

}  // namespace

TFitReport TMapCalibration::FitReport() const {
  TFitReport report;
  std::vector<TDesignScore> designs;
  const int32_t n = std::clamp(FCalibData.NumCalQuads, 0, MaxCalQuads);
  std::vector<double> x, y, lat, lon;
  for (int32_t i = 1; i <= n; ++i) {
    const TCalQuad& q = FCalibData.CalQuads[i];
    x.push_back(q.MapX);
    y.push_back(q.MapY);
    lat.push_back(q.Latitude);
    lon.push_back(q.Longitude);
  }
  report.Points = n;
  switch (FCalibModel) {
    case cmEquiRect:
    case cmUTM:
    case cmConicConformal:
      report.Needed = 3;
      designs = {ScoreDesign(x, y, TDesign::Plane), ScoreDesign(lat, lon, TDesign::Plane)};
      break;
    case cmBiquadraticPn:
      report.Needed = 6;
      designs = {ScoreDesign(x, y, TDesign::Biquadratic), ScoreDesign(lat, lon, TDesign::Biquadratic)};
      break;
    case cmMillerCylindrical: {
      report.Needed = 3;
      std::vector<double> lonRad, miller;
      for (int32_t i = 0; i < n; ++i) {
        lonRad.push_back(lon[static_cast<size_t>(i)] / 180.0 * kPi);
        miller.push_back(std::log(std::tan(lat[static_cast<size_t>(i)] * 0.4 / 180.0 * kPi + kPi / 4.0)));
      }
      designs = {ScoreDesign(x, x, TDesign::Line), ScoreDesign(lonRad, lonRad, TDesign::Line),
                 ScoreDesign(y, y, TDesign::Line), ScoreDesign(miller, miller, TDesign::Line)};
      break;
    }
    case cmParabolicIp: {
      report.Needed = 4;
      const int32_t lines = std::clamp(FCalibData.NumCalLines, 0, MaxCalLines);
      std::vector<double> parallelValues, meridianValues;
      for (int32_t k = 1; k <= lines; ++k) {
        const TCalibLine& line = FCalibData.CalLines[k];
        const int32_t points = std::clamp(line.NumPoints, 0, MaxCalLinePoints);
        if (points <= 2 || (line.LineType != gtlParallel && line.LineType != gtlMeridian)) continue;
        std::vector<double> along;
        for (int32_t p = 1; p <= points; ++p)
          along.push_back(line.LineType == gtlParallel ? line.CalPoints[p].X : line.CalPoints[p].Y);
        designs.push_back(ScoreDesign(along, along, TDesign::Parabola));
        (line.LineType == gtlParallel ? parallelValues : meridianValues).push_back(line.LineValue);
      }
      report.Points = static_cast<int32_t>(parallelValues.size() + meridianValues.size());
      // Between two lines of each kind of different value.
      designs.push_back(ScoreDesign(parallelValues, parallelValues, TDesign::Line));
      designs.push_back(ScoreDesign(meridianValues, meridianValues, TDesign::Line));
      break;
    }
    default:
      report.Needed = 1;
      designs = {TDesignScore{1, 0}};
      break;
  }
  const TDesignScore worst = *std::min_element(designs.begin(), designs.end(),
                                                [](const TDesignScore& a, const TDesignScore& b) { return Worse(a, b); });
  report.Unknowns = worst.Unknowns;
  report.Rank = worst.Rank;
  report.Condition = worst.Condition;
  report.Determined = report.Points >= report.Needed &&
                      std::all_of(designs.begin(), designs.end(), [](const TDesignScore& d) { return d.Full(); });
  return report;
}

}  // namespace Zop_geomap
