// The C++ example of README.md ("A map in a window"), compiled and run:
// the map widget in a QMainWindow shows the map it loaded.
#include <QApplication>
#include <QMainWindow>
#include <QtTest>

#include "hosts/qt/mapwidget.h"
#include "platform/controls/application.h"
#include "tests/hosts/qt/qtfixture.h"

class ReadmeExampleTest : public QObject {
  Q_OBJECT

 private slots:
  void theMapWidgetEmbedsInAMainWindow() {
    const QString dir = QDir::tempPath() + QStringLiteral("/zopgeo-readme-qt-%1").arg(QCoreApplication::applicationPid());
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(QDir::setCurrent(dir));
    {
      Zop_geomap::DEreVuv maker(nullptr);
      maker.CreateAndLoadEmptyMap("alps.xml", 45.5, 5.5, 48, 11, 0.5, 1, 1000, 700, {});
    }
    // As in the README, up to app.exec().
    QMainWindow window;
    auto* view = new Zop_qt::MapWidget(&window);      // a map control in a widget
    view->Map().LoadCalDataFromXML("alps.xml", "");   // the calibration and the image it names
    view->Map().SetMouseAction(Zop_zopbase::maZoomWindow);
    window.setCentralWidget(view);
    window.resize(800, 600);
    window.show();

    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(view->Map().MapImgWidth(), 1000);
    QTRY_COMPARE(view->Map().Width(), view->width());
    // The zoom window works in it: drag a rectangle, the view zooms.
    zop_qt_test::Press(*view, QPoint(100, 100));
    zop_qt_test::Move(*view, QPoint(300, 250));
    zop_qt_test::Release(*view, QPoint(300, 250));
    QVERIFY(view->Map().Magnification() > 2.0);
    QDir(dir).removeRecursively();
  }
};

QTEST_MAIN(ReadmeExampleTest)
#include "test_readme_example.moc"
