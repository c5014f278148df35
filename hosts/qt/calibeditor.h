// CalibEditor: the Calibrate mode of the map viewer (mapviewer.h), in which
// a person calibrates a scanned map through the map control's own editing
// operations (AddCalibPoint, RemoveCalibPoint, RestoreLastDeletedCalPoint).
//
// - A click on the map (a drag still pans) opens an entry at the clicked
//   pixel for the point's position (calibentry.h): latitude and longitude,
//   northing and easting in the UTM model, a parallel or meridian in the
//   graticule model, or a place by name (placefinder.h). Return adds the
//   point; the fit, the table and the arrows follow at once.
// - The keyboard: in the map, the arrow keys move a cursor by a pixel
//   (Shift: ten) and Return opens the entry there; the loupe shows the
//   pixel under the pointer (or the cursor) magnified.
// - The table of the points: pixel, position, fitted minus given pixel to
//   0.01 (calibrows.h), the worst point marked; selecting a row centres
//   the view on it, Delete removes it, Ctrl+Z brings the last removed one
//   back. The status bar tells the RMS.
// - The toolbar picks the model (Ctrl+1..6); a model the points cannot
//   determine is greyed out with the reason as its tooltip. It saves the
//   calibration file (Ctrl+S, Ctrl+Shift+S), opens one (Ctrl+O) and exports
//   a world file, a GDAL VRT or QGIS .points (its File menu, Alt+F).
// - Leaving with unsaved changes asks first (MayLeave).
#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geomap/geomap.h"
#include "hosts/qt/calibrows.h"
#include "hosts/qt/placefinder.h"

class QAction;
class QActionGroup;
class QDockWidget;
class QLabel;
class QMainWindow;
class QTableView;
class QToolBar;

namespace Zop_qt {

class CalibOverlay;
class CalibTableModel;
class Loupe;
class MapWidget;
class PositionEntry;

class CalibEditor : public QObject {
  Q_OBJECT

 public:
  CalibEditor(QMainWindow* window, MapWidget* view);
  ~CalibEditor() override;

  // Opens a map image without calibration (model equirect) or a
  // calibration file with its image, for editing. Raises EZOPGeoMapError
  // (or EInOutError) when that cannot be done.
  void Open(const std::string& path);
  // The Calibrate mode: shows or hides the table, the toolbar and the
  // marks on the map.
  void SetActive(bool active);
  bool Active() const { return FActive; }

  const TPlaceFinder& Places() const { return FPlaces; }
  // A landmark file or database of places to name (TPlaceFinder); its
  // names are offered while typing.
  void AddPlacesFile(const std::string& file);
  // The calibration file that Save writes (empty: Save asks).
  const std::string& CalFile() const { return FCalFile; }
  void SetCalFile(const std::string& file) { FCalFile = file; }
  bool Modified() const { return FModified; }

  // ---- Steps (what the keys, the mouse and the toolbar do) ----
  // Opens the entry for map-image pixel `pixel`.
  void BeginPointAt(Zop_platform::TPoint pixel);
  // Adds the point of the open entry from `text`: "" when it was added,
  // else why not (also shown in the entry, which stays open).
  QString CommitEntry(const QString& text);
  // How `text` reads for the current model ("" for nothing typed).
  QString Preview(const QString& text) const;
  void DeleteSelected();
  void Undo();
  void SetModel(Zop_geomap::TCalibModel model);
  bool Save();
  bool SaveAs();
  void OpenFile();
  void ExportWorldFile();
  void ExportVrt();
  void ExportQgisPoints();
  // True when there is nothing unsaved, or the person saved or discarded
  // it; false when they chose to stay.
  bool MayLeave();

  // ---- What the tests look at ----
  QTableView* Table() const { return FTable; }
  PositionEntry* Entry() const { return FEntry; }
  QToolBar* ToolBar() const { return FBar; }
  QAction* ModelAction(Zop_geomap::TCalibModel model) const;
  const TCalibRows& Rows() const { return FRows; }
  QString Summary() const;

  // Questions put to the person; tests replace them. AskFileName gets a
  // title, a suggested file and a filter and gives the chosen file ("":
  // cancelled); AskToSave gives 1 save, 0 discard, -1 stay.
  std::function<std::string(const QString&, const std::string&, const QString&)> AskFileName;
  std::function<int()> AskToSave;

 signals:
  void Message(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Zop_geomap::DEreVuv& Map() const;
  void BuildToolBar();
  void BuildDock();
  void Refresh();  // table, arrows, model buttons and status after an edit
  void Edited();
  void MoveCursor(int dx, int dy);
  void SelectRow(int row);
  int SelectedRow() const;
  std::string ImageFile() const;
  void Export(const QString& title, const std::string& suggested, const QString& filter,
              const std::function<std::string(const std::string&)>& write);
  QAction* AddAction(const QString& text, const QKeySequence& key, std::function<void()> step);

  QMainWindow* FWindow;
  MapWidget* FView;
  bool FActive = false;
  bool FModified = false;
  std::string FCalFile;
  TPlaceFinder FPlaces;
  TCalibRows FRows;
  QString FLastText;
  Zop_platform::TPoint FCursor{0, 0};
  bool FCursorShown = false;
  QPoint FPressAt;
  bool FPressed = false;

  QToolBar* FBar = nullptr;
  QActionGroup* FModelGroup = nullptr;
  std::vector<std::pair<Zop_geomap::TCalibModel, QAction*>> FModelActions;
  QDockWidget* FDock = nullptr;
  QTableView* FTable = nullptr;
  CalibTableModel* FTableModel = nullptr;
  Loupe* FLoupe = nullptr;
  CalibOverlay* FOverlay = nullptr;
  PositionEntry* FEntry = nullptr;
  QLabel* FSummary = nullptr;
  std::vector<QAction*> FViewActions;  // keys of the map area
  QList<QAction*> FFileActions;        // the File menu's, with their keys
};

}  // namespace Zop_qt
