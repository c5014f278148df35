// DEreVuv: the map control. It holds a raster map image, relates its pixels
// to latitude and longitude through a calibration, and keeps the view
// (top-left pixel, magnification, zoom history), the landmarks, the mouse
// state and trace, and the colours and options of the overlays.
//
// Maps come from disk: SetMapImgName loads a BMP, JPEG or PNG image,
// LoadCalDataFromXML (or CalibDataFile) a calibration with the image it
// names, CreateAndLoadEmptyMap an empty calibrated map; SetMapBitMap and
// CreateEmptyMapInMemory take an image from memory. SaveMap, RenameMapImg
// and ResizeMap change the image file or the image; the AddCalibPoint and
// RemoveCalibPoint families edit the calibration with one step of undo.
//
// What it draws today: Paint renders the background, the empty-map message
// and the frame; CopyToBMP, CopyEntireMapToClipboard and the printing
// operations copy the map image itself. The image, graticule, UTM grid,
// calibration points, landmarks and trace are not yet drawn into the view,
// and the control handles no mouse input yet. Of the events below,
// OnMapImageRequest and OnDataLoading are raised by the image loads and
// saves; the others are held as state.
//
// The state is a few values, one per face, each declared in its own header
// beside this one: imagestate.h (the image, its size and scaled cache),
// viewstate.h, stylestate.h, mousestate.h (mouse state and trace),
// landmarkstore.h and calibhistory.h; the calibration itself is
// TMapCalibration. The operations live in the .cpp files:
//   erevuv.cpp      construction, Assign, Clear, pixel conversions, pan confinement
//   properties.cpp  the property setters
//   calibstate.cpp  calibration state and refits
//   mapimage.cpp    map image files: load, save, rename, resize
//   calfilecontrol.cpp  calibration files read into and written from the control
//   calibediting.cpp    calibration point editing and quality
//   generatedmap.cpp    generated empty maps
//   paint.cpp       Paint and the off-screen render
//   imagecopy.cpp   copies of the map image (bitmap, clipboard)
//   print.cpp       printing
//   zoomstack.cpp   the zoom history
//
// Two pixel spaces: map-image pixels (origin at the top-left of the
// full-resolution image, independent of zoom) and control pixels.
// TopLeft() is the map-image pixel shown at the control's top-left corner,
// Magnification() the number of control pixels per map-image pixel.
//
// Painting: every setter that changes the picture calls Paint at once (a
// full synchronous render into the off-screen bitmap AuxBmp, then one copy
// to the control's surface). While SuppressPaint() is true Paint does
// nothing; clearing it paints once.
//
// The map image is read-only to callers: MapBitmap() gives a const
// reference, so that the image, its size (MapImgWidth, MapImgHeight) and
// its scaled cache cannot drift apart.
//
// Ownership: the control owns its bitmaps (AuxBmp, and the image and cache
// in FImage) and its calibration (with the graticule matrix); the landmark
// and trace arrays are value members. Created with an owner, the control
// is deleted by it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "geobasics/ellipsoids.h"
#include "geomap/calibration/calibration.h"
#include "geomap/calibration/calibrecords.h"
#include "geomap/calibration/geomaperror.h"
#include "geomap/control/calibhistory.h"
#include "geomap/control/imagestate.h"
#include "geomap/control/landmarkstore.h"
#include "geomap/control/mapcontroltypes.h"
#include "geomap/control/mousestate.h"
#include "geomap/control/stylestate.h"
#include "geomap/control/viewstate.h"
#include "geomap/landmarks/landmarkrecords.h"
#include "platform/controls/control.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/geometry.h"
#include "platform/io/progress.h"
#include "support/drawing/drawframe.h"
#include "support/zopbase.h"

namespace Zop_platform {
class TPrinter;
class TStream;
class TTextFile;
}  // namespace Zop_platform

namespace Zop_geomap {

class DEreVuv : public Zop_platform::TCustomControl {
 public:
  using TBitmap = Zop_platform::TBitmap;
  using TColor = Zop_platform::TColor;
  using TPoint = Zop_platform::TPoint;

  // A 500 x 400 control with the initial state of every field (see the
  // state headers), 1000 landmark slots, 5000 trace slots, the zoom
  // history holding the initial view (0, 0, 1.0), empty bitmaps, no
  // calibration (model cmUndefined). Raises EZOPGeoMapError
  // "...: insufficient memory" when the landmark storage cannot be had.
  explicit DEreVuv(Zop_platform::TComponent* AOwner);
  ~DEreVuv() override;

  // ---- Copying ----------------------------------------------------------

  // From another map control: the bitmaps, the view, the colours and
  // styles, the landmarks (storage rounded up to whole steps of 1000), the
  // calibration with its fitted parameters, file name and restore state,
  // the zoom history, the mouse state and the last click and mouse
  // positions. Not copied: the event handlers and the mouse trace (points,
  // colour, invert flag). No repaint. The landmark storage is had first:
  // when it cannot be, the control is left as it was. Any other source: the
  // platform's Assign (which raises EConvertError). Assigning a control to
  // itself does nothing.
  void Assign(const Zop_platform::TPersistent* Source) override;
  // Into another map control: Dest->Assign(this); otherwise the platform's
  // AssignTo (which raises EConvertError).
  void AssignTo(Zop_platform::TPersistent* Dest) const override;

  // Empties the calibration (ClearCalibData, which paints), sets the model
  // to cmUndefined, empties the map file name and caption of the
  // calibration, the mouse trace and the image name, sets the image size
  // to 0 x 0 (no image in use), and paints. Bitmap contents, landmarks and
  // view stay.
  void Clear();

  // ---- Painting -----------------------------------------------------------

  // Renders the view into AuxBmp and copies (0, 0, Width, Height) of it to
  // the control's surface. Does nothing while SuppressPaint() is true.
  void Paint() override;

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

  // ---- Copies of the map image ----------------------------------------------

  // Draws the map image as a view would show it at map-image pixel TopLeft
  // and magnification MagFact (no overlays) into the Width x Height
  // rectangle of DestBmp whose top-left corner is (PosHoriz, PosVert):
  // the rectangle is filled with ColorBackGnd, then the window of the image
  // is stretched into it (averaging when AntiAlias is true, else picking
  // pixels). Parts of the window beyond the image stay in the background
  // colour; the rectangle is clipped to DestBmp. Nothing for a magnification
  // that is not positive and finite, or an empty rectangle.
  void CopyToBMP(TBitmap& DestBmp, TPoint TopLeft, double MagFact, int32_t PosHoriz, int32_t PosVert, int32_t Width,
                 int32_t Height) const;
  // Puts the whole map image at full resolution on the clipboard (nothing
  // when there is no image).
  void CopyEntireMapToClipboard() const;

  // ---- Printing ---------------------------------------------------------------
  //
  // The control prints on the printer of the process, Zop_platform::Printer()
  // (pages are bitmaps; see platform/controls/printer.h for where they go).
  //
  // Size on paper: at a scale of 100 (Scale, percent) or 1.0 (ScaleF, a
  // factor) a pixel is printed as large as the screen shows it, 1/96 inch;
  // so one map-image pixel (or control pixel) takes
  //   Scale / 100 * PixelsPerInch / 96   printer pixels each way.
  // Position on paper: (x, y) and (PosHoriz, PosVert) are the printer pixel
  // of the print's top-left corner on the current page, as the position in
  // CopyToBMP; whatever lies beyond the page is cut off.
  //
  // What is printed: the ScaleF operations print the view as Paint renders
  // it, with every overlay (rendered afresh, also while SuppressPaint is
  // true; the control's surface is not touched); the Scale operations print
  // a window of the map image alone, as CopyToBMP draws it.
  //
  // CopyToOpenPrinter needs an open printer (BeginDoc called, EndDoc not
  // yet); on a closed one it raises EZOPGeoMapError
  //   Component "<Name>": printer is not open
  // A scale that is not positive and finite prints nothing.

  // Prints the view as a document of one page: BeginDoc, the view at ScaleF
  // centred on the page, EndDoc. A ScaleF that is not positive and finite
  // fits the view into the page (the largest size that keeps its shape).
  // Raises EZOPGeoMapError "Component \"<Name>\": printer is busy" when a
  // document is open already; when the render fails, the document is
  // aborted and the exception passes on.
  void PrintIt(double ScaleF);
  // Prints the view at ScaleF with its top-left corner at printer pixel
  // (x, y) of the current page; then x and y become the printer pixel just
  // right of and below the print (x + its width, y + its height), where a
  // next print can go. Nothing printed: x and y stay.
  void CopyToOpenPrinter(int32_t& x, int32_t& y, double ScaleF);
  // Prints the map-image window MapWindow (right and bottom exclusive) at
  // Scale percent with its top-left corner at printer pixel (PosHoriz,
  // PosVert); the print has the size CalcExtentsOfPrint gives. Parts of the
  // window beyond the image are printed in ColorBackGnd.
  void CopyToOpenPrinter(const Zop_platform::TRect& MapWindow, int32_t Scale, int32_t PosHoriz,
                         int32_t PosVert) const;
  // CopyToBMP onto the current page: the map image from map-image pixel
  // TopLeft at Scale percent fills the Width x Height printer-pixel
  // rectangle at (PosHoriz, PosVert).
  void CopyToOpenPrinter(TPoint TopLeft, int32_t Scale, int32_t PosHoriz, int32_t PosVert, int32_t Width,
                         int32_t Height) const;
  // The size in printer pixels of MapWindow printed at Scale percent on the
  // printer's current resolution: Round(window width * factor) by
  // Round(window height * factor), factor as above (results beyond the
  // 32-bit range saturate). A side on which the window is empty or inverted
  // gives 0, a scale that is not positive 0 x 0. Needs no open printer.
  void CalcExtentsOfPrint(const Zop_platform::TRect& MapWindow, int32_t Scale, int32_t& Width,
                          int32_t& Height) const;

  // ---- Zoom history ---------------------------------------------------------
  //
  // A ring buffer of the last 16 views. Relative index 0 is the view stored
  // last, -1 the one before, down to -15. Entries (0, 0, 0.0) are empty.

  // Stores the current view (TopLeft, Magnification); the oldest view is
  // overwritten when all 16 slots are used. Nothing while loading.
  void ZoomStateOnStack();
  // Empties the history, then stores the current view.
  void ClearZoomHistory();
  // The entry at relative index -15..0; an all-zero entry for any other
  // index.
  TgmZoomStackEntry GetZoomStackEntry(int32_t StackIx) const;
  TgmZoomStackEntry ZoomStack(int32_t StackIx) const { return GetZoomStackEntry(StackIx); }
  // Restores the view at relative index -15..0 and paints; nothing for an
  // index outside that range, an empty entry, or an entry whose
  // magnification is not positive. Stores no new entry and raises no
  // OnZoomPan.
  void ZoomHistory(int32_t Index);

  // ---- Published properties ---------------------------------------------

  // True while MouseAction is 1 (pan in both directions). Setting it
  // selects mode 1 (true) or 0 (false); no paint.
  bool AllowPan() const { return FMouse.FMouseAction == Zop_zopbase::maPan; }
  void SetAllowPan(bool Value);
  // Scale the image with averaging (true) or by picking pixels (in the
  // copies and prints of the image). Paints.
  bool AntiAlias() const { return FStyle.FAntiAlias; }
  void SetAntiAlias(bool Value);
  // The magnification below which a scaled copy of the image may stand in
  // for it (the render keeps no such copy yet). Clamped to [0, 2/3] (a NaN is ignored); paints only while the
  // magnification is below 2/3.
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
  int32_t HighLightLandMark() const { return FLMStore.FHighLM; }
  void SetHighLightLandMark(int32_t Value);
  // Colours and transparency of the highlighted landmark. Paints.
  void SetHighLightProperties(TColor ColorFG, TColor ColorBG, bool Transparent);
  // The template of new landmarks.
  const TLandMark& LandMarkDefault() const { return FLMStore.FDefaultLM; }
  void SetLandMarkDefault(const TLandMark& Value) { FLMStore.FDefaultLM = Value; }
  // Position of the last mouse press, in degrees; 0 when the calibration
  // cannot convert it.
  double LastClickLatitude() const;
  double LastClickLongitude() const;
  double GetLastMClickLatitude() const { return LastClickLatitude(); }
  double GetLastMClickLongitude() const { return LastClickLongitude(); }
  // Last press and last mouse position, in map-image pixels.
  int32_t LastClickPosX() const { return FMouse.FLastMClickPosX; }
  int32_t LastClickPosY() const { return FMouse.FLastMClickPosY; }
  int32_t LastMousePosX() const { return FMouse.FLastMMousePosX; }
  int32_t LastMousePosY() const { return FMouse.FLastMMousePosY; }
  // Landmark count from which the render thins landmarks out at random.
  // Only values above 1000 that differ from the current one are taken
  // (and paint); others are ignored.
  int32_t LMRandomDisplayThreshold() const { return FLMStore.FLMRandSampleLimit; }
  void SetLMRandomDisplayThreshold(int32_t Value);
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
  int32_t NumLandMarks() const { return FLMStore.FNumLandMarks; }
  int32_t NumMTracePoints() const { return FTrace.FNumMTrace; }
  // Suspends painting; clearing it paints once.
  bool SuppressPaint() const { return FSuppressPaint; }
  void SetSuppressPaint(bool Value);
  // The map-image pixel at the control's top-left corner. Paints (no
  // confinement, no zoom history entry, no event).
  TPoint TopLeft() const { return FView.FTopLeft; }
  void SetTopLeft(const TPoint& Value);
  Zop_zopbase::TZoomState ZoomState() const { return FView.FZoomState; }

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

  // ---- Calibration state ------------------------------------------------------

  // The calibration with its fitted parameters.
  const TMapCalibration& Calibration() const { return FCalib; }

  TCalibModel CalibModel() const { return FCalib.CalibModel(); }
  // Stores the model without any check, then RecalcCalibration (which
  // paints), also when the model is unchanged.
  void SetCalibModel(TCalibModel Value);

  // Empties the calibration (see TMapCalibration::ClearCalibData: the map
  // file name, caption, model, Miller and conic parameters, the restore
  // state and the calibration file name stay), then paints.
  void ClearCalibData();

  // UTM zone of the calibration (-1 = not set). Only 1..60 is stored;
  // nothing is refitted or painted.
  int32_t GetUTMZone() const { return FCalib.GetUTMZone(); }
  int32_t UTMZone() const { return GetUTMZone(); }
  void SetUTMZone(int32_t Value) { FCalib.SetUTMZone(Value); }
  // Hemisphere of the UTM coordinates; nothing is refitted or painted.
  Zop_geobasics::THemisphere GetUTMHemisphere() const { return FCalib.GetUTMHemisphere(); }
  Zop_geobasics::THemisphere UTMHemisphere() const { return GetUTMHemisphere(); }
  void SetUTMHemisphere(Zop_geobasics::THemisphere Value) { FCalib.SetUTMHemisphere(Value); }

  // ---- Fitting ------------------------------------------------------------------

  // The full refit: RecalcGratMat, the model fit (FitCalibModel),
  // CalcExtentsAndResolution, then Paint.
  void RecalcCalibration();
  // The model fit alone (no extents, no paint): what readers of calibration
  // files and point editing run after changing the points.
  void FitCalibModel();
  // The fits of the single models (see TMapCalibration). The conic apex
  // search starts from the bounding box of the points within the size of
  // MapBitmap().
  bool RecalcGratMat() { return FCalib.RecalcGratMat(); }
  void CalcBiquadraticCalibration() { FCalib.CalcBiquadraticCalibration(); }
  void CalcConicCalibration();
  void CalcMillerCylCalibration() { FCalib.CalcMillerCylCalibration(); }
  void CalcEquiRectCalibration() { FCalib.CalcEquiRectCalibration(); }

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
  // Corners and resolution of the calibration, for the image size of
  // MapBitmap().
  void CalcExtentsAndResolution();
  // The position lies strictly inside the quadrilateral of the corners.
  bool IsPositionWithinMap(double Latit, double Longit) const { return FCalib.IsPositionWithinMap(Latit, Longit); }

  // ---- Map image files ----------------------------------------------------------
  //
  // Map images are BMP, JPEG (".jpg", ".jpeg") or PNG files, chosen by the
  // extension without regard to case; files are opened with the name as
  // given. An image holds at most MaxMapImagePixels (3,000,000) pixels; a
  // larger one raises EZOPGeoMapError
  //   Component "NAME": Cannot use map image, maximum of 3000000 pixels exceeded (size of map is W x H)
  // before anything changes: the control keeps its image, name, size and
  // view, and does not paint. A new image is shown from its top-left pixel;
  // the calibration is never touched by loading an image.

  // The writer of MapImgFile. OnMapImageRequest may replace the file to
  // load (MapImgFile keeps the name given); an existing file of a known type
  // is decoded (progress to OnDataLoading) and becomes the image; a missing
  // file or unknown type leaves an empty map (no name, size 0 x 0). Paints.
  // Decoding errors propagate with the control unchanged.
  void SetMapImgName(const std::string& Value);
  void SetMapImgFile(const std::string& Value) { SetMapImgName(Value); }
  // The writer of MapBitmap: a copy of Value becomes the image, named
  // "$unknown$" (an image from memory). Pixel limit as above; paints.
  void SetMapBitMap(const TBitmap& Value);
  // Writes the image as <dir>/<base>.jpg (.png when FileName ends in
  // ".png"), then its calibration as <dir>/<base>.xml naming the bare image
  // name, each replacing an old file only after a complete write; then
  // MapImgFile becomes the bare image name. EZOPGeoMapError without image.
  void SaveMap(const std::string& FileName, const std::string& DataID);
  // Renames the image file within its directory, keeping its extension, to
  // Name reduced to short-file-name characters without directory and
  // extension. False, nothing changed, without an image file, for a reduced
  // name that is empty, "." or "..", when anything of the new name exists
  // or the rename fails. A calibration file beside it keeps its name.
  bool RenameMapImg(const std::string& Name);
  // Resamples the image (averaging when AntiAlias), scales each calibration
  // pixel coordinate c to Round(c * Magnification), refits, shows the image
  // from its top-left pixel, paints once. Refused (EZOPGeoMapError, nothing
  // changed) without an image, for a factor not finite and positive, and
  // for a result below 1 pixel or over the pixel limit.
  void ResizeMap(double Magnification);
  // ResizeMap(LongerEdgeLength / the longer edge of the image); refused
  // likewise (also for a length that is not positive).
  void ResizeMap(int32_t LongerEdgeLength);

  // ---- Calibration files ----------------------------------------------------------
  //
  // Format and readers: calfile.h. A reader is true when a matching root
  // element was found; without one nothing changes and nothing is painted.
  // A match loads the image the file names (ResolveMapFileName; rules of
  // SetMapImgName), then takes over model and points, fits them for that
  // image and paints once. A refused image changes nothing. A damaged
  // element raises EZOPGeoMapError; the control keeps what was read before
  // it, unfitted.

  // CalcExtentsAndResolution, MapFName := MapImgFile, then the file writer.
  void WriteCalDataToOpenXMLFile(Zop_platform::TTextFile& File, bool Header, const std::string& DataID);
  // Creates or replaces the calibration file (after a complete write only);
  // EInOutError when it cannot be written. Prepared as above.
  void SaveCalDataAsXML(const std::string& FileName, const std::string& DataID);
  // The stream writer at the stream's position (it writes the UTM lines
  // too, see WriteCalDataToStream). Prepared as above.
  void SaveCalDataAsXML(Zop_platform::TStream& OutStream, const std::string& DataID);
  // The reader on a text file open for reading, from its position.
  bool ReadCalDataFromOpenXMLFile(Zop_platform::TTextFile& File, const std::string& DataID);
  // Opens FName (false, nothing changed, when it cannot be opened) and reads.
  bool LoadCalDataFromXML(const std::string& FName, const std::string& DataID);
  // The reader on a stream from its position; the map image name is taken
  // as given (there is no calibration file directory).
  bool LoadCalDataFromXML(Zop_platform::TStream& InStream, const std::string& DataID);
  // The writer of CalibDataFile: an existing file becomes CalibDataFile and
  // is read with an empty identifier (its result ignored); for a missing
  // file CalibDataFile stays and the map image is emptied (no name, size
  // 0 x 0). Paints once either way.
  void SetCalDatName(const std::string& Value);
  void SetCalibDataFile(const std::string& Value) { SetCalDatName(Value); }

  // ---- Calibration editing ----------------------------------------------------------
  //
  // calibedit.h on this control's calibration and undo state, its name in
  // the messages; each edit refits for the image and paints (a refused one
  // raises and does not paint).

  // A graticule point (cmParabolicIp only).
  bool AddCalibPoint(TGratLineKind GratLineKind, double LineValue, int32_t PixPosX, int32_t PixPosY);
  // A geographic point (cmBiquadraticPn to cmEquiRect).
  bool AddCalibPoint(double Latit, double Longit, int32_t PixPosX, int32_t PixPosY);
  // A UTM point (cmUTM; Zone and Hemisphere must be those of UTMZone and
  // UTMHemisphere).
  bool AddCalibPoint(double Northing, double Easting, int32_t Zone, Zop_geobasics::THemisphere Hemisphere,
                     int32_t PixPosX, int32_t PixPosY);
  // The graticule point at exactly (PixPosX, PixPosY) of the given line.
  bool RemoveCalibPoint(TGratLineKind GratLineKind, double LineValue, int32_t PixPosX, int32_t PixPosY);
  // The nearest point, kept for RestoreLastDeletedCalPoint.
  bool RemoveCalibPoint(int32_t PixPosX, int32_t PixPosY);
  // Appends the last removed point again (in cmUTM as stored: northing and
  // easting in the calibration's zone); restorable once.
  void RestoreLastDeletedCalPoint();
  // Root-mean-square pixel residuals of the calibration points in x and y.
  void CalibQuality(double& QualX, double& QualY) const;

  // ---- Generated maps -------------------------------------------------------------
  //
  // An empty Wid x Hgt map of a latitude/longitude rectangle (generated.h).
  // Refusals (non-finite values, zero height or width, too fine a
  // graticule, over the pixel limit) raise EZOPGeoMapError before anything
  // changes. OnDrawMapData (may be empty) draws the application's data.

  // The image (24 bits per pixel, graticule when ShowGrid) becomes the map
  // image "$unknown$"; the calibration becomes the nine-point cmEquiRect
  // calibration of the rectangle, fitted; paints once.
  void CreateEmptyMapInMemory(double LatLow, double LongLow, double LatHigh, double LongHigh, double dLat,
                              double dLong, int32_t Wid, int32_t Hgt, bool ShowGrid,
                              const TOnDrawMapDataEvent& OnDrawMapData);
  // Writes <FName without extension>.bmp (4 bits per pixel, with graticule)
  // and .xml (cmBiquadraticPn, identifier "ZOP_geomap_caldata", corners and
  // resolution filled in), each replacing an old file only after a
  // complete write, then loads them with LoadCalDataFromXML. A failed
  // write raises EInOutError with the control unchanged.
  void CreateAndLoadEmptyMap(const std::string& FName, double LatLow, double LongLow, double LatHigh,
                             double LongHigh, double dLat, double dLong, int32_t Wid, int32_t Hgt,
                             const TOnDrawMapDataEvent& OnDrawMapData);

  // ---- Events -------------------------------------------------------------------
  //
  // Each comment names the moment an event stands for; only OnDataLoading
  // and OnMapImageRequest are raised yet. Assign leaves a control's own
  // handlers in place.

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

 protected:
  // Renders the whole view into AuxBmp (grown to the control's size,
  // never shrunk).
  void ConstructInternalMapImg();

  // ---- State, one value per face ------------------------------------------------

  std::unique_ptr<TBitmap> AuxBmp;  // off-screen view; 15 bits per pixel
  bool FSuppressPaint = false;
  TMapImageState FImage;            // bitmap, name, size, scaled cache
  TMapViewState FView;              // top-left, magnification, zoom history
  TMapStyle FStyle;                 // colours, frame, overlay options
  TMouseState FMouse;               // mode, drags, anchors, last positions
  TMouseTrace FTrace;               // not copied by Assign
  TLandMarkStore FLMStore;
  // Model, calibration data, graticule matrix and fitted parameters
  // (FCalibModel, FCalibData, FGratMat, FEquRectSPPL, FEquRectPLSP,
  // FCalParsPLSP, FCalParsSPPL, FMillercylPar, FConicPars).
  TMapCalibration FCalib;
  TCalibHistory FCalibHistory;      // calibration file name, undo state of the editing

 private:
  // Runs `allocate`, which grows the landmark storage; its failure becomes
  // EZOPGeoMapError "...: insufficient memory".
  template <typename F>
  void WithLandMarkMemory(F allocate);
  // The calibration works with the size of the image bitmap: the conic fit
  // starts from it and the extents span it.
  void UseImageSize() { FCalib.SetMapImageSize(FImage.Bitmap().Width(), FImage.Bitmap().Height()); }
  // Fills `destRect` of `dest` with ColorBackGnd and stretches the map-image
  // window `imageWindow` into it (averaging when AntiAlias is true). Parts
  // of the window beyond the image stay in the background colour.
  void DrawImageWindow(Zop_platform::TCanvas& dest, const Zop_platform::TRect& destRect,
                       const Zop_platform::TRect& imageWindow) const;
  // Draws the control's view (Width x Height of AuxBmp) stretched into
  // `destRect` of `dest`, with the same scaling rule.
  void DrawRenderedView(Zop_platform::TCanvas& dest, const Zop_platform::TRect& destRect);
  // The open printer; EZOPGeoMapError when it is closed.
  Zop_platform::TPrinter& OpenPrinter() const;
  // ---- Map image and calibration file internals (no paint) ----
  // SetMapImgName without its paint.
  void LoadMapImage(const std::string& Value);
  // Makes `Value` (checked against the pixel limit) the image named `name`,
  // shown from its top-left pixel.
  void UseMapImage(const TBitmap& Value, const std::string& name);
  // RecalcCalibration without its paint.
  void RefitForImage();
  // Runs a calibration reader that fills `content`; on a match loads its
  // image and takes its calibration over (see the calibration files).
  template <typename Read>
  bool TakeOverCalFile(Read read);
};

}  // namespace Zop_geomap
