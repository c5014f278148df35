// Zop_geoexchange: calibrated maps and geographic items in the formats of
// other GIS programs.
//
// Calibrations: world files, GDAL virtual rasters with ground control
// points, and QGIS georeferencer .points files (export and import).
#pragma once

#include "geoexchange/calibration/calibsrs.h"
#include "geoexchange/calibration/gdalvrt.h"
#include "geoexchange/calibration/groundcontrol.h"
#include "geoexchange/calibration/imagelayout.h"
#include "geoexchange/calibration/qgispoints.h"
#include "geoexchange/calibration/worldfile.h"
