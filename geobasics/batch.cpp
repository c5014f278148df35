// The array forms of the conversions, written with Highway so that one
// source serves every vector width; the widest the processor offers is
// chosen when the program runs.
//
// The kernels repeat the scalar forms operation for operation: the same
// association of every sum and product, the same sine and cosine polynomial
// and quadrant choice, no fused multiply-adds (this file is compiled with
// -ffp-contract=off). So each lane yields the scalar result to the last bit.
// Lanes the scalar forms treat specially are recomputed by the scalar form
// after the vector pass, and the tail of a block shorter than a vector goes
// through it too.
#include "geobasics/batch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "geobasics/cartesian.h"
#include "geobasics/datums.h"
#include "geobasics/ellipsoid_constants.h"
#include "geobasics/errors.h"
#include "geobasics/geotables.h"
#include "geobasics/sincos.h"
#include "geobasics/transverse_mercator.h"

#undef HWY_TARGET_INCLUDE
// Highway's foreach_target re-includes the file named here once per vector target, so this must
// stay this file's own path.
#define HWY_TARGET_INCLUDE "geobasics/batch.cpp"
#include <hwy/foreach_target.h>  // re-includes this file once per vector target
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace Zop_geobasics {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;
using detail::EllipsoidConstants;
using detail::kDegree;
using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;
using M = hn::Mask<D>;

// The lane flags and the gather buffers below are sized by this, so one vector of doubles must fit
// in it.
constexpr size_t kMaxLanes = 16;  // at least the lanes of the widest target

// Calls fix(index) for each lane of `bad` (the vector at `first`).
template <class Fix>
HWY_INLINE void ForBadLanes(D d, M bad, size_t first, const Fix& fix) {
  // Most blocks have no special lane, so one mask test keeps the usual path free of the store and
  // the lane loop.
  if (hn::AllFalse(d, bad)) return;
  HWY_ALIGN double flag[kMaxLanes];
  // Flagged lanes hold 1.0 and the rest hold 0, so the loop can read lane by lane which points to
  // redo. Each caller runs this after its own stores, so the scalar result overwrites the vector
  // one; called earlier, the vector stores would overwrite it again.
  hn::Store(hn::IfThenElseZero(bad, hn::Set(d, 1.0)), d, flag);
  for (size_t j = 0; j < hn::Lanes(d); ++j)
    if (flag[j] != 0) fix(first + j);
}

HWY_INLINE V K(D d, double v) { return hn::Set(d, v); }

// detail::SinCos for lanes with |x| <= 4 (the others are the caller's to
// redo): the same reduction, polynomials and quadrant swap.
HWY_INLINE void SinCosV(D d, V x, V& s, V& c) {
  constexpr double kPio2Hi = 1.5707963267948966, kPio2Lo = 6.123233995736766e-17;
  constexpr double kTwoOverPi = 0.63661977236758134;
  using detail::kInvFactorial;
  // k is x·2/π rounded half away from zero by truncating after adding ±0.5. For x = 2.0: 1.273 +
  // 0.5 = 1.773, so k = 1.
  const V half = hn::IfThenElse(x < K(d, 0), K(d, -0.5), K(d, 0.5));
  // + 0 turns the -0 of a truncated small negative value into the integer 0.
  const V k = hn::Trunc(x * K(d, kTwoOverPi) + half) + K(d, 0);
  // π/2 is split into a high and a low part so that r = x − k·π/2 keeps its low bits. For x = 2.0,
  // r ≈ 0.429.
  const V r = (x - k * K(d, kPio2Hi)) - k * K(d, kPio2Lo);
  const V z = r * r, z2 = z * z, z4 = z2 * z2;
  // The terms are paired over z, z² and z⁴ in exactly the scalar grouping; regrouping them would
  // change the last bit and break the equality with the scalar form.
  const V ps = ((K(d, -kInvFactorial(3)) + K(d, kInvFactorial(5)) * z) +
                (K(d, -kInvFactorial(7)) + K(d, kInvFactorial(9)) * z) * z2) +
               ((K(d, -kInvFactorial(11)) + K(d, kInvFactorial(13)) * z) + K(d, -kInvFactorial(15)) * z2) * z4;
  const V pc = ((K(d, kInvFactorial(4)) + K(d, -kInvFactorial(6)) * z) +
                (K(d, kInvFactorial(8)) + K(d, -kInvFactorial(10)) * z) * z2) +
               ((K(d, kInvFactorial(12)) + K(d, -kInvFactorial(14)) * z) + K(d, kInvFactorial(16)) * z2) * z4;
  const V sr = r + (r * z) * ps;
  const V cr = (K(d, 1) - K(d, 0.5) * z) + z2 * pc;
  // Computing k mod 4 with Floor keeps q in 0..3 for negative k as well: k = −1 gives −1 − 4·(−1)
  // = 3.
  const V q = k - K(d, 4) * hn::Floor(k * K(d, 0.25));  // k & 3
  // Odd quadrants swap sine and cosine, q 2 and 3 negate the sine, and q 1 and 2 negate the
  // cosine. For x = 2.0 (q = 1): sin = cos(0.429) ≈ 0.909, cos = −sin(0.429).
  const M odd = hn::Or(q == K(d, 1), q == K(d, 3));
  const V s0 = hn::IfThenElse(odd, cr, sr), c0 = hn::IfThenElse(odd, sr, cr);
  s = hn::IfThenElse(q >= K(d, 2), hn::Neg(s0), s0);
  c = hn::IfThenElse(hn::Or(q == K(d, 1), q == K(d, 2)), hn::Neg(c0), c0);
}

// detail::SinSeries and detail::Cubic.
HWY_INLINE V SinSeriesV(D d, const std::array<double, 4>& p, V sin2x, V cos2x) {
  // The series is sin2x times a cubic in cos2x, evaluated as two pairs joined by cos2x², the same
  // association as the scalar form.
  const V w2 = cos2x * cos2x;
  return sin2x * ((K(d, p[0]) + K(d, p[1]) * cos2x) + (K(d, p[2]) + K(d, p[3]) * cos2x) * w2);
}
HWY_INLINE V CubicV(D d, const std::array<double, 4>& p, V C, V C2) {
  return (K(d, p[0]) + K(d, p[1]) * C) + (K(d, p[2]) + K(d, p[3]) * C) * C2;
}

// ForwardTM of transverse_mercator.cpp.
HWY_INLINE void ForwardTMV(D d, const EllipsoidConstants& k, V phi, V l, V& x, V& y) {
  V s, c;
  SinCosV(d, phi, s, c);
  const V C = c * c, C2 = C * C;
  // sin 2φ and cos 2φ come from the double-angle forms 2sc and 2C − 1, so no second SinCos is
  // needed.
  const V arc = K(d, k.arcScale) * (phi + SinSeriesV(d, k.arcCubic, K(d, 2) * s * c, K(d, 2) * C - K(d, 1)));
  // The prime-vertical radius, written as a²/b over √(1 + e′²cos²φ).
  const V N = K(d, k.a2OverB) / hn::Sqrt(K(d, 1) + K(d, k.ep2) * C);
  const V L = l * l, L2 = L * L;
  // Easting and the northing term are series in L = l², with each coefficient a cubic in C =
  // cos²φ, summed in the same pairs as the scalar form.
  x = N * c * l *
      ((K(d, 1) + L * CubicV(d, k.tmX[0], C, C2)) +
       L2 * (CubicV(d, k.tmX[1], C, C2) + L * CubicV(d, k.tmX[2], C, C2)));
  y = arc + K(d, 0.5) * N * s * c * L *
                ((K(d, 1) + L * CubicV(d, k.tmY[0], C, C2)) +
                 L2 * (CubicV(d, k.tmY[1], C, C2) + L * CubicV(d, k.tmY[2], C, C2)));
}

// InverseTM of transverse_mercator.cpp; yp = y / arcScale is the caller's.
HWY_INLINE void InverseTMV(D d, const EllipsoidConstants& k, V x, V yp, V& phi, V& l) {
  V sy, cy;
  SinCosV(d, yp, sy, cy);
  // footCubic gives dd, the step from yp to the footpoint latitude. It takes sin and cos of 2·yp
  // from the double-angle forms.
  const V dd = SinSeriesV(d, k.footCubic, K(d, 2) * sy * cy, cy * cy - sy * sy);
  const V d2 = dd * dd;
  // Taylor series of sin dd and cos dd in nested form; dd is small, so a few terms suffice.
  const V sd = dd * (K(d, 1) - d2 * K(d, 1.0 / 6) *
                                   (K(d, 1) - d2 * K(d, 1.0 / 20) * (K(d, 1) - d2 * K(d, 1.0 / 42))));
  const V cd = K(d, 1) - d2 * K(d, 0.5) * (K(d, 1) - d2 * K(d, 1.0 / 12) * (K(d, 1) - d2 * K(d, 1.0 / 30)));
  // The angle-addition formulas give sin and cos of the footpoint latitude yp + dd without another
  // SinCos call.
  const V sf = sy * cd + cy * sd, cf = cy * cd - sy * sd;

  // One division, reused for tan φf here and for l below.
  const V invCf = K(d, 1) / cf;
  const V tf = sf * invCf, T = tf * tf, T2 = T * T, T3 = T2 * T;
  const V eta2 = K(d, k.ep2) * cf * cf, eta4 = eta2 * eta2;
  // √(1+η²)·b/a² is 1/N at the footpoint, so w = x/N.
  const V w = x * hn::Sqrt(K(d, 1) + eta2) * K(d, k.bOverA2);
  const V v = w * w, v2 = v * v;

  const V p2 = (K(d, -1) - eta2) * K(d, 0.5);
  const V p4 = (K(d, 5) + K(d, 3) * T + K(d, 6) * eta2 - K(d, 6) * T * eta2 - K(d, 3) * eta4 -
                K(d, 9) * T * eta4) *
               K(d, 1.0 / 24);
  const V p6 = (K(d, -61) - K(d, 90) * T - K(d, 45) * T2 - K(d, 107) * eta2 + K(d, 162) * T * eta2) *
               K(d, 1.0 / 720);
  const V p8 = (K(d, 1385) + K(d, 3633) * T + K(d, 4095) * T2 + K(d, 1575) * T3) * K(d, 1.0 / 40320);
  // The footpoint latitude yp + dd, corrected by a series in v = w². Its first term is −tan
  // φf·(1+η²)·w²/2.
  phi = yp + dd + tf * v * ((p2 + v * p4) + v2 * (p6 + v * p8));

  const V q3 = (K(d, -1) - K(d, 2) * T - eta2) * K(d, 1.0 / 6);
  const V q5 = (K(d, 5) + K(d, 28) * T + K(d, 24) * T2 + K(d, 6) * eta2 + K(d, 8) * T * eta2) * K(d, 1.0 / 120);
  const V q7 = (K(d, -61) - K(d, 662) * T - K(d, 1320) * T2 - K(d, 720) * T3) * K(d, 1.0 / 5040);
  // The longitude from the central meridian is w / cos φf times a series in v.
  l = w * invCf * ((K(d, 1) + v * q3) + v2 * (q5 + v * q7));
}

// Zone of each point by the rules of GeoToUTMZone, as doubles (0 outside
// the grid). Only the bands V (Norway) and X (Svalbard) matter here: with
// t = latitude + 80 >= 0, the band index trunc(t) div 8 is 17 (V) for t in
// [136, 144) and 19 or more (X) for t >= 152.
HWY_INLINE V ZoneV(D d, V lat, V lon) {
  // Points outside the latitude band or outside [−180, 180) get zone 0 at the end. A NaN fails
  // every comparison, so it lands here too.
  const M valid = hn::And(hn::And(lat >= K(d, UTMMinLatitude), lat <= K(d, UTMMaxLatitude)),
                          hn::And(lon >= K(d, -180), lon < K(d, 180)));
  const V t = lat + K(d, 80);
  // lon 16.37 gives 196.37/6 = 32.73, so zone 33. The Min keeps the result at most 60.
  V zone = hn::Min(hn::Trunc((lon + K(d, 180)) / K(d, 6)) + K(d, 1), K(d, 60));
  // Latitude in [56, 64) and longitude in [3, 12) give zone 32.
  const M norway = hn::And(hn::And(t >= K(d, 136), t < K(d, 144)), hn::And(lon >= K(d, 3), lon < K(d, 12)));
  zone = hn::IfThenElse(norway, K(d, 32), zone);
  const M svalbard = hn::And(t >= K(d, 152), hn::And(lon >= K(d, 0), lon < K(d, 42)));
  // For latitude ≥ 72 and longitude in [0, 42), only the odd zones 31–37 are used: lon 15 gives
  // 2·trunc(18/12) + 31 = 33.
  zone = hn::IfThenElse(svalbard, K(d, 2) * hn::Trunc((lon + K(d, 3)) / K(d, 12)) + K(d, 31), zone);
  return hn::IfThenElseZero(valid, zone);
}

// Zone 33 gives 15°. Any number outside 1..60, including 0, gives meridian 0.
double CentralMeridianDegrees(int32_t zone) { return zone >= 1 && zone <= 60 ? 6.0 * zone - 183 : 0; }

// LatLongToUTM; zoneOut null: all points in `fixedZone`.
void LatLongToUTMKernel(const double* lat, const double* lon, size_t n, int32_t fixedZone,
                        TGeoEllipsoid ellipsoid, int32_t* zoneOut, double* easting, double* northing) {
  const D d;
  const hn::Rebind<int32_t, D> di;
  const EllipsoidConstants& k = detail::ConstantsOf(ellipsoid);
  const size_t N = hn::Lanes(d);
  // With zoneOut the per-point overload is used, which also writes the zone; without it, the
  // fixed-zone overload is used.
  auto scalar = [&](size_t i) {
    if (zoneOut)
      LatLongToUTM(lat[i], lon[i], ellipsoid, zoneOut[i], easting[i], northing[i]);
    else
      LatLongToUTM(lat[i], lon[i], fixedZone, ellipsoid, easting[i], northing[i]);
  };
  size_t i = 0;
  for (; i + N <= n; i += N) {
    const V la = hn::LoadU(d, lat + i), lo = hn::LoadU(d, lon + i);
    // Without zoneOut, every lane uses the fixed zone's meridian. With zoneOut, this is replaced
    // by each lane's own meridian just below.
    V cm = K(d, CentralMeridianDegrees(fixedZone));
    if (zoneOut) {
      const V zone = ZoneV(d, la, lo);
      hn::StoreU(hn::DemoteTo(di, zone), di, zoneOut + i);
      // The same rule as CentralMeridianDegrees, so that zone 0 lanes are projected about meridian
      // 0.
      cm = hn::IfThenElse(zone >= K(d, 1), K(d, 6) * zone - K(d, 183), K(d, 0));
    }
    const V phi = la * K(d, kDegree);
    V x, y;
    ForwardTMV(d, k, phi, (lo - cm) * K(d, kDegree), x, y);
    const V north = y * K(d, UTMScaleFactor);
    hn::StoreU(x * K(d, UTMScaleFactor) + K(d, UTMFalseEasting), d, easting + i);
    // A negative northing lies in the south and gets the southern false northing; the hemisphere
    // follows from the sign alone.
    hn::StoreU(hn::IfThenElse(north < K(d, 0), north + K(d, UTMFalseNorthingSouth), north), d, northing + i);
    // The test is negated so that NaN lanes, for which every comparison is false, go to the scalar
    // form too. Those lanes get their zone, easting and northing rewritten.
    ForBadLanes(d, hn::Not(hn::Abs(phi) <= K(d, 4)), i, scalar);
  }
  // Fewer than one vector's worth of points remain; they go through the scalar form.
  for (; i < n; ++i) scalar(i);
}

// UTMToLatLong; zones null: all points in `fixedZone` and `fixedSouth`.
void UTMToLatLongKernel(const double* easting, const double* northing, size_t n, const int32_t* zones,
                        const bool* south, int32_t fixedZone, bool fixedSouth, TGeoEllipsoid ellipsoid,
                        double* latitude, double* longitude) {
  const D d;
  const EllipsoidConstants& k = detail::ConstantsOf(ellipsoid);
  const size_t N = hn::Lanes(d);
  auto scalar = [&](size_t i) {
    UTMToLatLong(easting[i], northing[i], zones ? zones[i] : fixedZone, zones ? south[i] : fixedSouth,
                 ellipsoid, latitude[i], longitude[i]);
  };
  constexpr double kInvScale = 1 / UTMScaleFactor;
  // Aligned because Load, not LoadU, reads them.
  HWY_ALIGN double cmBuf[kMaxLanes], offBuf[kMaxLanes];
  // With zones, these values are reloaded from the buffers in each block; without zones, they are
  // set once here.
  V cm = K(d, CentralMeridianDegrees(fixedZone)), off = K(d, fixedSouth ? UTMFalseNorthingSouth : 0);
  size_t i = 0;
  for (; i + N <= n; i += N) {
    if (zones) {
      // Zones and hemispheres differ per point, so meridian and offset are gathered lane by lane
      // through the buffers.
      for (size_t j = 0; j < N; ++j) {
        cmBuf[j] = CentralMeridianDegrees(zones[i + j]);
        offBuf[j] = south[i + j] ? UTMFalseNorthingSouth : 0;
      }
      cm = hn::Load(d, cmBuf);
      off = hn::Load(d, offBuf);
    }
    // northing - 0 is the northing itself, so one subtraction serves both
    // hemispheres.
    const V x = (hn::LoadU(d, easting + i) - K(d, UTMFalseEasting)) * K(d, kInvScale);
    const V y = (hn::LoadU(d, northing + i) - off) * K(d, kInvScale);
    // yp, the northing divided by the arc scale, is the angle InverseTMV starts from, so it is the
    // value tested against 4 below.
    const V yp = y * K(d, k.invArcScale);
    V phi, l;
    InverseTMV(d, k, x, yp, phi, l);
    hn::StoreU(phi / K(d, kDegree), d, latitude + i);
    hn::StoreU(cm + l / K(d, kDegree), d, longitude + i);
    // Lanes with |yp| > 4, or NaN, are redone by the scalar form, which overwrites both outputs.
    ForBadLanes(d, hn::Not(hn::Abs(yp) <= K(d, 4)), i, scalar);
  }
  for (; i < n; ++i) scalar(i);
}

void GeoToCartesianKernel(const double* lat, const double* lon, const double* h, size_t n,
                          TGeoEllipsoid ellipsoid, double* X, double* Y, double* Z) {
  const D d;
  const EllipsoidConstants& k = detail::ConstantsOf(ellipsoid);
  const size_t N = hn::Lanes(d);
  auto scalar = [&](size_t i) { GeoToCartesian(lat[i], lon[i], h[i], ellipsoid, X[i], Y[i], Z[i]); };
  size_t i = 0;
  for (; i + N <= n; i += N) {
    const V phi = hn::LoadU(d, lat + i) * K(d, kDegree), lambda = hn::LoadU(d, lon + i) * K(d, kDegree);
    const V height = hn::LoadU(d, h + i);
    V sphi, cphi, slam, clam;
    SinCosV(d, phi, sphi, cphi);
    SinCosV(d, lambda, slam, clam);
    // The prime-vertical radius N = a/√(1 − e²sin²φ).
    const V N_ = K(d, k.a) / hn::Sqrt(K(d, 1) - K(d, k.e2) * sphi * sphi);
    const V r = (N_ + height) * cphi;
    hn::StoreU(r * clam, d, X + i);
    hn::StoreU(r * slam, d, Y + i);
    // Z is scaled by (1 − e²) on N but not on the height.
    hn::StoreU((N_ * K(d, 1 - k.e2) + height) * sphi, d, Z + i);
    // Both angles go through SinCosV, so a lane is redone if either one exceeds 4 radians or is
    // NaN.
    ForBadLanes(d, hn::Not(hn::And(hn::Abs(phi) <= K(d, 4), hn::Abs(lambda) <= K(d, 4))), i, scalar);
  }
  for (; i < n; ++i) scalar(i);
}

// CartesianToGeo: the vector part up to the two arc tangents, which come
// from the library's atan2 lane by lane (no vector arc tangent rounds as it
// does). A point on the polar axis goes to the scalar form.
void CartesianToGeoKernel(const double* X, const double* Y, const double* Z, size_t n,
                          TGeoEllipsoid ellipsoid, double* latitude, double* longitude, double* height) {
  const D d;
  const EllipsoidConstants& k = detail::ConstantsOf(ellipsoid);
  const size_t N = hn::Lanes(d);
  auto scalar = [&](size_t i) {
    CartesianToGeo(X[i], Y[i], Z[i], ellipsoid, latitude[i], longitude[i], height[i]);
  };
  HWY_ALIGN double numBuf[kMaxLanes], denBuf[kMaxLanes];
  size_t i = 0;
  for (; i + N <= n; i += N) {
    const V x = hn::LoadU(d, X + i), y = hn::LoadU(d, Y + i), z = hn::LoadU(d, Z + i);
    // p is the distance from the polar axis; p = 0 sends the lane to the scalar form below.
    const V p = hn::Sqrt(x * x + y * y);
    const V r = hn::Sqrt(p * p + z * z);
    const V zu = z * (K(d, k.q) + K(d, k.e2a) / r);
    const V hu = hn::Sqrt(p * p + zu * zu);
    const V su = zu / hu, cu = p / hu;
    const V num = z * K(d, k.q) + K(d, k.e2a) * su * su * su;
    const V den0 = K(d, k.q) * (p - K(d, k.e2a) * cu * cu * cu);
    // 0 < den0 is false both for a negative den0 and for NaN, and std::max(0.0, NaN) also returns
    // 0.0, so the two forms agree on both.
    const V den = hn::IfThenElseZero(K(d, 0) < den0, den0);  // std::max(0.0, den0), NaN included
    const V hphi = hn::Sqrt(num * num + den * den);
    const V sphi = num / hphi, cphi = den / hphi;
    hn::StoreU(p * cphi + z * sphi - K(d, k.a) * hn::Sqrt(K(d, 1) - K(d, k.e2) * sphi * sphi), d, height + i);
    // Aligned buffers pass num and den to the library's atan2, one lane at a time.
    hn::Store(num, d, numBuf);
    hn::Store(den, d, denBuf);
    for (size_t j = 0; j < N; ++j) {
      latitude[i + j] = std::atan2(numBuf[j], denBuf[j]) / kDegree;
      // Adding +0.0 turns Y = −0 into +0, so a point with Y = −0 and X < 0 gets longitude +180
      // instead of −180.
      longitude[i + j] = std::atan2(Y[i + j] + 0.0, X[i + j]) / kDegree;
    }
    // A point on the polar axis is recomputed by the scalar form, which overwrites the three
    // outputs of that lane.
    ForBadLanes(d, p == K(d, 0), i, scalar);
  }
  for (; i < n; ++i) scalar(i);
}

// The seven-parameter shift of datums.cpp with the (already signed)
// parameters t = (dX, dY, dZ), k = 1 + Scale 1e-6, r = (rX, rY, rZ) in
// radians, in place.
void ShiftKernel(const double* t, double kScale, const double* rot, size_t n, double* X, double* Y,
                 double* Z) {
  const D d;
  const size_t N = hn::Lanes(d);
  // The rotation is a matrix whose off-diagonal entries are the small angles rX, rY and rZ.
  const V k = K(d, kScale), rx = K(d, rot[0]), ry = K(d, rot[1]), rz = K(d, rot[2]);
  size_t i = 0;
  for (; i + N <= n; i += N) {
    const V x = hn::LoadU(d, X + i), y = hn::LoadU(d, Y + i), z = hn::LoadU(d, Z + i);
    hn::StoreU(K(d, t[0]) + k * (x - y * rz + z * ry), d, X + i);
    hn::StoreU(K(d, t[1]) + k * (x * rz + y - z * rx), d, Y + i);
    hn::StoreU(K(d, t[2]) + k * (hn::Neg(x) * ry + y * rx + z), d, Z + i);
  }
  // The tail evaluates the same expressions in the same order as the vector lanes, so every point
  // is treated alike.
  for (; i < n; ++i) {
    const double x = X[i], y = Y[i], z = Z[i];
    X[i] = t[0] + kScale * (x - y * rot[2] + z * rot[1]);
    Y[i] = t[1] + kScale * (x * rot[2] + y - z * rot[0]);
    Z[i] = t[2] + kScale * (-x * rot[1] + y * rot[0] + z);
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace Zop_geobasics
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace Zop_geobasics {

// HWY_EXPORT builds the table of per-target kernels, and HWY_DYNAMIC_DISPATCH chooses from it at
// run time.
HWY_EXPORT(LatLongToUTMKernel);
HWY_EXPORT(UTMToLatLongKernel);
HWY_EXPORT(GeoToCartesianKernel);
HWY_EXPORT(CartesianToGeoKernel);
HWY_EXPORT(ShiftKernel);

namespace {

// The fold compares every further span with the first length. Sizes 10, 10 and 9 throw; with one
// span only, nothing is compared.
template <class... Spans>
size_t CommonSize(const char* function, size_t first, const Spans&... rest) {
  if (((rest.size() != first) || ...))
    throw EZOPGeoBasicsError(std::string(function) + ": spans of different lengths");
  return first;
}

// 180° holds 648000 arc seconds, so this converts arc seconds to radians.
constexpr double kArcSecond = 3.14159265358979323846 / 648000;  // radians

// Applies the parameters of `row`, each multiplied by `sign`, as Shift of
// datums.cpp does.
void ShiftAll(const TDatumShift& row, double sign, size_t n, double* X, double* Y, double* Z) {
  // sign −1 negates every translation, rotation and scale term, applying the row in the opposite
  // direction.
  const double t[3] = {sign * row.dX, sign * row.dY, sign * row.dZ};
  const double rot[3] = {sign * row.rX * kArcSecond, sign * row.rY * kArcSecond, sign * row.rZ * kArcSecond};
  // The scale is given in parts per million: a Scale of 2 with sign +1 gives a factor of 1.000002.
  HWY_DYNAMIC_DISPATCH(ShiftKernel)(t, 1 + sign * row.Scale * 1e-6, rot, n, X, Y, Z);
}

}  // namespace

void LatLongToUTM(std::span<const double> latitude, std::span<const double> longitude,
                  TGeoEllipsoid ellipsoid, std::span<int32_t> zone, std::span<double> easting,
                  std::span<double> northing) {
  const size_t n = CommonSize("LatLongToUTM", latitude.size(), longitude, zone, easting, northing);
  // Zone 0 is passed as fixedZone but is never used, because a non-null zone array makes the
  // kernel choose each point's own zone.
  HWY_DYNAMIC_DISPATCH(LatLongToUTMKernel)(latitude.data(), longitude.data(), n, 0, ellipsoid, zone.data(),
                                           easting.data(), northing.data());
}

void LatLongToUTM(std::span<const double> latitude, std::span<const double> longitude, int32_t zone,
                  TGeoEllipsoid ellipsoid, std::span<double> easting, std::span<double> northing) {
  const size_t n = CommonSize("LatLongToUTM", latitude.size(), longitude, easting, northing);
  // A null zone array makes the kernel project every point in the given zone.
  HWY_DYNAMIC_DISPATCH(LatLongToUTMKernel)(latitude.data(), longitude.data(), n, zone, ellipsoid, nullptr,
                                           easting.data(), northing.data());
}

void UTMToLatLong(std::span<const double> easting, std::span<const double> northing,
                  std::span<const int32_t> zone, std::span<const bool> southernHemisphere,
                  TGeoEllipsoid ellipsoid, std::span<double> latitude, std::span<double> longitude) {
  const size_t n =
      CommonSize("UTMToLatLong", easting.size(), northing, zone, southernHemisphere, latitude, longitude);
  // The fixed zone and hemisphere passed here go unused, because the per-point arrays are
  // non-null.
  HWY_DYNAMIC_DISPATCH(UTMToLatLongKernel)(easting.data(), northing.data(), n, zone.data(),
                                           southernHemisphere.data(), 0, false, ellipsoid, latitude.data(),
                                           longitude.data());
}

void UTMToLatLong(std::span<const double> easting, std::span<const double> northing, int32_t zone,
                  bool southernHemisphere, TGeoEllipsoid ellipsoid, std::span<double> latitude,
                  std::span<double> longitude) {
  const size_t n = CommonSize("UTMToLatLong", easting.size(), northing, latitude, longitude);
  // Null zone and hemisphere arrays make the kernel use the fixed zone and hemisphere for every
  // point.
  HWY_DYNAMIC_DISPATCH(UTMToLatLongKernel)(easting.data(), northing.data(), n, nullptr, nullptr, zone,
                                           southernHemisphere, ellipsoid, latitude.data(), longitude.data());
}

void GeoToCartesian(std::span<const double> latitude, std::span<const double> longitude,
                    std::span<const double> height, TGeoEllipsoid ellipsoid, std::span<double> X,
                    std::span<double> Y, std::span<double> Z) {
  const size_t n = CommonSize("GeoToCartesian", latitude.size(), longitude, height, X, Y, Z);
  HWY_DYNAMIC_DISPATCH(GeoToCartesianKernel)(latitude.data(), longitude.data(), height.data(), n, ellipsoid,
                                             X.data(), Y.data(), Z.data());
}

void CartesianToGeo(std::span<const double> X, std::span<const double> Y, std::span<const double> Z,
                    TGeoEllipsoid ellipsoid, std::span<double> latitude, std::span<double> longitude,
                    std::span<double> height) {
  const size_t n = CommonSize("CartesianToGeo", X.size(), Y, Z, latitude, longitude, height);
  HWY_DYNAMIC_DISPATCH(CartesianToGeoKernel)(X.data(), Y.data(), Z.data(), n, ellipsoid, latitude.data(),
                                             longitude.data(), height.data());
}

void HelmertTransform(int32_t sourceDatum, std::span<const double> latitude,
                      std::span<const double> longitude, std::span<const double> height,
                      int32_t targetDatum, std::span<double> targetLatitude,
                      std::span<double> targetLongitude, std::span<double> targetHeight,
                      std::span<int32_t> status) {
  const size_t n = CommonSize("HelmertTransform", latitude.size(), longitude, height, targetLatitude,
                              targetLongitude, targetHeight, status);
  const bool sourceOK = sourceDatum >= 1 && sourceDatum <= DatumCount;
  const bool targetOK = targetDatum >= 1 && targetDatum <= DatumCount;
  // The target is tested first, so when both datums are invalid the status says target.
  const int32_t datumStatus = !targetOK ? htInvalidTargetDatum : !sourceOK ? htInvalidSourceDatum : htOK;
  for (size_t i = 0; i < n; ++i) {
    int32_t s = datumStatus;
    // The negated range tests also reject NaN. A point that fails both tests gets the longitude
    // code, because it is written last.
    if (!(latitude[i] >= -90 && latitude[i] <= 90)) s = htLatitudeOutOfRange;
    if (!(longitude[i] >= -180 && longitude[i] <= 180)) s = htLongitudeOutOfRange;
    status[i] = s;
  }
  // With a bad datum, status is filled in but the three outputs keep their old contents.
  if (!sourceOK || !targetOK) return;

  // Datum numbers are 1-based, so the range check above keeps these indices inside the table.
  const TDatumShift& source = detail::DatumTable[sourceDatum - 1];
  const TDatumShift& target = detail::DatumTable[targetDatum - 1];
  // Blocks small enough for the stack and the first-level cache.
  constexpr size_t kBlock = 512;
  // Three blocks of 512 doubles take 12 KiB of stack.
  double X[kBlock], Y[kBlock], Z[kBlock];
  // Every point is converted, including those whose status reports a range error. For n = 1200 the
  // block sizes are 512, 512 and 176.
  for (size_t first = 0; first < n; first += kBlock) {
    const size_t m = std::min(kBlock, n - first);
    HWY_DYNAMIC_DISPATCH(GeoToCartesianKernel)(latitude.data() + first, longitude.data() + first,
                                               height.data() + first, m, source.Ellipsoid, X, Y, Z);
    // Shift by the source row forward, then by the target row with every parameter negated; this
    // order must be kept.
    ShiftAll(source, +1, m, X, Y, Z);
    ShiftAll(target, -1, m, X, Y, Z);
    HWY_DYNAMIC_DISPATCH(CartesianToGeoKernel)(X, Y, Z, m, target.Ellipsoid, targetLatitude.data() + first,
                                               targetLongitude.data() + first, targetHeight.data() + first);
  }
}

}  // namespace Zop_geobasics
#endif  // HWY_ONCE
