// The files of a calibration made in the viewer, without Qt: the
// calibration file as `zopgeo calib --save` writes it (data identifier
// "map", the image named relative to the file, the image's name as the
// caption when there is none), and the exports for other GIS programs
// through the interop writers. Each returns the line the status bar shows.
#pragma once

#include <string>

#include "geomap/calibration/calibration.h"

namespace Zop_qt {

// The image's name as a calibration file at `calFile` refers to it.
std::string MapNameRelativeTo(const std::string& imageFile, const std::string& calFile);

// A new file is written completely before it replaces an old one.
std::string SaveCalibrationFile(const Zop_geomap::TMapCalibration& cal, const std::string& imageFile,
                                const std::string& calFile);
std::string ExportWorldFile(const Zop_geomap::TMapCalibration& cal, const std::string& target);
std::string ExportVrt(const Zop_geomap::TMapCalibration& cal, const std::string& imageFile, const std::string& target);
std::string ExportQgisPoints(const Zop_geomap::TMapCalibration& cal, const std::string& target);

// The usual names of the exports beside the image (world file) or the
// calibration file (.vrt, .points).
std::string DefaultWorldFileName(const std::string& imageFile);
std::string WithExtension(const std::string& file, const std::string& extension);

}  // namespace Zop_qt
