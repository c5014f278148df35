// The status line of a map view: the position under a pixel of the map
// control in latitude and longitude and in UTM, the map-image pixel and the
// magnification, as in
//   47.25000° N 11.40000° E   UTM 32T 681190 E 5236166 N   pixel 512, 384   ×1.50
#pragma once

#include <string>

#include "geomap/geomap.h"

namespace Zop_qt {

// "no position" stands in for the degrees and UTM where the calibration
// gives none (also while its points do not determine its model); UTM is left out beyond its latitudes (80° S to 84° N).
std::string PositionText(const Zop_geomap::DEreVuv& map, Zop_platform::TPoint controlPixel);

// The UTM latitude band letter of a latitude within 80° S to 84° N (C to X,
// without I and O; X reaches to 84° N), '\0' outside.
char UTMBandLetter(double latitude);

}  // namespace Zop_qt
