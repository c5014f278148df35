// Zop_geomap: the calibrated raster-map control and everything it works
// with — calibration records and the calibration logic with its
// least-squares solver and the scanners of the file texts, landmark records,
// the landmark list, landmark files read and written without a control,
// symbol drawing, the render of a map as a scene (RenderMap, no control
// needed), and the map control DEreVuv with its types and events.
#pragma once

#include "geomap/calibration/calfile.h"
#include "geomap/calibration/calibedit.h"
#include "geomap/calibration/calibrecords.h"
#include "geomap/calibration/calibration.h"
#include "geomap/calibration/generated.h"
#include "geomap/calibration/svd.h"
#include "geomap/calibration/tagscan.h"
#include "geomap/control/erevuv.h"
#include "geomap/calibration/geomaperror.h"
#include "geomap/control/mapcontroltypes.h"
#include "geomap/control/paintbatch.h"
#include "geomap/control/pixellimit.h"
#include "geomap/landmarks/landmarklist.h"
#include "geomap/landmarks/landmarkrecords.h"
#include "geomap/landmarks/lmfile.h"
#include "geomap/landmarks/symbolfile.h"
#include "geomap/landmarks/symbolrepository.h"
#include "geomap/landmarks/symbols.h"
#include "geomap/render/mapscene.h"
