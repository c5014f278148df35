// Base services shared by every module: the base exception and the shared
// progress/cancel variables of long computations.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Zop_zopbase {

// Base of every exception the library raises; the module exceptions
// (EZOPGeoBasicsError, EZOPGeoDBError, EZOPGeoMapError) derive from it.
class EZOPError : public std::runtime_error {
 public:
  explicit EZOPError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Zop_zopbase
