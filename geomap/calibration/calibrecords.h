// The records that hold a map calibration: calibration points and graticule
// lines with their pixel positions, the model that turns them into a
// transform, the UTM data of UTM-calibrated maps, and the corner positions
// and resolution derived from the fit.
//
// Pixel coordinates are map-image pixels (column x from the left, row y from
// the top of the full-resolution image, independent of zoom and pan);
// geographic coordinates are decimal degrees, north and east positive; UTM
// coordinates are metres. Fixed-capacity arrays keep the 1-based indexing of
// the interface: CalLines[1] is the first line.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "geobasics/ellipsoids.h"
#include "platform/graphics/geometry.h"

namespace Zop_geomap {

// Capacities of a calibration.
constexpr int32_t MaxCalLines = 25;       // graticule lines
constexpr int32_t MaxCalLinePoints = 10;  // points traced along one line
constexpr int32_t MaxCalQuads = 200;      // calibration points

// A fixed array of N entries addressed 1..N.
template <typename T, int32_t N>
struct TArray1 {
  std::array<T, static_cast<size_t>(N)> Items{};

  static constexpr int32_t Capacity = N;
  T& operator[](int32_t i) {
    assert(i >= 1 && i <= N);
    return Items[static_cast<size_t>(i - 1)];
  }
  const T& operator[](int32_t i) const {
    assert(i >= 1 && i <= N);
    return Items[static_cast<size_t>(i - 1)];
  }
  // Checked access: std::out_of_range outside 1..N.
  T& At(int32_t i) { return Items[CheckedSlot(i)]; }
  const T& At(int32_t i) const { return Items[CheckedSlot(i)]; }

  friend bool operator==(const TArray1&, const TArray1&) = default;

 private:
  static size_t CheckedSlot(int32_t i) {
    if (i < 1 || i > N) throw std::out_of_range("index " + std::to_string(i) + " outside 1.." + std::to_string(N));
    return static_cast<size_t>(i - 1);
  }
};

// A geographic position.
struct TCoords {
  double Latit = 0.0;   // degrees, north positive
  double Longit = 0.0;  // degrees, east positive
  friend bool operator==(const TCoords&, const TCoords&) = default;
};

// The four corners of a map image.
enum TCorners : uint8_t { gcoTopLeft = 0, gcoBottomLeft = 1, gcoBottomRight = 2, gcoTopRight = 3 };

// Geographic positions of the image corners, indexed by TCorners.
using TCornerArray = std::array<TCoords, 4>;

enum TGratLineKind : uint8_t { gtlMeridian = 0, gtlParallel = 1 };

// How pixels relate to geographic positions (see calibration.h).
enum TCalibModel : uint8_t {
  cmParabolicIp = 0,        // graticule lines fitted by parabolas, interpolated between
  cmBiquadraticPn = 1,      // second-order polynomials in both directions
  cmConicConformal = 2,     // latitude linear in the distance from a cone apex, longitude in the angle
  cmMillerCylindrical = 3,  // Miller cylindrical projection, scaled and shifted
  cmEquiRect = 4,           // affine (equirectangular map)
  cmUTM = 5,                // affine between pixels and UTM metres
  cmUndefined = 6           // no calibration: no conversion is possible
};

// One calibration point. In the model cmUTM the two doubles hold the
// northing (Latitude) and the easting (Longitude) in metres.
struct TCalQuad {
  double Latitude = 0.0;
  double Longitude = 0.0;
  int32_t MapX = 0;  // pixel column
  int32_t MapY = 0;  // pixel row
  friend bool operator==(const TCalQuad&, const TCalQuad&) = default;
};

// One graticule line of the map, traced by up to ten pixel positions.
struct TCalibLine {
  TGratLineKind LineType = gtlMeridian;
  double LineValue = 0.0;  // latitude of a parallel or longitude of a meridian, degrees
  int32_t NumPoints = 0;   // used entries of CalPoints, 0..MaxCalLinePoints
  TArray1<Zop_platform::TPoint, MaxCalLinePoints> CalPoints;  // pixel positions on the line
  friend bool operator==(const TCalibLine&, const TCalibLine&) = default;
};

// A whole calibration, a value copied whole. Only CalLines[1..NumCalLines]
// and CalQuads[1..NumCalQuads] are meaningful. A default-constructed record
// is a cleared calibration.
struct TCalibData {
  std::string MapFName;    // file name of the map image (UTF-8)
  std::string Caption;     // caption of the map (UTF-8)
  TCornerArray Corners{};  // geographic positions of the image corners, derived by the fit
  double Resolution = 0.0;  // metres per pixel across the middle row; 0 when not computed
  int32_t NumCalLines = 0;
  TArray1<TCalibLine, MaxCalLines> CalLines;  // graticule lines (model cmParabolicIp)
  int32_t NumCalQuads = 0;
  TArray1<TCalQuad, MaxCalQuads> CalQuads;  // calibration points (all other models)
  int32_t UTMZone = -1;     // UTM zone 1..60 of a cmUTM calibration; -1 when not set
  bool UTMSouth = false;    // the UTM coordinates are of the southern hemisphere
  Zop_geobasics::TGeoEllipsoid Ellipsoid = Zop_geobasics::gelWGS84;  // ellipsoid of the UTM coordinates

  friend bool operator==(const TCalibData&, const TCalibData&) = default;
};

}  // namespace Zop_geomap
