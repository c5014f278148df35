// The Universal Polar Stereographic grid of the polar caps: scale 0.994 at
// the pole, false easting and northing 2000000 m. The functions accept any
// latitude; they do not check that a point lies in the polar areas.
#pragma once

#include "geobasics/ellipsoids.h"

namespace Zop_geobasics {

inline constexpr double UPSScaleFactor = 0.994;
inline constexpr double UPSFalseEasting = 2000000;
inline constexpr double UPSFalseNorthing = 2000000;

// UPS coordinates of a point; latitude >= 0 (the equator included) projects
// from the North Pole, a negative latitude from the South Pole. The
// longitude is brought into [-180, 180) once. Along the meridians 0, +-90
// and 180 the coordinate that must equal the false origin is exactly that.
void LatLongToUPS(double latitude, double longitude, TGeoEllipsoid ellipsoid, double& easting,
                  double& northing);
// The inverse, a Newton iteration from the spherical solution (at most six
// steps, quadratic convergence: far below a micrometre). At the pole itself
// the longitude is 0.
void UPSToLatLong(double easting, double northing, bool southernHemisphere, TGeoEllipsoid ellipsoid,
                  double& latitude, double& longitude);

}  // namespace Zop_geobasics
