// The viewer window of `zopgeo view`: the status bar's position under the
// pointer, and the keys for modes, zoom, history and overlays.
#include <QApplication>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>

#include "hosts/qt/zopgeoqt.h"
#include "platform/controls/application.h"
#include "tests/hosts/qt/qtfixture.h"

using namespace zop_qt_test;
using Zop_qt::MapViewer;

namespace {

// Builds a viewer whose view is 400 × 300 inside a 500 × 420 window and waits until the window is
// active. It returns nullptr if that wait fails, so every caller QVERIFYs the result. The noise
// map is loaded only after the window is shown; the tests below rely on its view starting with its
// top left at map pixel 300, 200 at magnification 1.
std::unique_ptr<MapViewer> ShownViewer() {
  auto v = std::make_unique<MapViewer>();
  v->View().resize(400, 300);
  v->resize(500, 420);
  v->show();
  if (!QTest::qWaitForWindowActive(v.get())) return nullptr;
  LoadNoiseMap(v->Map(), 300, 200, 1.0);
  v->View().Refresh();
  return v;
}

// Prints each coordinate as its absolute value to five decimals, followed by the hemisphere
// letter. For example, Degrees(47.1, -8.25) gives "47.10000° N 8.25000° W", the form the status
// bar is expected to start with.
QString Degrees(double lat, double lon) {
  return QStringLiteral("%1° %2 %3° %4")
      .arg(std::fabs(lat), 0, 'f', 5)
      .arg(lat < 0 ? 'S' : 'N')
      .arg(std::fabs(lon), 0, 'f', 5)
      .arg(lon < 0 ? 'W' : 'E');
}

}  // namespace

class MapViewerTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs cleanup after every test function. Clearing the application's messages here keeps
  // one test's messages from reaching the next.
  void cleanup() { Zop_platform::Application().ClearMessages(); }

  // Each mapPixel is the view's top left (300, 200) plus the pointer divided by the magnification.
  // For example, pointer 30, 10 at ×0.5 gives 300 + 60, 200 + 20 = 360, 220, and pointer 100, 80
  // at ×2 gives 350, 240.
  void theStatusTellsTheCalibratedPositionUnderThePointer_data() {
    QTest::addColumn<double>("mag");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QPoint>("mapPixel");
    QTest::newRow("1:1") << 1.0 << QPoint(100, 80) << QPoint(400, 280);
    QTest::newRow("2:1") << 2.0 << QPoint(100, 80) << QPoint(350, 240);
    QTest::newRow("1:2") << 0.5 << QPoint(30, 10) << QPoint(360, 220);
  }
  void theStatusTellsTheCalibratedPositionUnderThePointer() {
    QFETCH(double, mag);
    QFETCH(QPoint, pointer);
    QFETCH(QPoint, mapPixel);
    auto v = ShownViewer();
    QVERIFY(v);
    // The magnification is set directly rather than by a key, so no history entry is involved; the
    // rows above expect the top left to stay at 300, 200.
    v->Map().SetMagnification(mag);
    // A move with no button held is a plain hover, which is what updates the status line.
    Move(v->View(), pointer, Qt::NoButton);
    const QString status = v->StatusText();
    // The expected degrees come from the fixture's row and column conversions for the same map
    // pixel, so the status must agree with the noise map's calibration.
    const double lat = LatitudeOfRow(mapPixel.y()), lon = LongitudeOfColumn(mapPixel.x());
    QVERIFY2(status.startsWith(Degrees(lat, lon)), qPrintable(status + " / expected " + Degrees(lat, lon)));
    // 8° to 11° E at 46° to 48° N lies in UTM zone 32, band T.
    QVERIFY2(status.contains(QStringLiteral("UTM 32T ")), qPrintable(status));
    QVERIFY2(status.contains(QStringLiteral("pixel %1, %2").arg(mapPixel.x()).arg(mapPixel.y())), qPrintable(status));
    // The status ends with the magnification at two decimals, for example "×0.50" for the 1:2 row.
    QVERIFY2(status.endsWith(QStringLiteral("×%1").arg(mag, 0, 'f', 2)), qPrintable(status));
  }

  void theStatusSaysSoWhereThereIsNoPosition() {
    MapViewer v;
    // A viewer that was never shown and has no map loaded has no position to report.
    QVERIFY(v.StatusText().startsWith(QStringLiteral("no position")));
  }

  // Z, T and P select the zoom-window, trace and pan mouse actions. Plus and Minus zoom by a
  // factor of two, and Backspace and Alt+Left or Alt+Right step through the view history.
  void keysSwitchModesZoomAndStepThroughTheHistory() {
    auto v = ShownViewer();
    QVERIFY(v);
    Zop_geomap::DEreVuv& map = v->Map();
    QTest::keyClick(v.get(), Qt::Key_Z);
    QCOMPARE(map.MouseAction(), Zop_zopbase::maZoomWindow);
    QTest::keyClick(v.get(), Qt::Key_T);
    QCOMPARE(map.MouseAction(), Zop_zopbase::maMouseTrace);
    QTest::keyClick(v.get(), Qt::Key_P);
    QCOMPARE(map.MouseAction(), Zop_zopbase::maPan);

    // w and h are already half the control's size. The centre is in map pixels at ×1: the top left
    // plus those halves. After zooming to ×2 the half-extent in map pixels is w / 2; for a control
    // 400 wide, w is 200, the centre x is 500, and the top left must become 400.
    const int w = map.Width() / 2, h = map.Height() / 2;
    const QPointF centre(300.0 + w, 200.0 + h);
    QTest::keyClick(v.get(), Qt::Key_Plus);
    QCOMPARE(map.Magnification(), 2.0);
    // Zooming keeps the centre of the view.
    QVERIFY(std::fabs(map.TopLeft().X + w / 2.0 - centre.x()) <= 1 && std::fabs(map.TopLeft().Y + h / 2.0 - centre.y()) <= 1);
    QTest::keyClick(v.get(), Qt::Key_Plus);
    QCOMPARE(map.Magnification(), 4.0);
    // Backspace steps back one view, from ×4 to ×2.
    QTest::keyClick(v.get(), Qt::Key_Backspace);
    QCOMPARE(map.Magnification(), 2.0);
    // Alt+Left also steps back, here to the first view: ×1 with the top left back at 300.
    QTest::keyClick(v.get(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(map.Magnification(), 1.0);
    QCOMPARE(map.TopLeft().X, 300);
    QTest::keyClick(v.get(), Qt::Key_Backspace);  // nothing before the first view
    QCOMPARE(map.Magnification(), 1.0);
    // Alt+Right steps forward again, to the ×2 view that was left.
    QTest::keyClick(v.get(), Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(map.Magnification(), 2.0);
    // Minus halves ×2 to ×1, and this counts as a new view in the history.
    QTest::keyClick(v.get(), Qt::Key_Minus);
    QCOMPARE(map.Magnification(), 1.0);
    QTest::keyClick(v.get(), Qt::Key_Right, Qt::AltModifier);  // a new view ends the steps forward
    QCOMPARE(map.Magnification(), 1.0);
    QTest::keyClick(v.get(), Qt::Key_F);
    // F fits the whole map. The smaller of the two ratios is taken so that both the width and the
    // height of the map image fit into the control.
    QCOMPARE(map.Magnification(), std::min(double(map.Width()) / kMapWidth, double(map.Height()) / kMapHeight));
  }

  void keysSwitchTheGraticule() {
    auto v = ShownViewer();
    QVERIFY(v);
    // A freshly shown viewer has no graticule. Each press of G toggles between no graticule and
    // lines.
    QCOMPARE(v->Map().ShowGraticule(), Zop_geomap::sgNone);
    QTest::keyClick(v.get(), Qt::Key_G);
    QCOMPARE(v->Map().ShowGraticule(), Zop_geomap::sgLines);
    QTest::keyClick(v.get(), Qt::Key_G);
    QCOMPARE(v->Map().ShowGraticule(), Zop_geomap::sgNone);
    // The UTM grid is only for maps calibrated in UTM: this one stays bare.
    QTest::keyClick(v.get(), Qt::Key_U);
    QCOMPARE(v->Map().ShowGraticule(), Zop_geomap::sgNone);
  }

  // The map opens fitted whole into the window, also when the window gets
  // its size only after the map was opened (as `zopgeo view` does it), and
  // follows the window's size until the view is moved.
  void anOpenedMapIsFittedToTheWindow_data() {
    // Both orders are covered: the map opened before the window has its size, and the map opened
    // after the window is exposed.
    QTest::addColumn<bool>("openBeforeShow");
    QTest::newRow("opened, then shown") << true;
    QTest::newRow("shown, then opened") << false;
  }
  void anOpenedMapIsFittedToTheWindow() {
    QFETCH(bool, openBeforeShow);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string file = dir.filePath(QStringLiteral("world.xml")).toStdString();
    {
      Zop_geomap::DEreVuv maker(nullptr);
      // Creates a calibration of the whole globe with a 1440 × 720 image. The block ends the
      // maker's lifetime before the viewer opens the file.
      maker.CreateAndLoadEmptyMap(file, -90, -180, 90, 180, 30, 30, 1440, 720, {});
    }
    MapViewer v;
    Zop_geomap::DEreVuv& map = v.Map();
    // Fitted means the top left is at the origin and the magnification is the smaller of width /
    // 1440 and height / 720. For a control 680 wide and tall enough, that is 680 / 1440 ≈ 0.47.
    const auto fitted = [&] {
      return map.TopLeft().X == 0 && map.TopLeft().Y == 0 &&
             map.Magnification() == std::min(map.Width() / 1440.0, map.Height() / 720.0);
    };
    if (openBeforeShow) v.OpenMap(file);
    v.resize(700, 500);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    if (!openBeforeShow) v.OpenMap(file);
    v.View().Refresh();
    // The map control has taken the view widget's width, which the fit is computed from.
    QCOMPARE(map.Width(), v.View().width());
    QVERIFY2(fitted(), qPrintable(QStringLiteral("magnification %1 at %2,%3 in %4 x %5")
                                      .arg(map.Magnification())
                                      .arg(map.TopLeft().X)
                                      .arg(map.TopLeft().Y)
                                      .arg(map.Width())
                                      .arg(map.Height())));
    // A 700-pixel window cannot hold 1440 image pixels at ×1, so the fit must shrink the map.
    QVERIFY(map.Magnification() < 1.0);
    // The window grows: the map grows with it.
    const double before = map.Magnification();
    v.resize(1000, 700);
    // processEvents delivers the resize to the view before Refresh, so the refit sees the new
    // size.
    QApplication::processEvents();
    v.View().Refresh();
    QVERIFY(fitted());
    QVERIFY(map.Magnification() > before);
    // The fitted view is the first of the history: zooming in and back
    // returns to it.
    QTest::keyClick(&v, Qt::Key_Plus);
    QVERIFY(!fitted());
    // Backspace returns to the fitted first view.
    QTest::keyClick(&v, Qt::Key_Backspace);
    QVERIFY(fitted());
    // A view moved stays where it was put when the window changes.
    QTest::keyClick(&v, Qt::Key_Plus);
    const double zoomed = map.Magnification();
    // After a zoom the view counts as moved, so this resize must leave the magnification as it
    // was.
    v.resize(800, 600);
    QApplication::processEvents();
    v.View().Refresh();
    QCOMPARE(map.Magnification(), zoomed);
  }

  void theViewerLabelsItsGraticule() {
    MapViewer v;
    // The viewer's own map control labels its graticule, while a bare control built with a null
    // parent does not.
    QVERIFY(v.Map().GraticuleLabels());
    Zop_geomap::DEreVuv plain(nullptr);
    QVERIFY(!plain.GraticuleLabels());
  }

  void aFolderOfCalibrationFilesOpensAsAnAtlas() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string folder = dir.path().toStdString();
    {
      Zop_geomap::DEreVuv maker(nullptr);
      // Two calibration files are written into one folder. Only these two count, because
      // notes.xml, written below, has no calibration.
      maker.CreateAndLoadEmptyMap(folder + "/alps.xml", 45.5, 5.5, 48, 11, 0.5, 1, 800, 600, {});
      maker.CreateAndLoadEmptyMap(folder + "/bern.xml", 46.8, 7.3, 47.1, 7.6, 0.1, 0.1, 600, 600, {});
    }
    QFile note(dir.filePath(QStringLiteral("notes.xml")));  // no calibration in it: passed over
    QVERIFY(note.open(QIODevice::WriteOnly));
    note.write("<notes/>\n");
    note.close();
    MapViewer v(MapViewer::Kind::Atlas);
    v.OpenAtlas(folder);
    // An atlas-kind viewer puts a TGeoAtlas into its view. The dynamic_cast fails if the control
    // is of another type.
    auto* atlas = dynamic_cast<Zop_geoatlas::TGeoAtlas*>(v.View().Control());
    QVERIFY(atlas);
    QCOMPARE(atlas->NumRegMaps(), 2);
    // Of the two registered maps, the current one is the alps map, as its 800-pixel image width
    // below shows.
    QCOMPARE(atlas->CurrentMapIdx(), 1);
    QCOMPARE(v.Map().MapImgWidth(), 800);
    // The window title reports how many maps the atlas holds.
    QVERIFY(v.windowTitle().contains(QStringLiteral("2 maps")));
  }

  void anAtlasNamesTheMapsItCannotShowAndOpensTheOthers() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string folder = dir.path().toStdString();
    {
      Zop_geomap::DEreVuv maker(nullptr);
      // The maker's limit is raised to 4000000 so that it can create the 2700 × 1350 =
      // 3645000-pixel world map, which is over the 3000000 limit named in the expected message.
      maker.SetMaxMapPixels(4000000);
      // "a" sorts first: the shelf must get past it.
      maker.CreateAndLoadEmptyMap(folder + "/a-world.xml", -80, -180, 80, 180, 20, 30, 2700, 1350, {});
      maker.CreateAndLoadEmptyMap(folder + "/b-alps.xml", 45.5, 5.5, 48, 11, 0.5, 1, 800, 600, {});
    }
    QFile damaged(dir.filePath(QStringLiteral("c-damaged.xml")));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // This file claims 100000 calibration points but lists only one.
    damaged.write("<geomap sig=\"ZURIDudid\" id=\"x\">\n<calquads npoints=\"100000\">\n[46,7,1,1]\n</calquads>\n</geomap>\n");
    damaged.close();
    MapViewer v(MapViewer::Kind::Atlas);
    // A new viewer starts with a limit sized to the machine. The limit is then set to the fixed
    // maximum so that the error message is the same on every machine.
    QCOMPARE(v.Map().MaxMapPixels(), Zop_geomap::MachineSizedMapPixelLimit());
    v.Map().SetMaxMapPixels(Zop_geomap::MaxMapImagePixels);
    v.OpenAtlas(folder);
    // The atlas gets past the refused first file and opens b-alps.xml, which has the 800-pixel
    // image.
    QCOMPARE(v.Map().MapImgWidth(), 800);
    const std::vector<std::string>& problems = v.Problems();
    // Exactly two problems are reported: the oversized world and the damaged file. The alps map
    // adds none.
    QCOMPARE(problems.size(), std::size_t{2});
    // named is true when any one problem text mentions both the file and the reason.
    const auto named = [&](const char* file, const char* why) {
      return std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
        return p.find(file) != std::string::npos && p.find(why) != std::string::npos;
      });
    };
    QVERIFY(named("a-world.xml", "maximum of 3000000 pixels exceeded (size of map is 2700 x 1350)"));
    QVERIFY(named("c-damaged.xml", "does not match"));
  }

  void mapsThatCannotBeShownAreRefusedWithAReason() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MapViewer v;
    const std::string missing = dir.filePath(QStringLiteral("missing.xml")).toStdString();
    // A calibration file that does not exist is refused with an EZOPGeoMapError.
    QVERIFY_THROWS_EXCEPTION(Zop_geomap::EZOPGeoMapError, v.OpenMap(missing));
    {
      Zop_geomap::DEreVuv maker(nullptr);
      maker.CreateAndLoadEmptyMap(dir.filePath(QStringLiteral("alps.xml")).toStdString(), 45.5, 5.5, 48, 11, 0.5, 1,
                                  400, 300, {});
    }
    // Creating the map also wrote alps.bmp; removing it leaves a calibration whose image is
    // missing, and QVERIFY fails if that image was never there.
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("alps.bmp"))));
    try {
      v.OpenMap(dir.filePath(QStringLiteral("alps.xml")).toStdString());
      QFAIL("a map without its image was opened");
    } catch (const Zop_geomap::EZOPGeoMapError& e) {
      QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("was not found")), e.what());
    }
    // An atlas of a folder whose only map cannot be shown is refused, both by a map-kind viewer
    // and by an atlas-kind one.
    QVERIFY_THROWS_EXCEPTION(Zop_geomap::EZOPGeoMapError, v.OpenAtlas(dir.path().toStdString()));
    QVERIFY_THROWS_EXCEPTION(Zop_geomap::EZOPGeoMapError, MapViewer(MapViewer::Kind::Atlas).OpenAtlas(dir.path().toStdString()));
  }

  void theWheelInTheViewerZoomsAboutThePointer() {
    auto v = ShownViewer();
    QVERIFY(v);
    Zop_geomap::DEreVuv& map = v->Map();
    const QPoint p(250, 70);
    // x is the map column under the pointer before the wheel turns. With the top left at 300 and
    // ×1, a pointer at 250 gives 550.
    const double x = map.TopLeft().X + p.x() / map.Magnification();
    // A wheel delta of 120 is one notch. The status check below expects it to zoom to ×1.25, so
    // the top left must move to about 550 − 250 / 1.25 = 350.
    Wheel(v->View(), p, 120);
    QVERIFY(std::fabs(map.TopLeft().X + p.x() / map.Magnification() - x) <= 1.0);
    QVERIFY2(v->StatusText().endsWith(QStringLiteral("×1.25")), qPrintable(v->StatusText()));
  }
};

// QTEST_MAIN supplies main: it creates the QApplication and runs every private slot, each one
// followed by cleanup.
QTEST_MAIN(MapViewerTest)
#include "test_mapviewer.moc"
