// Latitudes and longitudes as text with their hemisphere letter.
#include <algorithm>
#include <cmath>

#include "geodb/geodb.h"
#include "support/math1.h"

namespace Zop_geodb {

namespace {
// Shared by both public functions, which differ only in the limit and the two hemisphere suffixes.
std::string Hemisphere(double value, double limit, TDegreeFormat format, int32_t decimals, const char* positive,
                       const char* negative) {
  // Out-of-range input prints as the limit: a longitude of -200 becomes 180 W, a latitude of 95
  // becomes 90 N.
  const double v = std::clamp(value, -limit, limit);
  // The letter comes from the clamped sign, so -0.0 is not below zero and takes the positive
  // letter.
  return Zop_math1::DegreeToStr(std::fabs(v), format, decimals) + (v < 0 ? negative : positive);
}
}  // namespace

std::string GeoLatitude(double Latit, TDegreeFormat Format, int32_t Decimals) {
  return Hemisphere(Latit, 90, Format, Decimals, " N", " S");
}

std::string GeoLongitude(double Longit, TDegreeFormat Format, int32_t Decimals) {
  return Hemisphere(Longit, 180, Format, Decimals, " E", " W");
}

}  // namespace Zop_geodb
