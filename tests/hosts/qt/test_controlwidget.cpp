// The map control in a Qt widget, driven by Qt's mouse events on the
// offscreen platform: what the widget shows after drags, wheel turns,
// resizes and rubber rectangles, and how the modal mouse box lives with
// Qt's event loop.
#include <QApplication>
#include <QClipboard>
#include <QTimer>
#include <QtTest>
#include <bit>
#include <cmath>
#include <memory>
#include <vector>

#include "hosts/qt/zopgeoqt.h"
#include "platform/controls/application.h"
#include "platform/controls/clipboard.h"
#include "platform/controls/cursors.h"
#include "tests/hosts/qt/qtfixture.h"

using namespace zop_qt_test;
using Zop_geomap::DEreVuv;
using Zop_qt::MapWidget;

namespace {

// A shown 400 x 300 map widget on the noise map at `mag`, from map pixel
// (300, 200).
std::unique_ptr<MapWidget> ShownMap(double mag = 1.0) {
  // Returns nullptr if the window is never exposed, and every caller checks for that with QVERIFY.
  // The map is loaded only once the window is shown, and Refresh then brings it onto the widget.
  auto w = std::make_unique<MapWidget>();
  w->resize(400, 300);
  w->show();
  if (!QTest::qWaitForWindowExposed(w.get())) return nullptr;
  LoadNoiseMap(w->Map(), 300, 200, mag);
  w->Refresh();
  return w;
}

// The exact map-image position under control pixel p.
QPointF MapPositionAt(const DEreVuv& map, QPoint p) {
  // Example: at magnification 2 with the top-left at (300, 200), control pixel (100, 50) lies at
  // map position (350, 225). The fraction is kept so the wheel test can compare within a pixel.
  return QPointF(map.TopLeft().X + p.x() / map.Magnification(), map.TopLeft().Y + p.y() / map.Magnification());
}

// The oracle colour: the platform colour's three channels, made opaque.
QRgb Rgb(Zop_platform::TColor c) {
  return qRgb(Zop_platform::GetRValue(c), Zop_platform::GetGValue(c), Zop_platform::GetBValue(c));
}

}  // namespace

class ControlWidgetTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs after each test function, so messages left by one test are cleared before the next.
  void cleanup() { Zop_platform::Application().ClearMessages(); }

  void theWidgetShowsTheSurfacePixelsOpaque() {
    auto w = ShownMap();
    QVERIFY(w);
    const Zop_platform::TBitmap& surface = w->Map().Surface();
    // The drawing surface has the widget's size.
    QCOMPARE(surface.Width(), 400);
    QCOMPARE(surface.Height(), 300);
    const QImage shown = Shown(*w);
    for (const QPoint p : {QPoint(0, 0), QPoint(17, 230), QPoint(399, 299), QPoint(200, 150)})
      QCOMPARE(shown.pixel(p), Rgb(surface.ScanLine(p.y())[p.x()]));
    // The pixels' unused top byte (0) does not come through as transparency.
    const QImage grabbed = w->grab().toImage();
    QCOMPARE(qAlpha(grabbed.pixel(200, 150)), 255);
    // Only on little-endian machines can the widget's image point straight at the surface bits.
    // There, no copy is made (same address), and the scratch image stays untouched and null.
    if constexpr (std::endian::native == std::endian::little) {
      QImage scratch;
      const QImage over = Zop_qt::ImageOverBitmap(surface, scratch);
      QCOMPARE(static_cast<const void*>(over.constBits()), static_cast<const void*>(surface.Bits()));
      QVERIFY(scratch.isNull());
    }
  }

  void aDragPansByTheDraggedDistance_data() {
    QTest::addColumn<double>("mag");
    QTest::addColumn<QPoint>("drag");
    QTest::newRow("1:1 up-left") << 1.0 << QPoint(-60, -40);
    QTest::newRow("1:1 down-right") << 1.0 << QPoint(70, 30);
    QTest::newRow("2:1 up-left") << 2.0 << QPoint(-64, -38);
  }
  void aDragPansByTheDraggedDistance() {
    QFETCH(double, mag);
    QFETCH(QPoint, drag);
    auto w = ShownMap(mag);
    QVERIFY(w);
    const QImage before = Shown(*w);
    const QPoint from(200, 150);
    Drag(*w, from, from + drag);
    const QImage after = Shown(*w);
    // The area both views show, shrunk by 2 pixels on each side. For the drag (-60, -40): (0, 0,
    // 400, 300) meets its shift in (0, 0, 340, 260), which shrinks to (2, 2, 336, 256).
    const QRect inner = QRect(0, 0, 400, 300).intersected(QRect(0, 0, 400, 300).translated(drag)).adjusted(2, 2, -2, -2);
    // Every pixel matches at the drag's offset. On the noise map, more than half of the pixels
    // differ at no offset, which shows that the view did move.
    QCOMPARE(CountShiftMismatches(before, after, inner, drag.x(), drag.y()), 0);
    QVERIFY(CountShiftMismatches(before, after, inner, 0, 0) > inner.width() * inner.height() / 2);
    // The release stored the new view in the zoom history.
    QCOMPARE(w->Map().GetZoomStackEntry(0).Left, w->Map().TopLeft().X);
  }

  void aDragWhoseMovesQtMergedStillPansTheWholeDistance() {
    // Qt merges quick moves: the first move after the press may come far
    // from it. The map still follows the pointer from the press on.
    auto w = ShownMap(1.0);
    QVERIFY(w);
    // Only one move reaches the widget. A pointer moved 50 left and 30 up puts the view's top-left
    // 50 right and 30 down on the map.
    const int32_t left = w->Map().TopLeft().X, top = w->Map().TopLeft().Y;
    Press(*w, QPoint(200, 150));
    Move(*w, QPoint(150, 120));
    Release(*w, QPoint(150, 120));
    QCOMPARE(w->Map().TopLeft().X, left + 50);
    QCOMPARE(w->Map().TopLeft().Y, top + 30);
  }

  void theWheelZoomsAboutThePointer_data() {
    QTest::addColumn<int>("delta");
    QTest::addColumn<QPoint>("pointer");
    QTest::newRow("in") << 120 << QPoint(123, 87);
    QTest::newRow("in two notches") << 240 << QPoint(311, 240);
    QTest::newRow("out") << -120 << QPoint(57, 201);
  }
  void theWheelZoomsAboutThePointer() {
    QFETCH(int, delta);
    QFETCH(QPoint, pointer);
    auto w = ShownMap(1.0);
    QVERIFY(w);
    DEreVuv& map = w->Map();
    const QPointF under = MapPositionAt(map, pointer);
    Wheel(*w, pointer, delta);
    // Each notch of 120 multiplies the magnification by WheelZoomFactor. A delta of 240 gives its
    // square, and -120 its reciprocal.
    QCOMPARE(map.Magnification(), std::pow(Zop_qt::WheelZoomFactor, delta / 120.0));
    const QPointF now = MapPositionAt(map, pointer);
    // The tolerance is one map pixel, since the view's top-left is held in whole pixels.
    QVERIFY2(std::fabs(now.x() - under.x()) <= 1.0 && std::fabs(now.y() - under.y()) <= 1.0,
             qPrintable(QStringLiteral("(%1, %2) moved to (%3, %4)").arg(under.x()).arg(under.y()).arg(now.x()).arg(now.y())));
    // And the widget shows it: the pixel under the pointer is the map
    // pixel there, as the control's own conversion says.
    const Zop_platform::TPoint image = map.ControlToMapImage(Zop_platform::Point(pointer.x(), pointer.y()));
    QVERIFY(std::abs(image.X - under.x()) <= 1.0 && std::abs(image.Y - under.y()) <= 1.0);
    // The zoom history's current entry records the new magnification.
    QCOMPARE(map.GetZoomStackEntry(0).MagF, map.Magnification());
  }

  void zoomingAboutAPixelKeepsWithinItsRangeAndACallersSuppression() {
    // A control without a widget; its size is set directly with SetBounds.
    DEreVuv map(nullptr);
    map.SetBounds(0, 0, 400, 300);
    LoadNoiseMap(map, 300, 200, 1.0);
    map.SetSuppressPaint(true);
    Zop_qt::ZoomAbout(map, Zop_platform::Point(10, 10), 2.0);
    // The suppression the caller set is still on after the zoom.
    QVERIFY(map.SuppressPaint());
    QCOMPARE(map.Magnification(), 2.0);
    // Zero, negative, NaN and infinite factors are each ignored, and the magnification stays at 2.
    for (const double refused : {0.0, -2.0, std::nan(""), HUGE_VAL}) {
      Zop_qt::ZoomAbout(map, Zop_platform::Point(10, 10), refused);
      QCOMPARE(map.Magnification(), 2.0);
    }
    // A factor far past the range lands the magnification on its maximum, and a tiny factor (1e-9)
    // lands it on its minimum.
    Zop_qt::ZoomAbout(map, Zop_platform::Point(10, 10), 1000.0);
    QCOMPARE(map.Magnification(), Zop_qt::MaxZoomMagnification);
    Zop_qt::ZoomAbout(map, Zop_platform::Point(10, 10), 1e-9);
    QCOMPARE(map.Magnification(), Zop_qt::MinZoomMagnification);
  }

  void aResizeRendersAtTheNewSize() {
    auto w = ShownMap(1.0);
    QVERIFY(w);
    w->resize(520, 260);
    // QTRY_COMPARE waits, because the control takes the new size only once Qt delivers the resize.
    QTRY_COMPARE(w->Map().Width(), 520);
    QCOMPARE(w->Map().Height(), 260);
    const QImage shown = Shown(*w);
    QCOMPARE(shown.size(), QSize(520, 260));
    // Beyond the old width the map image is shown, not what the old
    // surface left there.
    const Zop_platform::TBitmap& image = w->Map().MapBitmap();
    // All three points lie beyond the old width of 400. At magnification 1, each control pixel
    // maps to one map-image pixel through ControlToMapImage.
    for (const QPoint p : {QPoint(450, 20), QPoint(519, 259), QPoint(405, 130)}) {
      const Zop_platform::TPoint m = w->Map().ControlToMapImage(Zop_platform::Point(p.x(), p.y()));
      QCOMPARE(shown.pixel(p), Rgb(image.ScanLine(m.Y)[m.X]));
    }
  }

  void theZoomWindowRectangleShowsWhileDraggingAndGoesOnRelease() {
    auto w = ShownMap(1.0);
    QVERIFY(w);
    DEreVuv& map = w->Map();
    map.SetMouseAction(Zop_zopbase::maZoomWindow);
    const QImage before = Shown(*w);
    Press(*w, QPoint(50, 40));
    // Two moves, so the first outline has to be removed when the second is drawn.
    Move(*w, QPoint(120, 100));
    Move(*w, QPoint(250, 190));
    const QImage dragging = Shown(*w);
    // The outline (right and bottom exclusive) inverts the map below it;
    // inside and outside stay.
    for (const QPoint p : {QPoint(150, 40), QPoint(50, 120), QPoint(249, 100), QPoint(180, 189)})
      QCOMPARE(dragging.pixel(p) & 0xFFFFFF, ~before.pixel(p) & 0xFFFFFF);
    // The points at x 250 and y 190 lie just outside the exclusive right and bottom edges, so they
    // must be unchanged.
    for (const QPoint p : {QPoint(150, 100), QPoint(250, 100), QPoint(180, 190), QPoint(20, 20)}) QCOMPARE(dragging.pixel(p), before.pixel(p));
    Release(*w, QPoint(250, 190));
    // A 200 x 150 box in a 400 x 300 view zooms in; a box filling half of each side would reach 2.
    QVERIFY(map.Magnification() > 1.5);
    const QImage after = Shown(*w);
    map.Paint();  // a fresh render of the same view
    // A fresh render matches what was shown after the release, so no part of the outline was left.
    QCOMPARE(Shown(*w), after);
  }

  void theRightButtonCancelsTheZoomWindow() {
    auto w = ShownMap(1.0);
    QVERIFY(w);
    DEreVuv& map = w->Map();
    map.SetMouseAction(Zop_zopbase::maZoomWindow);
    const QImage before = Shown(*w);
    Press(*w, QPoint(50, 40));
    Move(*w, QPoint(250, 190));
    // The right button, pressed while the left one is still held, cancels the box. The later left
    // release then zooms nothing, and the picture returns to exactly what it was before.
    Press(*w, QPoint(250, 190), Qt::RightButton);
    Release(*w, QPoint(250, 190), Qt::RightButton);
    Release(*w, QPoint(250, 190));
    QCOMPARE(map.Magnification(), 1.0);
    QCOMPARE(Shown(*w), before);
  }

  void aMouseBoxTakesItsCornersFromQtInput() {
    auto w = ShownMap(1.0);
    QVERIFY(w);
    QWidget& widget = *w;
    // The input comes while the box waits in Qt's event loop.
    QTimer::singleShot(20, &widget, [&widget] {
      Press(widget, QPoint(30, 20));
      Move(widget, QPoint(90, 70));
      Release(widget, QPoint(110, 80));
    });
    int32_t xLo = 0, yLo = 0, xHi = 0, yHi = 0;
    QVERIFY(w->Map().MouseBox(xLo, yLo, xHi, yHi));
    // The box spans from the press to the release; the intermediate move at (90, 70) does not
    // count.
    QCOMPARE(QRect(QPoint(xLo, yLo), QPoint(xHi, yHi)), QRect(QPoint(30, 20), QPoint(110, 80)));
    // The mouse action is back to panning once the box ends.
    QCOMPARE(w->Map().MouseAction(), Zop_zopbase::maPan);
  }

  void closingTheWindowWithAMouseBoxRunningEndsItCleanly() {
    auto w = ShownMap(1.0);
    QVERIFY(w);
    QWidget& widget = *w;
    QTimer::singleShot(20, &widget, [&widget] {
      Press(widget, QPoint(30, 20));
      Move(widget, QPoint(90, 70));
    });
    // The window closes while the box is still waiting for a release.
    QTimer::singleShot(80, &widget, &QWidget::close);
    int32_t xLo = -1, yLo = -1, xHi = -1, yHi = -1;
    // MouseBox returns false and leaves its outputs as they were (-1).
    QVERIFY(!w->Map().MouseBox(xLo, yLo, xHi, yHi));
    QCOMPARE(xLo, -1);
    QVERIFY(!w->Map().Visible());
    QCOMPARE(w->Map().MouseAction(), Zop_zopbase::maPan);
    // Shown again, the control works as before.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Becoming visible again reaches the control through Qt events, so QTRY waits for it.
    QTRY_VERIFY(w->Map().Visible());
    const int32_t left = w->Map().TopLeft().X;
    Drag(*w, QPoint(200, 150), QPoint(180, 150));
    // A 20-pixel drag to the left moves the top-left 20 to the right.
    QCOMPARE(w->Map().TopLeft().X, left + 20);
  }

  void destroyingTheWidgetWithAMouseBoxRunningEndsItCleanly() {
    // Ownership is released so that the timer, not the unique_ptr, deletes the widget. `map` is
    // taken first, while the widget still exists.
    auto* w = ShownMap(1.0).release();
    QVERIFY(w);
    DEreVuv* map = &w->Map();
    QTimer::singleShot(20, [w] { Press(*w, QPoint(30, 20)); });
    QTimer::singleShot(60, [w] { delete w; });
    int32_t xLo = 0, yLo = 0, xHi = 0, yHi = 0;
    // The control goes with the widget while its box waits: MouseBox sees
    // that and touches nothing of it any more.
    QVERIFY(!map->MouseBox(xLo, yLo, xHi, yHi));
    QVERIFY2(!Zop_platform::Application().OnWaitForHostEvents, "the last widget takes the hook away");
  }

  void buttonsKeysAndDoubleClicksReachTheControlMapped() {
    auto w = ShownMap(1.0);
    QVERIFY(w);
    DEreVuv& map = w->Map();
    QStringList log;
    map.OnMouseDown = [&log](Zop_platform::TObject*, Zop_platform::TMouseButton b, Zop_platform::TShiftState s, int32_t x,
                             int32_t y) {
      // One log line per press: the button letter, the coordinates and the shift-state flags that
      // are set.
      log << QStringLiteral("down %1 %2,%3%4%5%6%7")
                 .arg(b == Zop_platform::mbLeft ? "L" : b == Zop_platform::mbRight ? "R" : "M")
                 .arg(x)
                 .arg(y)
                 .arg(s.Contains(Zop_platform::ssCtrl) ? " ctrl" : "")
                 .arg(s.Contains(Zop_platform::ssShift) ? " shift" : "")
                 .arg(s.Contains(Zop_platform::ssRight) ? " right-held" : "")
                 .arg(s.Contains(Zop_platform::ssDouble) ? " double" : "");
    };
    map.OnDblClick = [&log](Zop_platform::TObject*) { log << QStringLiteral("dblclick"); };
    // The right button pressed with Ctrl and Shift arrives as the right button, with ctrl, shift
    // and right-held in the shift state.
    Press(*w, QPoint(12, 34), Qt::RightButton, Qt::ControlModifier | Qt::ShiftModifier);
    Release(*w, QPoint(12, 34), Qt::RightButton);
    Press(*w, QPoint(5, 6), Qt::MiddleButton);
    Release(*w, QPoint(5, 6), Qt::MiddleButton);
    Press(*w, QPoint(7, 8), Qt::BackButton);  // no such button in the platform: not passed on
    // A double click logs, in order: a plain left press, then OnDblClick, then a second left press
    // carrying the double flag.
    DoubleClick(*w, QPoint(40, 50));
    QCOMPARE(log, QStringList({"down R 12,34 ctrl shift right-held", "down M 5,6", "down L 40,50", "dblclick",
                               "down L 40,50 double"}));
  }

  void theShiftStateMapsKeysAndButtons() {
    using namespace Zop_platform;
    // No modifiers and no buttons give an empty shift state.
    QCOMPARE(Zop_qt::ShiftStateOf({}, {}), TShiftState());
    QCOMPARE(Zop_qt::ShiftStateOf(Qt::AltModifier | Qt::ShiftModifier, Qt::LeftButton | Qt::MiddleButton),
             TShiftState({ssAlt, ssShift, ssLeft, ssMiddle}));
    // Meta and the back button have no platform flag, so only Ctrl and the right button remain.
    QCOMPARE(Zop_qt::ShiftStateOf(Qt::ControlModifier | Qt::MetaModifier, Qt::RightButton | Qt::BackButton),
             TShiftState({ssCtrl, ssRight}));
  }

  void cursorsFollowThePlatformCursors() {
    using namespace Zop_platform;
    QCOMPARE(Zop_qt::QtCursor(crCross).shape(), Qt::CrossCursor);
    QCOMPARE(Zop_qt::QtCursor(crHandPoint).shape(), Qt::PointingHandCursor);
    QCOMPARE(Zop_qt::QtCursor(crHourGlass).shape(), Qt::WaitCursor);
    QCOMPARE(Zop_qt::QtCursor(crSizeAll).shape(), Qt::SizeAllCursor);
    // A cursor drawn from character rows with its hot spot at (1, 2).
    const HCURSOR image = CursorFromRows({"XXX.", "XoX.", "XXX~"}, 1, 2);
    const QCursor bitmap = Zop_qt::QtCursor(*image);
    QCOMPARE(bitmap.shape(), Qt::BitmapCursor);
    QCOMPARE(bitmap.hotSpot(), QPoint(1, 2));

    auto w = ShownMap(1.0);
    QVERIFY(w);
    w->Map().SetCursor(crCross);
    // The widget takes the control's cursor when the pointer moves over it.
    Move(*w, QPoint(20, 20), Qt::NoButton);
    QCOMPARE(w->cursor().shape(), Qt::CrossCursor);
    // A screen-wide cursor takes precedence over the control's. It is reset before the check, yet
    // the widget keeps the wait shape it took on the move made while the screen cursor was set.
    Screen().SetCursor(crHourGlass);
    Move(*w, QPoint(21, 20), Qt::NoButton);
    Screen().SetCursor(crDefault);
    QCOMPARE(w->cursor().shape(), Qt::WaitCursor);
  }

  void aViewCopiedToTheClipboardReachesTheSystemClipboard() {
    auto w = ShownMap(1.0);
    QVERIFY(w);
    w->Map().CopyToClipboard();
    w->Refresh();
    // Qt's clipboard is read only after Refresh. The pasted image is then checked against the
    // platform clipboard's bitmap at (100, 100).
    const QImage pasted = QGuiApplication::clipboard()->image();
    QCOMPARE(pasted.size(), QSize(400, 300));
    Zop_platform::TBitmap copied;
    QVERIFY(Zop_platform::Clipboard().GetBitmap(copied));
    QCOMPARE(pasted.convertToFormat(QImage::Format_RGB32).pixel(100, 100), Rgb(copied.ScanLine(100)[100]));
    // Text goes through the same path as the image: it is set on the platform clipboard and read
    // back from Qt's.
    Zop_platform::Clipboard().SetAsText("47.5 N 9.0 E");
    w->Refresh();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("47.5 N 9.0 E"));
  }

  void anAtlasGetsTheInputAtTheChildUnderThePointer() {
    Zop_qt::AtlasWidget w;
    w.resize(480, 320);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Zop_geoatlas::TGeoAtlas& atlas = w.Atlas();
    QList<QPoint> downs;
    atlas.OnMouseDown = [&downs](Zop_platform::TObject*, Zop_platform::TMouseButton, Zop_platform::TShiftState, int32_t x,
                                 int32_t y) { downs << QPoint(x, y); };
    // The command panel sits above the map, so the map child starts `panel` rows down.
    const int panel = atlas.CmdPanel().Height();
    Press(w, QPoint(100, panel + 50));
    Release(w, QPoint(100, panel + 50));
    // The atlas receives the press in map coordinates: y = panel + 50 in the widget arrives as 50.
    QCOMPARE(downs, QList<QPoint>({QPoint(100, 50)}));
    // The picture is composed of the children: the panel above the map.
    const QImage shown = Shown(w);
    // Pixel (470, 2) lies inside the panel and shows the panel's colour.
    QCOMPARE(shown.pixel(470, 2), Rgb(atlas.CmdPanel().Color()));
    QCOMPARE(w.Map().Height(), 320 - panel);
    // A click on the zoom button (a control inside the panel) reaches it:
    // the atlas takes its zoom cursor, an image of its own, which the
    // widget shows over the map.
    const Zop_platform::TSpeedButton& zoom = atlas.ZoomButton();
    // The centre of the zoom button, in the widget's coordinates.
    const QPoint onButton(zoom.Left() + zoom.Width() / 2, zoom.Top() + zoom.Height() / 2);
    Press(w, onButton);
    Release(w, onButton);
    QVERIFY(zoom.Down());
    Move(w, QPoint(200, panel + 100), Qt::NoButton);
    // After the button is down, the cursor over the map is the atlas's own image, not a standard
    // shape.
    QCOMPARE(w.cursor().shape(), Qt::BitmapCursor);
  }
};

// QTEST_MAIN creates a QApplication here, which the widgets need.
QTEST_MAIN(ControlWidgetTest)
#include "test_controlwidget.moc"
