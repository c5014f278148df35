// A table of 231 countries and territories: names, FIPS 10-4 and ISO 3166-1
// codes, an approximate centre and the capital with its position and
// altitude. Sorted by name in character-code order; no routine of the
// library reads it.
#pragma once

#include <cstdint>

#include "platform/io/shortstring.h"

namespace Zop_geobasics {

struct TCountryData {
  Zop_platform::ShortString<40> Name;  // English; alternatives after ';' ("Burma;Myanmar")
  Zop_platform::ShortString<2> Fips10;     // FIPS 10-4, lower case
  Zop_platform::ShortString<2> ISO3166_2;  // ISO 3166-1 alpha-2, lower case
  Zop_platform::ShortString<3> ISO3166_3;  // ISO 3166-1 alpha-3, lower case
  double CLat, CLong;                      // approximate centre, degrees
  Zop_platform::ShortString<31> Capital;   // empty when there is none (Antarctica)
  double CapLat, CapLong;                  // the capital, degrees
  int32_t CapAlt;                          // the capital's altitude, metres
};

inline constexpr int CountryCount = 231;

extern const TCountryData CountryData[CountryCount];

}  // namespace Zop_geobasics
