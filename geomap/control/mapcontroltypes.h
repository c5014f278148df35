// The small types of the map control DEreVuv: a zoom-stack entry and its
// event types (what overlay is drawn, TShowGrat, is the render's:
// geomap/render/mapstyle.h). An event is "assigned" when the std::function
// is non-empty; Sender is always the map control.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "geomap/landmarks/landmarkrecords.h"
#include "geomap/render/mapstyle.h"
#include "platform/core/object.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/geometry.h"

namespace Zop_geomap {

using Zop_platform::TObject;

// One view of the zoom history: the map-image pixel at the top-left of the
// control and the magnification. The all-zero entry marks an empty slot.
struct TgmZoomStackEntry {
  int32_t Left = 0;   // map-image pixel column at the control's left edge
  int32_t Top = 0;    // map-image pixel row at the control's top edge
  double MagF = 0.0;  // control pixels per map-image pixel
  friend bool operator==(const TgmZoomStackEntry&, const TgmZoomStackEntry&) = default;
};

// A stage of the render: Canvas is the canvas of the off-screen view.
using TRenderEvent = std::function<void(TObject* Sender, Zop_platform::TCanvas& Canvas)>;

// Before a landmark symbol is drawn at control pixel APoint; setting
// Handled to true suppresses the built-in drawing.
using TDrawLandMarkEvent = std::function<void(TObject* Sender, bool& Handled, Zop_platform::TCanvas& Canvas,
                                              Zop_platform::TPoint APoint, const TLandMark& LandMarkData)>;

// A landmark is about to be added or removed; Allowed comes preset to true,
// and setting it to false skips that landmark.
using TLandMarkActionEvent = std::function<void(TObject* Sender, bool& Allowed, TLandMarkAction Action,
                                                const TLandMark& LandMarkData)>;

// A map image is about to be loaded; the handler may replace the name of
// the file to load (the control keeps the name it was given).
using TMapImgRequestEvent = std::function<void(TObject* Sender, std::string& FileName)>;

// Draws map data onto a generated empty map of Wid x Hgt pixels spanning
// the given latitudes and longitudes. A free function suffices (no object
// is needed); any callable is accepted.
using TOnDrawMapDataEvent =
    std::function<void(TObject* Sender, Zop_platform::TCanvas& MapCanvas, double LatLow, double LongLow,
                       double LatHigh, double LongHigh, int32_t Wid, int32_t Hgt)>;

}  // namespace Zop_geomap
