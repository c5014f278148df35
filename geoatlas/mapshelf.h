// The shelf of registered maps and the choice of the map to zoom to.
//
// The atlas knows each registered map by its calibration file, caption,
// resolution and geographic corners, read once at registration; choosing
// a map for a position and a resolution needs nothing else, so it is done
// here without a map control.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "geomap/calibration/calibrecords.h"

namespace Zop_geoatlas {

using Zop_geomap::TCornerArray;

// One registered map.
struct TMapDefinition {
  std::string MapFName;     // calibration file name, as given at registration
  std::string Caption;      // the calibration's caption
  double Resolution = 0.0;  // metres per pixel
  TCornerArray Corners{};   // gcoTopLeft, gcoBottomLeft, gcoBottomRight, gcoTopRight
  friend bool operator==(const TMapDefinition&, const TMapDefinition&) = default;
};

// The most maps an atlas holds.
inline constexpr int32_t MaxRegMaps = 200;

// The key under which a calibration file is registered: its name in lower
// case (ASCII letters only), so that "Maps/Wien.xml" and "maps/wien.xml"
// are one entry while the file is still opened by the name as given.
std::string MapFileKey(const std::string& mapFName);

// The map to zoom in to: among the maps that contain the position strictly
// inside their corners and gain more than minResDiff percent of resolution,
//   (currentRes - map.Resolution) / currentRes > minResDiff / 100,
// the coarsest one (largest Resolution; a resolution of 0 or less is never
// chosen; on a tie the first in the list). 1-based index into `maps`, 0
// when no map qualifies.
int32_t ChooseZoomInMap(std::span<const TMapDefinition> maps, double lat, double lon, double currentRes,
                        double minResDiff);

// The map to zoom out to: among the maps that contain the position and are
// coarser than currentRes, the finest one (smallest Resolution, below
// 1e10; on a tie the first in the list). 1-based, 0 when none.
int32_t ChooseZoomOutMap(std::span<const TMapDefinition> maps, double lat, double lon, double currentRes);

}  // namespace Zop_geoatlas
