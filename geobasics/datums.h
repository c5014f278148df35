// The seven-parameter (Helmert) datum shift between any two of the 271
// built-in geodetic datums, passing through WGS 84.
//
// Each row of the datum table holds the shift of one datum, in one region,
// to WGS 84: a translation (metres), a scale difference (parts per million)
// and three small rotations (arc seconds, position-vector convention):
//
//   X1 = dX + k (X - Y rZ + Z rY)
//   Y1 = dY + k (X rZ + Y - Z rX)        k = 1 + Scale 1e-6
//   Z1 = dZ + k (-X rY + Y rX + Z)
//
// The shift out of WGS 84 into the target datum applies the same formulas
// with all seven parameters of the target row negated. That is the usual
// first-order inverse, not the exact one: a round trip through WGS 84 and
// back to the same datum returns the input only approximately, by about the
// square of the parameters (about 1 cm on the Ordnance Survey GB 1936 row,
// whose scale and translation are large; well under 1 mm on
// translation-only rows). Datum numbers are 1-based; number 269 is WGS 84
// itself.
#pragma once

#include <cstdint>

#include "geobasics/ellipsoids.h"
#include "platform/io/shortstring.h"

namespace Zop_geobasics {

struct TDatumShift {
  Zop_platform::ShortString<33> Name;    // datum name, Windows-1252
  Zop_platform::ShortString<35> Region;  // area of validity
  TGeoEllipsoid Ellipsoid;               // the datum's ellipsoid
  double dX, dY, dZ;                     // translation to WGS 84, metres
  double Scale;                          // scale difference, parts per million
  double rX, rY, rZ;                     // rotations, arc seconds
};

inline constexpr int32_t DatumCount = 271;
inline constexpr int32_t DatumWGS84 = 269;

// The row of datum `number` (1..DatumCount); raises EZOPGeoBasicsError
// "DatumShiftRow: datum number out of range" for any other number.
const TDatumShift& DatumShiftRow(int32_t number);

// HelmertTransform status codes.
inline constexpr int32_t htOK = 0;
inline constexpr int32_t htInvalidSourceDatum = -1;
inline constexpr int32_t htInvalidTargetDatum = -2;
inline constexpr int32_t htLatitudeOutOfRange = -3;
inline constexpr int32_t htLongitudeOutOfRange = -4;

// Shifts a point (degrees, ellipsoidal height in metres) from the source
// datum to the target datum. The checks run in this order and the last one
// that fails gives the status: source number outside 1..271 (-1), target
// number outside 1..271 (-2), latitude outside [-90, 90] (-3), longitude
// outside [-180, 180] (-4); a NaN is out of range. With -3 or -4 the outputs
// are still computed from the given values; when either datum number is
// invalid the outputs are left unchanged. 0 means success. Never raises.
int32_t HelmertTransform(int32_t sourceDatum, double latitude, double longitude, double height,
                         int32_t targetDatum, double& targetLatitude, double& targetLongitude,
                         double& targetHeight);

}  // namespace Zop_geobasics
