/*
 * Shifts a point between two datums through WGS 84. It converts geographic to Earth-centred
 * coordinates on the source row's ellipsoid, applies the source row's parameters, applies the
 * target row's parameters negated, and converts back on the target row's ellipsoid. Datum numbers
 * are 1-based, so row `number - 1` of the table is read. DatumShiftRow raises on a bad number;
 * HelmertTransform reports every problem through its status instead.
 */
#include "geobasics/datums.h"

#include "geobasics/cartesian.h"
#include "geobasics/errors.h"
#include "geobasics/geotables.h"

namespace Zop_geobasics {

namespace {

// pi / (180 * 3600): the rotations in the table are in arc seconds.
constexpr double kArcSecond = 3.14159265358979323846 / 648000;  // radians

bool ValidDatum(int32_t number) { return number >= 1 && number <= DatumCount; }

// Applies the seven parameters of `row`, each multiplied by `sign` (+1 into
// WGS 84, -1 out of it), to (X, Y, Z) in place.
void Shift(const TDatumShift& row, double sign, double& X, double& Y, double& Z) {
  // The scale is in parts per million: Scale 2 gives k = 1.000002 going in and 0.999998 coming
  // out.
  const double k = 1 + sign * row.Scale * 1e-6;
  const double rx = sign * row.rX * kArcSecond, ry = sign * row.rY * kArcSecond,
               rz = sign * row.rZ * kArcSecond;
  // Each new coordinate reads all three old ones, so the results go to temporaries first. Writing
  // X directly would feed the shifted X into y and z.
  const double x = sign * row.dX + k * (X - Y * rz + Z * ry);
  const double y = sign * row.dY + k * (X * rz + Y - Z * rx);
  const double z = sign * row.dZ + k * (-X * ry + Y * rx + Z);
  X = x;
  Y = y;
  Z = z;
}

}  // namespace

const TDatumShift& DatumShiftRow(int32_t number) {
  if (!ValidDatum(number)) throw EZOPGeoBasicsError("DatumShiftRow: datum number out of range");
  return detail::DatumTable[number - 1];
}

int32_t HelmertTransform(int32_t sourceDatum, double latitude, double longitude, double height,
                         int32_t targetDatum, double& targetLatitude, double& targetLongitude,
                         double& targetHeight) {
  int32_t status = htOK;
  if (!ValidDatum(sourceDatum)) status = htInvalidSourceDatum;
  if (!ValidDatum(targetDatum)) status = htInvalidTargetDatum;
  if (!(latitude >= -90 && latitude <= 90)) status = htLatitudeOutOfRange;
  if (!(longitude >= -180 && longitude <= 180)) status = htLongitudeOutOfRange;
  // The datum checks are repeated because a later latitude or longitude failure overwrites their
  // status. Bad coordinates still let the computation run; a bad datum number must stop it before
  // the table is indexed.
  if (!ValidDatum(sourceDatum) || !ValidDatum(targetDatum)) return status;

  const TDatumShift& source = detail::DatumTable[sourceDatum - 1];
  const TDatumShift& target = detail::DatumTable[targetDatum - 1];
  double X, Y, Z;
  GeoToCartesian(latitude, longitude, height, source.Ellipsoid, X, Y, Z);
  // Into WGS 84 with the source row, then out of it with the target row. Equal datums therefore
  // give only the approximate round trip, not the input unchanged.
  Shift(source, +1, X, Y, Z);
  Shift(target, -1, X, Y, Z);
  CartesianToGeo(X, Y, Z, target.Ellipsoid, targetLatitude, targetLongitude, targetHeight);
  return status;
}

}  // namespace Zop_geobasics
