// The spatial reference of a calibration's coordinates, as other GIS
// programs name it. Point-based and graticule models hold latitudes and
// longitudes in degrees on WGS 84 (EPSG:4326); the UTM model holds
// northings and eastings in metres of one zone and hemisphere on the
// calibration's ellipsoid: EPSG:326zz (north) or EPSG:327zz (south) on
// WGS 84, a WKT or PROJ definition of its own on any other ellipsoid.
#pragma once

#include <cstdint>
#include <string>

#include "geobasics/ellipsoids.h"

namespace Zop_geomap {
class TMapCalibration;
}

namespace Zop_interop {

struct TCalibSRS {
  bool UTM = false;  // false: degrees on WGS 84
  int32_t Zone = 0;  // 1..60 when UTM
  bool South = false;
  Zop_geobasics::TGeoEllipsoid Ellipsoid = Zop_geobasics::gelWGS84;
  friend bool operator==(const TCalibSRS&, const TCalibSRS&) = default;
};

// The reference of the calibration's points and transforms. EZOPGeoMapError
// for a UTM calibration whose zone is not 1..60.
TCalibSRS CalibrationSRS(const Zop_geomap::TMapCalibration& cal);

// The EPSG code (4326, 326zz, 327zz); 0 for UTM on another ellipsoid.
int32_t SRSEpsgCode(const TCalibSRS& srs);

// OGC WKT (version 1, as GDAL writes it) with the EPSG authority where
// there is one. Axis order: latitude, longitude for degrees (so data in
// longitude, latitude order needs the axis mapping 2,1), easting, northing
// for UTM.
std::string SRSWkt(const TCalibSRS& srs);

// "EPSG:nnnn", or a PROJ string for UTM on another ellipsoid.
std::string SRSName(const TCalibSRS& srs);

// The reference named by `text`: an EPSG code ("EPSG:32633"), a WKT 1 or
// WKT 2 definition whose outermost identifier is EPSG 4326, 326zz or 327zz,
// or a WKT "UTM zone ZZN"/"UTM zone ZZS" definition on an ellipsoid of the
// catalogue (as SRSWkt writes for other ellipsoids). Empty text is
// EPSG:4326. EZOPGeoMapError for anything else.
TCalibSRS SRSFromText(const std::string& text);

}  // namespace Zop_interop
