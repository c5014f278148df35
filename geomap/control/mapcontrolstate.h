// TMapControlState: the state of the map control DEreVuv, its properties
// and its events. DEreVuv derives from it and adds the operations (files,
// rendering, mouse, calibration editing, landmarks); the properties live
// here so that the control's whole configuration reads in one place.
//
// The state is a few values, one per face, each in its own header:
// imagestate.h (the image, its size and scaled cache), viewstate.h,
// the render's mapstyle.h, mousestate.h (mouse state and trace), landmarkstore.h and
// calibhistory.h; the calibration itself is TMapCalibration. Setters that
// change the picture call the virtual Paint of the control at once.
//
// Two pixel spaces: map-image pixels (origin at the top-left of the
// full-resolution image, independent of zoom) and control pixels.
// TopLeft() is the map-image pixel shown at the control's top-left corner,
// Magnification() the number of control pixels per map-image pixel.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "geomap/calibration/calibration.h"
#include "geomap/calibration/calibrecords.h"
#include "geomap/control/calibhistory.h"
#include "geomap/control/imagestate.h"
#include "geomap/control/landmarkstore.h"
#include "geomap/control/mapcontroltypes.h"
#include "geomap/control/mousestate.h"
#include "geomap/render/mapstyle.h"
#include "geomap/control/viewstate.h"
#include "geomap/landmarks/landmarkrecords.h"
#include "platform/controls/control.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/geometry.h"
#include "platform/io/progress.h"
#include "support/zopbase.h"

namespace Zop_geomap {

class TMapControlState : public Zop_platform::TCustomControl {
 public:
  using TBitmap = Zop_platform::TBitmap;
  using TColor = Zop_platform::TColor;
  using TPoint = Zop_platform::TPoint;

  // ---- View geometry ------------------------------------------------------

  // Control pixel -> map-image pixel:
  //   (Round(X / Magnification) + TopLeft.X, Round(Y / Magnification) + TopLeft.Y).
  // Map-image pixel -> control pixel:
  //   (Round((X - TopLeft.X) * Magnification), Round((Y - TopLeft.Y) * Magnification)).
  // Round has halves to even; results beyond the 32-bit range saturate.
  TPoint ControlToMapImage(const TPoint& APoint) const;
  TPoint MapImageToControl(const TPoint& APoint) const;

  // Confines the view to the image: TopLeft.X is lowered to
  // Round(MapImgWidth - Width / Magnification) when beyond it, TopLeft.Y
  // alike, then negative coordinates become 0 (a view larger than the
  // image shows it at the top-left). No paint.
  void PanMapToFillWindow();

  // ---- Published properties ---------------------------------------------
  //
  // Inherited from the platform control (control.h): Align, Visible,
  // ShowHint, ParentShowHint, DragMode, DragCursor and PopupMenu, and the
  // events OnClick, OnDblClick, the mouse and wheel events, OnStartDrag,
  // OnDragOver, OnDragDrop, OnEndDrag, OnContextPopup, OnCanResize and
  // OnResize. With DragMode dmAutomatic a left press starts a drag of the
  // control instead of reaching the mouse modes.

  // True while MouseAction is 1 (pan in both directions). Setting it
  // selects mode 1 (true) or 0 (false); no paint.
  bool AllowPan() const { return FMouse.FMouseAction == Zop_zopbase::maPan; }
  void SetAllowPan(bool Value);
  // Scale the image with averaging (true) or by picking pixels. Averaging
  // centres every map-image pixel on the control pixel of the mapping above
  // (view pixels between two map pixels take their mean); picking gives
  // each view pixel the map pixel under its centre. Paints.
  bool AntiAlias() const { return FStyle.FAntiAlias; }
  void SetAntiAlias(bool Value);
  // The magnification below which the render draws the image from a copy
  // scaled once to the magnification (a 1:1 block copy per paint) instead
  // of stretching the full image on every paint. Clamped to [0, 2/3] (a NaN
  // is ignored); paints only while the magnification is below 2/3.
  double CacheMagLimit() const { return FImage.FCache.FCacheMagLimit; }
  void SetCacheMagLimit(double Value);
  // Colours; each setter paints.
  TColor ColorBackGnd() const { return FStyle.FColorBakGnd; }
  void SetColorBackGnd(TColor Value);
  TColor ColorGraticule() const { return FStyle.FColorGratLine; }
  void SetColorGraticule(TColor Value);
  TColor ColorCalibPoints() const { return FStyle.FColorGratPoints; }
  void SetColorCalibPoints(TColor Value);
  // The colour of the empty-map message.
  TColor ColorFrame() const { return FStyle.FFrameColor; }
  void SetColorFrame(TColor Value);
  // Panning keeps the image filling the window. Setting it true confines
  // the view at once (PanMapToFillWindow); no paint.
  bool ConfinePanToMapImage() const { return FView.FConfinePan; }
  void SetConfinePanToMapImage(bool Value);
  // The text shown while no map is loaded. Paints.
  const std::string& EmptyMsg() const { return FStyle.FEmptyMsg; }
  void SetEmptyMsg(const std::string& Value);
  // Paints when changed.
  Zop_zopbase::TFrameStyle FrameStyle() const { return FStyle.FFrameStyle; }
  void SetFrameStyle(Zop_zopbase::TFrameStyle Value);
  // Graticule spacing in degrees, 0 = automatic; clamped to [0, 60] (a NaN
  // is ignored). Paints.
  double GratLineDist() const { return FStyle.FGratLineDist; }
  void SetGratLineDist(double Value);
  // Labels of the graticule's parallels and meridians in degrees and
  // minutes where they enter the view (west and north edges); off at
  // first. Paints when changed.
  bool GraticuleLabels() const { return FStyle.FGratLabels; }
  void SetGraticuleLabels(bool Value);
  // UTM grid spacing in metres, 0 = automatic; clamped to [0, 10,000,000].
  // Paints.
  int32_t UTMGridDist() const { return FStyle.FUTMGridDist; }
  void SetUTMGridDist(int32_t Value);
  // What the mouse does; no side effect.
  Zop_zopbase::TMouseActMode MouseAction() const { return FMouse.FMouseAction; }
  void SetMouseAction(Zop_zopbase::TMouseActMode Value) { FMouse.FMouseAction = Value; }
  // Colour and exclusive-or drawing of trace points recorded from now on.
  TColor MouseTraceColor() const { return FTrace.FColorMTrace; }
  void SetMouseTraceColor(TColor Value) { FTrace.FColorMTrace = Value; }
  bool MouseTraceInvert() const { return FTrace.FMTraceInvert; }
  void SetMouseTraceInvert(bool Value) { FTrace.FMTraceInvert = Value; }
  // The overlay; paints when changed.
  TShowGrat ShowGraticule() const { return FStyle.FShowGrat; }
  void SetShowGraticule(TShowGrat Value);

  // ---- Public properties ----------------------------------------------------

  // The calibration record. Writing it stores the record as it is: nothing
  // is refitted or painted.
  const TCalibData& CalibData() const { return FCalib.CalibData(); }
  void SetCalibData(const TCalibData& Value) { FCalib.SetCalibData(Value); }
  // Name of the calibration file last set (written by SetCalDatName, see
  // calibration files).
  const std::string& CalibDataFile() const { return FCalibHistory.FCalDatName; }
  // The caption of the calibration (not the control's window caption).
  // Setting it does not paint.
  const std::string& Caption() const { return FCalib.CalibData().Caption; }
  void SetCaption(const std::string& Value) { FCalib.CalibData().Caption = Value; }
  // 1-based index of the highlighted landmark, 0 = none. An index outside
  // 1..NumLandMarks becomes 0; paints when changed.
  int32_t HighLightLandMark() const { return FLMStore.HighLightLandMark(); }
  void SetHighLightLandMark(int32_t Value);
  // Colours and transparency of the highlighted landmark. Paints.
  void SetHighLightProperties(TColor ColorFG, TColor ColorBG, bool Transparent);
  // The template of new landmarks.
  const TLandMark& LandMarkDefault() const { return FLMStore.LandMarkDefault(); }
  void SetLandMarkDefault(const TLandMark& Value) { FLMStore.SetLandMarkDefault(Value); }
  // Position of the last mouse press, in degrees; 0 when the calibration
  // cannot convert it.
  double LastClickLatitude() const;
  double LastClickLongitude() const;
  double GetLastMClickLatitude() const { return LastClickLatitude(); }
  double GetLastMClickLongitude() const { return LastClickLongitude(); }
  // Last press and last mouse position, in map-image pixels.
  int32_t LastClickPosX() const { return FMouse.FController.LastClick().X; }
  int32_t LastClickPosY() const { return FMouse.FController.LastClick().Y; }
  int32_t LastMousePosX() const { return FMouse.FController.LastMouse().X; }
  int32_t LastMousePosY() const { return FMouse.FController.LastMouse().Y; }
  // Landmark count from which the render thins landmarks out at random.
  // Only values above 1000 that differ from the current one are taken
  // (and paint); others are ignored.
  int32_t LMRandomDisplayThreshold() const { return FLMStore.FLMRandSampleLimit; }
  void SetLMRandomDisplayThreshold(int32_t Value);
  // How the landmark layer places captions: clmOwnOffset (the default)
  // draws each at its landmark's own offset over whatever lies there,
  // thinned out at random as above; clmDeclutter draws every landmark of
  // a visible class in the view, no thinning, and places captions by
  // importance so that none covers another caption or another drawn
  // landmark's symbol (a caption that finds no place is left out). Paints
  // when changed.
  TCaptionLayoutMode LMCaptionLayout() const { return FLMStore.FCaptionLayout.Mode; }
  void SetLMCaptionLayout(TCaptionLayoutMode Value);
  // Decluttered: the classes from the most important down; those not
  // named follow in ascending order (the default: 0, 1, 2 ... 255). Paints.
  std::vector<uint8_t> LMClassOrder() const { return ClassOrderOfImportance(FLMStore.FCaptionLayout.Importance); }
  void SetLMClassOrder(std::span<const uint8_t> Value);
  // Decluttered: whether a landmark whose caption finds no place still
  // shows its symbol (the default); false shows landmarks only with their
  // captions. Paints when changed.
  bool LMUncaptionedSymbols() const { return FLMStore.FCaptionLayout.UncaptionedSymbols; }
  void SetLMUncaptionedSymbols(bool Value);
  // Control pixels per map-image pixel. The top-left pixel of the view
  // stays; no zoom history entry, no event. Paints. Only positive finite
  // values are taken; others are ignored.
  double Magnification() const { return FView.FMagnify; }
  void SetMagnification(double Value);
  // File name of the map image; empty while no image is in use, "$unknown$"
  // for an image from memory. Written by SetMapImgName (map image files).
  const std::string& MapImgFile() const { return FImage.Name(); }
  // The size of MapBitmap(), or 0 x 0 while no image is in use (after
  // Clear, which keeps the bitmap's pixels).
  int32_t MapImgWidth() const { return FImage.Width(); }
  int32_t MapImgHeight() const { return FImage.Height(); }
  // The map image at full resolution, read-only: the image, its size and
  // its scaled cache change together. Written by SetMapBitMap.
  const TBitmap& MapBitmap() const { return FImage.Bitmap(); }
  int32_t NumLandMarks() const { return FLMStore.NumLandMarks(); }
  int32_t NumMTracePoints() const { return FTrace.FNumMTrace; }
  // Suspends painting; clearing it paints once.
  bool SuppressPaint() const { return FSuppressPaint; }
  void SetSuppressPaint(bool Value);
  // The map-image pixel at the control's top-left corner. Paints (no
  // confinement, no zoom history entry, no event).
  TPoint TopLeft() const { return FView.FTopLeft; }
  void SetTopLeft(const TPoint& Value);
  Zop_zopbase::TZoomState ZoomState() const { return FMouse.FController.ZoomState(); }

  // The same setters under the names of the control's property table.
  void SetColorBakGnd(TColor Value) { SetColorBackGnd(Value); }
  void SetColorGratLine(TColor Value) { SetColorGraticule(Value); }
  void SetColorGratPoints(TColor Value) { SetColorCalibPoints(Value); }
  void SetConfinePan(bool Value) { SetConfinePanToMapImage(Value); }
  void SetShowGrat(TShowGrat Value) { SetShowGraticule(Value); }
  void SetRandSampleLimit(int32_t Value) { SetLMRandomDisplayThreshold(Value); }
  void SetHighLM(int32_t Value) { SetHighLightLandMark(Value); }
  const std::string& GetMapCaption() const { return Caption(); }
  void SetMapCaption(const std::string& Value) { SetCaption(Value); }

  // ---- Events -------------------------------------------------------------------
  //
  // The mouse raises the rubber-band events, OnSelectRect and OnZoomPan
  // (see the mouse modes above); the render OnBeforeRenderData,
  // OnDrawLandmark and OnDataRendered; the image loads and saves
  // OnDataLoading and OnMapImageRequest; the landmark list operations
  // OnLandMarkAction. Each comment names the moment an event stands for.
  // Assign leaves a control's own handlers in place.

  Zop_zopbase::TOnRubberBandActionEvent OnBeginRubberBand;
  Zop_zopbase::TOnRubberBandActionEvent OnContinueRubberBand;
  Zop_zopbase::TOnRubberBandActionEvent OnEndRubberBand;
  Zop_platform::TProgressEvent OnDataLoading;  // load/save progress of the image files
  TRenderEvent OnDataRendered;                 // after the landmarks, before the highlighted one
  TRenderEvent OnBeforeRenderData;             // after the image, before the overlays
  TDrawLandMarkEvent OnDrawLandmark;
  Zop_zopbase::TSelectRectEvent OnSelectRect;
  TMapImgRequestEvent OnMapImageRequest;
  TLandMarkActionEvent OnLandMarkAction;
  Zop_zopbase::TZoomPanEvent OnZoomPan;
  // ---- Transforms -------------------------------------------------------------

  // Latitude and longitude of a map-image pixel; `valid` false (and 0) when
  // the calibration gives no value there.
  double CalcLatitude(int32_t x, int32_t y, bool& valid) const { return FCalib.CalcLatitude(x, y, valid); }
  double CalcLatitude(const TPoint& APoint, bool& valid) const { return FCalib.CalcLatitude(APoint, valid); }
  double CalcLongitude(int32_t x, int32_t y, bool& valid) const { return FCalib.CalcLongitude(x, y, valid); }
  double CalcLongitude(const TPoint& APoint, bool& valid) const { return FCalib.CalcLongitude(APoint, valid); }
  // The map-image pixel of a position; false when there is none.
  bool CalcPixelCoords(double Lat, double Long, int32_t& x, int32_t& y) const {
    return FCalib.CalcPixelCoords(Lat, Long, x, y);
  }
  // The map-image pixel of a UTM position; false (and 0, 0) unless cmUTM.
  bool CalcPixelCoordsUTM(double Northing, double Easting, int32_t& x, int32_t& y) const {
    return FCalib.CalcPixelCoordsUTM(Northing, Easting, x, y);
  }
  // Crossings of UTM grid lines with a pixel column or row (cmUTM fit).
  int32_t CalcUTMyFromNorthingX(double Northing, int32_t px) const { return FCalib.CalcUTMyFromNorthingX(Northing, px); }
  int32_t CalcUTMxFromEastingY(double Easting, int32_t py) const { return FCalib.CalcUTMxFromEastingY(Easting, py); }
  // The position lies strictly inside the quadrilateral of the corners.
  bool IsPositionWithinMap(double Latit, double Longit) const { return FCalib.IsPositionWithinMap(Latit, Longit); }

 protected:
  explicit TMapControlState(Zop_platform::TComponent* AOwner) : Zop_platform::TCustomControl(AOwner) {}

  // ---- State, one value per face ------------------------------------------------

  bool FSuppressPaint = false;
  TMapImageState FImage;            // bitmap, name, size, scaled cache
  TMapViewState FView;              // top-left, magnification, zoom history
  TMapStyle FStyle;                 // colours, frame, overlay options
  TMouseState FMouse;               // mode, gestures, last positions
  TMouseTrace FTrace;               // not copied by Assign
  TLandMarkStore FLMStore;
  // Model, calibration data, graticule matrix and fitted parameters
  // (FCalibModel, FCalibData, FGratMat, FEquRectSPPL, FEquRectPLSP,
  // FCalParsPLSP, FCalParsSPPL, FMillercylPar, FConicPars).
  TMapCalibration FCalib;
  TCalibHistory FCalibHistory;      // calibration file name, undo state of the editing
};

}  // namespace Zop_geomap
