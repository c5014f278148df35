#include "geobasics/transverse_mercator.h"

#include <cmath>

#include "geobasics/ellipsoid_constants.h"
#include "geobasics/sincos.h"

namespace Zop_geobasics {

namespace {

using detail::EllipsoidConstants;
using detail::kDegree;

// Central meridian of a zone in degrees; 0 outside 1..60.
double CentralMeridianDegrees(int32_t zone) { return zone >= 1 && zone <= 60 ? 6.0 * zone - 183 : 0; }

// The forward series. Every term of x holds the factor N cos(phi) l, and
// every term after the arc in y the factor N sin(phi) cos(phi) l^2 / 2; the
// remaining coefficients are cubics in C = cos^2 phi, prepared per ellipsoid
// (EllipsoidConstants::tmX, tmY), so there is no tangent and no division by
// cos phi (nor trouble at the poles). One sine and one cosine serve the
// meridian arc and the series; the polynomials are evaluated by Estrin's
// scheme, which keeps the chains of dependent operations short.
void ForwardTM(const EllipsoidConstants& k, double phi, double l, double& x, double& y) {
  double s, c;
  detail::SinCos(phi, s, c);
  const double C = c * c, C2 = C * C;
  const double arc = k.arcScale * (phi + detail::SinSeries(k.arcCubic, 2 * s * c, 2 * C - 1));
  const double N = k.a2OverB / std::sqrt(1 + k.ep2 * C);
  const double L = l * l, L2 = L * L;
  using detail::Cubic;
  x = N * c * l *
      ((1 + L * Cubic(k.tmX[0], C, C2)) + L2 * (Cubic(k.tmX[1], C, C2) + L * Cubic(k.tmX[2], C, C2)));
  y = arc + 0.5 * N * s * c * L *
                ((1 + L * Cubic(k.tmY[0], C, C2)) + L2 * (Cubic(k.tmY[1], C, C2) + L * Cubic(k.tmY[2], C, C2)));
}

// The inverse series about the footpoint latitude phi_f. The footpoint is
// y' plus a small correction d (|d| < 0.003 on every catalogue ellipsoid), so
// sin phi_f and cos phi_f follow from those of y' by the angle sum with
// Taylor polynomials for sin d and cos d, exact to rounding at that size:
// one sine and one cosine per call.
void InverseTM(const EllipsoidConstants& k, double x, double y, double& phi, double& l) {
  const double yp = y * k.invArcScale;
  double sy, cy;
  detail::SinCos(yp, sy, cy);
  const double d = detail::SinSeries(k.footCubic, 2 * sy * cy, cy * cy - sy * sy);
  const double d2 = d * d;
  const double sd = d * (1 - d2 * (1.0 / 6) * (1 - d2 * (1.0 / 20) * (1 - d2 * (1.0 / 42))));
  const double cd = 1 - d2 * 0.5 * (1 - d2 * (1.0 / 12) * (1 - d2 * (1.0 / 30)));
  const double sf = sy * cd + cy * sd, cf = cy * cd - sy * sd;

  const double invCf = 1 / cf;
  const double tf = sf * invCf, T = tf * tf, T2 = T * T, T3 = T2 * T;
  const double eta2 = k.ep2 * cf * cf, eta4 = eta2 * eta2;
  const double w = x * std::sqrt(1 + eta2) * k.bOverA2;  // x / N_f
  const double v = w * w, v2 = v * v;

  const double p2 = (-1 - eta2) * 0.5;
  const double p4 = (5 + 3 * T + 6 * eta2 - 6 * T * eta2 - 3 * eta4 - 9 * T * eta4) * (1.0 / 24);
  const double p6 = (-61 - 90 * T - 45 * T2 - 107 * eta2 + 162 * T * eta2) * (1.0 / 720);
  const double p8 = (1385 + 3633 * T + 4095 * T2 + 1575 * T3) * (1.0 / 40320);
  phi = yp + d + tf * v * ((p2 + v * p4) + v2 * (p6 + v * p8));

  const double q3 = (-1 - 2 * T - eta2) * (1.0 / 6);
  const double q5 = (5 + 28 * T + 24 * T2 + 6 * eta2 + 8 * T * eta2) * (1.0 / 120);
  const double q7 = (-61 - 662 * T - 1320 * T2 - 720 * T3) * (1.0 / 5040);
  l = w * invCf * ((1 + v * q3) + v2 * (q5 + v * q7));
}

// Zone and band of a point; inline so that the forward conversion pays no call.
inline void ZoneAndBand(double latitude, double longitude, int32_t& zone, char& letter) {
  zone = 0;
  letter = ' ';
  // Written so that a NaN fails the test.
  if (!(latitude >= UTMMinLatitude && latitude <= UTMMaxLatitude && longitude >= -180 &&
        longitude < 180))
    return;
  // Both shifted values are non-negative here, so truncation is the floor.
  int k = static_cast<int>(latitude + 80) / 8;
  if (k >= 6) ++k;   // no band I
  if (k >= 12) ++k;  // no band O
  if (k >= 21) k = 21;  // X covers 72..84
  letter = static_cast<char>('C' + k);
  zone = static_cast<int32_t>((longitude + 180) / 6) + 1;
  if (zone > 60) zone = 60;  // a longitude just below 180 may round up to 360
  if (letter == 'V' && longitude >= 3 && longitude < 12) zone = 32;  // south-west Norway
  if (letter == 'X' && longitude >= 0 && longitude < 42)                // Svalbard
    zone = 2 * static_cast<int32_t>((longitude + 3) / 12) + 31;
}

}  // namespace

void GeoToUTMZone(double latitude, double longitude, int32_t& zone, char& letter) {
  ZoneAndBand(latitude, longitude, zone, letter);
}

std::string GeoToUTMZone(double latitude, double longitude) {
  int32_t zone;
  char letter;
  GeoToUTMZone(latitude, longitude, zone, letter);
  if (zone == 0) return std::string();
  return std::to_string(zone) + letter;
}

double UTMCentralMeridian(int32_t zone) { return CentralMeridianDegrees(zone) * kDegree; }

double ArcLengthOfMeridian(double phi, TGeoEllipsoid ellipsoid) {
  const EllipsoidConstants& k = detail::ConstantsOf(ellipsoid);
  double s, c;
  detail::SinCos(phi, s, c);
  return k.arcScale * (phi + detail::SinSeries(k.arcCubic, 2 * s * c, c * c - s * s));
}

void LatLongToTM(double phi, double lambda, double lambda0, TGeoEllipsoid ellipsoid, double& x,
                 double& y) {
  ForwardTM(detail::ConstantsOf(ellipsoid), phi, lambda - lambda0, x, y);
}

void TMToLatLong(double x, double y, double lambda0, TGeoEllipsoid ellipsoid, double& phi,
                 double& lambda) {
  double l;
  InverseTM(detail::ConstantsOf(ellipsoid), x, y, phi, l);
  lambda = lambda0 + l;
}

void LatLongToUTM(double latitude, double longitude, TGeoEllipsoid ellipsoid, int32_t& zone,
                  double& easting, double& northing) {
  char letter;
  ZoneAndBand(latitude, longitude, zone, letter);
  LatLongToUTM(latitude, longitude, zone, ellipsoid, easting, northing);
}

void LatLongToUTM(double latitude, double longitude, int32_t zone, TGeoEllipsoid ellipsoid,
                  double& easting, double& northing) {
  double x, y;
  // The longitude difference is formed in degrees, where it is exact.
  ForwardTM(detail::ConstantsOf(ellipsoid), latitude * kDegree,
            (longitude - CentralMeridianDegrees(zone)) * kDegree, x, y);
  easting = x * UTMScaleFactor + UTMFalseEasting;
  northing = y * UTMScaleFactor;
  if (northing < 0) northing += UTMFalseNorthingSouth;
}

void UTMToLatLong(double easting, double northing, int32_t zone, bool southernHemisphere,
                  TGeoEllipsoid ellipsoid, double& latitude, double& longitude) {
  constexpr double kInvScale = 1 / UTMScaleFactor;
  const double x = (easting - UTMFalseEasting) * kInvScale;
  const double y = (southernHemisphere ? northing - UTMFalseNorthingSouth : northing) * kInvScale;
  double phi, l;
  InverseTM(detail::ConstantsOf(ellipsoid), x, y, phi, l);
  latitude = phi / kDegree;
  longitude = CentralMeridianDegrees(zone) + l / kDegree;
}

}  // namespace Zop_geobasics
