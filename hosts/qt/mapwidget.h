// Widgets that come with their control: MapWidget holds a map control
// (DEreVuv), AtlasWidget an atlas (TGeoAtlas). Both are ControlWidgets
// (controlwidget.h); the wheel zooms the map about the pointer (mapzoom.h)
// and stores the view in the zoom history. Their maps take images up to
// MachineSizedMapPixelLimit() pixels (pixellimit.h).
#pragma once

#include <memory>

#include "geoatlas/geoatlas.h"
#include "geomap/geomap.h"
#include "hosts/qt/controlwidget.h"

namespace Zop_qt {

class MapWidget : public ControlWidget {
 public:
  explicit MapWidget(QWidget* parent = nullptr);
  ~MapWidget() override;

  Zop_geomap::DEreVuv& Map() const { return *FMap; }

 private:
  std::unique_ptr<Zop_geomap::DEreVuv> FMap;
};

class AtlasWidget : public ControlWidget {
 public:
  explicit AtlasWidget(QWidget* parent = nullptr);
  ~AtlasWidget() override;

  Zop_geoatlas::TGeoAtlas& Atlas() const { return *FAtlas; }
  Zop_geomap::DEreVuv& Map() const { return FAtlas->CurrentMap(); }

 private:
  std::unique_ptr<Zop_geoatlas::TGeoAtlas> FAtlas;
};

// Makes the wheel over `map` zoom about the pointer (OnMouseWheel).
void ZoomWithWheel(Zop_geomap::DEreVuv& map);

}  // namespace Zop_qt
