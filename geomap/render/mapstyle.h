// The look of a rendered map (the map control's style): colours, frame,
// the overlay and its spacings, the empty-map message, the scaling rule and
// the colours of the highlighted landmark. Colours are $00BBGGRR.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics/bitmap.h"
#include "support/drawing/drawframe.h"

namespace Zop_geomap {

// What is drawn over the map image (ShowGraticule). The UTM grid exists
// only for maps calibrated in the model cmUTM.
enum TShowGrat : uint8_t {
  sgNone = 0,              // nothing
  sgPoints = 1,            // the calibration points
  sgLines = 2,             // graticule lines
  sgPointsAndLines = 3,    // both
  sgUTMGrid = 4,           // the UTM grid
  sgPointsAndUTMGrid = 5   // the UTM grid and the calibration points
};

inline constexpr double MaxGratLineDist = 60.0;      // degrees
inline constexpr int32_t MaxUTMGridDist = 10000000;  // metres

struct TMapStyle {
  using TColor = Zop_platform::TColor;

  TColor FColorBakGnd = 0xC0C0C0;
  Zop_zopbase::TFrameStyle FFrameStyle = Zop_zopbase::fsLowered;
  TColor FFrameColor = 0x000000;  // colour of the empty-map message
  TColor FColorGratLine = 0xFF0000;
  TColor FColorGratPoints = 0x0000FF;
  TColor FColBlackLine = 0x000000;  // frame: dark line
  TColor FColGrayLine = 0x808080;   // frame: grey line
  TColor FColWhiteLine = 0xFFFFFF;  // frame: light line
  std::string FEmptyMsg = "GeoMap: empty";
  TShowGrat FShowGrat = sgNone;
  bool FAntiAlias = true;      // scale the image with averaging, else by picking pixels
  double FGratLineDist = 0.0;  // degrees, 0 = automatic; 0..MaxGratLineDist
  bool FGratLabels = false;    // label the graticule's lines at the view's edges
  int32_t FUTMGridDist = 0;    // metres, 0 = automatic; 0..MaxUTMGridDist
  TColor FHighLMColFG = 0xFF0000;
  TColor FHighLMColBG = 0x00FFFF;
  bool FHighLMTrans = false;
};

}  // namespace Zop_geomap
