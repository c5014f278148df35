// Landmarks for GPS receivers and web maps: GPX 1.1 waypoints and a GeoJSON
// (RFC 7946) FeatureCollection of points.
//
// A waypoint holds the position, the altitude (<ele>), the time when one is
// set (<time>, a TDateTime of 0 counts as none), the caption as its <name>
// (the identifier when there is no caption), the identifier as its <cmt>
// and the name of the symbol shape as its <sym> ("Triangle", "Cross", ...).
// GPX allows longitudes -180 <= lon < 180 only: others are brought into that
// range (+-360); a landmark whose latitude lies outside -90..90 is no
// waypoint and is left out.
//
// A GeoJSON feature is a Point [longitude, latitude, altitude] with the
// properties caption, identifier, symbol, class, user_tag and time (null
// when not set). Numbers are written as the shortest text that reads back
// as the same double.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "geomap/landmarks/landmarklist.h"

namespace Zop_interop {

// Both return the number of landmarks written.
int32_t WriteLandMarksGpx(const Zop_geomap::TLandMarkList& list, std::ostream& out);
int32_t WriteLandMarksGeoJson(const Zop_geomap::TLandMarkList& list, std::ostream& out);

}  // namespace Zop_interop
