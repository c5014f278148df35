// What the map control keeps beside its calibration: the file the
// calibration was last set from, and the last removed calibration point,
// so that it can be restored.
#pragma once

#include <string>

#include "geomap/calibration/calibrecords.h"

namespace Zop_geomap {

struct TCalibHistory {
  std::string FCalDatName;  // calibration file name
  TCalQuad FBiQuadOops;     // last removed calibration point
  TCalibLine FParaIpOops;   // line of the last removed graticule point
  bool FRestoreBiQuadOK = false;
  bool FRestoreParaIpOK = false;
};

}  // namespace Zop_geomap
