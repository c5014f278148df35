#include "geobasics/polar_stereographic.h"

#include <cmath>

#include "geobasics/ellipsoid_constants.h"
#include "support/univconst.h"

namespace Zop_geobasics {

namespace {

using detail::kDegree;

// The Newton iteration stops once a step is below this (a tenth of the
// square root of the smallest positive double): in practice when a step is
// exactly zero, or after the step limit.
const double kNewtonTolerance = 0.1 * std::sqrt(Zop_univconst::uc_MinDouble);
constexpr int kNewtonSteps = 6;

}  // namespace

void LatLongToUPS(double latitude, double longitude, TGeoEllipsoid ellipsoid, double& easting,
                  double& northing) {
  const detail::EllipsoidConstants& k = detail::ConstantsOf(ellipsoid);
  const double e = std::sqrt(std::fabs(k.e2));
  const bool north = !(latitude < 0);
  const double chi = (north ? 90 - latitude : latitude + 90) * kDegree;  // colatitude
  if (longitude >= 180)
    longitude -= 360;
  else if (longitude < -180)
    longitude += 360;
  const double lambda = longitude * kDegree;
  const double rho = k.a * UPSScaleFactor * 2 * std::tan(chi / 2) *
                     std::exp(e * std::atanh(e * std::cos(chi))) /
                     (std::sqrt(1 - k.e2) * std::exp(e * std::atanh(e)));
  const double x = longitude == -180 ? 0 : rho * std::sin(lambda);
  double n = std::fabs(longitude) == 90 ? 0 : rho * std::cos(lambda);
  if (north) n = -n;
  easting = x + UPSFalseEasting;
  northing = n + UPSFalseNorthing;
}

void UPSToLatLong(double easting, double northing, bool southernHemisphere, TGeoEllipsoid ellipsoid,
                  double& latitude, double& longitude) {
  const detail::EllipsoidConstants& k = detail::ConstantsOf(ellipsoid);
  const double e = std::sqrt(std::fabs(k.e2));
  const double dx = easting - UPSFalseEasting, dy = northing - UPSFalseNorthing;
  const double rho = std::sqrt(dx * dx + dy * dy);
  const double t = rho * std::sqrt(1 - k.e2) * std::exp(e * std::atanh(e)) / (k.a * UPSScaleFactor);
  double chi = 2 * std::atan(t / 2);  // the sphere's solution
  for (int step = 0; step < kNewtonSteps; ++step) {
    const double cosChi = std::cos(chi), cosHalf = std::cos(chi / 2);
    const double E = std::exp(e * std::atanh(e * cosChi));
    const double F = 2 * std::tan(chi / 2) * E - t;
    const double dF = (1 - k.e2) * E / ((1 - k.e2 * cosChi * cosChi) * cosHalf * cosHalf);
    const double delta = -F / dF;
    chi += delta;
    if (!(std::fabs(delta) >= kNewtonTolerance)) break;  // a NaN stops too
  }
  latitude = 90 - chi / kDegree;
  if (southernHemisphere) latitude = -latitude;
  // 0 - dy rather than -dy: at the pole itself the angle is atan2(0, +0) = 0.
  longitude = (southernHemisphere ? std::atan2(dx, dy) : std::atan2(dx, 0.0 - dy)) / kDegree;
}

}  // namespace Zop_geobasics
