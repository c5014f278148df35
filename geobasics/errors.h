// The exception of the geodesy unit.
#pragma once

#include <string>

#include "support/zopbase.h"

namespace Zop_geobasics {

// Raised by the parameter functions for arguments that describe no ellipse
// ("invalid eccentricity", "invalid reciprocal flattening") and by the table
// look-ups for numbers outside the tables. Conversions never raise: input
// that makes a conversion impossible gives a zone 0, a status code or a
// non-finite result instead.
class EZOPGeoBasicsError : public Zop_zopbase::EZOPError {
 public:
  explicit EZOPGeoBasicsError(const std::string& message) : Zop_zopbase::EZOPError(message) {}
};

}  // namespace Zop_geobasics
