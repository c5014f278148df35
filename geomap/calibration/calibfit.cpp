// The fits of the calibration models: graticule parabolas, least-squares
// polynomials in both directions, the Miller line fits and the conic apex
// search.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "geomap/calibration/calibration.h"
#include "geomap/calibration/conicscreen.h"
#include "geomap/calibration/polyfit.h"
#include "support/math2.h"

namespace Zop_geomap {

namespace {

constexpr double kPi = 3.141592653589793;

int32_t UsedCalQuads(const TCalibData& data) { return std::clamp(data.NumCalQuads, 0, MaxCalQuads); }

// The Miller ordinate without its usual factor 1.25.
double MillerOrdinate(double latitude) { return std::log(std::tan(latitude * 0.4 / 180.0 * kPi + kPi / 4.0)); }

// Least-squares fits of a polynomial in both directions: pixel -> (latitude,
// longitude) into rows 1 and 2 of `pixToGeo`, (latitude, longitude) ->
// pixel into rows 1 and 2 of `geoToPix`. Both are zeroed first; a row whose
// solve fails stays 0.
template <int32_t Terms>
void FitPolynomialPair(const TCalibData& data, TArray1<TArray1<double, Terms>, 2>& pixToGeo,
                       TArray1<TArray1<double, Terms>, 2>& geoToPix) {
  pixToGeo = {};
  geoToPix = {};
  const int32_t n = UsedCalQuads(data);
  if (n < 1) return;

  std::vector<double> x(static_cast<size_t>(n)), y(x.size()), lat(x.size()), lon(x.size());
  for (int32_t i = 0; i < n; ++i) {
    const TCalQuad& q = data.CalQuads[i + 1];
    x[i] = q.MapX;
    y[i] = q.MapY;
    lat[i] = q.Latitude;
    lon[i] = q.Longitude;
  }
  TPolynomialFit fit(Terms);
  fit.SetPoints(x, y);
  fit.Fit(lat, pixToGeo[1].Items);
  fit.Fit(lon, pixToGeo[2].Items);
  fit.SetPoints(lat, lon);
  fit.Fit(x, geoToPix[1].Items);
  fit.Fit(y, geoToPix[2].Items);
}

// Mean squared residual of the straight line y = k·x + d over the pairs,
// divided by `count`.
double MeanSquaredResidual(std::span<const double> xs, std::span<const double> ys, double k, double d,
                           int32_t count) {
  double sum = 0.0;
  for (size_t i = 0; i < xs.size(); ++i) {
    const double e = ys[i] - k * xs[i] - d;
    sum += e * e;
  }
  return sum / count;
}

// The apexes a search has tried: an open-addressed table large enough for
// its 500 candidates, far cheaper than a tree of nodes.
class TTriedApexes {
 public:
  // False when (x, y) was added before.
  bool Add(double x, double y) {
    const uint64_t key = std::bit_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ULL ^ std::bit_cast<uint64_t>(y);
    for (size_t slot = (key * 0xBF58476D1CE4E5B9ULL) >> 54;; slot = (slot + 1) % kSlots) {
      TSlot& s = FSlots[slot];
      if (!s.Used) {
        s = {x, y, true};
        return true;
      }
      if (s.X == x && s.Y == y) return false;
    }
  }

 private:
  static constexpr size_t kSlots = 1024;  // a power of two: the slot is the top 10 bits
  struct TSlot {
    double X = 0, Y = 0;
    bool Used = false;
  };
  std::array<TSlot, kSlots> FSlots{};
};

}  // namespace

bool TMapCalibration::RecalcGratMat() {
  FRevision.Move();
  const int32_t numLines = std::clamp(FCalibData.NumCalLines, 0, MaxCalLines);
  FGratMat.Resize(5, std::max(numLines, 1));
  FGratMat.Fill(0.0);
  FGratFitted = {};

  Zop_math2::TCurveFit fit;
  int32_t parallels = 0, meridians = 0;
  for (int32_t k = 1; k <= numLines; ++k) {
    const TCalibLine& line = FCalibData.CalLines[k];
    const bool parallel = line.LineType == gtlParallel;
    FGratMat.SetVal(gmcKind, k, parallel ? 1.0 : 0.0);
    FGratMat.SetVal(gmcValue, k, line.LineValue);
    const int32_t numPoints = std::clamp(line.NumPoints, 0, MaxCalLinePoints);
    // A line of unknown kind is kept but never fitted.
    if (numPoints <= 2 || (!parallel && line.LineType != gtlMeridian)) continue;

    fit.Init();
    for (int32_t p = 1; p <= numPoints; ++p) {
      const Zop_platform::TPoint& pt = line.CalPoints[p];
      if (parallel)
        fit.EnterStatValue(pt.X, pt.Y);  // y as a function of x
      else
        fit.EnterStatValue(pt.Y, pt.X);  // x as a function of y
    }
    double a = 0.0, b = 0.0, c = 0.0, quality = 0.0;
    fit.CalcParabolFit(a, b, c, quality);
    FGratMat.SetVal(gmcA, k, a);
    FGratMat.SetVal(gmcB, k, b);
    FGratMat.SetVal(gmcC, k, c);
    FGratFitted[k] = true;
    ++(parallel ? parallels : meridians);
  }
  if (parallels >= 2 && meridians >= 2) return true;
  ResetGratMat();
  return false;
}

void TMapCalibration::CalcBiquadraticCalibration() {
  FRevision.Move();
  FitPolynomialPair<6>(FCalibData, FCalParsPLSP, FCalParsSPPL);
}

void TMapCalibration::CalcEquiRectCalibration() {
  FRevision.Move();
  FitPolynomialPair<3>(FCalibData, FEquRectPLSP, FEquRectSPPL);
}

void TMapCalibration::CalcMillerCylCalibration() {
  FRevision.Move();
  const int32_t n = UsedCalQuads(FCalibData);
  if (n < 3) return;
  Zop_math2::TCurveFit fit;
  double k = 0.0, d = 0.0, quality = 0.0;

  fit.Init();
  for (int32_t i = 1; i <= n; ++i) {
    const TCalQuad& q = FCalibData.CalQuads[i];
    fit.EnterStatValue(q.Longitude / 180.0 * kPi, q.MapX);
  }
  fit.CalcLinFit(k, d, quality);
  FMillercylPar[2][1] = k;
  FMillercylPar[2][2] = d;

  fit.Init();
  for (int32_t i = 1; i <= n; ++i) {
    const TCalQuad& q = FCalibData.CalQuads[i];
    fit.EnterStatValue(MillerOrdinate(q.Latitude), q.MapY);
  }
  fit.CalcLinFit(k, d, quality);
  FMillercylPar[1][1] = k;
  FMillercylPar[1][2] = d;
}

void TMapCalibration::CalcConicCalibration() {
  FRevision.Move();
  const int32_t n = UsedCalQuads(FCalibData);
  if (n < 3) return;

  // Pixel positions and geographic values of the points.
  std::array<double, MaxCalQuads> px{}, py{}, lat{}, lon{}, r{}, theta{}, thetaLon{};
  double xmin = FMapImgWidth, ymin = FMapImgHeight, xmax = 0.0, ymax = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const TCalQuad& q = FCalibData.CalQuads[i + 1];
    px[i] = q.MapX;
    py[i] = q.MapY;
    lat[i] = q.Latitude;
    lon[i] = q.Longitude;
    xmin = std::min(xmin, px[i]);
    xmax = std::max(xmax, px[i]);
    ymin = std::min(ymin, py[i]);
    ymax = std::max(ymax, py[i]);
  }
  // Integer division truncating toward zero; the sums are exact in double.
  double cx = std::trunc((xmin + xmax) / 2.0), cy = std::trunc((ymin + ymax) / 2.0);

  const auto count = static_cast<size_t>(n);
  const std::span<const double> rs(r.data(), count), lats(lat.data(), count);
  const double meanLat = Zop_math2::SequentialMean(lats);

  // The objective of the apex (x0, y0) with its six values in `pars`; the
  // longitude part is left out, and +infinity returned, when the latitude
  // error alone exceeds `bound` (the longitude error only adds to it).
  const auto evaluate = [&](double x0, double y0, double bound, TConicPars& pars) {
    pars[1] = x0;
    pars[2] = y0;
    // Latitude against the distance from the apex.
    double sumR = 0.0;  // summed in order, as SequentialMean does
    for (size_t p = 0; p < count; ++p) {
      const double dx = px[p] - x0, dy = py[p] - y0;
      r[p] = std::sqrt(dx * dx + dy * dy);
      sumR += r[p];
    }
    Zop_math2::LinearFit(rs, lats, sumR / static_cast<double>(count), meanLat, pars[3], pars[4]);
    const double latError = MeanSquaredResidual(rs, lats, pars[3], pars[4], n);
    if (latError > bound) return std::numeric_limits<double>::infinity();

    // Longitude against the angle around the apex, over the points off the
    // apex row; the mean still divides by all points.
    size_t m = 0;
    double sumTheta = 0.0, sumLon = 0.0;
    for (size_t p = 0; p < count; ++p) {
      if (py[p] == y0) continue;
      theta[m] = std::atan((px[p] - x0) / (py[p] - y0));
      thetaLon[m] = lon[p];
      sumTheta += theta[m];
      sumLon += lon[p];
      ++m;
    }
    const std::span<const double> thetas(theta.data(), m), thetaLons(thetaLon.data(), m);
    const double size = static_cast<double>(m);
    Zop_math2::LinearFit(thetas, thetaLons, m == 0 ? 0.0 : sumTheta / size, m == 0 ? 0.0 : sumLon / size, pars[5],
                         pars[6]);
    return latError + MeanSquaredResidual(thetas, thetaLons, pars[5], pars[6], n);
  };

  // Each round keeps, of its 25 candidates and the best so far, the least
  // objective, the earliest candidate (i outer, j inner) among equal ones
  // and the best so far before any of them: what taking each candidate in
  // turn when it is strictly better gives. An apex tried in an earlier
  // round (rounds overlap where the step halves evenly) cannot win: its
  // objective was compared then, and the best has only fallen since.
  //
  // The vector screening gives each candidate limits for its objective.
  // Where the least ceiling is below every other floor, its candidate wins
  // without an exact evaluation; otherwise those that may reach it are
  // evaluated exactly, the lowest floor first, until it is decided. Only
  // the parameters of the final best need its exact evaluation.
  TConicScreen screen;
  screen.SetPoints(std::span<const double>(px.data(), count), std::span<const double>(py.data(), count), lats,
                   std::span<const double>(lon.data(), count));
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  struct TContender {
    double Floor = 0, Ceiling = 0;  // equal once exact
    bool Exact = false;
    int Index = 0;  // i·5 + j in the round; the best so far before all
    double X0 = 0, Y0 = 0;
    TConicPars Pars{};  // of an exact one
  };
  TContender best{1e10, 1e10, true, -1, 0.0, 0.0, {}};
  // The 25 candidates by their distance from the centre.
  static constexpr std::array<int, 25> kNearestFirst = {12, 7,  11, 13, 17, 6, 8,  16, 18, 2,  10, 14, 22,
                                                        1,  3,  5,  9,  15, 19, 21, 23, 0,  4,  20, 24};
  bool found = false;
  TTriedApexes tried;
  std::array<TContender, 26> round{};
  for (int64_t step = 1'000'000; step > 0; step /= 2) {
    // Screened nearest the centre first: a low ceiling found early spares
    // the others whose latitude part alone exceeds it their longitude part.
    size_t size = 26;
    round[0] = best;
    double least = best.Ceiling;
    for (const int k : kNearestFirst) {
      const double x0 = cx + static_cast<double>((k / 5 - 2) * step), y0 = cy + static_cast<double>((k % 5 - 2) * step);
      TContender& c = round[static_cast<size_t>(k) + 1];
      if (!tried.Add(x0, y0)) {
        c = {kInfinity, kInfinity, true, k, x0, y0, {}};  // out of the running
        continue;
      }
      const TResidualRange range = screen.ObjectiveRange(x0, y0, least);
      c = {std::isnan(range.Floor) ? -kInfinity : range.Floor, std::isnan(range.Ceiling) ? kInfinity : range.Ceiling,
           false, k, x0, y0, {}};
      least = std::min(least, c.Ceiling);
    }
    size_t winner = 0;
    for (;;) {
      size_t top = 0;  // the least ceiling, the earliest among equal ones
      for (size_t i = 1; i < size; ++i)
        if (round[i].Ceiling < round[top].Ceiling) top = i;
      // The others that may reach it, and the one of them (or itself) to
      // evaluate next.
      bool contested = false;
      size_t open = round[top].Exact ? size : top;
      for (size_t i = 0; i < size; ++i) {
        if (i == top || round[i].Floor > round[top].Ceiling) continue;
        contested = true;
        if (!round[i].Exact && (open == size || round[i].Floor < round[open].Floor)) open = i;
      }
      if (!contested) {
        winner = top;
        break;
      }
      if (open == size) {  // all exact: the least, the earliest among equal ones
        winner = top;
        for (size_t i = 0; i < size; ++i)
          if (round[i].Floor < round[winner].Floor || (round[i].Floor == round[winner].Floor && i < winner)) winner = i;
        break;
      }
      // Past the least ceiling of the others, the latitude error alone
      // rules the candidate out.
      double others = kInfinity;
      for (size_t i = 0; i < size; ++i)
        if (i != open) others = std::min(others, round[i].Ceiling);
      TContender& c = round[open];
      const double objective = evaluate(c.X0, c.Y0, others, c.Pars);
      c.Floor = c.Ceiling = std::isnan(objective) ? kInfinity : objective;  // NaN never wins
      c.Exact = true;
    }
    if (winner != 0) {
      best = round[winner];
      found = true;
    }
    if (found) {
      cx = std::nearbyint(best.X0);
      cy = std::nearbyint(best.Y0);
    }
  }
  if (!found) return;
  if (!best.Exact) evaluate(best.X0, best.Y0, kInfinity, best.Pars);
  FConicPars = best.Pars;
}

}  // namespace Zop_geomap
