// Zop_geobasics: geodetic computation on 61 catalogued reference ellipsoids.
// Ellipsoid parameters, Transverse Mercator and UTM, UPS, geographic <->
// Earth-centred conversion, the Helmert datum shift over 271 datums, and the
// country table. Angles are decimal degrees (north and east positive) except
// at the Transverse Mercator level, which works in radians; lengths are
// metres. Each conversion has an array form for blocks of points (batch.h).
// Everything is stateless and safe to call from any thread.
#pragma once

#include "geobasics/batch.h"
#include "geobasics/cartesian.h"
#include "geobasics/countries.h"
#include "geobasics/datums.h"
#include "geobasics/ellipsoids.h"
#include "geobasics/errors.h"
#include "geobasics/polar_stereographic.h"
#include "geobasics/transverse_mercator.h"
