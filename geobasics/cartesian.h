// Geographic <-> Earth-centred Cartesian coordinates on a catalogue
// ellipsoid. X points to latitude 0, longitude 0; Y to latitude 0,
// longitude 90 E; Z to the North Pole. Heights are ellipsoidal heights;
// everything is in metres and decimal degrees.
#pragma once

#include "geobasics/ellipsoids.h"

namespace Zop_geobasics {

void GeoToCartesian(double latitude, double longitude, double height, TGeoEllipsoid ellipsoid,
                    double& X, double& Y, double& Z);

// Bowring's closed form, no iteration: sub-millimetre for heights from the
// deep sea to well above the aircraft levels. A point on the polar axis
// (X = Y = 0) gives latitude +-90 (by the sign of Z, +90 for Z = 0) with
// longitude 0 and the height |Z| - b; the centre of the Earth thus gives
// latitude 90 and height -b, and a NaN Z a NaN latitude and height. On a
// sphere the latitude is the geocentric one. The longitude is in
// (-180, 180].
void CartesianToGeo(double X, double Y, double Z, TGeoEllipsoid ellipsoid, double& latitude,
                    double& longitude, double& height);

}  // namespace Zop_geobasics
