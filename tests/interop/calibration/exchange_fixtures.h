// Calibrations the exchange tests share: an affine equirectangular map, a
// UTM map and a curved (conic) one, each with its image size.
#pragma once

#include <cmath>
#include <initializer_list>

#include "geomap/calibration/calibration.h"

namespace zop_test {

struct FixturePoint {
  int32_t X, Y;
  double A, B;  // latitude and longitude, or northing and easting
};

inline Zop_geomap::TMapCalibration MakeCalibration(Zop_geomap::TCalibModel model,
                                                   std::initializer_list<FixturePoint> points, int32_t width,
                                                   int32_t height) {
  Zop_geomap::TCalibData data;
  for (const FixturePoint& p : points) {
    Zop_geomap::TCalQuad& q = data.CalQuads[++data.NumCalQuads];
    q.MapX = p.X;
    q.MapY = p.Y;
    q.Latitude = p.A;
    q.Longitude = p.B;
  }
  Zop_geomap::TMapCalibration cal;
  cal.SetCalibData(data);
  cal.SetMapImageSize(width, height);
  cal.SetCalibModel(model);
  return cal;
}

// 800 × 600 pixels, 48..45 N, 5..11 E: 0.0075 degrees of longitude and
// 0.005 of latitude per pixel, exactly affine, nine points on a grid (enough for the biquadratic model).
inline Zop_geomap::TMapCalibration EquirectMap(Zop_geomap::TCalibModel model = Zop_geomap::cmEquiRect) {
  return MakeCalibration(model,
                         {{0, 0, 48, 5}, {400, 0, 48, 8}, {800, 0, 48, 11}, {0, 300, 46.5, 5}, {400, 300, 46.5, 8},
                          {800, 300, 46.5, 11}, {0, 600, 45, 5}, {400, 600, 45, 8}, {800, 600, 45, 11}},
                         800, 600);
}

// 1000 × 800 pixels of 25 m in zone 33, rotated a little against the grid.
inline Zop_geomap::TMapCalibration UTMMap(int32_t zone = 33, bool south = false,
                                          Zop_geobasics::TGeoEllipsoid e = Zop_geobasics::gelWGS84) {
  Zop_geomap::TMapCalibration cal = MakeCalibration(
      Zop_geomap::cmUTM,
      {{0, 0, 5360000, 580000}, {1000, 0, 5360500, 605000}, {0, 800, 5340000, 580400}, {1000, 800, 5340500, 605400}},
      1000, 800);
  cal.CalibData().UTMZone = zone;
  cal.CalibData().UTMSouth = south;
  cal.CalibData().Ellipsoid = e;
  cal.RecalcCalibration();
  return cal;
}

// A Lambert conformal conic map of 1000 × 800 pixels (700 m a pixel,
// standard parallels 44 and 49 degrees) calibrated by nine points: no
// affine map describes it exactly.
inline Zop_geomap::TMapCalibration LambertMap(Zop_geomap::TCalibModel model) {
  constexpr double kDeg = 3.141592653589793 / 180.0;
  const double phi1 = 44 * kDeg, phi2 = 49 * kDeg, scale = 6371000.0 / 700.0;
  const double n = std::log(std::cos(phi1) / std::cos(phi2)) /
                   std::log(std::tan(45 * kDeg + phi2 / 2) / std::tan(45 * kDeg + phi1 / 2));
  const double f = scale * std::cos(phi1) * std::pow(std::tan(45 * kDeg + phi1 / 2), n) / n;
  const double rhoTop = f / std::pow(std::tan(45 * kDeg + 51.2 * kDeg / 2), n);
  Zop_geomap::TCalibData data;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      const int x = 60 + 440 * i, y = 60 + 340 * j;
      const double dx = x - 500, dy = y + rhoTop, r = std::hypot(dx, dy);
      Zop_geomap::TCalQuad& q = data.CalQuads[++data.NumCalQuads];
      q.MapX = x;
      q.MapY = y;
      q.Latitude = 2 * std::atan(std::pow(f / r, 1 / n)) / kDeg - 90;
      q.Longitude = 2.5 + std::atan2(dx, dy) / n / kDeg;
    }
  Zop_geomap::TMapCalibration cal;
  cal.SetCalibData(data);
  cal.SetMapImageSize(1000, 800);
  cal.SetCalibModel(model);
  return cal;
}

}  // namespace zop_test
