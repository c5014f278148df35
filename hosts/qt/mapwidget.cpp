/*
 * Builds the two widgets that host a map control or an atlas, each owning its control through a
 * unique_ptr. Each widget names its control, caps image size with the machine-sized pixel limit
 * and makes the wheel zoom about the pointer.
 */
#include "hosts/qt/mapwidget.h"

#include <cmath>

#include "geomap/control/pixellimit.h"
#include "hosts/qt/mapzoom.h"

namespace Zop_qt {

void ZoomWithWheel(Zop_geomap::DEreVuv& map) {
  // The handler keeps a reference to map, so map must outlive it.
  map.OnMouseWheel = [&map](Zop_platform::TObject*, Zop_platform::TShiftState, int32_t delta,
                            Zop_platform::TPoint at, bool& handled) {
    // The factor is 1.25 raised to the notches turned. One WHEEL_DELTA gives 1.25, minus one gives
    // 0.8, and half a notch gives about 1.118.
    ZoomAbout(map, at, std::pow(WheelZoomFactor, static_cast<double>(delta) / Zop_platform::WHEEL_DELTA));
    // Every wheel step is pushed onto the history, whether or not the view changed.
    map.ZoomStateOnStack();
    handled = true;
  };
}

MapWidget::MapWidget(QWidget* parent)
    : ControlWidget(parent), FMap(std::make_unique<Zop_geomap::DEreVuv>(nullptr)) {
  FMap->SetName("map");
  // A widget shows scans on a desktop: the limit follows the machine.
  FMap->SetMaxMapPixels(Zop_geomap::MachineSizedMapPixelLimit());
  ZoomWithWheel(*FMap);
  Host(FMap.get());
}

// The control goes before the widget that shows it.
MapWidget::~MapWidget() { FMap.reset(); }

AtlasWidget::AtlasWidget(QWidget* parent)
    : ControlWidget(parent), FAtlas(std::make_unique<Zop_geoatlas::TGeoAtlas>(nullptr)) {
  FAtlas->SetName("atlas");
  FAtlas->CurrentMap().SetName("map");
  FAtlas->CurrentMap().SetMaxMapPixels(Zop_geomap::MachineSizedMapPixelLimit());
  ZoomWithWheel(FAtlas->CurrentMap());
  Host(FAtlas.get());
}

AtlasWidget::~AtlasWidget() { FAtlas.reset(); }

}  // namespace Zop_qt
