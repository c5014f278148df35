// Synthetic calibrated maps for the calibration tests: a known projection
// between map-image pixels and geographic positions serves as the oracle.
// Calibration points are taken at integer pixels (so they are exact), and
// the fitted model is then checked at pixels it was not fitted on.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "geomap/calibration/calibration.h"

namespace calib_test {

using namespace Zop_geomap;

constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180.0;

struct TSyntheticMap {
  int32_t Width = 1000;
  int32_t Height = 800;
  // Pixel (x, y) -> the values stored in a calibration point (degrees, or
  // northing and easting for UTM maps).
  std::function<void(double x, double y, double& a, double& b)> ToGeo;
  // The inverse.
  std::function<void(double a, double b, double& x, double& y)> ToPixel;
};

// Calibration points at an nx × ny grid of pixels between the margins.
inline TCalibData GridPoints(const TSyntheticMap& map, int nx, int ny, int32_t margin = 50) {
  TCalibData data;
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      TCalQuad& q = data.CalQuads[++data.NumCalQuads];
      q.MapX = margin + (map.Width - 2 * margin) * i / std::max(nx - 1, 1);
      q.MapY = margin + (map.Height - 2 * margin) * j / std::max(ny - 1, 1);
      map.ToGeo(q.MapX, q.MapY, q.Latitude, q.Longitude);
    }
  }
  return data;
}

// Pixels between the calibration points, away from them.
inline std::vector<Zop_platform::TPoint> ProbePixels(const TSyntheticMap& map) {
  std::vector<Zop_platform::TPoint> probes;
  for (int32_t y = 73; y < map.Height - 40; y += 97)
    for (int32_t x = 61; x < map.Width - 40; x += 113) probes.push_back({x, y});
  return probes;
}

// Worst errors of a fitted calibration against the map, in pixels.
struct TFitErrors {
  double PixelToGeo = 0;  // model position of a pixel, put through the true projection
  double GeoToPixel = 0;  // model pixel of a true position
  double RoundTrip = 0;   // pixel -> model position -> model pixel
  int Invalid = 0;        // conversions that reported "not valid"
};

// Degree-based models only (not cmUTM).
inline TFitErrors Measure(const TMapCalibration& cal, const TSyntheticMap& map) {
  TFitErrors e;
  const auto distance = [](int32_t x, int32_t y, double tx, double ty) { return std::hypot(tx - x, ty - y); };
  for (const Zop_platform::TPoint& p : ProbePixels(map)) {
    bool validLat = false, validLon = false;
    const double lat = cal.CalcLatitude(p, validLat), lon = cal.CalcLongitude(p, validLon);
    int32_t x = 0, y = 0;
    if (!validLat || !validLon || !cal.CalcPixelCoords(lat, lon, x, y)) {
      ++e.Invalid;
      continue;
    }
    e.RoundTrip = std::max(e.RoundTrip, distance(x, y, p.X, p.Y));
    double tx = 0, ty = 0;
    map.ToPixel(lat, lon, tx, ty);
    e.PixelToGeo = std::max(e.PixelToGeo, distance(p.X, p.Y, tx, ty));

    double trueLat = 0, trueLon = 0;
    map.ToGeo(p.X, p.Y, trueLat, trueLon);
    if (!cal.CalcPixelCoords(trueLat, trueLon, x, y)) {
      ++e.Invalid;
      continue;
    }
    e.GeoToPixel = std::max(e.GeoToPixel, distance(x, y, p.X, p.Y));
  }
  return e;
}

// A fitted calibration of `model` over `data` on a map of the given size.
inline TMapCalibration Fitted(TCalibModel model, const TCalibData& data, int32_t width = 1000, int32_t height = 800) {
  TMapCalibration cal;
  cal.SetCalibData(data);
  cal.SetMapImageSize(width, height);
  cal.SetCalibModel(model);
  return cal;
}

// Expects neither a latitude nor a longitude at the pixel: 0 and not valid.
inline void ExpectNoPosition(const TMapCalibration& cal, int32_t x, int32_t y) {
  bool valid = true;
  EXPECT_EQ(cal.CalcLatitude(x, y, valid), 0.0);
  EXPECT_FALSE(valid);
  valid = true;
  EXPECT_EQ(cal.CalcLongitude(x, y, valid), 0.0);
  EXPECT_FALSE(valid);
}

// Expects no pixel for the position, and x and y left as they were.
inline void ExpectNoPixel(const TMapCalibration& cal, double lat, double lon) {
  int32_t x = 3, y = 4;
  EXPECT_FALSE(cal.CalcPixelCoords(lat, lon, x, y)) << lat << ", " << lon;
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
}

// ---- Projections ---------------------------------------------------------

// An affine (rotated, sheared) equirectangular map of central Europe.
inline TSyntheticMap AffineMap() {
  TSyntheticMap m;
  // lat = 52 - 0.004·y + 0.0003·x, lon = 8 + 0.006·x + 0.0002·y
  m.ToGeo = [](double x, double y, double& lat, double& lon) {
    lat = 52.0 - 0.004 * y + 0.0003 * x;
    lon = 8.0 + 0.006 * x + 0.0002 * y;
  };
  m.ToPixel = [](double lat, double lon, double& x, double& y) {
    // Solve the 2 × 2 system.
    const double a = lat - 52.0, b = lon - 8.0;
    const double det = 0.0003 * 0.0002 - (-0.004) * 0.006;
    x = (a * 0.0002 - (-0.004) * b) / det;
    y = (0.0003 * b - 0.006 * a) / det;
  };
  return m;
}

// The Miller ordinate without its factor 1.25.
inline double MillerY(double lat) { return std::log(std::tan(lat * 0.4 * kDeg + kPi / 4)); }

// A Miller cylindrical world-scale map: 1000 pixels for 120° of longitude.
inline TSyntheticMap MillerMap() {
  TSyntheticMap m;
  constexpr double kx = 1000.0 / (120.0 * kDeg), x0 = 500.0 - kx * 10.0 * kDeg;  // centred on 10°E
  constexpr double ky = -900.0, y0 = 400.0 + 900.0 * 0.5;                       // y grows southward
  m.ToGeo = [=](double x, double y, double& lat, double& lon) {
    lon = (x - x0) / kx / kDeg;
    lat = (std::atan(std::exp((y - y0) / ky)) - kPi / 4) / (0.4 * kDeg);
  };
  m.ToPixel = [=](double lat, double lon, double& x, double& y) {
    x = kx * lon * kDeg + x0;
    y = ky * MillerY(lat) + y0;
  };
  return m;
}

// An equidistant conic on a sphere: latitude linear in the distance from the
// apex and longitude linear in the angle around it, the conic model's own
// assumptions. Apex 6000 pixels above the top edge.
inline TSyntheticMap EquidistantConicMap() {
  TSyntheticMap m;
  constexpr double apexX = 520.0, apexY = -6000.0, n = 0.7;  // cone constant
  constexpr double pxPerDeg = 110.0, lat0 = 50.0, rho0 = 6400.0, lon0 = 15.0;
  m.ToGeo = [=](double x, double y, double& lat, double& lon) {
    const double r = std::hypot(x - apexX, y - apexY);
    lat = lat0 - (r - rho0) / pxPerDeg;
    lon = lon0 + std::atan((x - apexX) / (y - apexY)) / kDeg / n;
  };
  m.ToPixel = [=](double lat, double lon, double& x, double& y) {
    const double r = rho0 + (lat0 - lat) * pxPerDeg, theta = (lon - lon0) * n * kDeg;
    x = apexX + r * std::sin(theta);
    y = apexY + r * std::cos(theta);
  };
  return m;
}

// A Lambert conformal conic on a sphere of 6371 km, standard parallels 44°
// and 49°, about 700 m per pixel.
inline TSyntheticMap LambertConicMap() {
  TSyntheticMap m;
  constexpr double phi1 = 44 * kDeg, phi2 = 49 * kDeg, lon0 = 4.0, R = 6371000.0 / 700.0;
  const double n = std::log(std::cos(phi1) / std::cos(phi2)) /
                   std::log(std::tan(kPi / 4 + phi2 / 2) / std::tan(kPi / 4 + phi1 / 2));
  const double F = std::cos(phi1) * std::pow(std::tan(kPi / 4 + phi1 / 2), n) / n;
  const auto rho = [=](double lat) { return R * F / std::pow(std::tan(kPi / 4 + lat * kDeg / 2), n); };
  const double rhoTop = rho(49.5);  // the top edge of the map at the central meridian
  m.ToPixel = [=](double lat, double lon, double& x, double& y) {
    const double r = rho(lat), theta = n * (lon - lon0) * kDeg;
    x = 500.0 + r * std::sin(theta);
    y = (r * std::cos(theta)) - rhoTop;
  };
  m.ToGeo = [=](double x, double y, double& lat, double& lon) {
    const double dx = x - 500.0, dy = y + rhoTop;
    const double r = std::hypot(dx, dy);
    lat = (2 * std::atan(std::pow(R * F / r, 1 / n)) - kPi / 2) / kDeg;
    lon = lon0 + std::atan2(dx, dy) / n / kDeg;
  };
  return m;
}

}  // namespace calib_test
