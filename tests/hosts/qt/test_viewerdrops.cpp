// The viewer's context menu and the files dropped on it, on Qt's offscreen
// platform: a context-menu request shows the map's PopupMenu as a QMenu and
// a chosen item runs; a dropped calibration file opens its map, an image
// opens uncalibrated, a landmark file puts its landmarks on the map, and
// anything else is refused with a message.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <string>

#include "hosts/qt/zopgeoqt.h"
#include "platform/controls/application.h"
#include "tests/hosts/qt/qtfixture.h"

using namespace zop_qt_test;
using Zop_qt::MapViewer;

namespace {

// Unlike the other viewer test, no map is loaded here; each test opens what it needs. The kind
// chooses a single-map viewer or an atlas.
std::unique_ptr<MapViewer> ShownViewer(MapViewer::Kind kind = MapViewer::Kind::Map) {
  auto v = std::make_unique<MapViewer>(kind);
  v->View().resize(400, 300);
  v->resize(500, 420);
  v->show();
  if (!QTest::qWaitForWindowActive(v.get())) return nullptr;
  return v;
}

// The files of a drop: a calibrated map (alps.xml with its image), a
// landmark file of two landmarks and a note that is none of them.
struct DropFiles {
  // The temporary folder is deleted when the DropFiles is destroyed, so the files last only as
  // long as the struct.
  QTemporaryDir dir;
  std::string calibration, image, landmarks, note;
  // Returns false if the folder is not valid, if the note cannot be written, or if the map image
  // cannot be found on disk.
  bool Make() {
    if (!dir.isValid()) return false;
    const std::string folder = dir.path().toStdString();
    calibration = folder + "/alps.xml";
    landmarks = folder + "/peaks.xml";
    note = folder + "/notes.txt";
    Zop_geomap::DEreVuv maker(nullptr);
    maker.CreateAndLoadEmptyMap(calibration, 45.5, 5.5, 48, 11, 0.5, 1, 800, 600, {});
    // MapImgFile is first tried relative to the folder; if no file is there, it is used as it
    // stands.
    image = (std::filesystem::path(folder) / maker.MapImgFile()).string();
    if (!std::filesystem::exists(image)) image = maker.MapImgFile();
    // Two landmarks are added to the maker and saved under the name "peaks", which gives the
    // landmark file its two entries.
    maker.AddLandMark(46.0, 7.0, 0);
    maker.AddLandMark(47.0, 8.0, 0);
    maker.SaveLandmarks(landmarks, "peaks");
    QFile f(QString::fromStdString(note));
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write("a note\n");
    return std::filesystem::exists(image);
  }
};

// Sends the drag-enter and then the drop, in the order a real drag delivers them. The enter must
// be accepted, or Qt would never deliver the drop to the widget.
void Drop(QWidget& w, const std::string& path) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
  QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &drop);
}

}  // namespace

class ViewerDropsTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() {
    // Closes any menu a test left open, so the next test's activePopupWidget is its own.
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    Zop_platform::Application().ClearMessages();
  }

  void aContextRequestShowsTheMapMenuAndAChosenItemRuns() {
    auto v = ShownViewer();
    QVERIFY(v);
    LoadNoiseMap(v->Map(), 300, 200, 1.0);
    v->View().Refresh();
    // The map control's popup menu is the viewer's context menu, so requests reach that menu.
    QCOMPARE(v->Map().PopupMenu(), &v->ContextMenu());
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(120, 80), v->View().mapToGlobal(QPoint(120, 80)));
    QApplication::sendEvent(&v->View(), &request);
    QCOMPARE(v->ContextMenu().PopupCount(), 1);
    // The popup point is recorded in view coordinates, 120, 80, not in the global ones the event
    // also carries.
    QCOMPARE(v->ContextMenu().PopupPoint(), Zop_platform::Point(120, 80));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QAction* zoomIn = nullptr;
    for (QAction* a : menu->actions())
      if (a->text() == QStringLiteral("Zoom in")) zoomIn = a;
    QVERIFY(zoomIn);
    // The QMenu has one action for each item of the context menu, separators included.
    QCOMPARE(menu->actions().size(), v->ContextMenu().Count());  // with the two separators
    zoomIn->trigger();
    // Triggering "Zoom in" doubles the loaded map's ×1 to ×2.
    QCOMPARE(v->Map().Magnification(), 2.0);
  }

  void theAtlasTakesTheRequestsOfItsMapControl() {
    DropFiles files;
    QVERIFY(files.Make());
    auto v = ShownViewer(MapViewer::Kind::Atlas);
    QVERIFY(v);
    v->OpenAtlas(std::vector<std::string>{files.calibration});
    // A keyboard request at 0, 0 sent to an atlas viewer's view still reaches the menu of the
    // atlas's map control.
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(0, 0), v->View().mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(&v->View(), &request);
    QCOMPARE(v->ContextMenu().PopupCount(), 1);
    QVERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
  }

  void droppedFilesOpenByWhatTheyAre() {
    DropFiles files;
    QVERIFY(files.Make());
    auto v = ShownViewer();
    QVERIFY(v);
    Zop_geomap::DEreVuv& map = v->Map();

    Drop(*v, files.calibration);
    // A dropped calibration opens its map, and the status bar names the file.
    QCOMPARE(map.MapImgWidth(), 800);
    QVERIFY(map.CalibModel() != Zop_geomap::cmUndefined);
    QCOMPARE(v->statusBar()->currentMessage(), QStringLiteral("opened alps.xml"));

    // OpenDroppedFile returns the message directly; the landmark file adds its two landmarks to
    // the open map.
    QCOMPARE(v->OpenDroppedFile(files.landmarks), QStringLiteral("peaks.xml: 2 landmarks on the map"));
    QCOMPARE(map.NumLandMarks(), 2);

    // The bare image is the same alps image, so its width stays 800, but the map is now
    // uncalibrated and has no position under the pointer.
    const QString image = v->OpenDroppedFile(files.image);
    QVERIFY2(image.contains(QStringLiteral("without calibration")), qPrintable(image));
    QCOMPARE(map.CalibModel(), Zop_geomap::cmUndefined);
    QCOMPARE(map.MapImgWidth(), 800);
    QVERIFY(v->StatusText().startsWith(QStringLiteral("no position")));

    const QString note = v->OpenDroppedFile(files.note);
    QVERIFY2(note.startsWith(QStringLiteral("cannot open notes.txt: it is neither")), qPrintable(note));
    QCOMPARE(map.MapImgWidth(), 800);  // a refused file changes nothing
    // A file that does not exist is refused with the same "cannot open" start as the note.
    const QString missing = v->OpenDroppedFile(files.dir.path().toStdString() + "/gone.xml");
    QVERIFY2(missing.startsWith(QStringLiteral("cannot open gone.xml")), qPrintable(missing));
  }

  void anAtlasTakesDroppedMapsAndRefusesBareImages() {
    DropFiles files;
    QVERIFY(files.Make());
    auto v = ShownViewer(MapViewer::Kind::Atlas);
    QVERIFY(v);
    // An atlas takes a dropped calibration as a new member and shows it, but refuses the bare
    // image because it has no calibration.
    QCOMPARE(v->OpenDroppedFile(files.calibration), QStringLiteral("alps.xml joined the atlas"));
    QCOMPARE(v->Map().MapImgWidth(), 800);
    const QString image = v->OpenDroppedFile(files.image);
    QVERIFY2(image.contains(QStringLiteral("calibrated maps only")), qPrintable(image));
  }
};

// QTEST_MAIN creates the QApplication and runs each private slot, followed by cleanup.
QTEST_MAIN(ViewerDropsTest)
#include "test_viewerdrops.moc"
