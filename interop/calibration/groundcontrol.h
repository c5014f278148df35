// Ground control points of a calibration, as GDAL and QGIS take them: a
// position in the map image (pixel, line; the image's top-left corner is
// 0, 0 and its bottom-right corner W, H, as in our map-image coordinates)
// and the position on the ground (X longitude or easting, Y latitude or
// northing).
#pragma once

#include <vector>

#include "interop/calibration/calibsrs.h"

namespace Zop_geomap {
class TMapCalibration;
}

namespace Zop_interop {

struct TGroundControlPoint {
  double Pixel = 0;
  double Line = 0;
  double X = 0;
  double Y = 0;
  friend bool operator==(const TGroundControlPoint&, const TGroundControlPoint&) = default;
};

// The calibration points of a point-based model, one for one. The
// graticule model has lines, not points: its control points are the model's
// positions on a 5 × 5 grid across the map image. EZOPGeoMapError when the
// map is not calibrated, has no points, or (graticule model) has no image
// size or no position on the grid.
std::vector<TGroundControlPoint> CalibrationGCPs(const Zop_geomap::TMapCalibration& cal);

}  // namespace Zop_interop
