// The Calibrate mode of the viewer: points added by clicks and typed
// positions, the table, delete and restore, the models, places by name,
// and the calibration file it saves.
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>

#include "geobasics/countries.h"
#include "hosts/qt/calibeditor.h"
#include "hosts/qt/calibwidgets.h"
#include "hosts/qt/zopgeoqt.h"
#include "platform/controls/application.h"
#include "tests/hosts/qt/qtfixture.h"

using namespace Zop_geomap;
using Zop_qt::CalibEditor;
using Zop_qt::MapViewer;

namespace {

// A 600 x 400 map of noise, its pixels shown 1:1 from the top-left corner.
struct Session {
  // Holds scan.png and, named after it, the calibration and export files; removed with its
  // contents when the Session is destroyed.
  QTemporaryDir Dir;
  std::string Image;
  // Declared after Dir, so it is destroyed first, before the directory holding its files.
  std::unique_ptr<MapViewer> Viewer;
  // Both return references into the viewer, valid only while Viewer is set.
  CalibEditor& Editor() const { return *Viewer->Calibrator(); }
  DEreVuv& Map() const { return Viewer->Map(); }
};

// Returns null when the directory, the image file or the window cannot be set up; each test checks
// this with QVERIFY(s).
std::unique_ptr<Session> Calibrating() {
  auto s = std::make_unique<Session>();
  if (!s->Dir.isValid()) return nullptr;
  QImage noise(600, 400, QImage::Format_RGB32);
  // Seeded generator, so the scan is the same on every run; each pixel takes the top 24 bits of
  // the 32-bit state.
  uint32_t state = 99;
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, (state = state * 1664525u + 1013904223u) >> 8);
  // Named scan.png, so the saved calibration is expected as scan.xml and the exports as scan.pgw,
  // scan.vrt and scan.png.points.
  s->Image = s->Dir.filePath(QStringLiteral("scan.png")).toStdString();
  if (!noise.save(QString::fromStdString(s->Image))) return nullptr;
  s->Viewer = std::make_unique<MapViewer>();
  s->Viewer->resize(1200, 700);
  s->Viewer->show();
  // The window must be active so that the key clicks the tests send to the viewer, such as Ctrl+S,
  // reach it.
  if (!QTest::qWaitForWindowActive(s->Viewer.get())) return nullptr;
  s->Viewer->OpenForCalibration(s->Image);
  // Magnification 1 with top-left (0,0) puts widget point p on map-image pixel p, which AddPoint
  // and the pixel checks depend on.
  s->Map().SetMagnification(1.0);
  s->Map().SetTopLeft(Zop_platform::Point(0, 0));
  s->Viewer->View().Refresh();
  // Answers 0 without showing a dialog; leavingWithUnsavedChangesAsksFirst swaps this for counting
  // versions.
  s->Editor().AskToSave = [] { return 0; };
  return s;
}

// A click at map-image pixel `p` (shown 1:1 from the corner) and the text
// typed into the entry it opens, then Return. The entry's answer: "" when
// the point was added.
QString AddPoint(Session& s, QPoint p, const QString& text) {
  // A press and release at one point with no move in between is a click, which opens the position
  // entry.
  QWidget& view = s.Viewer->View();
  zop_qt_test::Press(view, p);
  zop_qt_test::Release(view, p);
  Zop_qt::PositionEntry* entry = s.Editor().Entry();
  if (!entry->isVisible()) return QStringLiteral("no entry opened");
  if (entry->Pixel().X != p.x() || entry->Pixel().Y != p.y()) return QStringLiteral("the entry is for another pixel");
  // Cleared first because the entry may offer text of its own, as the parallel in
  // graticuleAndUtmPointsAndTheKeyboardCursor shows.
  entry->Edit()->clear();
  QTest::keyClicks(entry->Edit(), text);
  QTest::keyClick(entry->Edit(), Qt::Key_Return);
  // An entry still open after Return means the text was refused; the editor's preview of it
  // becomes the answer, so tests can look for words like "beyond 90" or "which one".
  return entry->isVisible() ? QStringLiteral("still open: ") + s.Editor().Preview(text) : QString();
}

// Four points of the map 48°..46° N, 8°..11° E, typed in several ways, and
// the same as `zopgeo calib` reads them.
struct TypedPoint {
  QPoint Pixel;
  // Four notations: decimal, degrees and minutes with hemisphere letters after, letters first with
  // degrees and minutes, decimal with letters.
  const char* Typed;
  // Pixel x and y, then latitude and longitude in decimal degrees.
  const char* ForTheTool;
};
// 47°48' = 47 + 48/60 = 47.8 and 10°48' = 10.8; "N 46 9 E 8 15" = 46.15, 8.25. All four fit
// latitude = 48 - 0.005 y and longitude = 8 + 0.005 x exactly.
const TypedPoint kFour[] = {{{40, 30}, "47.85, 8.2", "40 30 47.85 8.2"},
                            {{560, 40}, "47°48'N 10°48'E", "560 40 47.8 10.8"},
                            {{50, 370}, "N 46 9 E 8 15", "50 370 46.15 8.25"},
                            {{570, 360}, "46.2 N, 10.85 E", "570 360 46.2 10.85"}};

// An unreadable file yields a marker naming it instead of empty data, so two different unreadable
// files never compare equal.
QByteArray Contents(const std::string& file) {
  QFile f(QString::fromStdString(file));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(cannot read " + QByteArray(file.c_str()) + ")");
}

}  // namespace

// QtTest runs each private slot as a test, in declaration order, calling cleanup after each.
class CalibEditorTest : public QObject {
  Q_OBJECT

 private slots:
  // Messages the application collected during one test are cleared so the next starts with none.
  void cleanup() { Zop_platform::Application().ClearMessages(); }

  // The GUI's file must match byte for byte the file the command-line tool writes from the same
  // four points.
  void fourClickedPointsSaveTheFileZopgeoCalibWrites() {
    auto s = Calibrating();
    QVERIFY(s);
    for (const TypedPoint& p : kFour) QCOMPARE(AddPoint(*s, p.Pixel, QString::fromUtf8(p.Typed)), QString());
    QCOMPARE(s->Map().CalibData().NumCalQuads, 4);
    QCOMPARE(s->Editor().Table()->model()->rowCount(), 4);
    QVERIFY(s->Editor().Modified());
    QVERIFY2(s->Editor().Summary().contains(QStringLiteral("4 points, RMS ")), qPrintable(s->Editor().Summary()));
    // Saved with the keyboard, beside the image.
    QTest::keyClick(s->Viewer.get(), Qt::Key_S, Qt::ControlModifier);
    // Saving clears the modified flag; the file lands beside the image, named after it.
    QVERIFY(!s->Editor().Modified());
    const std::string saved = s->Dir.filePath(QStringLiteral("scan.xml")).toStdString();
    QCOMPARE(s->Editor().CalFile(), saved);

    const std::string byTool = s->Dir.filePath(QStringLiteral("tool.xml")).toStdString();
    QProcess tool;
    // The tool reads one point per line on standard input.
    tool.start(QStringLiteral(ZOPGEO_TOOL), {QStringLiteral("calib"), QStringLiteral("--image"),
                                            QString::fromStdString(s->Image), QStringLiteral("--save"),
                                            QString::fromStdString(byTool)});
    QVERIFY(tool.waitForStarted());
    for (const TypedPoint& p : kFour) tool.write(QByteArray(p.ForTheTool) + "\n");
    // Closing standard input ends the tool's input so it can save and exit; it is given 30
    // seconds.
    tool.closeWriteChannel();
    QVERIFY(tool.waitForFinished(30000));
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
    QCOMPARE(Contents(saved), Contents(byTool));

    // Dropped on the window, the file is opened to be edited where it was.
    QVERIFY(s->Viewer->OpenDroppedFile(saved).startsWith(QStringLiteral("calibrating")));
    // Back in Calibrate mode with the same four points and the same file name.
    QVERIFY(s->Editor().Active());
    QCOMPARE(s->Map().CalibData().NumCalQuads, 4);
    QCOMPARE(s->Editor().CalFile(), saved);
  }

  // Latitude 95 is refused: nothing is added, the entry stays open with the reason, and Escape
  // closes it.
  void aWrongEntryStaysOpenAndSaysWhy() {
    auto s = Calibrating();
    QVERIFY(s);
    const QString answer = AddPoint(*s, QPoint(100, 100), QStringLiteral("95, 8"));
    QVERIFY2(answer.contains(QStringLiteral("beyond 90")), qPrintable(answer));
    QCOMPARE(s->Map().CalibData().NumCalQuads, 0);
    QTest::keyClick(s->Editor().Entry()->Edit(), Qt::Key_Escape);
    QVERIFY(!s->Editor().Entry()->isVisible());
  }

  void deleteRemovesTheSelectedPointAndCtrlZBringsItBack() {
    auto s = Calibrating();
    QVERIFY(s);
    for (const TypedPoint& p : kFour) QCOMPARE(AddPoint(*s, p.Pixel, QString::fromUtf8(p.Typed)), QString());
    QTableView* table = s->Editor().Table();
    table->setFocus();
    // Magnified 16 times so that centring on the selection can be seen; row 1 is the second point,
    // pixel (560, 40).
    s->Map().SetMagnification(16.0);
    table->selectRow(1);
    // Selecting a row centres the view on its point.
    const Zop_platform::TPoint centre =
        s->Map().ControlToMapImage(Zop_platform::Point(s->Map().Width() / 2, s->Map().Height() / 2));
    // One pixel of tolerance for rounding in ControlToMapImage.
    QVERIFY2(std::abs(centre.X - 560) <= 1, qPrintable(QString::number(centre.X)));
    QTest::keyClick(table, Qt::Key_Delete);
    const TCalibData& d = s->Map().CalibData();
    QCOMPARE(d.NumCalQuads, 3);
    // Slots 1 to 3 are checked, since CalQuads counts from 1.
    for (int i = 1; i <= 3; ++i) QVERIFY(!(d.CalQuads[i].MapX == 560 && d.CalQuads[i].MapY == 40));
    QCOMPARE(table->model()->rowCount(), 3);
    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(d.NumCalQuads, 4);
    // The restored point is appended as the fourth, not put back in its old place.
    QCOMPARE(d.CalQuads[4].MapX, 560);  // appended at the end
    QCOMPARE(d.CalQuads[4].Latitude, 47.8);
    // A second Ctrl+Z finds nothing more to restore.
    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);  // restorable once
    QCOMPARE(d.NumCalQuads, 4);
  }

  void theWorstPointIsMarkedInTheTable() {
    auto s = Calibrating();
    QVERIFY(s);
    for (const TypedPoint& p : kFour) QCOMPARE(AddPoint(*s, p.Pixel, QString::fromUtf8(p.Typed)), QString());
    // The four lie exactly on the map's grid; a fifth 0.02° (4 pixels) off
    // across is the worst.
    QCOMPARE(AddPoint(*s, QPoint(300, 200), QStringLiteral("47, 9.52")), QString());
    // By the grid, pixel 300 should read 8 + 0.005 * 300 = 9.5°; typed 9.52, the fifth point is
    // row 4, counting from 0.
    const Zop_qt::TCalibRows& rows = s->Editor().Rows();
    QCOMPARE(rows.Worst, 4);
    QAbstractItemModel* m = s->Editor().Table()->model();
    for (int r = 0; r < m->rowCount(); ++r) {
      const QString point = m->index(r, 0).data().toString();
      QCOMPARE(point.endsWith(QStringLiteral("worst")), r == rows.Worst);
      // Residuals to 0.01 pixel.
      const QString dx = m->index(r, Zop_qt::CalibTableModel::colDX).data().toString();
      // A residual smaller than 0.005 is expected as 0.00, so a tiny negative is not compared as
      // "-0.00".
      QCOMPARE(dx, QString::number(std::fabs(rows.Rows[size_t(r)].DX) < 0.005 ? 0.0 : rows.Rows[size_t(r)].DX, 'f', 2));
    }
  }

  void switchingModelsRefitsTheSamePoints() {
    auto s = Calibrating();
    QVERIFY(s);
    for (const TypedPoint& p : kFour) QCOMPARE(AddPoint(*s, p.Pixel, QString::fromUtf8(p.Typed)), QString());
    CalibEditor& e = s->Editor();
    // Four points: the conic model is determined, the biquadratic not.
    QVERIFY(e.ModelAction(cmConicConformal)->isEnabled());
    QVERIFY(!e.ModelAction(cmBiquadraticPn)->isEnabled());
    QVERIFY2(e.ModelAction(cmBiquadraticPn)->toolTip().contains(QStringLiteral("6 points")),
             qPrintable(e.ModelAction(cmBiquadraticPn)->toolTip()));
    // Ctrl+3 picks the conic model; below, Ctrl+2 picks the biquadratic, Ctrl+5 UTM and Ctrl+6 the
    // parabolic.
    QTest::keyClick(s->Viewer.get(), Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(s->Map().CalibModel(), cmConicConformal);
    QVERIFY(e.ModelAction(cmConicConformal)->isChecked());
    const Zop_qt::TCalibRows conic = Zop_qt::CalibRows(s->Map().Calibration());
    // The table's RMS equals that of a fresh CalibRows over the map's calibration, showing the
    // points were refitted to the new model.
    QCOMPARE(e.Rows().Rms, conic.Rms);
    QTest::keyClick(s->Viewer.get(), Qt::Key_2, Qt::ControlModifier);  // greyed out: nothing happens
    QCOMPARE(s->Map().CalibModel(), cmConicConformal);
    // Two more points on the grid, (300,200) at 47°, 9.5° and (300,50) at 47.75°, 9.5°, make the
    // six the biquadratic needs.
    QCOMPARE(AddPoint(*s, QPoint(300, 200), QStringLiteral("47, 9.5")), QString());
    QCOMPARE(AddPoint(*s, QPoint(300, 50), QStringLiteral("47.75, 9.5")), QString());
    QVERIFY(e.ModelAction(cmBiquadraticPn)->isEnabled());
    QTest::keyClick(s->Viewer.get(), Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(s->Map().CalibModel(), cmBiquadraticPn);
    // Switching the model keeps all six points.
    QCOMPARE(s->Map().CalibData().NumCalQuads, 6);
    QVERIFY(e.Modified());
  }

  void aDegenerateSetGreysOutTheModels() {
    auto s = Calibrating();
    QVERIFY(s);
    CalibEditor& e = s->Editor();
    // With no point, any model may be the first.
    for (const TCalibModel m : {cmBiquadraticPn, cmConicConformal, cmMillerCylindrical, cmUTM, cmParabolicIp})
      QVERIFY(e.ModelAction(m)->isEnabled());
    // Three points on one row, all at 47° N with longitudes 8, 9 and 10, so latitude has no
    // spread.
    for (int i = 0; i < 3; ++i)
      QCOMPARE(AddPoint(*s, QPoint(100 + 200 * i, 200), QStringLiteral("47, %1").arg(8 + i)), QString());
    for (const TCalibModel m : {cmBiquadraticPn, cmConicConformal, cmMillerCylindrical, cmUTM, cmParabolicIp}) {
      QAction* a = e.ModelAction(m);
      QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
      QVERIFY2(a->toolTip().contains(m == cmUTM ? QStringLiteral("latitudes and longitudes") : QStringLiteral("do not determine")),
               qPrintable(a->toolTip()));
    }
    // Only the equirectangular model stays available with this set.
    QVERIFY(e.ModelAction(cmEquiRect)->isEnabled());
    QVERIFY2(e.Summary().contains(QStringLiteral("not determined")), qPrintable(e.Summary()));
    // Nor does the status bar give positions of such a fit.
    zop_qt_test::Move(s->Viewer->View(), QPoint(300, 300), Qt::NoButton);
    QVERIFY2(s->Viewer->StatusText().startsWith(QStringLiteral("no position")), qPrintable(s->Viewer->StatusText()));
    // A fourth point off that row determines the fit, and its own pixel then reads back its typed
    // position.
    QCOMPARE(AddPoint(*s, QPoint(300, 300), QStringLiteral("46.5, 9")), QString());
    zop_qt_test::Move(s->Viewer->View(), QPoint(300, 300), Qt::NoButton);
    QVERIFY2(s->Viewer->StatusText().startsWith(QStringLiteral("46.50000° N 9.00000° E")), qPrintable(s->Viewer->StatusText()));
  }

  void aPlaceIsTakenByName() {
    auto s = Calibrating();
    QVERIFY(s);
    QWidget& view = s->Viewer->View();
    zop_qt_test::Press(view, QPoint(200, 150));
    zop_qt_test::Release(view, QPoint(200, 150));
    QLineEdit* edit = s->Editor().Entry()->Edit();
    // Typed without Return, so the preview can be read first; lower-case "bern" finds Bern.
    QTest::keyClicks(edit, QStringLiteral("bern"));
    QVERIFY2(s->Editor().Preview(edit->text()).startsWith(QStringLiteral("Bern (capital of Switzerland): 46.9")),
             qPrintable(s->Editor().Preview(edit->text())));
    QTest::keyClick(edit, Qt::Key_Return);
    // The expected position comes from the country table, not from fixed numbers.
    const auto& swiss = *std::find_if(std::begin(Zop_geobasics::CountryData), std::end(Zop_geobasics::CountryData),
                                      [](const auto& c) { return c.Capital.Str() == "Bern"; });
    const TCalQuad& q = s->Map().CalibData().CalQuads[1];
    QCOMPARE(s->Map().CalibData().NumCalQuads, 1);
    QCOMPARE(q.Latitude, swiss.CapLat);
    QCOMPARE(q.Longitude, swiss.CapLong);
    QCOMPARE(q.MapX, 200);
    QCOMPARE(q.MapY, 150);
    // A name that begins several places asks which.
    QVERIFY(AddPoint(*s, QPoint(300, 150), QStringLiteral("Ber")).contains(QStringLiteral("which one")));
  }

  void graticuleAndUtmPointsAndTheKeyboardCursor() {
    auto s = Calibrating();
    QVERIFY(s);
    QTest::keyClick(s->Viewer.get(), Qt::Key_6, Qt::ControlModifier);
    QCOMPARE(s->Map().CalibModel(), cmParabolicIp);
    QCOMPARE(AddPoint(*s, QPoint(50, 100), QStringLiteral("parallel 47.5")), QString());
    // The next click offers the same line.
    QWidget& view = s->Viewer->View();
    // Two pixels below the first click, the entry offers the same parallel; Return adds a second
    // point to that line, not a new line.
    zop_qt_test::Press(view, QPoint(300, 102));
    zop_qt_test::Release(view, QPoint(300, 102));
    QCOMPARE(s->Editor().Entry()->Edit()->text(), QStringLiteral("parallel 47.5"));
    QTest::keyClick(s->Editor().Entry()->Edit(), Qt::Key_Return);
    QCOMPARE(s->Map().CalibData().NumCalLines, 1);
    QCOMPARE(s->Map().CalibData().CalLines[1].NumPoints, 2);

    // UTM, on a fresh map: the first point sets the zone. From the keyboard:
    // the arrows move the cursor, Return opens the entry there.
    s = Calibrating();
    QVERIFY(s);
    QTest::keyClick(s->Viewer.get(), Qt::Key_5, Qt::ControlModifier);
    QCOMPARE(s->Map().CalibModel(), cmUTM);
    QWidget& v2 = s->Viewer->View();
    v2.setFocus();
    // The cursor starts at the view's centre; only its final place, read from entry->Pixel(), is
    // checked.
    QTest::keyClick(&v2, Qt::Key_Right);  // from the centre of the view
    QTest::keyClick(&v2, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&v2, Qt::Key_Return);
    Zop_qt::PositionEntry* entry = s->Editor().Entry();
    QVERIFY(entry->isVisible());
    const Zop_platform::TPoint at = entry->Pixel();
    // Zone, then two numbers; the first is stored in the Latitude field, as checked below.
    QTest::keyClicks(entry->Edit(), QStringLiteral("32T 5300000 450000"));
    QTest::keyClick(entry->Edit(), Qt::Key_Return);
    QVERIFY(!entry->isVisible());
    QCOMPARE(s->Map().UTMZone(), 32);
    QCOMPARE(s->Map().CalibData().CalQuads[1].Latitude, 5300000.0);
    QCOMPARE(s->Map().CalibData().CalQuads[1].MapX, at.X);
    // Without a zone, the zone set by the first point applies; a different zone is refused with a
    // message about it.
    QCOMPARE(AddPoint(*s, QPoint(500, 300), QStringLiteral("5290000 460000")), QString());
    QVERIFY(AddPoint(*s, QPoint(100, 300), QStringLiteral("33T 5290000 460000")).contains(QStringLiteral("zone")));
  }

  void leavingWithUnsavedChangesAsksFirst() {
    auto s = Calibrating();
    QVERIFY(s);
    QCOMPARE(AddPoint(*s, QPoint(100, 100), QStringLiteral("47.5, 8.5")), QString());
    int asked = 0;
    // The comma operator counts the call, then answers -1, which refuses the close: the window
    // stays and close() returns false.
    s->Editor().AskToSave = [&asked] { return ++asked, -1; };
    QVERIFY(!s->Viewer->close());
    QVERIFY(s->Viewer->isVisible());
    QCOMPARE(asked, 1);
    s->Editor().AskToSave = [&asked] { return ++asked, 0; };
    QVERIFY(s->Viewer->close());
    QCOMPARE(asked, 2);
  }

  void exportsGoThroughTheWriters() {
    auto s = Calibrating();
    QVERIFY(s);
    for (const TypedPoint& p : kFour) QCOMPARE(AddPoint(*s, p.Pixel, QString::fromUtf8(p.Typed)), QString());
    std::string asked;
    // Returns the suggested name unchanged, so each export writes its default file beside the
    // image.
    s->Editor().AskFileName = [&](const QString&, const std::string& suggested, const QString&) {
      asked = suggested;
      return suggested;
    };
    s->Editor().ExportWorldFile();
    // The world file takes the image's base name with .pgw.
    QCOMPARE(asked, s->Dir.filePath(QStringLiteral("scan.pgw")).toStdString());
    s->Editor().ExportVrt();
    s->Editor().ExportQgisPoints();
    // The points file keeps the full image name, scan.png, before its own suffix.
    for (const char* f : {"scan.pgw", "scan.vrt", "scan.png.points"})
      QVERIFY2(QFile::exists(s->Dir.filePath(QString::fromLatin1(f))), f);
  }
};

// Creates the application and runs the slots; the class declares Q_OBJECT in this .cpp, so the moc
// output is included below.
QTEST_MAIN(CalibEditorTest)
#include "test_calibeditor.moc"
