/*
 * Writes a calibration and its exports to disk and turns each result into the one line the status
 * bar shows. Saving copies the calibration's data, names the image by a path relative to the
 * calibration file's folder and fills an empty caption from the image's name before the XML writer
 * gets it. The exports pass the calibration to the interop writers and report the count or fit
 * those return.
 */
#include "hosts/qt/calibfiles.h"

#include <cstdio>
#include <filesystem>

#include "geomap/calibration/calfile.h"
#include "interop/interop.h"

namespace Zop_qt {

using namespace Zop_geomap;
namespace fs = std::filesystem;

std::string MapNameRelativeTo(const std::string& imageFile, const std::string& calFile) {
  // Both paths are made absolute first, so relative paths are compared from the same working
  // directory; lexically_proximate gives maps/a.png for /data/maps/a.png beside /data/a.cal, and
  // the absolute image path when no relative one exists.
  const fs::path dir = fs::absolute(calFile).parent_path();
  return fs::absolute(imageFile).lexically_proximate(dir).generic_string();
}

std::string SaveCalibrationFile(const TMapCalibration& cal, const std::string& imageFile, const std::string& calFile) {
  // A copy, so the file name and caption set below leave the calibration itself unchanged.
  TCalibData data = cal.CalibData();
  data.MapFName = MapNameRelativeTo(imageFile, calFile);
  if (data.Caption.empty()) data.Caption = fs::path(imageFile).stem().string();
  SaveCalDataToXMLFile(calFile, "map", data, cal.CalibModel());
  // The graticule model counts traced lines and every other model counts points, so the message
  // names what the file holds.
  const bool lines = cal.CalibModel() == cmParabolicIp;
  return "saved " + calFile + " (" + std::to_string(lines ? data.NumCalLines : data.NumCalQuads) +
         (lines ? " graticule lines" : " points") + ")";
}

std::string ExportWorldFile(const TMapCalibration& cal, const std::string& target) {
  const Zop_interop::TWorldFileFit fit = Zop_interop::FitWorldFile(cal);
  Zop_interop::SaveWorldFile(target, fit.World);
  // Stays "exact" for an exact fit; otherwise it is overwritten with the residual, which snprintf
  // cuts to the buffer's size.
  char residual[120] = "exact";
  if (!fit.Exact)
    std::snprintf(residual, sizeof residual, "affine approximation, largest residual %.2f pixels", fit.MaxResidual);
  return "wrote " + target + " (world file, " + Zop_interop::SRSName(fit.SRS) + ", " + residual + ")";
}

std::string ExportVrt(const TMapCalibration& cal, const std::string& imageFile, const std::string& target) {
  const int n = Zop_interop::SaveGdalVrt(target, cal, imageFile);
  return "wrote " + target + " (GDAL VRT, " + std::to_string(n) + " ground control points)";
}

std::string ExportQgisPoints(const TMapCalibration& cal, const std::string& target) {
  const int n = Zop_interop::SaveQgisPoints(target, cal);
  return "wrote " + target + " (QGIS georeferencer points, " + std::to_string(n) + " points)";
}

std::string DefaultWorldFileName(const std::string& imageFile) { return Zop_interop::WorldFileNameFor(imageFile); }

std::string WithExtension(const std::string& file, const std::string& extension) {
  return fs::path(file).replace_extension(extension).string();
}

}  // namespace Zop_qt
