// QGIS georeferencer ground control point files (.points): an optional
// first line "#CRS: <WKT>" naming the reference of the map coordinates,
// a header line
//   mapX,mapY,pixelX,pixelY,enable,dX,dY,residual
// (QGIS 3.26 and later write sourceX,sourceY for pixelX,pixelY), and one
// comma-separated line per point. mapX and mapY are the longitude and
// latitude (or easting and northing); pixelX is the pixel column and
// pixelY the pixel row negated, both counted from the image's top-left
// corner as in our map-image coordinates; enable is 1 for a point in use.
// dX, dY and residual are the fit's residual in pixels, informative only.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "interop/calibration/calibsrs.h"
#include "geomap/calibration/calibrecords.h"

namespace Zop_geomap {
class TMapCalibration;
}

namespace Zop_interop {

// The file text of the calibration's control points (see groundcontrol.h),
// all enabled, with the reference as a #CRS line and the residuals of the
// model: the fitted pixel of each position minus the given pixel.
std::string QgisPointsText(const Zop_geomap::TMapCalibration& cal);

// Writes the .points file; an old file is replaced only after a complete
// write. Returns the number of points written.
int SaveQgisPoints(const std::string& fileName, const Zop_geomap::TMapCalibration& cal);

// The points of a .points file: the enabled ones, with the pixel rounded
// to the nearest integer (halves to even), as a calibration holds it.
struct TQgisPoints {
  TCalibSRS SRS;                             // from the #CRS line; WGS 84 degrees without one
  std::vector<Zop_geomap::TCalQuad> Points;  // Latitude/Longitude hold northing/easting for UTM
  // The pixel of each point as the file gives it (column, row counted
  // down), fractions kept.
  std::vector<std::pair<double, double>> Pixels;
  int Disabled = 0;                          // points left out because enable was 0
};

// Reads the text of a .points file; `source` names it in messages. Columns
// are found by their names in the header line (pixelX or sourceX, pixelY or
// sourceY; enable may be absent). EZOPGeoMapError naming the source and
// the line for a missing header or column, a line with fewer fields than
// the header, a field that is not a number, a latitude outside -90..90,
// a reference that is neither WGS 84 degrees nor UTM, no enabled point or
// more than 200.
TQgisPoints ParseQgisPoints(std::string_view text, const std::string& source);

// The file form; EZOPGeoMapError when it cannot be read.
TQgisPoints LoadQgisPoints(const std::string& fileName);

// Makes `cal` a calibration of the points by the point-based model
// `model`: its calibration points are replaced by `points` (graticule
// lines removed), the UTM zone, hemisphere and ellipsoid taken from the
// reference, and the model fitted. The map file name and caption stay.
// EZOPGeoMapError, with `cal` unchanged, when the model is not point-based,
// when UTM points meet another model than cmUTM or degrees meet cmUTM.
void TakeOverQgisPoints(Zop_geomap::TMapCalibration& cal, const TQgisPoints& points, Zop_geomap::TCalibModel model);

}  // namespace Zop_interop
