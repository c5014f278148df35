// What the map control keeps beside its calibration: the file the
// calibration was last set from, and the last removed calibration point of
// each kind, so that it can be restored (the undo state of the editing
// functions in calibedit.h).
#pragma once

#include <string>

#include "geomap/calibration/calibedit.h"

namespace Zop_geomap {

struct TCalibHistory {
  std::string FCalDatName;  // calibration file name
  TCalibUndo FUndo;         // last removed points and whether they may be restored
};

}  // namespace Zop_geomap
