// Transverse Mercator on any catalogue ellipsoid, and the UTM grid on top of
// it: zones, latitude bands, central meridians, false origin and scale.
//
// The projection is the classical series: the meridian arc and the
// footpoint latitude as series in n = (a - b)/(a + b) to n^5, and the
// projection itself to the eighth power of the longitude difference. No
// iteration is used. Within 3 degrees of the central meridian (all of a UTM
// zone) it agrees with the exact Transverse Mercator to about 0.02 mm
// between 80 S and 84 N on WGS 84; farther out the truncated series loses
// accuracy quickly: about 0.1 mm at 4 degrees, 1 mm at 6 degrees and 4 cm
// at 10 degrees.
//
// Units: the TM level (ArcLengthOfMeridian, LatLongToTM, TMToLatLong,
// UTMCentralMeridian) works in radians and metres; the UTM level
// (GeoToUTMZone, LatLongToUTM, UTMToLatLong) in decimal degrees and metres.
#pragma once

#include <cstdint>
#include <string>

#include "geobasics/ellipsoids.h"

namespace Zop_geobasics {

inline constexpr double UTMScaleFactor = 0.9996;        // on the central meridian
inline constexpr double UTMFalseEasting = 500000;       // metres
inline constexpr double UTMFalseNorthingSouth = 10000000;  // metres, southern hemisphere
inline constexpr double UTMMinLatitude = -80;           // the grid covers -80..84, both included
inline constexpr double UTMMaxLatitude = 84;

// The UTM zone (1..60) and latitude band letter ('C'..'X' without 'I' and
// 'O'; 'X' stretched to cover 72..84) of a point, with the Norway (32V) and
// Svalbard (31X, 33X, 35X, 37X) exceptions. Outside the grid (latitude
// outside -80..84, longitude outside [-180, 180), or a NaN) the zone is 0
// and the letter a blank.
void GeoToUTMZone(double latitude, double longitude, int32_t& zone, char& letter);
// The same as text, the zone followed by the band ("32U"); empty outside the
// grid.
std::string GeoToUTMZone(double latitude, double longitude);

// Central meridian of a zone in radians, (6 zone - 183) degrees; 0 for a
// zone outside 1..60.
double UTMCentralMeridian(int32_t zone);

// Length of the meridian from the equator to latitude phi (radians), metres.
double ArcLengthOfMeridian(double phi, TGeoEllipsoid ellipsoid);

// Unscaled Transverse Mercator coordinates (no false origin, scale 1) of
// phi, lambda about the central meridian lambda0, all in radians.
void LatLongToTM(double phi, double lambda, double lambda0, TGeoEllipsoid ellipsoid, double& x,
                 double& y);
// The inverse of LatLongToTM.
void TMToLatLong(double x, double y, double lambda0, TGeoEllipsoid ellipsoid, double& phi,
                 double& lambda);

// UTM easting and northing of a point in the zone that contains it; a
// southern point gets the false northing 10000000 (the hemisphere is not
// returned: the caller knows the sign of the latitude). Outside the grid the
// zone is 0 and the point is still projected, about the meridian 0.
void LatLongToUTM(double latitude, double longitude, TGeoEllipsoid ellipsoid, int32_t& zone,
                  double& easting, double& northing);
// The same in a given zone, whether or not it contains the point (a map that
// crosses a zone edge keeps the grid of one zone); a zone outside 1..60
// projects about the meridian 0.
void LatLongToUTM(double latitude, double longitude, int32_t zone, TGeoEllipsoid ellipsoid,
                  double& easting, double& northing);
// The inverse: latitude and longitude in degrees of a UTM position; a zone
// outside 1..60 projects about the meridian 0.
void UTMToLatLong(double easting, double northing, int32_t zone, bool southernHemisphere,
                  TGeoEllipsoid ellipsoid, double& latitude, double& longitude);

}  // namespace Zop_geobasics
