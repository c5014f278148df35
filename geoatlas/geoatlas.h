// Zop_geoatlas: TGeoAtlas, a control that browses a shelf of up to 200
// calibrated maps.
//
// The atlas holds one map control (CurrentMap) below a command panel with
// a pointer button, a zoom button and a drop-down selector of the
// registered maps. Maps are registered by their calibration files; only
// the caption, resolution and corners are read then, and a map is loaded
// into the map control when it is selected (SelectMap, the selector, or a
// zoom).
//
// Modes: in pointer mode (the initial one) the mouse pans the map. In zoom
// mode a left click switches to the registered map that shows the clicked
// place at the next finer resolution, any other button to the next coarser
// one; the new map is centred on the clicked place. A click on a place the
// current calibration cannot convert does nothing.
//
// Outlines of the other registered maps are drawn over the current map.
//
// The current map (CurrentMapIdx), the selector's selection and the
// registered list always agree: the selector shows the current map, or
// nothing while no map is current.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "geoatlas/atlasresources.h"
#include "geoatlas/mapshelf.h"
#include "geomap/control/erevuv.h"
#include "platform/controls/control.h"
#include "platform/controls/stdctrls.h"

namespace Zop_geoatlas {

using Zop_geomap::DEreVuv;

class TGeoAtlas : public Zop_platform::TCustomControl {
 public:
  using TColor = Zop_platform::TColor;
  using TNotifyEvent = Zop_platform::TNotifyEvent;

  // A 480 x 320 control at (100, 50): the command panel (height 33, at the
  // top) holding the pointer button (down) at (3, 3), the zoom button at
  // (32, 3), both 26 x 26, flat, exclusive in group 999, and the selector
  // (drop-down list) at (68, 5), 300 wide; the map control fills the rest,
  // panning allowed. Registers the cursors 1000 (zoom) and 1001 (hand)
  // with the screen.
  explicit TGeoAtlas(Zop_platform::TComponent* AOwner);
  ~TGeoAtlas() override;

  // Reads the calibration file (ParseCalibData, the first calibration) and
  // registers its caption, resolution and corners; the file is opened by
  // the name as given and kept so. A file registered already (the same
  // name in any letter case) is updated in place. False, with nothing
  // changed, when the file cannot be opened or holds no calibration, and
  // for a new file when MaxRegMaps maps are registered; a damaged
  // calibration raises EZOPGeoMapError with nothing changed. The selector
  // is rebuilt; the current map stays.
  bool RegisterMap(const std::string& MapFName);
  // Removes map `index` (1-based; others are ignored); the maps above move
  // down. When it was the current map, the map that moves into its place
  // is loaded (when the last map was removed, or loading fails, the map
  // control is emptied and no map is current; a load that raises passes
  // its error on after that); otherwise the current map stays, under its
  // new index.
  void UnregisterMap(int32_t index);
  // Loads map `Index` into the map control (LoadCalDataFromXML, first
  // calibration, with its image) and shows it in the selector. True when
  // the calibration was found; false for an index out of range or a file
  // without calibration, the previous map then staying current. A damaged
  // calibration (EZOPGeoMapError) or an image the control refuses (over
  // the pixel limit, undecodable) raises, and leaves the previous map
  // current and shown: index, selector and map control as they were.
  bool SelectMap(int32_t Index);
  // Selects the coarsest map that contains the position and is finer than
  // CurrentResolution by more than MinResDiff percent (ChooseZoomInMap),
  // then centres the position on it. SelectMap's result; false, with
  // nothing changed, when no map qualifies.
  bool ZoomIn(double CurrentLat, double CurrentLong, double CurrentResolution);
  // Likewise with the finest map coarser than CurrentResolution
  // (ChooseZoomOutMap).
  bool ZoomOut(double CurrentLat, double CurrentLong, double CurrentResolution);

  // A copy of entry ix for 1 <= ix <= MaxRegMaps (empty above NumRegMaps),
  // an empty definition for any other ix.
  TMapDefinition GetMapDef(int32_t ix) const;
  TMapDefinition Maps(int32_t ix) const { return GetMapDef(ix); }
  int32_t NumRegMaps() const { return FNumRegMaps; }
  // The registered map shown in the map control, 0 for none.
  int32_t CurrentMapIdx() const { return FCurrentMapIdx; }

  DEreVuv& CurrentMap() const { return *FGeoMap; }
  Zop_platform::TPanel& CmdPanel() const { return *FCPanel; }
  Zop_platform::TSpeedButton& ZoomButton() const { return *FSBZoom; }
  Zop_platform::TSpeedButton& PointerButton() const { return *FSBPoint; }
  Zop_platform::TComboBox& MapSelector() const { return *FCboxMaps; }

  bool CmdPanelVisible() const { return GetCPnlVis(); }
  void SetCmdPanelVisible(bool Value) { SetCPnlVis(Value); }
  bool GetCPnlVis() const { return FCPanel->Visible(); }
  void SetCPnlVis(bool Value) { FCPanel->SetVisible(Value); }
  // Outline colour and visibility; each setter repaints the map control.
  TColor MapOutlineColor() const { return FMapOLColor; }
  void SetMapOutlineColor(TColor Value) { SetMapOLColor(Value); }
  void SetMapOLColor(TColor Value);
  bool MapOutlineVisible() const { return FMapOLVisible; }
  void SetMapOutlineVisible(bool Value) { SetMapOLVisible(Value); }
  void SetMapOLVisible(bool Value);
  // Least gain of resolution, in percent, for zooming in.
  double MinResDiff() const { return FMinResDiff; }
  void SetMinResDiff(double Value) { FMinResDiff = Value; }

  // After the zoom button's or the pointer button's click (and the atlas's
  // OnClick): Sender is the atlas.
  TNotifyEvent OnZoomButClick;
  TNotifyEvent OnPointerButClick;
  // After the user chose a map in the selector and it was loaded.
  TNotifyEvent OnCBoxMapsChange;
  // The atlas's OnMouseDown, OnMouseUp, OnMouseMove, OnClick and
  // OnDblClick carry the map control's mouse events, with the atlas as
  // Sender.

 protected:
  // Inherited, then the map control's EmptyMsg := "TGeoAtlas: Empty".
  void CreateWnd() override;

 private:
  void RebuildSelector();
  // Loads the calibration of map `index` into the map control; true when
  // found. FCurrentMapIdx names the map being loaded meanwhile (the image
  // request looks there) and afterwards the map the control shows, also
  // when the load raises.
  bool LoadMap(int32_t index);
  void ShowCurrentInSelector();
  void SelectorChange();
  void ButtonClick(bool zoomButton);
  void MapMouseDown(Zop_platform::TMouseButton Button, Zop_platform::TShiftState Shift, int32_t X, int32_t Y);
  void MapImageRequest(std::string& FileName) const;
  void DrawOutlines(Zop_platform::TCanvas& Canvas) const;
  bool ZoomTo(int32_t index, double lat, double lon);

  DEreVuv* FGeoMap = nullptr;
  Zop_platform::TPanel* FCPanel = nullptr;
  Zop_platform::TSpeedButton* FSBZoom = nullptr;
  Zop_platform::TSpeedButton* FSBPoint = nullptr;
  Zop_platform::TComboBox* FCboxMaps = nullptr;
  TColor FMapOLColor = 0xFF0000;  // blue
  bool FMapOLVisible = true;
  double FMinResDiff = 10.0;
  int32_t FNumRegMaps = 0;
  std::array<TMapDefinition, MaxRegMaps> FRegMaps{};  // 0-based storage of entries 1..MaxRegMaps
  int32_t FCurrentMapIdx = 0;
};

}  // namespace Zop_geoatlas
