/*
 * Writes a GDAL VRT XML document that puts a georeference over a calibrated map image. GdalVrtText
 * assembles the XML from the calibration's reference system (CalibrationSRS), its ground control
 * points (CalibrationGCPs) and the image layout. SaveGdalVrt first reads the layout, checks it
 * against the calibration's image size, chooses a relative or absolute image path, writes the text
 * and returns the point count.
 */
#include "interop/calibration/gdalvrt.h"

#include <array>
#include <filesystem>
#include <vector>

#include "interop/calibration/calibsrs.h"
#include "interop/text/exchangetext.h"
#include "interop/calibration/groundcontrol.h"
#include "interop/calibration/worldfile.h"
#include "geomap/calibration/calibration.h"
#include "geomap/calibration/geomaperror.h"

namespace Zop_interop {

namespace fs = std::filesystem;
using namespace Zop_geomap;

namespace {

const char* ColourInterpretation(const TImageLayout& layout, int band) {
  // A palette image is described as a single palette band.
  if (!layout.Palette.empty()) return "Palette";
  // One or two bands are grey, with a second band as alpha.
  if (layout.Bands <= 2) return band == 1 ? "Gray" : "Alpha";
  static const char* const kColours[] = {"Red", "Green", "Blue", "Alpha"};
  // Three or four bands take R, G, B and then A by band number. The layout only ever has up to
  // four bands.
  return kColours[band - 1];
}

std::string ColourTable(const std::vector<uint32_t>& palette) {
  std::string text = "    <ColorTable>\n";
  for (const uint32_t c : palette)
    text += "      <Entry c1=\"" + std::to_string(c >> 16 & 0xFF) + "\" c2=\"" + std::to_string(c >> 8 & 0xFF) +
            "\" c3=\"" + std::to_string(c & 0xFF) + "\" c4=\"255\"/>\n";
  return text + "    </ColorTable>\n";
}

}  // namespace

std::string GdalVrtText(const TMapCalibration& cal, const std::string& imageRef, bool relative,
                        const TImageLayout& layout) {
  const TCalibSRS srs = CalibrationSRS(cal);
  const std::vector<TGroundControlPoint> gcps = CalibrationGCPs(cal);
  const std::string w = std::to_string(layout.Width), h = std::to_string(layout.Height);
  std::string text = "<VRTDataset rasterXSize=\"" + w + "\" rasterYSize=\"" + h + "\">\n";
  // An affine model has its exact geotransform, which GDAL takes before the
  // control points; the points stay for programs that fit their own.
  if (std::array<double, 6> gt{}; ExactGeoTransform(cal, gt)) {
    // The geotransform element is written only when ExactGeoTransform succeeds; other models give
    // GDAL the points alone.
    text += "  " + GdalSrsElement(srs) + "\n  <GeoTransform>";
    for (size_t i = 0; i < gt.size(); ++i) text += (i ? ", " : " ") + ExactNumber(gt[i]);
    text += " </GeoTransform>\n";
  }
  // The WKT names latitude before longitude; X and Y of the points are
  // longitude and latitude, hence the axis mapping 2,1.
  text += "  <GCPList Projection=\"" + XMLEscaped(SRSWkt(srs)) + "\" dataAxisToSRSAxisMapping=\"" +
          (srs.UTM ? "1,2" : "2,1") + "\">\n";
  int id = 0;
  for (const TGroundControlPoint& g : gcps)
    text += "    <GCP Id=\"" + std::to_string(++id) + "\" Info=\"\" Pixel=\"" + ExactNumber(g.Pixel) + "\" Line=\"" +
            ExactNumber(g.Line) + "\" X=\"" + ExactNumber(g.X) + "\" Y=\"" + ExactNumber(g.Y) + "\" Z=\"0\"/>\n";
  text += "  </GCPList>\n";
  const char* type = layout.SixteenBit ? "UInt16" : "Byte";
  for (int band = 1; band <= layout.Bands; ++band) {
    text += "  <VRTRasterBand dataType=\"" + std::string(type) + "\" band=\"" + std::to_string(band) + "\">\n";
    text += "    <ColorInterp>" + std::string(ColourInterpretation(layout, band)) + "</ColorInterp>\n";
    // The colour table goes inside each band that has a palette, and a palette layout has only one
    // band.
    if (!layout.Palette.empty()) text += ColourTable(layout.Palette);
    // Source and destination rectangles are both the whole image, so pixels map one to one.
    text += "    <SimpleSource>\n      <SourceFilename relativeToVRT=\"" + std::string(relative ? "1" : "0") + "\">" +
            XMLEscaped(imageRef) + "</SourceFilename>\n      <SourceBand>" + std::to_string(band) +
            "</SourceBand>\n      <SrcRect xOff=\"0\" yOff=\"0\" xSize=\"" + w + "\" ySize=\"" + h +
            "\"/>\n      <DstRect xOff=\"0\" yOff=\"0\" xSize=\"" + w + "\" ySize=\"" + h +
            "\"/>\n    </SimpleSource>\n  </VRTRasterBand>\n";
  }
  return text + "</VRTDataset>\n";
}

int SaveGdalVrt(const std::string& vrtFile, const TMapCalibration& cal, const std::string& imageFile) {
  const TImageLayout layout = ReadImageLayout(imageFile);
  // A width of 0 means the calibration has no image size, and the check is skipped.
  if (cal.MapImgWidth() > 0 && (cal.MapImgWidth() != layout.Width || cal.MapImgHeight() != layout.Height))
    throw EZOPGeoMapError("the image " + imageFile + " has " + std::to_string(layout.Width) + " x " +
                          std::to_string(layout.Height) + " pixels, the calibration " +
                          std::to_string(cal.MapImgWidth()) + " x " + std::to_string(cal.MapImgHeight()));
  // Named relative to the VRT, the pair can move together.
  std::error_code ec;
  // Both paths share one error code: if either absolute() fails, useRelative is false.
  const fs::path vrtDir = fs::absolute(fs::path(vrtFile), ec).lexically_normal().parent_path();
  const fs::path image = fs::absolute(fs::path(imageFile), ec).lexically_normal();
  const fs::path relative = image.lexically_relative(vrtDir);
  // lexically_relative gives an empty path when no relative path exists, for example across
  // different drive roots, and the absolute image path is used instead.
  const bool useRelative = !ec && !relative.empty();
  const std::string text =
      GdalVrtText(cal, useRelative ? relative.generic_string() : image.generic_string(), useRelative, layout);
  WriteWholeFile(vrtFile, text);
  // The count comes from a second call to CalibrationGCPs, which returns the same points
  // GdalVrtText wrote.
  return static_cast<int>(CalibrationGCPs(cal).size());
}

}  // namespace Zop_interop
