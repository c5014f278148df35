/*
 * Hooks the calibration editing of the map behind a Qt window and its map widget: a toolbar of
 * models and actions, a dock with a loupe and the table of points, an overlay on the view and a
 * summary in the status bar. A click, or Enter at the keyboard cursor, opens a position entry at a
 * map-image pixel. The typed text is parsed, a place name is looked up, and the result is added as
 * a calibration point. Edited then marks the calibration as changed, and Refresh rebuilds the
 * rows, table, overlay, model actions and summary from the map's calibration. All of it stays
 * hidden, with its shortcuts disabled, until SetActive(true). Opening, saving and exporting ask
 * for files through the AskFileName and AskToSave members that the constructor sets.
 */
#include "hosts/qt/calibeditor.h"

#include <QAction>
#include <QActionGroup>
#include <QDockWidget>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "geobasics/geobasics.h"
#include "hosts/qt/calibentry.h"
#include "hosts/qt/calibfiles.h"
#include "hosts/qt/calibwidgets.h"
#include "hosts/qt/mapwidget.h"
#include "platform/io/ascii.h"

namespace Zop_qt {

using namespace Zop_geomap;
using Zop_platform::TPoint;
namespace fs = std::filesystem;

namespace {

// The widget pixel under a pointer position (as the control gets it).
QPoint PixelAt(const QPointF& p) { return QPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))); }

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The hint the entry shows for the model. Every model other than these two gets the latitude and
// longitude hint.
QString Prompt(TCalibModel model) {
  switch (model) {
    case cmParabolicIp: return QStringLiteral("the line it lies on (parallel 47.5, meridian 11)");
    case cmUTM: return QStringLiteral("northing and easting (32T 5236166 681190), degrees or a place");
    default: return QStringLiteral("latitude and longitude (47.25, 11.4 or 47°15'N 11°24'E) or a place");
  }
}

}  // namespace

CalibEditor::CalibEditor(QMainWindow* window, MapWidget* view) : QObject(window), FWindow(window), FView(view) {
  FOverlay = new CalibOverlay(view, view->Map());
  FOverlay->hide();
  FEntry = new PositionEntry(view);
  // FEntry must exist by now. An empty name adds no file and only hands the finder's current names
  // to the entry as completions.
  AddPlacesFile("");
  connect(FEntry, &PositionEntry::Accepted, this, [this](const QString& text) { CommitEntry(text); });
  connect(FEntry, &PositionEntry::Cancelled, this, [this] { FView->setFocus(); });
  BuildToolBar();
  BuildDock();
  FSummary = new QLabel(window);
  FSummary->setObjectName(QStringLiteral("calibSummary"));
  window->statusBar()->addPermanentWidget(FSummary);
  FSummary->hide();
  // The filter sees the view's events before the view does: resizes keep the overlay matched to
  // the view, and clicks become points.
  view->installEventFilter(this);
  AskToSave = [this] {
    const auto answer = QMessageBox::question(
        FWindow, QStringLiteral("Unsaved calibration"), QStringLiteral("The calibration has changed. Save it?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    // 1 means save, 0 means discard, and -1 means cancel. Closing the box gives the escape button,
    // Cancel, so it also yields -1.
    return answer == QMessageBox::Save ? 1 : answer == QMessageBox::Discard ? 0 : -1;
  };
  AskFileName = [this](const QString& title, const std::string& suggested, const QString& filter) {
    // A title starting with "Open" picks the open dialog and any other title the save dialog, so
    // OpenFile's title must keep that start. A cancelled dialog gives "", which every caller takes
    // as giving up.
    const QString file = title.startsWith(QStringLiteral("Open"))
                             ? QFileDialog::getOpenFileName(FWindow, title, Q(suggested), filter)
                             : QFileDialog::getSaveFileName(FWindow, title, Q(suggested), filter);
    return file.toStdString();
  };
}

CalibEditor::~CalibEditor() = default;

void CalibEditor::AddPlacesFile(const std::string& file) {
  if (!file.empty()) FPlaces.AddPlacesFile(file);
  QStringList names;
  for (const std::string& n : FPlaces.Names()) names << Q(n);
  FEntry->SetCompletions(names);
}

DEreVuv& CalibEditor::Map() const { return FView->Map(); }

QAction* CalibEditor::AddAction(const QString& text, const QKeySequence& key, std::function<void()> step) {
  auto* action = new QAction(text, this);
  if (!key.isEmpty()) {
    action->setShortcut(key);
    // Only actions with a key get a tooltip, and it shows the key in the platform's own notation.
    action->setToolTip(QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
  }
  connect(action, &QAction::triggered, this, step);
  return action;
}

void CalibEditor::BuildToolBar() {
  FBar = new QToolBar(QStringLiteral("Calibration"), FWindow);
  FBar->setObjectName(QStringLiteral("calibToolBar"));
  FBar->setMovable(false);
  FModelGroup = new QActionGroup(this);
  // This order fixes both the toolbar order and the shortcuts. The n-th model gets Ctrl+n, so
  // cmUTM, the fifth, gets Ctrl+5.
  static constexpr TCalibModel kOrder[] = {cmEquiRect, cmBiquadraticPn, cmConicConformal, cmMillerCylindrical,
                                           cmUTM, cmParabolicIp};
  int n = 0;
  for (const TCalibModel m : kOrder) {
    auto* a = new QAction(QString::fromLatin1(ModelLabel(m)), FModelGroup);
    a->setCheckable(true);
    a->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + n++)));
    connect(a, &QAction::triggered, this, [this, m] { SetModel(m); });
    FBar->addAction(a);
    // Refresh uses ModelAction's result without checking it, so each model ModelChoices lists
    // needs its action here.
    FModelActions.emplace_back(m, a);
  }
  FBar->addSeparator();
  FBar->addAction(AddAction(QStringLiteral("Delete point"), QKeySequence(Qt::Key_Delete), [this] { DeleteSelected(); }));
  FBar->addAction(AddAction(QStringLiteral("Restore point"), QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { Undo(); }));
  FBar->addAction(AddAction(QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { Save(); }));
  auto* menu = new QMenu(QStringLiteral("File"), FBar);
  menu->addAction(AddAction(QStringLiteral("Open calibration or image..."), QKeySequence(Qt::CTRL | Qt::Key_O),
                            [this] { OpenFile(); }));
  menu->addAction(AddAction(QStringLiteral("Save as..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                            [this] { SaveAs(); }));
  menu->addSeparator();
  menu->addAction(AddAction(QStringLiteral("Export world file..."), {}, [this] { ExportWorldFile(); }));
  menu->addAction(AddAction(QStringLiteral("Export GDAL VRT..."), {}, [this] { ExportVrt(); }));
  menu->addAction(AddAction(QStringLiteral("Export QGIS .points..."), {}, [this] { ExportQgisPoints(); }));
  auto* button = new QToolButton(FBar);
  button->setText(QStringLiteral("File"));
  button->setMenu(menu);
  button->setPopupMode(QToolButton::InstantPopup);
  button->setToolTip(QStringLiteral("Open, save as, export (Alt+F)"));
  FBar->addWidget(button);
  // The menu's shortcuts, and Alt+F for the menu, work in the Calibrate
  // mode only (SetActive).
  auto* openMenu = new QAction(this);
  openMenu->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F));
  // Alt+F pops the File button's menu, as a click on it would.
  connect(openMenu, &QAction::triggered, button, &QToolButton::showMenu);
  // menu->actions() includes the separator; SetActive skips it when enabling. Adding the actions
  // to the window makes their shortcuts work while the menu is closed.
  FFileActions = menu->actions();
  FFileActions.append(openMenu);
  for (QAction* a : FFileActions) {
    FWindow->addAction(a);
    a->setEnabled(false);
  }
  FWindow->addToolBarBreak();
  FWindow->addToolBar(FBar);
  FBar->hide();

  // Keys of the map area: the cursor and the entry.
  const auto viewKey = [this](QKeySequence key, std::function<void()> step) {
    auto* a = new QAction(this);
    a->setShortcut(key);
    // A widget shortcut fires only while the map widget has focus, so arrows and Enter keep their
    // usual meaning in the table and the entry.
    a->setShortcutContext(Qt::WidgetShortcut);
    connect(a, &QAction::triggered, this, step);
    FView->addAction(a);
    FViewActions.push_back(a);
  };
  for (const auto& [key, dx, dy] : {std::tuple{Qt::Key_Left, -1, 0}, std::tuple{Qt::Key_Right, 1, 0},
                                    std::tuple{Qt::Key_Up, 0, -1}, std::tuple{Qt::Key_Down, 0, 1}}) {
    // The loop's bindings are copied into each lambda through init-captures, so every action keeps
    // its own step. Shift moves ten pixels at a time.
    viewKey(QKeySequence(key), [this, dx = dx, dy = dy] { MoveCursor(dx, dy); });
    viewKey(QKeySequence(Qt::SHIFT | key), [this, dx = dx, dy = dy] { MoveCursor(10 * dx, 10 * dy); });
  }
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) viewKey(QKeySequence(key), [this] {
      // With no cursor shown yet, MoveCursor(0, 0) first puts it at the pixel under the view's
      // centre, and the entry then opens there.
      if (!FCursorShown) MoveCursor(0, 0);
      BeginPointAt(FCursor);
    });
  for (QAction* a : FViewActions) a->setEnabled(false);
}

void CalibEditor::BuildDock() {
  FDock = new QDockWidget(QStringLiteral("Calibration points"), FWindow);
  FDock->setObjectName(QStringLiteral("calibDock"));
  FDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
  auto* content = new QWidget(FDock);
  auto* layout = new QVBoxLayout(content);
  FLoupe = new Loupe(content);
  layout->addWidget(FLoupe, 0, Qt::AlignHCenter);
  FTableModel = new CalibTableModel(this);
  FTable = new QTableView(content);
  FTable->setObjectName(QStringLiteral("calibTable"));
  FTable->setModel(FTableModel);
  FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  FTable->setSelectionMode(QAbstractItemView::SingleSelection);
  FTable->verticalHeader()->hide();
  // Widths for the longest entries, set once: measuring 200 rows after
  // every edit would cost more than the refit.
  const int digit = FTable->fontMetrics().horizontalAdvance(QLatin1Char('0'));
  // One count of digits per table column, seven of them. Each width is the width of a digit times
  // the count, plus 6; with a 7-pixel digit, a 10-digit column gets 76 pixels.
  constexpr int kDigits[CalibTableModel::colCount] = {6, 4, 4, 10, 10, 5, 5};
  for (int c = 0; c < CalibTableModel::colCount; ++c) FTable->setColumnWidth(c, digit * kDigits[c] + 6);
  FTable->verticalHeader()->setDefaultSectionSize(FTable->fontMetrics().height() + 6);
  FTable->setMinimumWidth(430);
  layout->addWidget(FTable, 1);
  FDock->setWidget(content);
  connect(FTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { SelectRow(current.isValid() ? current.row() : -1); });
  FWindow->addDockWidget(Qt::RightDockWidgetArea, FDock);
  FDock->hide();
}

void CalibEditor::SetActive(bool active) {
  FActive = active;
  FBar->setVisible(active);
  FDock->setVisible(active);
  FOverlay->setVisible(active);
  FSummary->setVisible(active);
  for (QAction* a : FViewActions) a->setEnabled(active);
  for (QAction* a : FFileActions)
    if (!a->isSeparator()) a->setEnabled(active);
  // Leaving the mode drops a half-typed entry.
  if (!active) FEntry->hide();
  if (active) {
    // The model is set only when none is defined, so the mode starts with a model. Pan as the
    // mouse action lets drags move the map, while eventFilter turns short clicks into points.
    if (Map().CalibModel() == cmUndefined) Map().SetCalibModel(cmEquiRect);
    Map().SetMouseAction(Zop_zopbase::maPan);
    Refresh();
  }
}

void CalibEditor::Open(const std::string& path) {
  DEreVuv& map = Map();
  // The extension is lower-cased first, so ".XML" also counts as a calibration file.
  const std::string ext = Zop_platform::LowerCaseAscii(fs::path(path).extension().string());
  if (ext == ".xml") {
    if (!map.LoadCalDataFromXML(path, ""))
      throw EZOPGeoMapError("\"" + path + "\" holds no calibration (or cannot be opened)");
    // A calibration whose image cannot be found fails here. FCalFile is set only once both checks
    // have passed.
    if (map.MapImgWidth() <= 0)
      throw EZOPGeoMapError("the map image \"" + map.CalibData().MapFName + "\" of \"" + path + "\" was not found");
    FCalFile = path;
  } else {
    map.Clear();
    map.SetMapImgName(path);
    if (map.MapImgWidth() <= 0) throw EZOPGeoMapError("\"" + path + "\" cannot be read as a map image");
    // Save writes beside the image, but never over a file already there.
    const std::string beside = WithExtension(path, ".xml");
    // When a calibration file already lies beside the image, FCalFile stays empty and the first
    // Save goes through SaveAs. For example, opening map.png beside an existing map.xml makes Save
    // ask for a name.
    FCalFile = fs::exists(beside) ? std::string() : beside;
  }
  if (map.CalibModel() == cmUndefined) map.SetCalibModel(cmEquiRect);
  // A fresh file starts unmodified, with no line text to reuse and no keyboard cursor shown.
  FModified = false;
  FLastText.clear();
  FCursorShown = false;
  FOverlay->SetCursor(FCursor, false);
  Refresh();
}

std::string CalibEditor::ImageFile() const { return Map().MapImgFile(); }

QAction* CalibEditor::ModelAction(TCalibModel model) const {
  for (const auto& [m, a] : FModelActions)
    if (m == model) return a;
  return nullptr;
}

QString CalibEditor::Summary() const { return FSummary->text(); }

void CalibEditor::Refresh() {
  const TMapCalibration& cal = Map().Calibration();
  // FRows is rebuilt from the calibration on every call. The current table selection is handed to
  // the overlay, so a highlight survives a refresh that keeps the selection.
  FRows = CalibRows(cal);
  FTableModel->SetRows(FRows, cal.CalibModel());
  FOverlay->SetRows(&FRows, SelectedRow());
  for (const TModelChoice& c : ModelChoices(cal)) {
    QAction* a = ModelAction(c.Model);
    a->setEnabled(c.Enabled);
    a->setChecked(c.Model == cal.CalibModel());
    // The tooltip carries the reason ModelChoices gives for each model, also for a disabled one.
    a->setToolTip(QStringLiteral("%1 model: %2").arg(QString::fromLatin1(c.Label), Q(c.Reason)));
  }
  const bool lines = cal.CalibModel() == cmParabolicIp;
  // A typical text is "12 points, RMS 1.37 px, worst 4 (3.20 px), arrows ×N". Worst is zero-based
  // and shown plus one. The worst-point part appears only when the largest residual reaches the
  // overlay's smallest arrow.
  QString text = QStringLiteral("%1 %2").arg(FRows.Rows.size()).arg(lines ? QStringLiteral("graticule points")
                                                                            : QStringLiteral("points"));
  if (FRows.Fitted > 0) {
    text += QStringLiteral(", RMS %1 px").arg(FRows.Rms, 0, 'f', 2);
    if (FRows.Worst >= 0 && FRows.Largest >= CalibOverlay::MinArrow)
      text += QStringLiteral(", worst %1 (%2 px), arrows ×%3")
                  .arg(FRows.Worst + 1)
                  .arg(FRows.Largest, 0, 'f', 2)
                  .arg(CalibOverlay::ArrowScale(FRows.Largest));
  }
  // Appended only when there are points, so an empty calibration shows just "0 points".
  if (!cal.FitReport().Determined && !FRows.Rows.empty()) text += QStringLiteral(", not determined yet");
  FSummary->setText(text);
  FView->Refresh();
}

void CalibEditor::Edited() {
  FModified = true;
  // The selection is cleared before the rows are rebuilt, because after an addition or removal the
  // selected index may name another point.
  FTable->clearSelection();
  Refresh();
}

void CalibEditor::MoveCursor(int dx, int dy) {
  DEreVuv& map = Map();
  // The first move starts from the map-image pixel under the view's centre.
  if (!FCursorShown) FCursor = map.ControlToMapImage(Zop_platform::Point(map.Width() / 2, map.Height() / 2));
  // The cursor is clamped into the image. With a width of 1000, X = 995 moved by 10 stays at 999.
  // The max with 0 keeps the clamp's upper bound no lower than its lower bound when there is no
  // image.
  FCursor.X = std::clamp(FCursor.X + dx, 0, std::max(0, map.MapImgWidth() - 1));
  FCursor.Y = std::clamp(FCursor.Y + dy, 0, std::max(0, map.MapImgHeight() - 1));
  FCursorShown = true;
  FOverlay->SetCursor(FCursor, true);
  FLoupe->Show(&map, FCursor, true);
}

void CalibEditor::BeginPointAt(TPoint pixel) {
  DEreVuv& map = Map();
  FCursor = pixel;
  FCursorShown = true;
  FOverlay->SetCursor(pixel, true);
  FLoupe->Show(&map, pixel, true);
  const TCalibModel model = map.CalibModel();
  // Under the graticule-line model the last committed text is filled in, so more points on the
  // same line need no retyping. Other models start empty. Preview is called back as the text
  // changes.
  FEntry->Open(pixel, Prompt(model), model == cmParabolicIp ? FLastText : QString(),
               [this](const QString& text) { return Preview(text); });
  // Beside the pixel, within the map area.
  const TPoint at = map.MapImageToControl(pixel);
  // The entry sits 16 pixels right of the pixel, pulled left to stay inside the view.
  const int x = std::clamp(at.X + 16, 0, std::max(0, FView->width() - FEntry->width()));
  // It goes below the pixel when it fits, else above. With a view height of 600, an entry height
  // of 40 and at.Y = 570, the sum 570 + 16 + 40 = 626 exceeds 600, so y = 570 − 16 − 40 = 514.
  const int y = at.Y + 16 + FEntry->height() <= FView->height() ? at.Y + 16 : std::max(0, at.Y - 16 - FEntry->height());
  FEntry->move(x, y);
}

namespace {

// The entry resolved to what AddCalibPoint takes: a place becomes its
// position; "" or why not.
std::string Resolve(TCalibEntry& e, const TPlaceFinder& places, std::string* said) {
  // Entries that are not places pass through unchanged. An invalid one returns its own error.
  if (e.Kind != TEntryKind::Place) return e.Kind == TEntryKind::Invalid ? e.Error : "";
  const std::vector<TPlace> found = places.Find(e.Name, 8);
  if (found.empty()) return "no place called \"" + e.Name + "\" (nor a position)";
  // A first match equal to the name apart from ASCII case is taken even with other matches. An
  // inexact match is taken only when it is the single one; otherwise all the candidates, at most
  // 8, are listed.
  const bool exact = Zop_platform::LowerCaseAscii(found[0].Name) == Zop_platform::LowerCaseAscii(e.Name);
  if (!exact && found.size() > 1) {
    std::string names;
    for (const TPlace& p : found) names += (names.empty() ? "" : ", ") + p.Name;
    return "which one: " + names + "?";
  }
  // The entry is rewritten in place as degrees, so callers go on as if the user had typed the
  // position.
  e.Kind = TEntryKind::Geographic;
  e.Lat = found[0].Lat;
  e.Lon = found[0].Lon;
  // The name and source of the place taken, noting when it was the first of several matches.
  if (said) *said = found[0].Name + " (" + found[0].Source + ")" + (found.size() > 1 ? ", the first of " + std::to_string(found.size()) : "");
  return "";
}

}  // namespace

QString CalibEditor::Preview(const QString& text) const {
  // Blank text shows no preview at all, not an error.
  if (text.trimmed().isEmpty()) return {};
  TCalibEntry e = ParseCalibEntry(text.toStdString(), Map().CalibModel());
  std::string place;
  if (const std::string problem = Resolve(e, FPlaces, &place); !problem.empty()) return QStringLiteral("✗ ") + Q(problem);
  switch (e.Kind) {
    case TEntryKind::Geographic: return Q((place.empty() ? "" : place + ": ") + DegreesText(e.Lat, e.Lon));
    case TEntryKind::UTM:
      return QStringLiteral("UTM %1northing %2 m, easting %3 m")
          .arg(e.Zone > 0 ? QStringLiteral("zone %1%2, ").arg(e.Zone).arg(e.South ? QStringLiteral(" south") : QString())
                          : QString())
          .arg(e.Northing, 0, 'f', 2)
          .arg(e.Easting, 0, 'f', 2);
    case TEntryKind::GratLine:
      return QStringLiteral("%1 %2°").arg(e.LineKind == gtlParallel ? QStringLiteral("parallel") : QStringLiteral("meridian"))
          .arg(e.LineValue, 0, 'g', 12);
    default: return {};
  }
}

QString CalibEditor::CommitEntry(const QString& text) {
  DEreVuv& map = Map();
  // The point goes to the pixel where the entry was opened, whatever the cursor has done since.
  const TPoint pixel = FEntry->Pixel();
  const TCalibModel model = map.CalibModel();
  TCalibEntry e = ParseCalibEntry(text.toStdString(), model);
  std::string place;
  std::string problem = Resolve(e, FPlaces, &place);
  bool stored = false;
  if (problem.empty()) {
    try {
      if (e.Kind == TEntryKind::GratLine) {
        stored = map.AddCalibPoint(e.LineKind, e.LineValue, pixel.X, pixel.Y);
        if (!stored) problem = "that line has 10 points already, or 25 lines exist";
      } else if (model == cmUTM) {
        // No calibration points yet.
        const bool empty = map.CalibData().NumCalQuads == 0;
        if (e.Kind == TEntryKind::Geographic) {
          // Degrees are projected in the calibration's zone (the first
          // point's own zone when none is set yet).
          if (empty || map.UTMZone() < 1) {
            int32_t zone = 0;
            double easting = 0, northing = 0;
            Zop_geobasics::LatLongToUTM(e.Lat, e.Lon, map.CalibData().Ellipsoid, zone, easting, northing);
            if (zone < 1) throw EZOPGeoMapError("the position lies outside the UTM zones");
            map.SetUTMZone(zone);
            map.SetUTMHemisphere(e.Lat < 0 ? Zop_geobasics::hemiSouth : Zop_geobasics::hemiNorth);
          }
          map.Calibration().UTMOfPosition(e.Lat, e.Lon, e.Northing, e.Easting);
          e.Zone = map.UTMZone();
          e.South = map.UTMHemisphere() == Zop_geobasics::hemiSouth;
        } else if (e.Zone == 0) {
          if (map.UTMZone() < 1) throw EZOPGeoMapError("give the zone with the first point, e.g. 32T 5236166 681190");
          e.Zone = map.UTMZone();
          if (!e.HemisphereGiven) e.South = map.UTMHemisphere() == Zop_geobasics::hemiSouth;
        } else if (empty) {
          map.SetUTMZone(e.Zone);
          map.SetUTMHemisphere(e.South ? Zop_geobasics::hemiSouth : Zop_geobasics::hemiNorth);
        }
        stored = map.AddCalibPoint(e.Northing, e.Easting, e.Zone,
                                   e.South ? Zop_geobasics::hemiSouth : Zop_geobasics::hemiNorth, pixel.X, pixel.Y);
        if (!stored) problem = "the calibration holds 200 points already";
      } else if (e.Kind == TEntryKind::Geographic) {
        stored = map.AddCalibPoint(e.Lat, e.Lon, pixel.X, pixel.Y);
        if (!stored) problem = "the calibration holds 200 points already";
      } else {
        // Reached only by a UTM entry under a model that is not UTM.
        problem = "a UTM position needs the UTM model";
      }
    } catch (const std::exception& ex) {
      // Any exception from the steps above becomes the problem, so the entry stays open and shows
      // it.
      problem = ex.what();
    }
  }
  if (!problem.empty()) {
    FEntry->ShowProblem(Q(problem));
    emit Message(Q(problem));
    // A non-empty return means the point was not added.
    return Q(problem);
  }
  if (model == cmParabolicIp) FLastText = text;
  FEntry->hide();
  FView->setFocus();
  // Edited runs before the message, so FRows already counts the new point and it is numbered with
  // the new total.
  Edited();
  emit Message(QStringLiteral("added point %1 at pixel %2, %3%4")
                   .arg(FRows.Rows.size())
                   .arg(pixel.X)
                   .arg(pixel.Y)
                   .arg(place.empty() ? QString() : QStringLiteral(": ") + Q(place)));
  return {};
}

int CalibEditor::SelectedRow() const {
  const QModelIndexList rows = FTable->selectionModel()->selectedRows();
  // Single selection allows at most one row, so the first is the only one.
  return rows.isEmpty() ? -1 : rows.first().row();
}

void CalibEditor::SelectRow(int row) {
  // The overlay's highlight follows even for -1. Only a row in range is brought to the centre of
  // the view.
  FOverlay->SetRows(&FRows, row);
  if (row < 0 || row >= static_cast<int>(FRows.Rows.size())) return;
  const TCalibRow& r = FRows.Rows[static_cast<size_t>(row)];
  Map().BringMapPixelToCenter(Zop_platform::Point(r.X, r.Y));
  FView->Refresh();
}

void CalibEditor::DeleteSelected() {
  const int row = SelectedRow();
  if (row < 0) {
    emit Message(QStringLiteral("select a point in the table first"));
    return;
  }
  // A copy: Edited rebuilds FRows, and r is still needed for the message.
  const TCalibRow r = FRows.Rows[static_cast<size_t>(row)];
  // Points are removed by their pixel. When the map refuses, nothing changes and no message is
  // sent.
  if (!Map().RemoveCalibPoint(r.X, r.Y)) return;
  Edited();
  emit Message(QStringLiteral("removed the point at pixel %1, %2 (Ctrl+Z brings it back)").arg(r.X).arg(r.Y));
}

void CalibEditor::Undo() {
  // Whether anything came back is seen only by comparing the row count before and after Refresh.
  // When the count is unchanged, the calibration is not marked as changed.
  const size_t before = FRows.Rows.size();
  try {
    Map().RestoreLastDeletedCalPoint();
  } catch (const std::exception& e) {
    emit Message(Q(e.what()));
    return;
  }
  Refresh();
  if (FRows.Rows.size() == before) {
    emit Message(QStringLiteral("no removed point to restore"));
    return;
  }
  FModified = true;
  emit Message(QStringLiteral("restored the last removed point"));
}

void CalibEditor::SetModel(TCalibModel model) {
  DEreVuv& map = Map();
  // When the model is unchanged, or the choice is refused below, Refresh still runs: the action
  // group has already moved its check mark to the clicked action, and Refresh puts it back on the
  // current model.
  if (model == map.CalibModel()) return Refresh();
  for (const TModelChoice& c : ModelChoices(map.Calibration()))
    if (c.Model == model && !c.Enabled) {
      emit Message(Q(c.Reason));
      return Refresh();
    }
  map.SetCalibModel(model);
  Edited();
  emit Message(QStringLiteral("model %1").arg(QString::fromLatin1(ModelLabel(model))));
}

bool CalibEditor::Save() {
  // SaveAs sets FCalFile to a name that is not empty before calling back here, so the two never
  // loop.
  if (FCalFile.empty()) return SaveAs();
  try {
    const std::string said = SaveCalibrationFile(Map().Calibration(), ImageFile(), FCalFile);
    FModified = false;
    emit Message(Q(said));
    return true;
  } catch (const std::exception& e) {
    // On failure FModified stays set and false tells MayLeave not to go on.
    emit Message(QStringLiteral("cannot save %1: %2").arg(Q(FCalFile), Q(e.what())));
    return false;
  }
}

bool CalibEditor::SaveAs() {
  // The first save suggests the image's name with ".xml".
  const std::string suggested = FCalFile.empty() ? WithExtension(ImageFile(), ".xml") : FCalFile;
  const std::string file = AskFileName(QStringLiteral("Save calibration"), suggested, QStringLiteral("Calibration files (*.xml)"));
  if (file.empty()) return false;
  FCalFile = file;
  return Save();
}

void CalibEditor::OpenFile() {
  // Unsaved changes are settled first; Cancel, or a save that fails, stops the opening.
  if (!MayLeave()) return;
  const std::string file = AskFileName(QStringLiteral("Open calibration or map image"), FCalFile,
                                       QStringLiteral("Calibrations and images (*.xml *.png *.jpg *.jpeg *.bmp)"));
  if (file.empty()) return;
  try {
    Open(file);
    // Zooming to the page and dropping the zoom history happen only after Open succeeded.
    Map().ZoomFitPage();
    Map().ClearZoomHistory();
    FView->Refresh();
    emit Message(QStringLiteral("opened %1").arg(Q(file)));
  } catch (const std::exception& e) {
    emit Message(QStringLiteral("cannot open %1: %2").arg(Q(file), Q(e.what())));
  }
}

void CalibEditor::Export(const QString& title, const std::string& suggested, const QString& filter,
                         const std::function<std::string(const std::string&)>& write) {
  const std::string file = AskFileName(title, suggested, filter);
  if (file.empty()) return;
  try {
    emit Message(Q(write(file)));
  } catch (const std::exception& e) {
    emit Message(QStringLiteral("cannot write %1: %2").arg(Q(file), Q(e.what())));
  }
}

void CalibEditor::ExportWorldFile() {
  Export(QStringLiteral("Export world file"), DefaultWorldFileName(ImageFile()), QStringLiteral("World files (*.*)"),
         [this](const std::string& f) { return Zop_qt::ExportWorldFile(Map().Calibration(), f); });
}

void CalibEditor::ExportVrt() {
  Export(QStringLiteral("Export GDAL VRT"), WithExtension(ImageFile(), ".vrt"), QStringLiteral("GDAL VRT (*.vrt)"),
         [this](const std::string& f) { return Zop_qt::ExportVrt(Map().Calibration(), ImageFile(), f); });
}

void CalibEditor::ExportQgisPoints() {
  // The name is the image's full name plus ".points", so map.png gives map.png.points.
  Export(QStringLiteral("Export QGIS points"), ImageFile() + ".points", QStringLiteral("QGIS points (*.points)"),
         [this](const std::string& f) { return Zop_qt::ExportQgisPoints(Map().Calibration(), f); });
}

// True when it may go on: nothing changed, the changes were discarded, or saving them worked.
bool CalibEditor::MayLeave() {
  if (!FModified) return true;
  switch (AskToSave()) {
    case 1: return Save();
    case 0: return true;
    default: return false;
  }
}

bool CalibEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched != FView) return false;
  // Handled even when the mode is off, so the overlay already matches the view when it is shown.
  if (event->type() == QEvent::Resize) FOverlay->setGeometry(FView->rect());
  // Only the mouse needs the map: other events also come while the view
  // is being destroyed, its map gone.
  if (!FActive) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(event);
      if (m->button() == Qt::LeftButton) {
        // Only the left button's press is recorded as the start of a possible click.
        FPressAt = PixelAt(m->position());
        FPressed = true;
      }
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* m = static_cast<QMouseEvent*>(event);
      if (m->button() == Qt::LeftButton && FPressed) {
        FPressed = false;
        // A click, not a drag (which pans).
        if ((PixelAt(m->position()) - FPressAt).manhattanLength() <= 3)
          BeginPointAt(Map().ControlToMapImage(Zop_platform::Point(FPressAt.x(), FPressAt.y())));
      }
      break;
    }
    case QEvent::MouseMove: {
      const QPoint at = PixelAt(static_cast<QMouseEvent*>(event)->position());
      // The loupe follows the mouse only while no entry is open, so during typing it keeps showing
      // the pixel being entered.
      if (!FEntry->isVisible()) FLoupe->Show(&Map(), Map().ControlToMapImage(Zop_platform::Point(at.x(), at.y())), true);
      break;
    }
    default: break;
  }
  // Always false, so the view still gets every event and panning works beside the clicks.
  return false;
}

}  // namespace Zop_qt
