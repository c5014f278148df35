// The vector pass of the conic screening, written with Highway so that one
// source serves every vector width (the widest the processor offers is
// chosen when the program runs), and the bound arithmetic after it.
#include "geomap/calibration/conicscreen.h"

#include <algorithm>
#include <cmath>
#include <limits>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "geomap/calibration/conicscreen.cpp"
#include <hwy/foreach_target.h>  // re-includes this file once per vector target
#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>

HWY_BEFORE_NAMESPACE();
namespace Zop_geomap {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;
using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;
using M = hn::Mask<D>;

struct TRunningSums {
  V X, Y, Count, XMax, YMax, XNormSq;
  explicit TRunningSums(D d)
      : X(hn::Zero(d)), Y(hn::Zero(d)), Count(hn::Zero(d)), XMax(hn::Zero(d)), YMax(hn::Zero(d)),
        XNormSq(hn::Zero(d)) {}
  HWY_INLINE void Add(D d, M used, V x, V y) {
    x = hn::IfThenElseZero(used, x);
    y = hn::IfThenElseZero(used, y);
    X = hn::Add(X, x);
    Y = hn::Add(Y, y);
    Count = hn::Add(Count, hn::IfThenElseZero(used, hn::Set(d, 1.0)));
    XMax = hn::Max(XMax, hn::Abs(x));
    YMax = hn::Max(YMax, hn::Abs(y));
    XNormSq = hn::MulAdd(x, x, XNormSq);
  }
};

HWY_INLINE double Sum(D d, V v) { return hn::GetLane(hn::SumOfLanes(d, v)); }
HWY_INLINE double Largest(D d, V v) { return hn::GetLane(hn::MaxOfLanes(d, v)); }

// The helpers are all inlined into the kernels: a vector function called
// from a kernel would return to it with the upper halves of the registers
// in use after the kernel's own clearing of them, and the scalar code after
// the kernel would pay for every instruction.
//
// Centres the abscissae x and the values y of the used points (weight not
// 0) on their means, fits a line through them and sums its residuals.
HWY_INLINE void FitLine(D d, const double* x, const double* y, const double* weight, size_t padded, const TRunningSums& run,
             TLineFitSums& s) {
  const size_t lanes = hn::Lanes(d);
  s.Count = Sum(d, run.Count);
  s.XMax = Largest(d, run.XMax);
  s.YMax = Largest(d, run.YMax);
  s.XNormSq = Sum(d, run.XNormSq);
  if (s.Count < 1) return;
  const V mx = hn::Set(d, Sum(d, run.X) / s.Count), my = hn::Set(d, Sum(d, run.Y) / s.Count);
  V sxx = hn::Zero(d), sxy = hn::Zero(d), syy = hn::Zero(d), sx = hn::Zero(d), sy = hn::Zero(d);
  for (size_t i = 0; i < padded; i += lanes) {
    const M used = hn::Ne(hn::Load(d, weight + i), hn::Zero(d));
    const V xc = hn::IfThenElseZero(used, hn::Sub(hn::Load(d, x + i), mx));
    const V yc = hn::IfThenElseZero(used, hn::Sub(hn::Load(d, y + i), my));
    sxx = hn::MulAdd(xc, xc, sxx);
    sxy = hn::MulAdd(xc, yc, sxy);
    syy = hn::MulAdd(yc, yc, syy);
    sx = hn::Add(sx, xc);
    sy = hn::Add(sy, yc);
  }
  s.Sxx = Sum(d, sxx);
  s.Syy = Sum(d, syy);
  s.K = s.Sxx > 0 ? Sum(d, sxy) / s.Sxx : 0.0;
  s.C = (Sum(d, sy) - s.K * Sum(d, sx)) / s.Count;
  const V k = hn::Set(d, s.K), c = hn::Set(d, s.C);
  V see = hn::Zero(d), se = hn::Zero(d), sex = hn::Zero(d);
  for (size_t i = 0; i < padded; i += lanes) {
    const M used = hn::Ne(hn::Load(d, weight + i), hn::Zero(d));
    const V xc = hn::IfThenElseZero(used, hn::Sub(hn::Load(d, x + i), mx));
    const V yc = hn::IfThenElseZero(used, hn::Sub(hn::Load(d, y + i), my));
    const V e = hn::IfThenElseZero(used, hn::Sub(hn::NegMulAdd(k, xc, yc), c));
    see = hn::MulAdd(e, e, see);
    se = hn::Add(se, e);
    sex = hn::MulAdd(e, xc, sex);
  }
  s.See = Sum(d, see);
  s.Se = Sum(d, se);
  s.Sex = Sum(d, sex);
}

// Estimates of 1/√v and 1/v with their relative error: those of the widest
// x86 target take 14 bits, the others go through float for 12.
#if HWY_ARCH_X86 && (HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL)
constexpr int kRefinements = 2;  // 14 bits, 28, 56
HWY_INLINE V ReciprocalSqrtEstimate(D, V v) { return V{_mm512_rsqrt14_pd(v.raw)}; }
HWY_INLINE V ReciprocalEstimate(D, V v) { return V{_mm512_rcp14_pd(v.raw)}; }
#else
constexpr int kRefinements = 3;  // 12 bits, 24, 48, beyond 53
HWY_INLINE V ReciprocalSqrtEstimate(D d, V v) {
  const hn::Rebind<float, D> df;
  return hn::PromoteTo(d, hn::ApproximateReciprocalSqrt(hn::DemoteTo(df, v)));
}
HWY_INLINE V ReciprocalEstimate(D d, V v) {
  const hn::Rebind<float, D> df;
  return hn::PromoteTo(d, hn::ApproximateReciprocal(hn::DemoteTo(df, v)));
}
#endif

// √v for the sums of squares of integer differences (0 or at least 1, well
// inside the range of float): the estimate of 1/√v refined by Newton steps
// until its error is below 2^-54, times v. Much faster than the square root
// instruction, within a few units in the last place of it. (v = 0 takes
// the estimate for 1 instead of an infinite one: 0 times it is 0.)
HWY_INLINE V Distance(D d, V v) {
  const V threeHalves = hn::Set(d, 1.5), halfV = hn::Mul(hn::Set(d, 0.5), v);
  V y = ReciprocalSqrtEstimate(d, hn::Max(v, hn::Set(d, 1.0)));
  for (int step = 0; step < kRefinements; ++step) y = hn::Mul(y, hn::NegMulAdd(hn::Mul(halfV, y), y, threeHalves));
  return hn::Mul(v, y);
}

// arctan t for 0 <= t <= 1. Where all t of the vector are below 1/16 the
// alternating series to t^13 errs by less than t·2^-59, else the
// polynomial of the vector math library.
HWY_INLINE V ArcTangentOfUnit(D d, V t) {
  const V t2 = hn::Mul(t, t);
  if (hn::AllTrue(d, hn::Lt(t, hn::Set(d, 0.0625)))) {
    V p = hn::Set(d, -1.0 / 13);
    for (const double c : {1.0 / 11, -1.0 / 9, 1.0 / 7, -1.0 / 5, 1.0 / 3}) p = hn::MulAdd(p, t2, hn::Set(d, c));
    // t − t³·p
    return hn::NegMulAdd(hn::Mul(t2, t), p, t);
  }
  hn::impl::AtanImpl<double> impl;
  return impl.AtanPoly(d, t);
}

// arctan(dx/dy) for integer dx and dy, dy not 0: the quotient of the
// smaller by the larger magnitude from a refined reciprocal (no division),
// its arc tangent, and π/2 minus it for a larger dx.
HWY_INLINE V Angle(D d, V dx, V dy) {
  const V one = hn::Set(d, 1.0);
  const V ax = hn::Abs(dx), ay = hn::Abs(dy), lo = hn::Min(ax, ay), hi = hn::Max(ax, ay);
  V inv = ReciprocalEstimate(d, hi);
  for (int step = 0; step < kRefinements; ++step) inv = hn::MulAdd(inv, hn::NegMulAdd(hi, inv, one), inv);
  V t = hn::Mul(lo, inv);
  t = hn::MulAdd(inv, hn::NegMulAdd(t, hi, lo), t);
  const V p = ArcTangentOfUnit(d, t);
  const V magnitude = hn::IfThenElse(hn::Gt(ax, ay), hn::Sub(hn::Set(d, 1.57079632679489661923), p), p);
  const V sign = hn::And(hn::Xor(dx, dy), hn::SignBit(d));
  return hn::Or(magnitude, sign);
}

// A line fit over all points whose values come centred with their sums
// (the same for every apex); `abscissa(i, bad)` gives the vector of
// abscissae at i and marks lanes it cannot give in `bad`. False, with the
// sums unfinished, when a lane of a point is bad. Only the last vector
// holds padding.
template <class Abscissa>
HWY_INLINE bool FitOverAllPoints(D d, TConicScreen::TArrays& a, size_t count, const TConicScreen::TValueSums& values,
                                 const Abscissa& abscissa, TLineFitSums& s) {
  const size_t lanes = hn::Lanes(d), whole = count / lanes * lanes;
  const M tail = hn::FirstN(d, count - whole);
  V sum = hn::Zero(d), largest = hn::Zero(d), normSq = hn::Zero(d);
  M bad = hn::FirstN(d, 0);
  const auto pass1 = [&](size_t i, V x) {
    hn::Store(x, d, a.Abscissa.data() + i);
    sum = hn::Add(sum, x);
    largest = hn::Max(largest, hn::Abs(x));
    normSq = hn::MulAdd(x, x, normSq);
  };
  for (size_t i = 0; i < whole; i += lanes) pass1(i, abscissa(i, bad));
  if (whole < count) {
    M badTail = hn::FirstN(d, 0);
    pass1(whole, hn::IfThenElseZero(tail, abscissa(whole, badTail)));
    bad = hn::Or(bad, hn::And(tail, badTail));
  }
  if (!hn::AllFalse(d, bad)) return false;
  s.Count = static_cast<double>(count);
  s.XMax = Largest(d, largest);
  s.XNormSq = Sum(d, normSq);
  s.YMax = values.Max;
  s.Syy = values.Syy;

  const double* centred = values.Centred.data();
  const V mx = hn::Set(d, Sum(d, sum) / s.Count);
  V sxx = hn::Zero(d), sxy = hn::Zero(d), sx = hn::Zero(d);
  const auto pass2 = [&](size_t i, V xc) {
    const V yc = hn::Load(d, centred + i);
    sxx = hn::MulAdd(xc, xc, sxx);
    sxy = hn::MulAdd(xc, yc, sxy);
    sx = hn::Add(sx, xc);
  };
  for (size_t i = 0; i < whole; i += lanes) pass2(i, hn::Sub(hn::Load(d, a.Abscissa.data() + i), mx));
  if (whole < count) pass2(whole, hn::IfThenElseZero(tail, hn::Sub(hn::Load(d, a.Abscissa.data() + whole), mx)));
  s.Sxx = Sum(d, sxx);
  s.K = s.Sxx > 0 ? Sum(d, sxy) / s.Sxx : 0.0;
  s.C = (values.CentredSum - s.K * Sum(d, sx)) / s.Count;

  const V k = hn::Set(d, s.K), c = hn::Set(d, s.C);
  V see = hn::Zero(d), se = hn::Zero(d), sex = hn::Zero(d);
  const auto residual = [&](size_t i, V& xc) {
    xc = hn::Sub(hn::Load(d, a.Abscissa.data() + i), mx);
    return hn::Sub(hn::NegMulAdd(k, xc, hn::Load(d, centred + i)), c);
  };
  const auto pass3 = [&](V xc, V e) {
    see = hn::MulAdd(e, e, see);
    se = hn::Add(se, e);
    sex = hn::MulAdd(e, xc, sex);
  };
  V xc = hn::Zero(d);
  for (size_t i = 0; i < whole; i += lanes) {
    const V e = residual(i, xc);
    pass3(xc, e);
  }
  if (whole < count) {
    const V e = residual(whole, xc);
    pass3(hn::IfThenElseZero(tail, xc), hn::IfThenElseZero(tail, e));
  }
  s.See = Sum(d, see);
  s.Se = Sum(d, se);
  s.Sex = Sum(d, sex);
  return true;
}

// Latitude against the distance from the apex, over all points.
void LatitudeSumsKernel(TConicScreen::TArrays& a, size_t count, double x0, double y0, TLineFitSums& s) {
  const D d;
  const V vx0 = hn::Set(d, x0), vy0 = hn::Set(d, y0);
  FitOverAllPoints(
      d, a, count, a.LatSums,
      [&](size_t i, M&) {
        const V dx = hn::Sub(hn::Load(d, a.X.data() + i), vx0), dy = hn::Sub(hn::Load(d, a.Y.data() + i), vy0);
        return Distance(d, hn::MulAdd(dx, dx, hn::Mul(dy, dy)));
      },
      s);
}

// Longitude against the angle around the apex, with no point on the apex
// row (false otherwise).
void LongitudeOffRowSumsKernel(TConicScreen::TArrays& a, size_t count, double x0, double y0, TLineFitSums& s,
                               bool& done) {
  const D d;
  const V vx0 = hn::Set(d, x0), vy0 = hn::Set(d, y0), one = hn::Set(d, 1.0);
  done = FitOverAllPoints(
      d, a, count, a.LonSums,
      [&](size_t i, M& bad) {
        const V dx = hn::Sub(hn::Load(d, a.X.data() + i), vx0), dy = hn::Sub(hn::Load(d, a.Y.data() + i), vy0);
        const M onRow = hn::Eq(dy, hn::Zero(d));
        bad = hn::Or(bad, onRow);
        return Angle(d, dx, hn::IfThenElse(onRow, one, dy));
      },
      s);
}

// Longitude against the angle around the apex, over the points off the
// apex row.
void LongitudeSumsKernel(TConicScreen::TArrays& a, size_t padded, double x0, double y0, TLineFitSums& s) {
  const D d;
  const size_t lanes = hn::Lanes(d);
  const V vx0 = hn::Set(d, x0), vy0 = hn::Set(d, y0), one = hn::Set(d, 1.0);
  TRunningSums run(d);
  for (size_t i = 0; i < padded; i += lanes) {
    const V dx = hn::Sub(hn::Load(d, a.X.data() + i), vx0), dy = hn::Sub(hn::Load(d, a.Y.data() + i), vy0);
    const M used = hn::And(hn::Ne(hn::Load(d, a.Valid.data() + i), hn::Zero(d)), hn::Ne(dy, hn::Zero(d)));
    const V t = hn::IfThenElseZero(used, Angle(d, dx, hn::IfThenElse(used, dy, one)));
    hn::Store(t, d, a.Abscissa.data() + i);
    hn::Store(hn::IfThenElseZero(used, one), d, a.Weight.data() + i);
    run.Add(d, used, t, hn::Load(d, a.Lon.data() + i));
  }
  FitLine(d, a.Abscissa.data(), a.Lon.data(), a.Weight.data(), padded, run, s);
}

void DistanceKernel(const double* dx, const double* dy, double* out, size_t count) {
  const D d;
  for (size_t i = 0; i < count; i += hn::Lanes(d)) {
    const V x = hn::LoadU(d, dx + i), y = hn::LoadU(d, dy + i);
    hn::StoreU(Distance(d, hn::MulAdd(x, x, hn::Mul(y, y))), d, out + i);
  }
}

void AngleKernel(const double* dx, const double* dy, double* out, size_t count) {
  const D d;
  for (size_t i = 0; i < count; i += hn::Lanes(d))
    hn::StoreU(Angle(d, hn::LoadU(d, dx + i), hn::LoadU(d, dy + i)), d, out + i);
}

}  // namespace HWY_NAMESPACE
}  // namespace Zop_geomap
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace Zop_geomap {

HWY_EXPORT(LatitudeSumsKernel);
HWY_EXPORT(LongitudeSumsKernel);
HWY_EXPORT(LongitudeOffRowSumsKernel);
HWY_EXPORT(DistanceKernel);
HWY_EXPORT(AngleKernel);

namespace {

constexpr double kUnit = 0x1p-53;  // the unit roundoff

// The bound arithmetic rounds each step the safe way by a factor far above
// any rounding it may have suffered (none of the few operations before it
// errs by more than 2^-50 relatively).
double Lo(double v) { return v * (1.0 - 0x1p-40); }  // for v >= 0
double Hi(double v) { return v * (1.0 + 0x1p-40); }  // for v >= 0

// Relative error of the pass's distances against the exact ones: a few
// units in the last place (the tests find under 4u), the fused sum of
// squares within 2u of the rounded one.
constexpr double kDistanceError = 32 * kUnit;
// Of its arc tangents against std::atan of the rounded quotient: the
// polynomial within 3 units in the last place, std::atan within 1, the
// quotient within 3u relatively, which moves the arc tangent by less than
// 4u relatively; an ulp is at most 2u relatively (the tests find under 4u
// in all).
constexpr double kAngleError = 64 * kUnit;

}  // namespace

// Square roots are few and independent of one another (they are slow and
// the bound is taken for every candidate): √(a·(1 ± g)) lies between
// √a·(1 − g) and √a·(1 + g), √(a − b) ≥ √a − √b, √(a + b) ≤ √a + √b and
// √(a² − b²) ≥ a − b for a ≥ b ≥ 0.
TResidualRange ResidualRange(const TLineFitSums& s) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const double m = s.Count;
  if (m < 1) return {0.0, 0.0};  // no terms: the sum is 0
  if (m < 3) return {0.0, kInfinity};
  for (const double v : {s.XMax, s.YMax, s.Sxx, s.Syy, s.XNormSq, s.K, s.C, s.See, s.Se, s.Sex})
    if (!std::isfinite(v)) return {0.0, kInfinity};
  const double g = Hi(2 * (m + 8) * kUnit);  // any sum of m terms errs by less than g·Σ|term|
  const double rootM = std::sqrt(m), rootMHi = Hi(rootM), rootMLo = Lo(rootM);
  const double rootSee = std::sqrt(s.See), rootSxx = std::sqrt(s.Sxx), rootSyy = std::sqrt(s.Syy);
  const double rootXNormSq = std::sqrt(s.XNormSq);

  // The pass's residual vector ê and the norms of its centred abscissae and
  // values.
  const double eHi = Hi(rootSee * (1 + g)), eLo = Lo(rootSee * (1 - g));
  const double xcHi = Hi(rootSxx * (1 + g)), ycHi = Hi(rootSyy * (1 + g));
  // ê against the exact residual e of the pass's line (the same slope and
  // intercept taken exactly): below 5u·(|yc| + |K·xc| + |C|) per point.
  const double rounding = Hi(8 * kUnit * Hi(ycHi + Hi(std::fabs(s.K) * xcHi) + Hi(std::fabs(s.C) * rootMHi)));
  // The norm of the pass's abscissae about their exact mean, which differs
  // from the pass's mean by at most g·XMax.
  const double meanShift = Hi(g * s.XMax);
  const double spreadPass = Lo(Lo(rootSxx * Lo((1 - g) * (1 - kUnit))) - Hi(rootMHi * meanShift));
  if (!(spreadPass > 0)) return {0.0, kInfinity};

  // The exact abscissae: within ε of the pass's, so their spread is at
  // least that of the pass's less |ε|.
  const double xNorm = Hi(rootXNormSq * (1 + g));
  const double epsNorm = Hi(Hi(s.XRelativeError * xNorm) + Hi(rootMHi * 1e-290));
  const double xMax = Hi(Hi(s.XMax * (1 + s.XRelativeError)) + 1e-290);
  const double spread = Lo(spreadPass - epsNorm);
  if (!(spread > 0)) return {0.0, kInfinity};
  // A spread this small against the abscissae leaves the exact slope to the
  // rounding of its sums: no bound.
  if (!(spread > Hi(1e-10 * rootMHi * xMax))) return {0.0, kInfinity};
  // A least-squares slope is at most √(Syy/Sxx), and the exact fit's slope,
  // from sums about rounded means, less than four times that; its
  // intercept less than twice the largest value and slope times abscissa.
  const double yNorm = Hi(Hi(rootSyy * (1 + 2 * g)) + Hi(rootMHi * Hi(g * s.YMax)));
  const double slope = Hi(4 * Hi(yNorm / spread));
  const double slopeTimesX = Hi(slope * xMax);
  const double intercept = Hi(2 * Hi(s.YMax + slopeTimesX));
  // The exact fit's residuals, each rounded three times: within
  // 4u·(|y| + |k·x| + |d|).
  const double residualRounding =
      Hi(4 * kUnit * Hi(rootMHi * Hi(Hi(s.YMax + slopeTimesX) + intercept)) * (1 + g));
  // The exact fit's line against the least-squares line of the exact
  // abscissae: its slope errs by less than 5g·√(Syy/Sxx), its value at the
  // mean by less than 2g·(|yc| + |k|·|xc|)/√m + 2u·(|d| + |y| + |k·x|); the
  // sum of squares exceeds the least one by the square of what the two
  // move the residual vector (taken four times over).
  const double xcExact = Hi(Hi(xcHi + epsNorm) + Hi(2 * rootMHi * meanShift));
  const double ycExact = Hi(ycHi + Hi(2 * rootMHi * Hi(g * s.YMax)));
  const double excess = Hi(4 * Hi(Hi(8 * g * Hi(ycExact + Hi(slope * xcExact))) +
                                  Hi(4 * kUnit * rootMHi * Hi(intercept + Hi(s.YMax + slopeTimesX)))));

  // The least-squares residual of the exact abscissae, S*, from above: that
  // of the pass's abscissae is at most |e| ≤ |ê| + rounding, and moving the
  // abscissae by ε moves the residual of a line of slope a by |a|·|ε|.
  const double rootStarHi = Hi(Hi(eHi + rounding) + Hi(slope * epsNorm));
  const double normHi = Hi(Hi(rootStarHi + excess) + residualRounding);
  // The exact sum of the rounded squares, each term and partial sum rounded.
  const double ceiling = Hi(Hi(normHi * normHi) * Hi(1 + g));

  // S* from below: S*(x) = |e|² − |P·e|², P the projection onto the span of
  // (1, x), |e| ≥ |ê| − rounding, |P·e| ≤ |P·ê| + rounding, and
  // |P·ê| ≤ |Σ ê|/√m + |Σ ê·(x − x̄)|/√Sxx.
  const double sumE = Hi(std::fabs(s.Se) + Hi(g * rootMHi * eHi));
  const double sumEX = Hi(Hi(std::fabs(s.Sex) + Hi((g + 2 * kUnit) * eHi * xcHi)) + Hi(meanShift * sumE));
  const double projection = Hi(Hi(sumE / rootMLo) + Hi(sumEX / spreadPass));
  const double rootStar = Lo(Lo(eLo - rounding) - Hi(projection + rounding));
  // For the exact abscissae, less |a|·|ε| with a their least-squares slope;
  // then the exact fit's rounding of each residual.
  const double norm = Lo(Lo(rootStar - Hi(slope * epsNorm)) - residualRounding);
  if (!(norm > 0)) return {0.0, ceiling};
  // Its squares summed in order: each term and partial sum rounded once.
  return {Lo(Lo(norm * norm) * Lo(1 - (m + 2) * kUnit)), ceiling};
}

bool TConicScreen::SetPoints(std::span<const double> x, std::span<const double> y, std::span<const double> lat,
                             std::span<const double> lon) {
  FUsable = false;
  FCount = x.size();
  if (FCount > kCapacity || y.size() != FCount || lat.size() != FCount || lon.size() != FCount) return false;
  FPadded = (FCount + kPad - 1) / kPad * kPad;
  std::fill(FA.Valid.begin(), FA.Valid.end(), 0.0);
  for (size_t i = 0; i < FCount; ++i) {
    // Values this large could overflow the sums of squares.
    for (const double v : {x[i], y[i], lat[i], lon[i]})
      if (!(std::fabs(v) < 1e100)) return false;
    if (std::trunc(x[i]) != x[i] || std::trunc(y[i]) != y[i] || std::fabs(x[i]) > 0x1p40 || std::fabs(y[i]) > 0x1p40)
      return false;
    FA.X[i] = x[i];
    FA.Y[i] = y[i];
    FA.Lat[i] = lat[i];
    FA.Lon[i] = lon[i];
    FA.Valid[i] = 1.0;
  }
  // The value sums of every apex.
  const auto centre = [this](const std::array<double, kCapacity>& values, TValueSums& sums) {
    double sum = 0;
    for (size_t i = 0; i < FCount; ++i) sum += values[i];
    const double mean = FCount == 0 ? 0.0 : sum / static_cast<double>(FCount);
    sums = TValueSums{};
    for (size_t i = 0; i < FCount; ++i) {
      sums.Centred[i] = values[i] - mean;
      sums.CentredSum += sums.Centred[i];
      sums.Syy += sums.Centred[i] * sums.Centred[i];
      sums.Max = std::max(sums.Max, std::fabs(values[i]));
    }
  };
  centre(FA.Lat, FA.LatSums);
  centre(FA.Lon, FA.LonSums);
  FUsable = FCount >= 3;
  return FUsable;
}

TLineFitSums TConicScreen::LatitudeSums(double x0, double y0) {
  TLineFitSums s;
  HWY_DYNAMIC_DISPATCH(LatitudeSumsKernel)(FA, FCount, x0, y0, s);
  s.XRelativeError = kDistanceError;
  return s;
}

TLineFitSums TConicScreen::LongitudeSums(double x0, double y0) {
  TLineFitSums s;
  bool done = false;
  HWY_DYNAMIC_DISPATCH(LongitudeOffRowSumsKernel)(FA, FCount, x0, y0, s, done);
  if (!done) HWY_DYNAMIC_DISPATCH(LongitudeSumsKernel)(FA, FPadded, x0, y0, s);
  s.XRelativeError = kAngleError;
  return s;
}

TResidualRange TConicScreen::ObjectiveRange(double x0, double y0, double enough) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  if (!FUsable || !(std::fabs(x0) <= 0x1p40 && std::fabs(y0) <= 0x1p40) || std::trunc(x0) != x0 ||
      std::trunc(y0) != y0)
    return {-kInfinity, kInfinity};
  // The objective (Σ_lat + Σ_lon)/N: each part divided and the quotients
  // added, three roundings.
  const double n = static_cast<double>(FCount), down = Lo(1 - 4 * kUnit), up = Hi(1 + 4 * kUnit);
  const TResidualRange latitude = ResidualRange(LatitudeSums(x0, y0));
  const double latitudeFloor = Lo(latitude.Floor / n * down);
  if (latitudeFloor > enough) return {latitudeFloor, kInfinity};
  const TResidualRange longitude = ResidualRange(LongitudeSums(x0, y0));
  return {Lo(Lo(latitude.Floor + longitude.Floor) / n * down), Hi(Hi(latitude.Ceiling + longitude.Ceiling) / n * up)};
}

void ScreenDistances(const double* dx, const double* dy, double* out, size_t count) {
  HWY_DYNAMIC_DISPATCH(DistanceKernel)(dx, dy, out, count);
}

void ScreenAngles(const double* dx, const double* dy, double* out, size_t count) {
  HWY_DYNAMIC_DISPATCH(AngleKernel)(dx, dy, out, count);
}

}  // namespace Zop_geomap
#endif  // HWY_ONCE
