// Conversions that answer only where a model maps consistently: the result
// converted back must land where the conversion started.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "geomap/calibration/calibration.h"

namespace Zop_geomap {

int TMapCalibration::PointsSideOfApex() const {
  const double apexRow = FConicPars[2];
  int32_t below = 0, above = 0;
  for (int32_t i = 1; i <= std::clamp(FCalibData.NumCalQuads, 0, MaxCalQuads); ++i) {
    const double row = FCalibData.CalQuads[i].MapY;
    if (row > apexRow) ++below;
    if (row < apexRow) ++above;
  }
  return below > above ? 1 : below < above ? -1 : 0;
}

bool TMapCalibration::OnPointsSideOfApex(double y) const {
  if (FCalibModel != cmConicConformal) return true;
  // Points on both sides in equal numbers leave no side to prefer.
  const int side = PointsSideOfApex();
  return side == 0 || (side > 0 ? y > FConicPars[2] : y < FConicPars[2]);
}

namespace {
// Beyond the poles lies no position, whatever a formula extrapolates.
bool OnEarth(double lat) { return std::fabs(lat) <= 90.0; }
}  // namespace

bool TMapCalibration::CalcConsistentPixel(double lat, double lon, double& x, double& y) const {
  double fx = 0.0, fy = 0.0;
  if (!OnEarth(lat) || !CalcPixelPosition(lat, lon, fx, fy) || !OnPointsSideOfApex(fy)) return false;
  bool validLat = false, validLon = false;
  const double backLat = LatitudeAt(fx, fy, validLat), backLon = LongitudeAt(fx, fy, validLon);
  double bx = 0.0, by = 0.0;
  if (!validLat || !validLon || !CalcPixelPosition(backLat, backLon, bx, by)) return false;
  if (!(std::hypot(bx - fx, by - fy) <= MapsBackTolerance)) return false;
  x = fx;
  y = fy;
  return true;
}

bool TMapCalibration::CalcConsistentPosition(double x, double y, double& lat, double& lon) const {
  if (!std::isfinite(x) || !std::isfinite(y) || !OnPointsSideOfApex(y)) return false;
  bool validLat = false, validLon = false;
  const double fLat = LatitudeAt(x, y, validLat), fLon = LongitudeAt(x, y, validLon);
  double bx = 0.0, by = 0.0;
  if (!validLat || !validLon || !OnEarth(fLat) || !CalcPixelPosition(fLat, fLon, bx, by)) return false;
  if (!(std::hypot(bx - x, by - y) <= MapsBackTolerance)) return false;
  lat = fLat;
  lon = fLon;
  return true;
}

}  // namespace Zop_geomap
