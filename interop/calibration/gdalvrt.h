// A GDAL virtual raster (.vrt) over a calibrated map image: the image's
// bands as they are, with every calibration point as a ground control point
// and the spatial reference of the points (see calibsrs.h). GDAL, QGIS and
// every program built on GDAL open it as a georeferenced map; gdalwarp
// turns it into a GeoTIFF.
#pragma once

#include <string>

#include "interop/calibration/imagelayout.h"

namespace Zop_geomap {
class TMapCalibration;
}

namespace Zop_interop {

// The VRT text for the image `imageRef` of layout `layout`; `relative`
// tells whether imageRef is relative to the VRT file's directory.
std::string GdalVrtText(const Zop_geomap::TMapCalibration& cal, const std::string& imageRef, bool relative,
                        const TImageLayout& layout);

// Writes `vrtFile` over the image file `imageFile`, named relative to the
// VRT's directory where it can be. EZOPGeoMapError when the image cannot be
// read, or its size differs from the calibration's map image size (when
// that is set). An old file is replaced only after a complete write.
// Returns the number of control points written.
int SaveGdalVrt(const std::string& vrtFile, const Zop_geomap::TMapCalibration& cal, const std::string& imageFile);

}  // namespace Zop_interop
