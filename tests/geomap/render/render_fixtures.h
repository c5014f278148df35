// Small fixtures of the render tests: a calibration of a 1000 x 800 map.
#pragma once

#include <cstdint>

#include "geomap/calibration/calibrecords.h"

namespace render_test {

using namespace Zop_geomap;

// An equirectangular calibration of a 1000 x 800 image: latitude 50° at the
// top falling 0.001° per row, longitude 10° at the left rising 0.0015° per
// column, given by four points.
inline TCalibData EquiRectPoints() {
  TCalibData data;
  const int32_t xs[] = {100, 900, 100, 900}, ys[] = {100, 100, 700, 700};
  for (int i = 0; i < 4; ++i) {
    TCalQuad& q = data.CalQuads[++data.NumCalQuads];
    q.MapX = xs[i];
    q.MapY = ys[i];
    q.Latitude = 50.0 - 0.001 * ys[i];
    q.Longitude = 10.0 + 0.0015 * xs[i];
  }
  return data;
}

}  // namespace render_test
