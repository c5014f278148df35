/*
 * Picks, from a list of registered maps, the map to switch to when zooming in or out at a
 * position, and builds the lower-case key a map file is registered under. Both choosers scan the
 * whole list once, keep the best resolution found so far, and return its index plus one, so that 0
 * means no map.
 */
#include "geoatlas/mapshelf.h"

#include "geomap/calibration/calibration.h"
#include "platform/io/ascii.h"

namespace Zop_geoatlas {

std::string MapFileKey(const std::string& mapFName) { return Zop_platform::LowerCaseAscii(mapFName); }

int32_t ChooseZoomInMap(std::span<const TMapDefinition> maps, double lat, double lon, double currentRes,
                        double minResDiff) {
  // A percentage becomes a fraction: minResDiff 10 means the map must be more than 10% finer, e.g.
  // below 9 m/px from 10 m/px.
  const double minGain = minResDiff / 100.0;
  double best = 0.0;
  int32_t chosen = 0;
  for (size_t i = 0; i < maps.size(); ++i) {
    const TMapDefinition& m = maps[i];
    // The cheap tests first: most maps of a shelf fail on resolution.
    if (!(m.Resolution > best) || !((currentRes - m.Resolution) / currentRes > minGain)) continue;
    if (!Zop_geomap::PositionInMap(lat, lon, m.Corners)) continue;
    best = m.Resolution;
    chosen = static_cast<int32_t>(i) + 1;
  }
  return chosen;
}

int32_t ChooseZoomOutMap(std::span<const TMapDefinition> maps, double lat, double lon, double currentRes) {
  double best = 1e10;
  int32_t chosen = 0;
  for (size_t i = 0; i < maps.size(); ++i) {
    const TMapDefinition& m = maps[i];
    if (!(m.Resolution < best) || !(m.Resolution > currentRes)) continue;
    if (!Zop_geomap::PositionInMap(lat, lon, m.Corners)) continue;
    best = m.Resolution;
    chosen = static_cast<int32_t>(i) + 1;
  }
  return chosen;
}

}  // namespace Zop_geoatlas
