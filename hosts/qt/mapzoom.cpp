#include "hosts/qt/mapzoom.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zop_qt {

void ZoomAbout(Zop_geomap::DEreVuv& map, Zop_platform::TPoint pixel, double factor) {
  if (map.MapImgWidth() <= 0 || !(factor > 0) || !std::isfinite(factor)) return;
  const double mag = map.Magnification();
  const double next = std::clamp(mag * factor, std::min(MinZoomMagnification, mag), std::max(MaxZoomMagnification, mag));
  // The exact map-image position under the pixel, before and after.
  const double mapX = map.TopLeft().X + pixel.X / mag, mapY = map.TopLeft().Y + pixel.Y / mag;
  const auto whole = [](double v) {
    constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(std::nearbyint(v), lo, hi));
  };
  {
    // One paint for both changes; a caller's own suppression stays.
    const Zop_geomap::TPaintBatch batch(map);
    map.SetMagnification(next);
    map.SetTopLeft(Zop_platform::Point(whole(mapX - pixel.X / next), whole(mapY - pixel.Y / next)));
    if (map.ConfinePanToMapImage()) map.PanMapToFillWindow();
  }
  map.DoZoomPanEvent();
}

}  // namespace Zop_qt
