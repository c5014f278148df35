/*
 * Writes the export files a calibration command asked for. Each optional path set in CalibExports
 * produces its files in a fixed order: a world file with its .prj (and an aux file when the image
 * exists), then a GDAL VRT, QGIS points, and a calibration XML. Unless quiet, each write is
 * followed by a line on standard output.
 */
#include "calib_exports.h"

#include <filesystem>
#include <iostream>

#include "calib_report.h"
#include "interop/interop.h"
#include "geomap/calibration/calfile.h"
#include "map_common.h"

namespace zopgeo_tool {

using namespace Zop_geomap;

void WriteExports(const TMapCalibration& cal, const CalibExports& exports, const std::string& image, bool quiet) {
  namespace gx = Zop_interop;
  // The coordinate system's name is computed once and quoted in every report line.
  const std::string srs = gx::SRSName(gx::CalibrationSRS(cal));
  const auto report = [&](const std::string& line) {
    if (!quiet) std::cout << line << "\n";
  };
  if (const auto& worldFile = exports.WorldFile) {
    const gx::TWorldFileFit fit = gx::FitWorldFile(cal);
    gx::SaveWorldFile(*worldFile, fit.World);
    // An inexact fit names its largest residual, to two decimals, and the pixel where that
    // residual occurs.
    report("wrote " + *worldFile + " (world file, " + srs + ", " +
           (fit.Exact ? std::string("exact") :
                        "least-squares affine approximation, largest residual " + Fixed(fit.MaxResidual, 2) +
                            " pixels at pixel " + std::to_string(fit.WorstX) + "," + std::to_string(fit.WorstY)) +
           ")");
    const std::string prj = gx::PrjFileNameFor(*worldFile);
    gx::SavePrjFile(prj, fit.SRS);
    report("wrote " + prj + " (coordinate system of the world file, " + srs + ", WKT)");
    // The aux file is named after the image, so it is written only when the image is an existing
    // regular file.
    if (!image.empty() && std::filesystem::is_regular_file(image)) {
      const std::string aux = gx::AuxFileNameFor(image);
      gx::SaveAuxSrsFile(aux, fit.SRS);
      report("wrote " + aux + " (coordinate system of the image for GDAL)");
    }
  }
  if (const auto& vrt = exports.Vrt) {
    const int n = gx::SaveGdalVrt(*vrt, cal, image);
    report("wrote " + *vrt + " (GDAL VRT over " + image + ", " + std::to_string(n) + " ground control points, " +
           srs + ")");
  }
  if (const auto& qgisPoints = exports.QgisPoints) {
    const int n = gx::SaveQgisPoints(*qgisPoints, cal);
    report("wrote " + *qgisPoints + " (QGIS ground control points, " + std::to_string(n) + " points, " + srs + ")");
  }
  if (const auto& save = exports.Save) {
    TCalibData data = cal.CalibData();
    data.MapFName = map::MapNameFor(image, *save);
    // An empty caption takes the image's file name without its extension, e.g. maps/harbour.png
    // gives harbour.
    if (data.Caption.empty()) data.Caption = std::filesystem::path(image).stem().string();
    SaveCalDataToXMLFile(*save, "map", data, cal.CalibModel());
    report("wrote " + *save + " (calibration of " + data.MapFName + ", " + std::to_string(data.NumCalQuads) +
           " points, model " + ModelName(cal.CalibModel()) +
           (exports.RoundedPixels > 0
                ? ", " + std::to_string(exports.RoundedPixels) + " fractional pixel position" +
                      (exports.RoundedPixels == 1 ? "" : "s") + " rounded to whole pixels"
                : std::string()) +
           ")");
  }
}

}  // namespace zopgeo_tool
