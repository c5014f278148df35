/*
 * Turns a calibration into ground control points in GDAL's pixel, line and X, Y order. Point-based
 * models give their stored calibration points. The graticule model (cmParabolicIp) is sampled on a
 * 5 × 5 grid of image pixels, which needs the image size and a valid position at every grid node.
 */
#include "interop/calibration/groundcontrol.h"

#include <cmath>
#include <cstdint>

#include "geomap/calibration/calibration.h"
#include "geomap/calibration/geomaperror.h"

namespace Zop_interop {

using namespace Zop_geomap;

namespace {

constexpr int32_t kGraticuleGridSteps = 4;

std::vector<TGroundControlPoint> GraticuleGCPs(const TMapCalibration& cal) {
  const int32_t w = cal.MapImgWidth(), h = cal.MapImgHeight();
  if (w < 1 || h < 1) throw EZOPGeoMapError("the size of the map image is unknown");
  std::vector<TGroundControlPoint> gcps;
  for (int32_t j = 0; j <= kGraticuleGridSteps; ++j)
    for (int32_t i = 0; i <= kGraticuleGridSteps; ++i) {
      // The product is taken in 64 bits so that large images cannot overflow. For example, a width
      // of 1000 gives u = 0, 250, 500, 750 and 1000, which includes the right edge.
      const auto u = static_cast<int32_t>(int64_t{w} * i / kGraticuleGridSteps);
      const auto v = static_cast<int32_t>(int64_t{h} * j / kGraticuleGridSteps);
      bool validLat = false, validLon = false;
      const double lat = cal.CalcLatitude(u, v, validLat), lon = cal.CalcLongitude(u, v, validLon);
      // A single invalid or infinite node fails the whole list rather than leaving a hole in the
      // grid.
      if (!validLat || !validLon || !std::isfinite(lat) || !std::isfinite(lon))
        throw EZOPGeoMapError("the graticule gives no position at pixel " + std::to_string(u) + "," +
                              std::to_string(v));
      gcps.push_back({double(u), double(v), lon, lat});
    }
  return gcps;
}

}  // namespace

std::vector<TGroundControlPoint> CalibrationGCPs(const TMapCalibration& cal) {
  if (cal.CalibModel() == cmUndefined) throw EZOPGeoMapError("the map is not calibrated");
  if (cal.CalibModel() == cmParabolicIp) return GraticuleGCPs(cal);
  const TCalibData& data = cal.CalibData();
  // The count is clamped to the table size. Points are stored from index 1, so the loop runs 1..n.
  const int32_t n = std::min(data.NumCalQuads, MaxCalQuads);
  if (n < 1) throw EZOPGeoMapError("the calibration has no points");
  std::vector<TGroundControlPoint> gcps;
  for (int32_t i = 1; i <= n; ++i) {
    // In the UTM model Latitude holds the northing and Longitude the easting.
    const TCalQuad& q = data.CalQuads[i];
    gcps.push_back({double(q.MapX), double(q.MapY), q.Longitude, q.Latitude});
  }
  return gcps;
}

}  // namespace Zop_interop
