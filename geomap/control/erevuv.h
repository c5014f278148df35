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
// What it draws: Paint renders the map image (through its scaled-image
// cache at small magnifications), the graticule or UTM grid and the
// calibration points, the landmarks with their captions and the
// highlighted landmark, the mouse trace and the frame (RenderMap of
// geomap/render/mapscene.h draws them). CopyToBMP and the printing
// operations render the same layers for any window of the map at their own
// scale. The mouse pans, zooms, draws rubber bands, selects rectangles and
// records the trace.
//
// The state, the properties and the events are TMapControlState's
// (mapcontrolstate.h, properties.cpp). The operations live in the .cpp
// files:
//   erevuv.cpp      construction, Assign, Clear, pixel conversions, pan confinement
//   properties.cpp  the property setters
//   calibstate.cpp  calibration state and refits
//   mapimage.cpp    map image files: load, save, rename, resize
//   calfilecontrol.cpp  calibration files read into and written from the control
//   calibediting.cpp    calibration point editing and quality
//   generatedmap.cpp    generated empty maps
//   render.cpp      Paint, CopyToBMP: the control's state as a scene for
//                   RenderMap (geomap/render/mapscene.h draws the layers)
//   imagecopy.cpp   the whole image onto the clipboard
//   print.cpp       printing
//   zoomstack.cpp   the zoom history
//   landmarks.cpp   the landmark list operations (the list itself is
//                   geomap/landmarks/landmarklist.h)
//   mouse.cpp       the mouse handlers (forwarded to the mouse controller,
//                   geomap/mouse/) and the modal mouse box
//   zoom.cpp        view changes: fit, centre
//   trace.cpp       the mouse trace and the clipboard copy of the view
//
// Painting: every setter that changes the picture calls Paint at once (a
// full synchronous render into the off-screen bitmap AuxBmp, which then
// changes places with the control's surface, viewbuffer.h). While SuppressPaint() is true Paint does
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
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geobasics/ellipsoids.h"
#include "geomap/calibration/generated.h"
#include "geomap/calibration/geomaperror.h"
#include "geomap/control/mapcontroltypes.h"
#include "geomap/control/mapcontrolstate.h"
#include "geomap/control/viewbuffer.h"
#include "geomap/landmarks/landmarklist.h"
#include "geomap/render/landmarklayer.h"
#include "geomap/render/mapscene.h"
#include "geomap/render/renderview.h"
#include "support/drawing/drawframe.h"

namespace Zop_platform {
class TPrinter;
class TStream;
class TTextFile;
}  // namespace Zop_platform

namespace Zop_geomap {

class DEreVuv : public TMapControlState {
 public:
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

  // Renders the view into AuxBmp and shows (0, 0, Width, Height) of it in
  // the control's surface. Does nothing while SuppressPaint() is true.
  void Paint() override;

  // ---- Copies of the map image ----------------------------------------------

  // Renders the map as a Width x Height view with map-image pixel TopLeft
  // at its top-left corner and magnification MagFact into the rectangle of
  // DestBmp whose top-left corner is (PosHoriz, PosVert): the background in
  // ColorBackGnd, the window of the image stretched into it (averaging when
  // AntiAlias is true, else picking pixels), the graticule or grid and the
  // calibration points, the landmarks (OnDrawLandmark gets the canvas
  // being rendered, a bitmap of the part of the rectangle on DestBmp, and
  // the anchor on it) with the highlighted one, and the mouse trace. Lines,
  // symbols and captions keep their sizes in DestBmp pixels. Not drawn: the
  // frame, the empty-map message, OnBeforeRenderData and OnDataRendered (their
  // handlers draw for the control's own view). Parts of the window beyond
  // the image stay in the background colour; the rectangle is clipped to
  // DestBmp. Nothing for a magnification that is not positive and finite,
  // or an empty rectangle.
  void CopyToBMP(TBitmap& DestBmp, TPoint TopLeft, double MagFact, int32_t PosHoriz, int32_t PosVert, int32_t Width,
                 int32_t Height);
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
  // a window of the map with its overlays, landmarks and trace rendered at
  // the printer's scale, as CopyToBMP draws it.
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
  void CopyToOpenPrinter(const Zop_platform::TRect& MapWindow, int32_t Scale, int32_t PosHoriz, int32_t PosVert);
  // CopyToBMP onto the current page: the map image from map-image pixel
  // TopLeft at Scale percent fills the Width x Height printer-pixel
  // rectangle at (PosHoriz, PosVert).
  void CopyToOpenPrinter(TPoint TopLeft, int32_t Scale, int32_t PosHoriz, int32_t PosVert, int32_t Width,
                         int32_t Height);
  // The size in printer pixels of MapWindow printed at Scale percent on the
  // printer's current resolution: Round(window width * factor) by
  // Round(window height * factor), factor as above (results beyond the
  // 32-bit range saturate). A side on which the window is empty or inverted
  // gives 0, a scale that is not positive 0 x 0. Needs no open printer.
  void CalcExtentsOfPrint(const Zop_platform::TRect& MapWindow, int32_t Scale, int32_t& Width,
                          int32_t& Height) const;

  // ---- Rendering ----------------------------------------------------------------

  // Draws every stroke of the mouse trace on Bitmap's canvas in control
  // pixels of the current view (the two integers are not used; the render
  // passes 0, 0): each segment in the colour of its end point, exclusive-or
  // when that point says so; strokes are not joined. The pen colour, width
  // and style and the brush style are left as they were.
  void DrawMouseTrace(int32_t Reserved1, int32_t Reserved2, TBitmap& Bitmap);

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

  // ---- View changes, mouse modes and the mouse box ---------------------------
  //
  // The mouse works by MouseAction():
  //   1, 2, 3  pan with the left button held (both ways, across, up and down)
  //   5        rubber band: a left press begins a polyline, the next ends it;
  //            a Ctrl+left press continues it with a new segment
  //   7        zoom window: drag a rectangle with the left button; the
  //            right button cancels it
  //   9        drag zoom: moving up zooms in, down zooms out
  //   16       select rectangle: OnSelectRect on the left release
  //   17       mouse trace (free-hand strokes)
  // Rubber lines and rectangles are drawn on the control's surface with an
  // exclusive-or pen (drawing one twice removes it) and vanish at the next
  // Paint. Every pan or zoom done with the mouse paints and raises
  // OnZoomPan; a release in the modes 1, 2, 3 and 9 stores the view in the
  // zoom history.

  // Fits the whole image into the control: magnification
  // min(Width / MapImgWidth, Height / MapImgHeight), top-left (0, 0);
  // paints. Nothing without an image or for a control of no size. No zoom
  // history entry, no event.
  void ZoomFitPage();
  // Centres map-image pixel APoint, confines the view to the image
  // (whatever ConfinePanToMapImage says) and paints.
  void BringMapPixelToCenter(const TPoint& APoint);
  // Centres the position, kept within the image at its right and bottom
  // edges and at its top-left; paints. Nothing when the calibration gives
  // no pixel for the position. No zoom history entry, no event.
  void BringLocationToCenter(double Latitude, double Longitude);

  // The magnifications a drag zoom (mode 9) can reach: every move scales
  // the magnification by a factor, which would reach 0 or infinity within
  // a few hundred moves. A view already outside the range (set by
  // SetMagnification or a zoom window) is not pushed further out.
  static constexpr double MinDragMagnification = TMouseController::MinDragMagnification;
  static constexpr double MaxDragMagnification = TMouseController::MaxDragMagnification;

  // Modal: lets the user drag a box with the mouse and gives its corners
  // in control pixels, ordered (xLo <= xHi, yLo <= yHi), and true. The
  // box works in every mode (MouseAction is 0 meanwhile and restored
  // afterwards): the press anchors it, the moves draw it, the release ends
  // it. While waiting it delivers the application's messages one at a
  // time (TApplication::HandleMessage, which waits in the host's OnIdle or
  // window system hook when nothing is queued), so paints and other
  // handlers run inside it.
  // False, with the corners untouched, when the box is aborted: by the
  // right button, by MouseBoxAbort, when the control is destroyed, hidden
  // or disabled (it could get no more mouse input), when the application
  // terminates, when no further input can come (the queue is empty and the
  // idle handler posts nothing), or when a box is running already.
  bool MouseBox(int32_t& xLo, int32_t& yLo, int32_t& xHi, int32_t& yHi);
  // Ends a running MouseBox with false.
  void MouseBoxAbort();

  // OnZoomPan(this) and OnSelectRect(this, Kind, A, B, C, D) when assigned.
  void DoZoomPanEvent();
  void DoSelectRectEvent(int32_t Kind, double A, double B, double C, double D);

  void MouseDown(Zop_platform::TMouseButton Button, Zop_platform::TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(Zop_platform::TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(Zop_platform::TMouseButton Button, Zop_platform::TShiftState Shift, int32_t X, int32_t Y) override;
  // The mouse's state machine, read-only: the gesture in progress, the
  // mouse box, the last press and position.
  const TMouseController& Mouse() const { return FMouse.FController; }

  // ---- Mouse trace and clipboard ------------------------------------------------
  //
  // In mode 17 each move with the left button held (and no zoom window
  // dragged) appends the mouse position, clamped to the control, as a
  // map-image pixel, and draws the new segment on the control's surface
  // (exclusive-or while MouseTraceInvert is true). A release ends the
  // stroke; strokes are never joined. At most MTraceCapacity points are
  // kept; further moves are ignored.

  // Empties the trace; paints.
  void ClearMouseTrace();
  // Point idx (1-based) with X the longitude and Y the latitude in
  // degrees. Flags is $FFFF (cpInvalid) when the calibration cannot
  // convert the point (X and Y then stay map-image pixels) and for an idx
  // outside 1..NumMTracePoints (X, Y, colour 0).
  Zop_zopbase::TColoredPoint GetMTracePoint(int32_t idx) const;
  Zop_zopbase::TColoredPoint MouseTrace(int32_t idx) const { return GetMTracePoint(idx); }
  // Puts the view of the last render on the clipboard: a Width x Height
  // bitmap holding the view without the outer two pixels of its frame,
  // with a black outline one pixel inside the bitmap's edge. Nothing is
  // rendered anew. Nothing for a control of no size.
  void CopyToClipboard() const;

  // ---- Landmark list ---------------------------------------------------------
  //
  // The landmarks (see geomap/landmarks/landmarklist.h for the list's
  // rules: 1-based indices, planar distances in degrees, class filters with
  // -1 for any class, storage in steps of 1000). Every addition and removal
  // raises OnLandMarkAction once per landmark, which may veto it. Adding
  // paints unless vetoed; a removal paints whenever the list was not empty
  // (also when everything was vetoed); RemoveLastLandMark and
  // RemoveAllLandMarks() always paint. Storage that cannot be had raises
  // EZOPGeoMapError "Component \"<Name>\": insufficient memory" (the
  // landmark is then not added); adding or removing from within
  // OnLandMarkAction raises EZOPGeoMapError as well.

  // New landmarks: the position, the given fields, everything else from
  // LandMarkDefault().
  void AddLandMark(double Lat, double Long, double Altitude);
  void AddLandMark(double Lat, double Long, double Altitude, const TLMIdentifier& Identifier, double Time);
  void AddLandMark(double Lat, double Long, double Altitude, const std::string& CaptionText, int32_t CaptionSize,
                   TColor CaptionColor);
  void AddLandMark(double Lat, double Long, double Altitude, const TLMIdentifier& Identifier, double Time,
                   const std::string& CaptionText, int32_t CaptionSize, TColor CaptionColor);
  void AddLandMark(double Lat, double Long, double Altitude, TLandMarkElement Element, uint8_t ClassFlag,
                   const TLMIdentifier& Identifier, double Time, int32_t Tag, TColor ColorFG, TColor ColorBG,
                   int32_t Size, bool Transparent, int32_t Direction, int32_t Length);
  // 1-based index of the nearest landmark of the class, 0 if none. No paint.
  int32_t FindLandMark(double Lat, double Long, int32_t ClassFlag) const {
    return FLMStore.FindLandMark(Lat, Long, ClassFlag);
  }
  // Entry LmIndex: LmIndex when removed, else 0.
  int32_t RemoveLandMark(int32_t LmIndex);
  // The nearest landmark of the class: its former index when removed, else 0.
  int32_t RemoveLandMark(double Lat, double Long, int32_t ClassFlag);
  // Those of the class closer than Radius (not at Radius): the number removed.
  int32_t RemoveLandMark(double Lat, double Long, int32_t ClassFlag, double Radius);
  // Those of the class strictly inside Rect (west, north, east, south; the
  // border stays): the number removed.
  int32_t RemoveLandMark(const Zop_zopbase::TRectDouble& Rect, int32_t ClassFlag);
  void RemoveLastLandMark();
  // All landmarks, without OnLandMarkAction; clears the highlight.
  void RemoveAllLandMarks();
  // All landmarks of class ClassFlag.
  void RemoveAllLandMarks(uint8_t ClassFlag);
  // A copy of landmark i (1-based); EZOPGeoMapError for i outside
  // 1..NumLandMarks. Setting replaces it without OnLandMarkAction and
  // paints; an index outside 1..NumLandMarks does nothing.
  TLandMark GetLandMarkData(int32_t i) const;
  TLandMark LandMarkData(int32_t i) const { return GetLandMarkData(i); }
  void SetLandMarkData(int32_t i, const TLandMark& LandMark);
  // Whether the render draws landmarks of class i; setting paints.
  bool GetClassVisibility(uint8_t i) const { return FLMStore.GetClassVisibility(i); }
  bool LMClassVisible(uint8_t i) const { return GetClassVisibility(i); }
  void SetClassVisibility(uint8_t i, bool Value);
  void SetLMClassVisible(uint8_t i, bool Value) { SetClassVisibility(i, Value); }
  // The list itself, read-only (the render draws from it).
  const TLandMarkList& LandMarks() const { return FLMStore; }
  // The captions the last render of the landmark layer drew (into the
  // control or by CopyToBMP), in drawing order, with their boxes in the
  // pixels of what it rendered.
  const std::vector<TPlacedCaption>& PlacedCaptions() const { return FLandMarkLayer.PlacedCaptions(); }

  // ---- Landmark files (landmarkfiles.cpp) ------------------------------------
  //
  // Format, readers and writers: geomap/landmarks/lmfile.h. A matching
  // section replaces the landmarks without OnLandMarkAction and clears the
  // highlight; without one the landmarks stay. Storage that cannot be had
  // raises EZOPGeoMapError "...: insufficient memory", read and write
  // errors EInOutError.

  // The reader on a text file open for reading, from its position; no paint.
  bool ReadLandMarksFromOpenXMLFile(Zop_platform::TTextFile& File, const std::string& DataID);
  // Opens FName as given (false, nothing changed, when it cannot be opened),
  // reads, and paints.
  bool LoadLandMarks(const std::string& FName, const std::string& DataID);
  // The section of all landmarks; Header writes the XML header line first.
  void WriteLandMarksToOpenXMLFile(Zop_platform::TTextFile& File, bool Header, const std::string& DataID) const;
  // Creates or replaces FileName (after a complete write only) with the
  // XML header and the section.
  void SaveLandmarks(const std::string& FileName, const std::string& DataID) const;
  // ---- end of landmark files ----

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

  // ---- Corners and resolution ---------------------------------------------------

  // Corners and resolution of the calibration, for the image size of
  // MapBitmap().
  void CalcExtentsAndResolution();

  // ---- Map image files ----------------------------------------------------------
  //
  // Map images are BMP, JPEG (".jpg", ".jpeg") or PNG files, chosen by the
  // extension without regard to case; files are opened with the name as
  // given. An image holds at most MaxMapPixels pixels (MaxMapImagePixels,
  // 3,000,000, unless set otherwise); a larger one raises EZOPGeoMapError
  //   Component "NAME": Cannot use map image, maximum of 3000000 pixels exceeded (size of map is W x H)
  // (the limit in force in place of 3000000) before anything changes: the
  // control keeps its image, name, size and view, and does not paint. A new image is shown from its top-left pixel;
  // the calibration is never touched by loading an image.

  // The pixel limit of map images (also of generated and resized maps).
  // Raising it lets the control show large scans; the bitmaps' own limit
  // (2^28 pixels) still holds above it. Values below 1 raise
  // EZOPGeoMapError. Changes no image already in use; no paint.
  int64_t MaxMapPixels() const { return FMaxMapPixels; }
  void SetMaxMapPixels(int64_t Value);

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
  // easting in the calibration's zone); restorable once. With nothing to
  // restore it does nothing (no refit, no paint).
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

 protected:
  // Renders the whole view into AuxBmp (grown to the control's size,
  // never shrunk).
  void ConstructInternalMapImg();

  // The off-screen view the render draws into (15 bits per pixel).
  TViewBuffer AuxBmp;

 public:
  // The control's surface; taking it first takes the last render back
  // into AuxBmp, so that what is drawn on the surface stays out of it.
  Zop_platform::TCanvas& Canvas();
  // Takes the last render back into AuxBmp before the surface is resized.
  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;

 private:
  // Runs `operation` on the landmark list; storage that cannot be had
  // becomes EZOPGeoMapError "...: insufficient memory", the list's other
  // refusals EZOPGeoMapError with their reason.
  void LandMarkListCall(const std::function<void()>& operation) const;
  // Runs `change` on the landmark list (through LandMarkListCall) and
  // paints when it returns true.
  void ChangeLandMarks(const std::function<bool()>& change);
  // Runs the removal `remove` likewise and returns its result; paints when
  // the list held landmarks before, whatever was vetoed.
  int32_t RemoveLandMarks(const std::function<int32_t()>& remove);
  // The calibration works with the size of the image bitmap: the conic fit
  // starts from it and the extents span it.
  void UseImageSize() { FCalib.SetMapImageSize(FImage.Bitmap().Width(), FImage.Bitmap().Height()); }
  // ---- Rendering (render.cpp; the layers are geomap/render's) ----------------

  // The control's own view: FTopLeft, FMagnify, Width x Height.
  TRenderView ControlView() const;
  // The control's state as a scene for a render of `purpose`; a view's
  // hooks raise OnBeforeRenderData and OnDataRendered, both purposes'
  // OnDrawLandmark.
  TMapScene Scene(TRenderPurpose purpose);
  // The landmark positions and symbol stamps kept between paints.
  TLandMarkLayer FLandMarkLayer;

  // Draws the control's view (Width x Height of AuxBmp) stretched into
  // `destRect` of `dest`, with the same scaling rule.
  void DrawRenderedView(Zop_platform::TCanvas& dest, const Zop_platform::TRect& destRect);
  // The open printer; EZOPGeoMapError when it is closed.
  Zop_platform::TPrinter& OpenPrinter() const;
  int64_t FMaxMapPixels = MaxMapImagePixels;

  // ---- Map image and calibration file internals (no paint) ----
  // The pixel-limit refusal for an image of width x height (sizes as a file
  // declares them, any 64-bit values).
  void CheckPixelLimit(int64_t width, int64_t height) const;
  // SetMapImgName without its paint.
  void LoadMapImage(const std::string& Value);
  // Makes `Value` (checked against the pixel limit) the image named `name`,
  // shown from its top-left pixel.
  void UseMapImage(const TBitmap& Value, const std::string& name);
  // The same, taking the pixels of a bitmap made for the purpose.
  void UseMapImage(TBitmap&& Value, const std::string& name);
  // RecalcCalibration without its paint.
  void RefitForImage();
  // Runs a calibration reader that fills `content`; on a match loads its
  // image and takes its calibration over (see the calibration files).
  template <typename Read>
  bool TakeOverCalFile(Read read);

  // ---- Mouse (mouse.cpp, trace.cpp) ----
  // The view as the mouse controller sees it.
  TMouseView MouseView() const;
  // Carries out what the mouse controller asks for, in order: outlines on
  // the surface, view changes (paint, OnZoomPan), the zoom history, the
  // rubber-band and selection events, the trace.
  void ApplyMouseOutput(const TMouseOutput& out);
  // OnSelectRect for the map-image rectangle p1-p2: in degrees, or in
  // map-image pixels when the calibration cannot convert a corner.
  void ReportSelectRect(const TPoint& p1, const TPoint& p2);
  // Trace recording: a point at a control pixel (nothing at capacity),
  // drawn at once; the end of a stroke.
  void RecordTracePoint(const TPoint& control);
  void EndTraceStroke();
};

}  // namespace Zop_geomap
