// The atlas's own bitmaps and cursors, drawn here rather than shipped as
// files:
//   "POINTR", "ZOOMIN", "ZOOM11"  40 x 20 bitmaps at 8 bits per pixel, two
//                                 20 x 20 glyphs side by side (up, disabled)
//   "CURGEOZOOM"                  32 x 32 monochrome magnifier, hot spot 6, 6
//   "CURGEOHAND"                  32 x 32 monochrome hand, hot spot 0, 0
#pragma once

#include "platform/controls/cursors.h"

namespace Zop_geoatlas {

// The screen cursor numbers under which the atlas registers its cursors.
inline constexpr Zop_platform::TCursor crGeoZoom = 1000;
inline constexpr Zop_platform::TCursor crGeoHand = 1001;

// Registers the resources above with the platform's resource table (once
// per process; later calls do nothing). Called by the atlas's constructor,
// so that the resources exist however the library is linked.
void RegisterAtlasResources();

}  // namespace Zop_geoatlas
