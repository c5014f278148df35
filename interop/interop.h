// Zop_interop: calibrated maps and geographic items in the formats of
// other GIS programs.
//
// Calibrations: world files, GDAL virtual rasters with ground control
// points, and QGIS georeferencer .points files (export and import).
// Databases: GeoPackage and GeoJSON (export and import).
// Landmarks: GPX waypoints and GeoJSON points (export and import).
#pragma once

#include "interop/calibration/calibsrs.h"
#include "interop/calibration/gdalvrt.h"
#include "interop/calibration/groundcontrol.h"
#include "interop/calibration/imagelayout.h"
#include "interop/calibration/qgispoints.h"
#include "interop/calibration/worldfile.h"
#include "interop/db/dbexchange.h"
#include "interop/landmarks/lmexchange.h"
#include "interop/landmarks/lmimport.h"
