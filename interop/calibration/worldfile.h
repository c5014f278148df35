// World files (.jgw, .bpw, .pgw, .tfw, .wld): six numbers beside a map
// image that place it by an affine transform,
//   X = A·column + B·row + C,   Y = D·column + E·row + F,
// for the centre of the pixel (column, row); X is the longitude or easting,
// Y the latitude or northing. The file holds A, D, B, E, C, F, one a line.
//
// Our map-image coordinates count from the top-left corner of the image,
// as GDAL's do: pixel position (u, v) is GDAL's (pixel, line) = (u, v), the
// image spans 0..W × 0..H, and the centre of pixel (column, row) is
// (column + 0.5, row + 0.5). The equirectangular and UTM models are affine,
// so their world files are exact; for the other models the world file is
// the least-squares affine approximation of the model over a grid of
// positions across the whole image, and its largest residual is reported.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "interop/calibration/calibsrs.h"

namespace Zop_geomap {
class TMapCalibration;
}

namespace Zop_interop {

// The six numbers in file order.
struct TWorldFile {
  double A = 0, D = 0, B = 0, E = 0, C = 0, F = 0;
};

struct TWorldFileFit {
  TWorldFile World;
  TCalibSRS SRS;          // of X and Y
  bool Exact = false;     // the model itself is affine
  double MaxResidual = 0;  // pixels: the largest distance, over the grid, between where the model and
                           // the world file put the same position
  int32_t WorstX = 0;     // the grid pixel of that largest residual
  int32_t WorstY = 0;
};

// Positions per image edge of the grid the approximation is fitted to
// (and its residual measured on): 17 × 17, corners included.
inline constexpr int32_t WorldFileGridSteps = 16;

// The world file of a calibration over its map image (MapImgWidth ×
// MapImgHeight). EZOPGeoMapError when the map is not calibrated, the image
// size is unknown, or the model gives no position somewhere on the grid.
TWorldFileFit FitWorldFile(const Zop_geomap::TMapCalibration& cal);

// The file text: six lines, each number as exactly as a double holds it.
std::string WorldFileText(const TWorldFile& world);

// Writes the world file; an old file is replaced only after a complete write.
void SaveWorldFile(const std::string& fileName, const TWorldFile& world);

// GDAL's geotransform of an affine model (equirectangular, UTM):
// X = gt[0] + gt[1]·u + gt[2]·v, Y = gt[3] + gt[4]·u + gt[5]·v at the map
// image position (u, v) (corner convention), taken from the fitted
// parameters without a detour. False for the other models.
bool ExactGeoTransform(const Zop_geomap::TMapCalibration& cal, std::array<double, 6>& gt);

// A world file says nothing of its coordinates' reference: the .prj beside
// it (the world file's name with .prj) does, in WKT, for programs that read
// one; GDAL takes it from the image's auxiliary file IMAGE.aux.xml.
std::string PrjFileNameFor(const std::string& worldFile);
void SavePrjFile(const std::string& fileName, const TCalibSRS& srs);
std::string AuxFileNameFor(const std::string& imageFile);
void SaveAuxSrsFile(const std::string& fileName, const TCalibSRS& srs);
// The XML element <SRS> that GDAL reads from an auxiliary file or a VRT.
std::string GdalSrsElement(const TCalibSRS& srs);

// The usual world file name of an image: .jpg/.jpeg -> .jgw, .bmp -> .bpw,
// .png -> .pgw, .tif/.tiff -> .tfw, .gif -> .gfw, anything else -> .wld.
std::string WorldFileNameFor(const std::string& imageFile);

}  // namespace Zop_interop
