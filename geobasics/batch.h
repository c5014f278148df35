// Array forms of the conversions, for millions of points: one call converts
// a whole block, several points at a time in the vector registers of the
// processor (the widest kind the running machine has: SSE4, AVX2 or
// AVX-512, chosen at run time).
//
// Every result is the scalar form's result for the same point: the vector
// code performs the same operations in the same order (no fused
// multiply-adds, the same sine and cosine polynomial), and the points the
// scalar forms treat specially (angles beyond 4 radians, NaNs, a point on
// the polar axis) are handed to the scalar form itself. So the "not valid"
// answers (zone 0, the HelmertTransform status codes) are the same too.
//
// All spans of one call have the same length, else EZOPGeoBasicsError
// ("<function>: spans of different lengths"). Outputs must not overlap the
// inputs.
#pragma once

#include <cstdint>
#include <span>

#include "geobasics/ellipsoids.h"

namespace Zop_geobasics {

// LatLongToUTM for each point: the zone that contains it (0 outside the
// grid, the point then projected about the meridian 0), easting, northing.
void LatLongToUTM(std::span<const double> latitude, std::span<const double> longitude,
                  TGeoEllipsoid ellipsoid, std::span<int32_t> zone, std::span<double> easting,
                  std::span<double> northing);
// All points in one given zone (the fixed-zone LatLongToUTM).
void LatLongToUTM(std::span<const double> latitude, std::span<const double> longitude, int32_t zone,
                  TGeoEllipsoid ellipsoid, std::span<double> easting, std::span<double> northing);

// UTMToLatLong for each point with its own zone and hemisphere.
void UTMToLatLong(std::span<const double> easting, std::span<const double> northing,
                  std::span<const int32_t> zone, std::span<const bool> southernHemisphere,
                  TGeoEllipsoid ellipsoid, std::span<double> latitude, std::span<double> longitude);
// All points in one zone and hemisphere.
void UTMToLatLong(std::span<const double> easting, std::span<const double> northing, int32_t zone,
                  bool southernHemisphere, TGeoEllipsoid ellipsoid, std::span<double> latitude,
                  std::span<double> longitude);

void GeoToCartesian(std::span<const double> latitude, std::span<const double> longitude,
                    std::span<const double> height, TGeoEllipsoid ellipsoid, std::span<double> X,
                    std::span<double> Y, std::span<double> Z);

void CartesianToGeo(std::span<const double> X, std::span<const double> Y, std::span<const double> Z,
                    TGeoEllipsoid ellipsoid, std::span<double> latitude, std::span<double> longitude,
                    std::span<double> height);

// HelmertTransform for each point, its status in `status` (the scalar
// form's code for that point). With an invalid datum number the outputs are
// left as they were.
void HelmertTransform(int32_t sourceDatum, std::span<const double> latitude,
                      std::span<const double> longitude, std::span<const double> height,
                      int32_t targetDatum, std::span<double> targetLatitude,
                      std::span<double> targetLongitude, std::span<double> targetHeight,
                      std::span<int32_t> status);

}  // namespace Zop_geobasics
