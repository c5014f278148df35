/*
 * Builds the main window that shows one map or an atlas of maps. It connects the map control's
 * events to a status label, a toolbar of mouse modes and view steps, and a context menu. The
 * constructor creates a MapWidget or an AtlasWidget by kind, and Map() then returns that widget's
 * map control. Opening a map ends in FitOpenedMap, which resets the zoom history and records the
 * fitted view so that resizes fit again until the view moves. View steps store views through
 * RememberView, and Back and Forward walk that history through FHistoryIndex.
 */
#include "hosts/qt/mapviewer.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <vector>

#include "hosts/qt/calibeditor.h"
#include "hosts/qt/droppedfile.h"
#include "hosts/qt/mapzoom.h"
#include "hosts/qt/positiontext.h"

namespace Zop_qt {

using Zop_geomap::DEreVuv;
using Zop_geomap::EZOPGeoMapError;
using namespace Zop_zopbase;

// Only one of FAtlasWidget and FMapWidget is created, and FView points at it. Map() picks
// whichever is non-null, so the widget must exist before any Map() call below.
MapViewer::MapViewer(Kind kind, QWidget* parent) : QMainWindow(parent), FKind(kind) {
  if (kind == Kind::Atlas) {
    FAtlasWidget = new AtlasWidget(this);
    FView = FAtlasWidget;
    // The atlas passes its map control's moves on, in the map's pixels.
    FAtlasWidget->Atlas().OnMouseMove = [this](Zop_platform::TObject*, Zop_platform::TShiftState, int32_t x,
                                               int32_t y) { ShowPositionOf(Zop_platform::Point(x, y)); };
  } else {
    FMapWidget = new MapWidget(this);
    FView = FMapWidget;
    Map().OnMouseMove = [this](Zop_platform::TObject*, Zop_platform::TShiftState, int32_t x, int32_t y) {
      ShowPositionOf(Zop_platform::Point(x, y));
    };
  }
  // FOpeningFit is empty until a map is opened, so no resize fits before that. After a pan or
  // zoom, CurrentView() no longer equals the recorded fit and resizes stop fitting. FitOpenedMap
  // records the new fit each time, so a run of resizes keeps fitting.
  Map().OnResize = [this](Zop_platform::TObject*) {
    if (FOpeningFit && *FOpeningFit == CurrentView()) FitOpenedMap();
  };
  Map().SetGraticuleLabels(true);
  // A viewer shows the names a map of many places is read by: decluttered.
  Map().SetLMCaptionLayout(Zop_geomap::clmDeclutter);
  // Whatever moved the view, the status tells the new magnification.
  Map().OnZoomPan = [this](Zop_platform::TObject*) { ShowPositionOf(FPointer); };
  // RememberView stores a view only when it differs from the newest history entry, so a click that
  // moved nothing adds no entry.
  Map().OnMouseUp = [this](Zop_platform::TObject*, Zop_platform::TMouseButton, Zop_platform::TShiftState, int32_t,
                           int32_t) { RememberView(); };
  // For kind 1 each pair prints swapped and in degrees; any other kind prints in order with " px".
  // With kind 1 and a=1, b=2, c=3, d=4 it shows "selected 2.00000°, 1.00000° to 4.00000°,
  // 3.00000°". %5 takes the unit from the last arg().
  Map().OnSelectRect = [this](Zop_platform::TObject*, int32_t kind, double a, double b, double c, double d) {
    const QString unit = kind == 1 ? QStringLiteral("°") : QStringLiteral(" px");
    statusBar()->showMessage(QStringLiteral("selected %1%5, %2%5 to %3%5, %4%5")
                                 .arg(kind == 1 ? b : a, 0, 'f', 5)
                                 .arg(kind == 1 ? a : b, 0, 'f', 5)
                                 .arg(kind == 1 ? d : c, 0, 'f', 5)
                                 .arg(kind == 1 ? c : d, 0, 'f', 5)
                                 .arg(unit),
                             5000);
  };
  setCentralWidget(FView);
  // As a permanent widget with stretch 1, the position label stays beside the timed showMessage
  // texts instead of being replaced by them.
  FStatus = new QLabel(this);
  FStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
  statusBar()->addPermanentWidget(FStatus, 1);
  // BuildActions reads FMapWidget to decide on the Calibrate action, so it must follow the
  // widget's creation.
  BuildActions();
  BuildContextMenu();
  // Its toolbar goes below the view's.
  if (FMapWidget) {
    // FCalib stays null in an atlas viewer, and every use of it below checks for that.
    FCalib = new CalibEditor(this, FMapWidget);
    connect(FCalib, &CalibEditor::Message, this, [this](const QString& text) { statusBar()->showMessage(text, 8000); });
  }
  setAcceptDrops(true);
  setWindowTitle(QStringLiteral("zopgeo view"));
  // Fills the status for pixel (0,0) before any map is open.
  ShowPositionOf(FPointer);
}

MapViewer::~MapViewer() = default;

// The atlas case returns the atlas's current map; otherwise FMapWidget is dereferenced, which the
// constructor guarantees is set.
DEreVuv& MapViewer::Map() const { return FAtlasWidget ? FAtlasWidget->Map() : FMapWidget->Map(); }

// The tooltip names only the first key, and keys.value(0) gives an empty sequence for an empty
// list. Adding the action to the window makes its shortcut work even when it is on no toolbar, as
// with Copy view.
QAction* MapViewer::AddAction(const QString& text, const QList<QKeySequence>& keys, void (MapViewer::*slot)()) {
  auto* action = new QAction(text, this);
  action->setShortcuts(keys);
  action->setToolTip(QStringLiteral("%1 (%2)").arg(text, keys.value(0).toString(QKeySequence::NativeText)));
  connect(action, &QAction::triggered, this, slot);
  addAction(action);
  return action;
}

void MapViewer::BuildActions() {
  QToolBar* bar = addToolBar(QStringLiteral("View"));
  bar->setObjectName(QStringLiteral("viewToolBar"));
  bar->setMovable(false);
  // The group is exclusive, so checking one mode unchecks the others. Each action's data holds its
  // TMouseActMode, which SetMouseMode compares to mark the active one.
  FModes = new QActionGroup(this);
  struct Mode {
    const char* Text;
    const char* Key;
    TMouseActMode Value;
  };
  static constexpr Mode kModes[] = {{"Pan", "P", maPan},
                                    {"Zoom window", "Z", maZoomWindow},
                                    {"Rubber band", "R", maRubberBand},
                                    {"Select", "S", maSelectRect},
                                    {"Trace", "T", maMouseTrace}};
  for (const Mode& m : kModes) {
    auto* action = new QAction(QString::fromUtf8(m.Text), FModes);
    action->setCheckable(true);
    action->setShortcut(QKeySequence(QString::fromLatin1(m.Key)));
    action->setToolTip(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(m.Text), QString::fromLatin1(m.Key)));
    action->setData(static_cast<int>(m.Value));
    action->setChecked(m.Value == maPan);
    // Each lambda captures its own mode value, so each action sets the mode it shows.
    connect(action, &QAction::triggered, this, [this, value = m.Value] { SetMouseMode(value); });
    bar->addAction(action);
    addAction(action);
  }
  if (FMapWidget) {
    FCalibrate = new QAction(QStringLiteral("Calibrate"), FModes);
    FCalibrate->setCheckable(true);
    FCalibrate->setShortcut(QKeySequence(Qt::Key_C));
    FCalibrate->setToolTip(QStringLiteral("Calibrate: click a point of the map and say where it is (C)"));
    // The Calibrate action's data is -1 rather than a mouse mode. StartCalibrating finds it by
    // pointer, not by data.
    FCalibrate->setData(-1);
    connect(FCalibrate, &QAction::triggered, this, &MapViewer::StartCalibrating);
    bar->addAction(FCalibrate);
    addAction(FCalibrate);
  }
  bar->addSeparator();
  bar->addAction(AddAction(QStringLiteral("Zoom in"), {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)},
                           &MapViewer::ZoomIn));
  bar->addAction(AddAction(QStringLiteral("Zoom out"), {QKeySequence(Qt::Key_Minus)}, &MapViewer::ZoomOut));
  bar->addAction(AddAction(QStringLiteral("Fit"), {QKeySequence(Qt::Key_F)}, &MapViewer::FitToWindow));
  bar->addAction(AddAction(QStringLiteral("Back"),
                           {QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::ALT | Qt::Key_Left)}, &MapViewer::Back));
  bar->addAction(AddAction(QStringLiteral("Forward"), {QKeySequence(Qt::ALT | Qt::Key_Right)}, &MapViewer::Forward));
  bar->addSeparator();
  bar->addAction(AddAction(QStringLiteral("Graticule"), {QKeySequence(Qt::Key_G)}, &MapViewer::ToggleGraticule));
  bar->addAction(AddAction(QStringLiteral("UTM grid"), {QKeySequence(Qt::Key_U)}, &MapViewer::ToggleUTMGrid));
  // Copy view has no toolbar button; it is reached by its key and the context menu.
  AddAction(QStringLiteral("Copy view"), {QKeySequence::Copy}, &MapViewer::CopyView);
}

// The menu is owned by the viewer with no parent control. Its items capture this and a member
// pointer, and call the same slots as the toolbar.
void MapViewer::BuildContextMenu() {
  FContextMenu = std::make_unique<Zop_platform::TPopupMenu>(nullptr);
  Zop_platform::TPopupMenu& menu = *FContextMenu;
  const auto add = [&](const char* caption, void (MapViewer::*step)()) {
    menu.Add(caption, [this, step](Zop_platform::TObject*) { (this->*step)(); });
  };
  add("Zoom in", &MapViewer::ZoomIn);
  add("Zoom out", &MapViewer::ZoomOut);
  add("Fit", &MapViewer::FitToWindow);
  add("Back", &MapViewer::Back);
  add("Forward", &MapViewer::Forward);
  menu.Add("-");
  add("Graticule", &MapViewer::ToggleGraticule);
  add("UTM grid", &MapViewer::ToggleUTMGrid);
  menu.Add("-");
  add("Copy view", &MapViewer::CopyView);
  // The atlas's map control has no menu of its own: its requests go on to
  // the atlas, whichever map it shows.
  if (FAtlasWidget) {
    FAtlasWidget->Atlas().SetPopupMenu(&menu);
  } else {
    Map().SetPopupMenu(&menu);
  }
}

// Accepts a drag only when its first URL is a local file; dropEvent checks the same again before
// opening.
void MapViewer::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls() && !event->mimeData()->urls().isEmpty() &&
      event->mimeData()->urls().first().isLocalFile())
    event->acceptProposedAction();
}

void MapViewer::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  // Only the first dropped file is opened; any others are ignored.
  OpenDroppedFile(urls.first().toLocalFile().toStdString());
  event->acceptProposedAction();
}

// Routes a file by KindOfDroppedFile. Errors are caught and turned into the returned message, so
// nothing is thrown to the caller.
QString MapViewer::OpenDroppedFile(const std::string& path) {
  const QString name = QString::fromStdString(std::filesystem::path(path).filename().string());
  QString message;
  const DroppedKind kind = KindOfDroppedFile(path);
  // While calibrating, a map image or calibration file is the next one to
  // calibrate.
  if (FCalib && FCalib->Active() && (kind == DroppedKind::Calibration || kind == DroppedKind::Image)) {
    // When the calibrator declines to be left, nothing opens, and the message is returned without
    // being shown.
    if (!FCalib->MayLeave()) return QStringLiteral("kept the calibration");
    try {
      OpenForCalibration(path);
      message = QStringLiteral("calibrating %1").arg(name);
    } catch (const std::exception& e) {
      message = QStringLiteral("cannot open %1: %2").arg(name, QString::fromStdString(e.what()));
    }
    statusBar()->showMessage(message, 10000);
    return message;
  }
  try {
    switch (kind) {
      case DroppedKind::Calibration:
        if (FAtlasWidget) {
          Zop_geoatlas::TGeoAtlas& atlas = FAtlasWidget->Atlas();
          if (!atlas.RegisterMap(path)) throw EZOPGeoMapError("the atlas takes no further map");
          // Maps are numbered from 1, so NumRegMaps() is the number of the map just registered.
          if (!atlas.SelectMap(atlas.NumRegMaps())) throw EZOPGeoMapError("its map image cannot be shown");
          message = QStringLiteral("%1 joined the atlas").arg(name);
        } else {
          OpenMap(path);
          message = QStringLiteral("opened %1").arg(name);
        }
        break;
      case DroppedKind::Image: {
        if (FAtlasWidget) throw EZOPGeoMapError("an atlas shows calibrated maps only");
        DEreVuv& map = Map();
        // Clear drops the previous map before the bare image loads. The history reset keeps Back
        // from returning to views of the earlier map.
        map.Clear();
        map.SetMapImgName(path);
        // A width of 0 or less means the image was not loaded.
        if (map.MapImgWidth() <= 0) throw EZOPGeoMapError("the image cannot be read");
        map.ClearZoomHistory();
        FHistoryIndex = 0;
        setWindowTitle(QStringLiteral("zopgeo view - %1 (uncalibrated)").arg(name));
        message = QStringLiteral("opened %1 without calibration: it shows no positions until it is calibrated")
                      .arg(name);
        break;
      }
      // Landmarks go onto the map shown, in a single map or an atlas viewer alike.
      case DroppedKind::Landmarks: {
        DEreVuv& map = Map();
        if (!map.LoadLandMarks(path, "")) throw EZOPGeoMapError("it cannot be read");
        message = QStringLiteral("%1: %2 landmarks on the map").arg(name).arg(map.NumLandMarks());
        break;
      }
      case DroppedKind::Unknown:
        throw EZOPGeoMapError("it is neither a calibration file, a map image (BMP, JPEG, PNG) nor a landmark file");
    }
  } catch (const std::exception& e) {
    message = QStringLiteral("cannot open %1: %2").arg(name, QString::fromStdString(e.what()));
  }
  // Each outcome, success or error, ends by updating the status for the stored pointer pixel and
  // repainting.
  ShowPositionOf(FPointer);
  FView->Refresh();
  statusBar()->showMessage(message, 10000);
  return message;
}

void MapViewer::OpenMap(const std::string& calFile) {
  DEreVuv& map = Map();
  // Throws instead of returning a result; drop handling catches it and shows the text. Fitting
  // comes after both checks, so a failed load does not reset the history.
  if (!map.LoadCalDataFromXML(calFile, ""))
    throw EZOPGeoMapError("\"" + calFile + "\" holds no calibration (or cannot be opened)");
  if (map.MapImgWidth() <= 0)
    throw EZOPGeoMapError("the map image \"" + map.CalibData().MapFName + "\" of \"" + calFile + "\" was not found");
  FitOpenedMap();
  // The title uses the map's caption, or the file path when the caption is empty.
  setWindowTitle(QStringLiteral("zopgeo view - %1").arg(QString::fromStdString(map.Caption().empty() ? calFile : map.Caption())));
  FView->Refresh();
}

void MapViewer::OpenAtlas(const std::string& folder) {
  if (!FAtlasWidget) throw EZOPGeoMapError("this viewer shows a single map, not an atlas");
  std::vector<std::string> files;
  // Only the folder's own entries are read, not subfolders. Extensions are lower-cased first, so
  // ".XML" counts as well.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (entry.is_regular_file() && ext == ".xml") files.push_back(entry.path().string());
  }
  // Sorting makes the registration order, and so map numbers, follow the path names.
  std::sort(files.begin(), files.end());
  if (files.empty()) throw EZOPGeoMapError("no calibration file in \"" + folder + "\"");
  OpenAtlas(files);
}

void MapViewer::OpenAtlas(const std::vector<std::string>& calFiles) {
  if (!FAtlasWidget) throw EZOPGeoMapError("this viewer shows a single map, not an atlas");
  Zop_geoatlas::TGeoAtlas& atlas = FAtlasWidget->Atlas();
  // FProblems covers only this call. A file whose registration throws is named there, and the loop
  // goes on with the next file.
  FProblems.clear();
  for (const auto& f : calFiles) {
    try {
      atlas.RegisterMap(f);
    } catch (const std::exception& e) {
      FProblems.push_back("\"" + f + "\": " + e.what());
    }
  }
  if (atlas.NumRegMaps() == 0) throw EZOPGeoMapError("none of the files holds a calibration");
  // The first map that can be shown; each one that cannot is named, so that
  // one damaged or oversized scan does not close the whole shelf.
  bool shown = false;
  // The loop stops at the first map that shows. For example, if map 1's image is missing and map 2
  // loads, FProblems gets one line and map 2 is shown.
  for (int32_t i = 1; i <= atlas.NumRegMaps() && !shown; ++i) {
    const std::string file = atlas.GetMapDef(i).MapFName;
    try {
      // A successful SelectMap can still leave no image, so the width is checked too.
      shown = atlas.SelectMap(i) && Map().MapImgWidth() > 0;
      if (!shown) FProblems.push_back("\"" + file + "\": its map image cannot be found");
    } catch (const std::exception& e) {
      FProblems.push_back("\"" + file + "\": " + e.what());
    }
  }
  if (!shown) throw EZOPGeoMapError("no map of the atlas can be shown");
  FitOpenedMap();
  setWindowTitle(QStringLiteral("zopgeo view - atlas of %1 maps").arg(atlas.NumRegMaps()));
  FView->Refresh();
}

void MapViewer::ShowPositionOf(Zop_platform::TPoint pixel) {
  // The pixel is stored so that zooming, opening and fitting can update the status for the same
  // pixel under the new view.
  FPointer = pixel;
  FStatus->setText(QString::fromStdString(PositionText(Map(), pixel)));
}

QString MapViewer::StatusText() const { return FStatus->text(); }

void MapViewer::StartCalibrating() {
  if (!FCalib) return;
  FCalib->SetActive(true);
  // Checks only the Calibrate action by pointer and leaves the map's mouse action unchanged.
  for (QAction* a : FModes->actions()) a->setChecked(a == FCalibrate);
}

void MapViewer::OpenForCalibration(const std::string& path) {
  if (!FCalib) throw EZOPGeoMapError("an atlas is not calibrated here: open a single map");
  FCalib->Open(path);
  // Fitting clears the zoom history before the Calibrate mode starts.
  FitOpenedMap();
  setWindowTitle(QStringLiteral("zopgeo view - calibrating %1")
                     .arg(QString::fromStdString(std::filesystem::path(path).filename().string())));
  StartCalibrating();
}

void MapViewer::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window open while the calibrator has not agreed to be left.
  if (FCalib && !FCalib->MayLeave()) return event->ignore();
  QMainWindow::closeEvent(event);
}

void MapViewer::SetMouseMode(TMouseActMode mode) {
  // Choosing any mouse mode leaves the Calibrate mode first.
  if (FCalib) FCalib->SetActive(false);
  Map().SetMouseAction(mode);
  // Checking by data also keeps the toolbar in step when SetMouseMode is called from outside the
  // toolbar.
  for (QAction* a : FModes->actions()) a->setChecked(a->data().toInt() == static_cast<int>(mode));
}

void MapViewer::RememberView() {
  DEreVuv& map = Map();
  const Zop_geomap::TgmZoomStackEntry top = map.GetZoomStackEntry(0);
  // Entry 0 is the newest stored view. Pushing only on a difference keeps repeated clicks from
  // filling the history.
  if (top.Left != map.TopLeft().X || top.Top != map.TopLeft().Y || top.MagF != map.Magnification())
    map.ZoomStateOnStack();
  // A new view after steps back makes the newest entry the current one again.
  FHistoryIndex = 0;
}

Zop_geomap::TgmZoomStackEntry MapViewer::CurrentView() const {
  const DEreVuv& map = Map();
  // Gives the same triple as a zoom stack entry, so it can be compared with FOpeningFit and
  // history entries.
  return Zop_geomap::TgmZoomStackEntry{map.TopLeft().X, map.TopLeft().Y, map.Magnification()};
}

void MapViewer::FitOpenedMap() {
  DEreVuv& map = Map();
  map.ZoomFitPage();
  // The fitted view starts a fresh history, so Back cannot go to views of a previously opened map.
  map.ClearZoomHistory();
  FHistoryIndex = 0;
  FOpeningFit = CurrentView();
  ShowPositionOf(FPointer);
}

void MapViewer::ZoomIn() {
  // Zooms about the centre pixel. A factor of 2 doubles the magnification, within ZoomAbout's
  // range: from 48 it gives 64, not 96. ZoomAbout raises OnZoomPan, which updates the status.
  ZoomAbout(Map(), Zop_platform::Point(Map().Width() / 2, Map().Height() / 2), KeyZoomFactor);
  RememberView();
  FView->Refresh();
}

void MapViewer::ZoomOut() {
  ZoomAbout(Map(), Zop_platform::Point(Map().Width() / 2, Map().Height() / 2), 1.0 / KeyZoomFactor);
  RememberView();
  FView->Refresh();
}

void MapViewer::FitToWindow() {
  // Unlike FitOpenedMap, this keeps the history, adds the fit as a new entry and leaves
  // FOpeningFit as it is.
  Map().ZoomFitPage();
  RememberView();
  ShowPositionOf(FPointer);
  FView->Refresh();
}

void MapViewer::Back() {
  DEreVuv& map = Map();
  // FHistoryIndex counts steps back as negative numbers and stays between 0 and -(ZoomStackSize -
  // 1).
  if (FHistoryIndex <= -(Zop_geomap::ZoomStackSize - 1)) return;
  const Zop_geomap::TgmZoomStackEntry previous = map.GetZoomStackEntry(FHistoryIndex - 1);
  // An entry whose MagF is not positive is an empty slot, so there is nothing further back.
  if (!(previous.MagF > 0)) return;
  --FHistoryIndex;
  map.ZoomHistory(FHistoryIndex);
  ShowPositionOf(FPointer);
  FView->Refresh();
}

void MapViewer::Forward() {
  // Index 0 is the newest view, so there is nothing forward from it.
  if (FHistoryIndex >= 0) return;
  ++FHistoryIndex;
  Map().ZoomHistory(FHistoryIndex);
  ShowPositionOf(FPointer);
  FView->Refresh();
}

void MapViewer::ToggleGraticule() {
  DEreVuv& map = Map();
  // Lines shown, alone or with points, turn off; any other setting, a UTM grid included, becomes
  // lines alone.
  const bool lines = map.ShowGraticule() == Zop_geomap::sgLines || map.ShowGraticule() == Zop_geomap::sgPointsAndLines;
  map.SetShowGraticule(lines ? Zop_geomap::sgNone : Zop_geomap::sgLines);
  FView->Refresh();
}

void MapViewer::ToggleUTMGrid() {
  DEreVuv& map = Map();
  // Only maps calibrated in UTM can show the grid; otherwise a timed message says why and the
  // setting stays.
  if (map.CalibModel() != Zop_geomap::cmUTM) {
    statusBar()->showMessage(QStringLiteral("the UTM grid needs a map calibrated in UTM"), 4000);
    return;
  }
  const bool grid = map.ShowGraticule() == Zop_geomap::sgUTMGrid || map.ShowGraticule() == Zop_geomap::sgPointsAndUTMGrid;
  map.SetShowGraticule(grid ? Zop_geomap::sgNone : Zop_geomap::sgUTMGrid);
  FView->Refresh();
}

void MapViewer::CopyView() {
  // Copies the map control's view, then repaints.
  Map().CopyToClipboard();
  FView->Refresh();
  statusBar()->showMessage(QStringLiteral("view copied to the clipboard"), 3000);
}

}  // namespace Zop_qt
