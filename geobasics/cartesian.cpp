#include "geobasics/cartesian.h"

#include <algorithm>
#include <cmath>

#include "geobasics/ellipsoid_constants.h"
#include "geobasics/sincos.h"

namespace Zop_geobasics {

using detail::kDegree;

void GeoToCartesian(double latitude, double longitude, double height, TGeoEllipsoid ellipsoid,
                    double& X, double& Y, double& Z) {
  const detail::EllipsoidConstants& k = detail::ConstantsOf(ellipsoid);
  const double phi = latitude * kDegree, lambda = longitude * kDegree;
  double sphi, cphi, slam, clam;
  detail::SinCos(phi, sphi, cphi);
  detail::SinCos(lambda, slam, clam);
  const double N = k.a / std::sqrt(1 - k.e2 * sphi * sphi);
  const double r = (N + height) * cphi;
  X = r * clam;
  Y = r * slam;
  Z = (N * (1 - k.e2) + height) * sphi;
}

// Bowring: the parametric latitude u of the point's projection, then the
// geodetic latitude in one closed step. Both angles are carried as
// (numerator, denominator) pairs, so that only two arc tangents remain (the
// latitude and the longitude) and nothing overflows near the axis. The
// denominator of the latitude, q(p - e2 a cos^3 u), vanishes on the axis;
// written as an arc tangent of the quotient, rounding there can make it a
// tiny negative number and send the point to the opposite pole, so the
// quadrant is fixed by atan2 with a denominator never below zero.
void CartesianToGeo(double X, double Y, double Z, TGeoEllipsoid ellipsoid, double& latitude,
                    double& longitude, double& height) {
  const detail::EllipsoidConstants& k = detail::ConstantsOf(ellipsoid);
  const double p = std::sqrt(X * X + Y * Y);
  if (p == 0) {  // on the axis, the centre included
    latitude = Z < 0 ? -90 : Z >= 0 ? 90 : Z;  // a NaN Z stays NaN
    longitude = 0;
    height = std::fabs(Z) - k.b;
    return;
  }
  const double r = std::sqrt(p * p + Z * Z);
  const double zu = Z * (k.q + k.e2a / r);  // tan u = zu / p
  const double hu = std::sqrt(p * p + zu * zu);
  const double su = zu / hu, cu = p / hu;
  const double num = Z * k.q + k.e2a * su * su * su;
  const double den = std::max(0.0, k.q * (p - k.e2a * cu * cu * cu));
  const double hphi = std::sqrt(num * num + den * den);
  const double sphi = num / hphi, cphi = den / hphi;
  latitude = std::atan2(num, den) / kDegree;
  // + 0.0 turns a negative zero Y into a positive one: the far side of the
  // axis is longitude 180, never -180 (atan2(-0, -x) would give -pi).
  longitude = std::atan2(Y + 0.0, X) / kDegree;
  height = p * cphi + Z * sphi - k.a * std::sqrt(1 - k.e2 * sphi * sphi);
}

}  // namespace Zop_geobasics
