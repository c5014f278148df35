// MapViewer: a main window that shows a map (or an atlas of maps) with a
// toolbar of mouse modes and view steps and a status bar that tells the
// position under the pointer (positiontext.h) - the window of `zopgeo view`.
//
// Keys: P pan, Z zoom window, R rubber band, S select rectangle, T trace;
// + and - zoom about the centre, the wheel about the pointer; Backspace
// (or Alt+Left) and Alt+Right step back and forward through the zoom
// history; F fits the map into the window; G switches the graticule, U the
// UTM grid (maps calibrated in UTM); C enters the Calibrate mode
// (calibeditor.h, single map viewers); Ctrl+C copies the view to the
// clipboard. The right button (or the menu key) opens a menu of the view
// steps and overlays: the map control's PopupMenu.
//
// Files dropped on the window open: a calibration file opens its map (in
// an atlas: joins the atlas and is shown), a map image opens without
// calibration (single map viewers), a landmark file puts its landmarks on
// the map shown. The status bar says what was done, or why not.
//
// A map (or atlas) opens fitted whole into the window, and stays fitted
// while the window is resized until the view is moved; the graticule
// (G) comes with labels in degrees and minutes.
#pragma once

#include <QMainWindow>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/qt/mapwidget.h"
#include "platform/controls/menus.h"
#include "support/zopbase.h"

class QAction;
class QActionGroup;
class QLabel;

namespace Zop_qt {

class CalibEditor;

class MapViewer : public QMainWindow {
  Q_OBJECT

 public:
  enum class Kind { Map, Atlas };
  explicit MapViewer(Kind kind = Kind::Map, QWidget* parent = nullptr);
  ~MapViewer() override;

  // Loads a calibration file with the image it names (the first
  // calibration in the file) and fits it into the window. EZOPGeoMapError
  // (or EInOutError) when that cannot be done; a file without calibration
  // or a missing image are errors too.
  void OpenMap(const std::string& calFile);
  // Registers every calibration file (*.xml) of `folder` with the atlas and
  // shows the first one fitted into the window; an error when there is
  // none. Atlas viewers only.
  void OpenAtlas(const std::string& folder);
  // Registers the calibration files given and shows the first map that
  // loads. A file without calibration is passed over; a damaged one, or a
  // map whose image cannot be shown (missing, damaged, over the pixel
  // limit), is named in Problems() and the others stay usable. An error
  // when no map can be shown.
  void OpenAtlas(const std::vector<std::string>& calFiles);
  // One line per map that could not be registered or shown, naming its
  // file, since the atlas was opened.
  const std::vector<std::string>& Problems() const { return FProblems; }

  // The map shown (the atlas's current map for an atlas).
  Zop_geomap::DEreVuv& Map() const;
  ControlWidget& View() const { return *FView; }

  // The text of the status bar: the position under the pointer.
  QString StatusText() const;
  // The status for control pixel `pixel` of the map (also where the
  // pointer is not).
  void ShowPositionOf(Zop_platform::TPoint pixel);

  void SetMouseMode(Zop_zopbase::TMouseActMode mode);
  // The Calibrate mode (single map viewers; nullptr in an atlas viewer).
  CalibEditor* Calibrator() const { return FCalib; }
  void StartCalibrating();
  // Opens a map image or a calibration file in the Calibrate mode.
  void OpenForCalibration(const std::string& path);
  void ZoomIn();
  void ZoomOut();
  void Back();
  void Forward();
  void FitToWindow();
  void ToggleGraticule();
  void ToggleUTMGrid();
  void CopyView();

  // What a drop of the file does (see above); the message that the status
  // bar then shows.
  QString OpenDroppedFile(const std::string& path);
  // The menu of the map's context-menu requests.
  Zop_platform::TPopupMenu& ContextMenu() const { return *FContextMenu; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Asks first when the calibration has unsaved changes.
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildContextMenu();
  void BuildActions();
  QAction* AddAction(const QString& text, const QList<QKeySequence>& keys, void (MapViewer::*slot)());
  // Stores the current view in the zoom history, unless it is there at the
  // top already, and forgets the steps back.
  void RememberView();
  // The whole map in the window, as the first view of the history.
  void FitOpenedMap();
  // The map's view now.
  Zop_geomap::TgmZoomStackEntry CurrentView() const;

  Kind FKind;
  MapWidget* FMapWidget = nullptr;
  AtlasWidget* FAtlasWidget = nullptr;
  ControlWidget* FView = nullptr;
  QLabel* FStatus = nullptr;
  QActionGroup* FModes = nullptr;
  QAction* FCalibrate = nullptr;
  CalibEditor* FCalib = nullptr;
  Zop_platform::TPoint FPointer{0, 0};
  int32_t FHistoryIndex = 0;  // relative index of the view shown, 0 = the newest
  std::vector<std::string> FProblems;
  std::unique_ptr<Zop_platform::TPopupMenu> FContextMenu;
  // The view the opening fit made; a resize fits the map again while it
  // is still shown.
  std::optional<Zop_geomap::TgmZoomStackEntry> FOpeningFit;
};

}  // namespace Zop_qt
