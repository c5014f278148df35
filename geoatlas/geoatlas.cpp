/*
 * TGeoAtlas builds its command panel, two mode buttons, selector and map control in the
 * constructor, and routes the map control's events through lambdas that capture the atlas to its
 * private handlers. Registered maps occupy FRegMaps[0 .. FNumRegMaps-1] behind 1-based public
 * indices, and FCurrentMapIdx (0 for none) is mirrored in the selector as item FCurrentMapIdx-1 by
 * RebuildSelector and ShowCurrentInSelector after each change. Every load goes through LoadMap,
 * which checks the calibration before the control reads it and restores the index when the load
 * fails or raises. Zooming picks a map over the used part of the shelf and centres the clicked
 * place on it, and outlines of the other maps are drawn once the control has rendered its data.
 */
#include "geoatlas/geoatlas.h"

#include <algorithm>
#include <utility>

#include "geomap/calibration/calfile.h"
#include "platform/controls/resources.h"
#include "platform/graphics/canvas.h"
#include "platform/io/fileutil.h"

namespace Zop_geoatlas {

using Zop_platform::TMouseButton;
using Zop_platform::TShiftState;

namespace {

// The second button starts at 3 + 26 + 3 = 32, and the selector at 32 + 26 + 10 = 68.
constexpr int32_t ButtonSize = 26;
// Both buttons share this group index, so pressing one releases the other and FSBZoom->Down()
// alone tells the mode.
constexpr int32_t ButtonGroup = 999;

// The button is owned by `owner` but shown on the panel; its bitmap holds a normal and a disabled
// glyph side by side, hence two glyphs.
Zop_platform::TSpeedButton* NewButton(Zop_platform::TComponent* owner, Zop_platform::TPanel* panel, int32_t left,
                                      const char* glyph) {
  auto* b = new Zop_platform::TSpeedButton(owner);
  b->SetParent(panel);
  b->SetBounds(left, 3, ButtonSize, ButtonSize);
  b->SetFlat(true);
  b->SetGroupIndex(ButtonGroup);
  Zop_platform::TBitmap bmp;
  Zop_platform::LoadBitmapResource(glyph, bmp);
  b->SetGlyph(bmp);
  b->SetNumGlyphs(2);
  return b;
}

}  // namespace

TGeoAtlas::TGeoAtlas(Zop_platform::TComponent* AOwner) : TCustomControl(AOwner) {
  // The cursor resources loaded just below must exist first; repeated calls register nothing
  // again.
  RegisterAtlasResources();
  Zop_platform::Screen().SetCursors(crGeoZoom, Zop_platform::LoadCursorResource("CURGEOZOOM"));
  Zop_platform::Screen().SetCursors(crGeoHand, Zop_platform::LoadCursorResource("CURGEOHAND"));
  SetBounds(100, 50, 480, 320);

  FCPanel = new Zop_platform::TPanel(this);
  FCPanel->SetParent(this);
  FCPanel->SetCaption("");
  FCPanel->SetHeight(33);
  FCPanel->SetAlign(Zop_platform::alTop);

  FSBPoint = NewButton(this, FCPanel, 3, "POINTR");
  FSBZoom = NewButton(this, FCPanel, 3 + ButtonSize + 3, "ZOOMIN");
  FSBPoint->SetDown(true);
  FSBPoint->OnClick = [this](Zop_platform::TObject*) { ButtonClick(false); };
  FSBZoom->OnClick = [this](Zop_platform::TObject*) { ButtonClick(true); };

  FCboxMaps = new Zop_platform::TComboBox(this);
  FCboxMaps->SetParent(FCPanel);
  FCboxMaps->SetStyle(Zop_platform::csDropDownList);
  FCboxMaps->SetBounds(FSBZoom->Left() + ButtonSize + 10, 5, 300, FCboxMaps->Height());
  FCboxMaps->OnChange = [this](Zop_platform::TObject*) { SelectorChange(); };

  FGeoMap = new DEreVuv(this);
  FGeoMap->SetParent(this);
  FGeoMap->SetAlign(Zop_platform::alClient);
  FGeoMap->SetAllowPan(true);
  // The atlas starts in pointer mode, so the hand cursor and panning match the pointer button
  // being down.
  SetCursor(Zop_platform::crHandPoint);
  FGeoMap->OnMouseDown = [this](Zop_platform::TObject*, TMouseButton b, TShiftState s, int32_t x, int32_t y) {
    MapMouseDown(b, s, x, y);
  };
  FGeoMap->OnMouseUp = [this](Zop_platform::TObject*, TMouseButton b, TShiftState s, int32_t x, int32_t y) {
    if (OnMouseUp) OnMouseUp(this, b, s, x, y);
  };
  FGeoMap->OnMouseMove = [this](Zop_platform::TObject*, TShiftState s, int32_t x, int32_t y) {
    if (OnMouseMove) OnMouseMove(this, s, x, y);
  };
  FGeoMap->OnClick = [this](Zop_platform::TObject*) {
    if (OnClick) OnClick(this);
  };
  FGeoMap->OnDblClick = [this](Zop_platform::TObject*) {
    if (OnDblClick) OnDblClick(this);
  };
  FGeoMap->OnDataRendered = [this](Zop_platform::TObject*, Zop_platform::TCanvas& c) { DrawOutlines(c); };
  FGeoMap->OnMapImageRequest = [this](Zop_platform::TObject*, std::string& name) { MapImageRequest(name); };
}

TGeoAtlas::~TGeoAtlas() {
  // The children would otherwise outlive this part of the atlas (the
  // owner deletes them later) with handlers that reach into it.
  SetComponentStateFlag(Zop_platform::csDestroying, true);
  for (Zop_platform::TComponent* c : std::initializer_list<Zop_platform::TComponent*>{
           FGeoMap, FSBZoom, FSBPoint, FCboxMaps, FCPanel})
    delete c;
}

void TGeoAtlas::CreateWnd() {
  TCustomControl::CreateWnd();
  // The empty message is set only after the base class has created the window.
  FGeoMap->SetEmptyMsg("TGeoAtlas: Empty");
}

// ---------------------------------------------------------------------------
// The shelf

bool TGeoAtlas::RegisterMap(const std::string& MapFName) {
  Zop_geomap::TCalibData data;
  Zop_geomap::TCalibModel model = Zop_geomap::cmUndefined;
  // The file is parsed before any state is touched, so a false return or a raise leaves the shelf
  // unchanged.
  if (!Zop_geomap::ParseCalibData(MapFName, "", data, model)) return false;
  const std::string key = MapFileKey(MapFName);
  const auto used = FRegMaps.begin() + FNumRegMaps;
  // Only used entries are searched; when none matches, `entry` equals `used`, the first free slot:
  // with 3 maps the new one goes to FRegMaps[3], entry 4.
  const auto entry =
      std::find_if(FRegMaps.begin(), used, [&](const TMapDefinition& m) { return MapFileKey(m.MapFName) == key; });
  if (entry == used) {
    // Without this return a full shelf would write past the array's end.
    if (FNumRegMaps == MaxRegMaps) return false;
    ++FNumRegMaps;
  }
  *entry = TMapDefinition{MapFName, data.Caption, data.Resolution, data.Corners};
  RebuildSelector();
  // A new entry changes the outlines the current map shows.
  FGeoMap->Refresh();
  return true;
}

void TGeoAtlas::UnregisterMap(int32_t index) {
  if (index < 1 || index > FNumRegMaps) return;
  // Shifts entries index+1 .. N down one slot: removing entry 2 of 4 moves storage [2] and [3] to
  // [1] and [2]; the vacated last slot is then reset to an empty definition.
  std::move(FRegMaps.begin() + index, FRegMaps.begin() + FNumRegMaps, FRegMaps.begin() + index - 1);
  FRegMaps[static_cast<size_t>(FNumRegMaps - 1)] = TMapDefinition{};
  --FNumRegMaps;
  const bool removedCurrent = index == FCurrentMapIdx;
  // The current index follows its map: with map 4 current and map 2 removed, it becomes 3.
  if (FCurrentMapIdx > index) --FCurrentMapIdx;
  if (removedCurrent) FCurrentMapIdx = 0;
  RebuildSelector();
  if (!removedCurrent) {
    FGeoMap->Refresh();
    return;
  }
  // The map control must not go on showing a map that is no longer on the
  // shelf.
  try {
    // `index` now names the map that moved into the removed place; above FNumRegMaps the last map
    // was removed. LoadMap restores FCurrentMapIdx to 0 here on failure.
    if (index > FNumRegMaps || !SelectMap(index)) FGeoMap->Clear();
  } catch (...) {
    FGeoMap->Clear();
    throw;
  }
}

bool TGeoAtlas::LoadMap(int32_t index) {
  // No range check here; SelectMap and SelectorChange check before calling.
  const std::string& file = FRegMaps[static_cast<size_t>(index - 1)].MapFName;
  const int32_t previous = FCurrentMapIdx;
  bool found = false;
  try {
    // The control keeps what it read of a damaged calibration (beside the
    // image it showed): such a file is found out before the control reads.
    Zop_geomap::TCalFileContent probe;
    // The calibration is parsed into a throwaway copy first, so a damaged file raises before the
    // control is touched.
    if (Zop_geomap::LoadCalDataFromXMLFile(file, "", FGeoMap->Name(), probe)) {
      // Set before the control loads, so MapImageRequest, asked during the load, looks beside this
      // map's calibration.
      FCurrentMapIdx = index;
      found = FGeoMap->LoadCalDataFromXML(file, "");
    }
  } catch (...) {
    // The control refuses an image before it changes anything, so it still
    // shows the previous map; so do the index and the selector.
    FCurrentMapIdx = previous;
    ShowCurrentInSelector();
    throw;
  }
  if (!found) FCurrentMapIdx = previous;
  ShowCurrentInSelector();
  return found;
}

bool TGeoAtlas::SelectMap(int32_t Index) {
  if (Index < 1 || Index > FNumRegMaps) return false;
  return LoadMap(Index);
}

void TGeoAtlas::RebuildSelector() {
  Zop_platform::TStrings& items = FCboxMaps->Items();
  items.Clear();
  for (int32_t i = 0; i < FNumRegMaps; ++i) {
    const TMapDefinition& m = FRegMaps[static_cast<size_t>(i)];
    items.Add(m.Caption.empty() ? m.MapFName : m.Caption);
  }
  ShowCurrentInSelector();
}

// With no current map this is -1, which clears the selection.
void TGeoAtlas::ShowCurrentInSelector() { FCboxMaps->SetItemIndex(FCurrentMapIdx - 1); }

void TGeoAtlas::SelectorChange() {
  // A cleared selection (ItemIndex -1) gives 0 and is ignored.
  const int32_t chosen = FCboxMaps->ItemIndex() + 1;
  if (chosen < 1 || chosen > FNumRegMaps) return;
  // A map that does not load leaves the selector on the map still shown.
  if (!LoadMap(chosen)) return;
  if (OnCBoxMapsChange) OnCBoxMapsChange(this);
}

TMapDefinition TGeoAtlas::GetMapDef(int32_t ix) const {
  // Slots above FNumRegMaps hold empty definitions, because UnregisterMap resets the slot it
  // vacates.
  if (ix < 1 || ix > MaxRegMaps) return {};
  return FRegMaps[static_cast<size_t>(ix - 1)];
}

// ---------------------------------------------------------------------------
// Zooming

bool TGeoAtlas::ZoomTo(int32_t index, double lat, double lon) {
  if (index == 0 || !SelectMap(index)) return false;
  // Centring happens only after the new map has loaded.
  FGeoMap->BringLocationToCenter(lat, lon);
  return true;
}

bool TGeoAtlas::ZoomIn(double CurrentLat, double CurrentLong, double CurrentResolution) {
  // The span covers only registered entries, never the empty slots behind them.
  const std::span<const TMapDefinition> shelf(FRegMaps.data(), static_cast<size_t>(FNumRegMaps));
  return ZoomTo(ChooseZoomInMap(shelf, CurrentLat, CurrentLong, CurrentResolution, FMinResDiff), CurrentLat,
                CurrentLong);
}

bool TGeoAtlas::ZoomOut(double CurrentLat, double CurrentLong, double CurrentResolution) {
  const std::span<const TMapDefinition> shelf(FRegMaps.data(), static_cast<size_t>(FNumRegMaps));
  return ZoomTo(ChooseZoomOutMap(shelf, CurrentLat, CurrentLong, CurrentResolution), CurrentLat, CurrentLong);
}

// ---------------------------------------------------------------------------
// Events of the map control and the panel

void TGeoAtlas::MapMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
  // In pointer mode the user's handler is all; panning is left to the map control.
  if (!FSBZoom->Down()) return;
  // A click where the calibration gives no position (or on a map without
  // calibration) has nowhere to zoom to.
  bool validLat = false, validLong = false;
  const double lat = FGeoMap->CalcLatitude(FGeoMap->LastClickPosX(), FGeoMap->LastClickPosY(), validLat);
  const double lon = FGeoMap->CalcLongitude(FGeoMap->LastClickPosX(), FGeoMap->LastClickPosY(), validLong);
  if (!validLat || !validLong) return;
  // The resolution is read from the current map before a zoom replaces it.
  const double resolution = FGeoMap->CalibData().Resolution;
  if (Button == Zop_platform::mbLeft)
    ZoomIn(lat, lon, resolution);
  else
    ZoomOut(lat, lon, resolution);
}

void TGeoAtlas::ButtonClick(bool zoomButton) {
  // Both buttons call this; the mode comes from the zoom button's Down state, not from which
  // button was clicked.
  if (FSBZoom->Down()) {
    SetCursor(crGeoZoom);
    FGeoMap->SetAllowPan(false);
  } else {
    SetCursor(Zop_platform::crHandPoint);
    FGeoMap->SetAllowPan(true);
  }
  if (OnClick) OnClick(this);
  const TNotifyEvent& event = zoomButton ? OnZoomButClick : OnPointerButClick;
  if (event) event(this);
}

void TGeoAtlas::MapImageRequest(std::string& FileName) const {
  // With no current map, the control's name is left as it is.
  if (FCurrentMapIdx == 0) return;
  // Images lie beside their calibration files, wherever the calibration
  // says they were when it was written. A name that is found only as
  // given (not beside the calibration) is left alone.
  const std::string beside =
      Zop_platform::ExtractFilePath(FRegMaps[static_cast<size_t>(FCurrentMapIdx - 1)].MapFName) +
      Zop_platform::ExtractFileName(FileName);
  // A calibration /maps/x.xml and a requested /old/a.png give /maps/a.png; found in any letter
  // case, that file is used, otherwise the given name stays when it exists, and the name beside
  // the calibration is used when neither exists.
  if (const std::string found = Zop_platform::FindFileIgnoringCase(beside); !found.empty())
    FileName = found;
  else if (Zop_platform::FindFileIgnoringCase(FileName).empty())
    FileName = beside;
}

void TGeoAtlas::SetMapOLColor(TColor Value) {
  FMapOLColor = Value;
  FGeoMap->Refresh();
}

void TGeoAtlas::SetMapOLVisible(bool Value) {
  FMapOLVisible = Value;
  FGeoMap->Refresh();
}

void TGeoAtlas::DrawOutlines(Zop_platform::TCanvas& Canvas) const {
  if (!FMapOLVisible) return;
  Zop_platform::TPen& pen = Canvas.Pen();
  // The pen is saved and restored afterwards, so the control's later drawing is unchanged.
  const Zop_platform::TColor oldColor = pen.Color();
  const int32_t oldWidth = pen.Width();
  const Zop_platform::TPenStyle oldStyle = pen.Style();
  pen.SetColor(FMapOLColor);
  pen.SetWidth(1);
  pen.SetStyle(Zop_platform::psSolid);
  using Zop_geomap::TCorners;
  // Top right comes first and last, closing the outline.
  constexpr TCorners order[] = {Zop_geomap::gcoTopRight, Zop_geomap::gcoTopLeft, Zop_geomap::gcoBottomLeft,
                                Zop_geomap::gcoBottomRight, Zop_geomap::gcoTopRight};
  for (int32_t i = 1; i <= FNumRegMaps; ++i) {
    if (i == FCurrentMapIdx) continue;
    const TMapDefinition& m = FRegMaps[static_cast<size_t>(i - 1)];
    // Control pixels of the view at its magnification; a corner without a
    // pixel is skipped, and the outline goes on from the last one drawn.
    bool started = false;
    for (const TCorners corner : order) {
      int32_t x = 0, y = 0;
      // Corners give map image pixels, which are converted to control pixels at the current
      // magnification.
      if (!FGeoMap->CalcPixelCoords(m.Corners[corner].Latit, m.Corners[corner].Longit, x, y)) continue;
      const Zop_platform::TPoint p = FGeoMap->MapImageToControl({x, y});
      // When only one corner converts, the outline is just a MoveTo and nothing is drawn.
      if (started) {
        Canvas.LineTo(p.X, p.Y);
      } else {
        Canvas.MoveTo(p.X, p.Y);
        started = true;
      }
    }
  }
  pen.SetColor(oldColor);
  pen.SetWidth(oldWidth);
  pen.SetStyle(oldStyle);
}

}  // namespace Zop_geoatlas
