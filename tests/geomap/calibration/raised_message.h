// The message of the map module's error raised by an action, for tests that
// compare messages exactly.
#pragma once

#include <functional>
#include <string>

#include "geomap/calibration/geomaperror.h"

namespace calib_test {

// The EZOPGeoMapError message raised by `action`; "" when it raised none.
inline std::string RaisedMessage(const std::function<void()>& action) {
  try {
    action();
  } catch (const Zop_geomap::EZOPGeoMapError& e) {
    return e.what();
  }
  return "";
}

}  // namespace calib_test
