// The files zopgeo calib writes for other GIS programs: a world file, a
// GDAL VRT, a QGIS .points file, and a calibration file of our own.
#pragma once

#include <optional>
#include <string>

#include "geomap/calibration/calibration.h"

namespace zopgeo_tool {

struct CalibExports {
  std::optional<std::string> WorldFile;   // --world-file
  std::optional<std::string> Vrt;         // --vrt
  std::optional<std::string> QgisPoints;  // --qgis-points
  std::optional<std::string> Save;        // --save
  int RoundedPixels = 0;  // fractional pixel positions of the input, stored rounded
};

// Writes the files asked for, each replacing an old one only when complete,
// and names each written file on standard output (unless quiet). `image`
// is the map image the VRT and the calibration file refer to.
void WriteExports(const Zop_geomap::TMapCalibration& cal, const CalibExports& exports, const std::string& image,
                  bool quiet);

}  // namespace zopgeo_tool
