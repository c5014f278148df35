/*
 * Builds the noise map that the Qt widget tests look at, and feeds a widget synthetic mouse and
 * wheel events. LoadNoiseMap fills an image from a fixed-seed generator and calibrates it by its
 * four corners with the same linear functions the tests use to check positions. It then installs
 * the image with painting suppressed until the view is placed. Every input helper sends its event
 * straight to the widget through sendEvent, so the event is handled before the call returns; Drag
 * and DoubleClick chain these helpers in the order a window system delivers them.
 */
#include "tests/hosts/qt/qtfixture.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include "platform/graphics/bitmap.h"

namespace zop_qt_test {

using namespace Zop_geomap;

// Row 0 gives 48 and row kMapHeight gives 46; row 450 gives 48 - 2 * 450 / 900 = 47.
double LatitudeOfRow(double y) { return 48.0 - 2.0 * y / kMapHeight; }
// Column 600 gives 8 + 3 * 600 / 1200 = 9.5.
double LongitudeOfColumn(double x) { return 8.0 + 3.0 * x / kMapWidth; }

void LoadNoiseMap(DEreVuv& map, int32_t left, int32_t top, double mag) {
  Zop_platform::TBitmap image(kMapWidth, kMapHeight);
  // A fixed seed makes the same noise on every run, so pictures taken before and after an action
  // compare pixel by pixel.
  uint32_t state = 12345;
  for (int32_t y = 0; y < kMapHeight; ++y) {
    Zop_platform::TColor* row = image.ScanLine(y);
    for (int32_t x = 0; x < kMapWidth; ++x) {
      // Unsigned arithmetic wraps modulo 2^32; the low 8 bits of the state are dropped and the
      // next 24 become the colour.
      state = state * 1664525u + 1013904223u;
      row[x] = (state >> 8) & 0xFFFFFF;
    }
  }
  TCalibData data;
  // The corners include the far edges kMapWidth and kMapHeight, one past the last pixel, so the
  // four points span the whole image.
  const int32_t xs[] = {0, kMapWidth, 0, kMapWidth}, ys[] = {0, 0, kMapHeight, kMapHeight};
  for (int i = 0; i < 4; ++i) {
    // The index is incremented before use, so the points fill CalQuads[1] to [4] and slot 0 stays
    // unused.
    TCalQuad& q = data.CalQuads[++data.NumCalQuads];
    q.MapX = xs[i];
    q.MapY = ys[i];
    q.Latitude = LatitudeOfRow(ys[i]);
    q.Longitude = LongitudeOfColumn(xs[i]);
  }
  // Every setting below is made with painting suppressed, and painting is turned back on only
  // after the view is placed.
  map.SetSuppressPaint(true);
  map.SetShowGraticule(sgNone);
  map.SetFrameStyle(Zop_zopbase::fsNone);
  map.SetCalibData(data);
  map.SetCalibModel(cmEquiRect);
  map.SetMapBitMap(image);
  // Recalculated only once the data, model and image are all set.
  map.RecalcCalibration();
  map.SetMagnification(mag);
  map.SetTopLeft(Zop_platform::Point(left, top));
  map.ClearZoomHistory();
  map.SetSuppressPaint(false);
}

namespace {

void SendMouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers keys) {
  // Local coordinates point at the pixel centre (+0.5); the global position is the mapped integer
  // point. sendEvent handles the event before returning, without the event queue.
  QMouseEvent event(type, QPointF(at) + QPointF(0.5, 0.5), QPointF(w.mapToGlobal(at)), button, held, keys);
  QCoreApplication::sendEvent(&w, &event);
}

}  // namespace

// For a press, the held buttons include the one just pressed.
void Press(QWidget& w, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers keys) {
  SendMouse(w, QEvent::MouseButtonPress, at, button, button, keys);
}

void Move(QWidget& w, QPoint at, Qt::MouseButtons held, Qt::KeyboardModifiers keys) {
  SendMouse(w, QEvent::MouseMove, at, Qt::NoButton, held, keys);
}

void Release(QWidget& w, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers keys) {
  SendMouse(w, QEvent::MouseButtonRelease, at, button, Qt::NoButton, keys);
}

// A second press is replaced by the double-click event, followed by its own release, as a window
// system sends it.
void DoubleClick(QWidget& w, QPoint at) {
  Press(w, at);
  Release(w, at);
  SendMouse(w, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton, {});
  Release(w, at);
}

void Wheel(QWidget& w, QPoint at, int angleDelta) {
  QWheelEvent event(QPointF(at) + QPointF(0.5, 0.5), QPointF(w.mapToGlobal(at)), QPoint(), QPoint(0, angleDelta),
                    Qt::NoButton, {}, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&w, &event);
}

// The extra move at `from` comes before any displacement; then four equal steps, e.g. from (0,0)
// to (100,40): (25,10), (50,20), (75,30), (100,40).
void Drag(QWidget& w, QPoint from, QPoint to) {
  Press(w, from);
  Move(w, from);
  for (int i = 1; i <= 4; ++i) Move(w, from + (to - from) * i / 4);
  Release(w, to);
}

QImage Shown(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// right() and bottom() are inclusive. The caller must choose a region where (x - dx, y - dy) stays
// inside `before`.
int CountShiftMismatches(const QImage& before, const QImage& after, QRect region, int dx, int dy) {
  int bad = 0;
  for (int y = region.top(); y <= region.bottom(); ++y)
    for (int x = region.left(); x <= region.right(); ++x)
      if (after.pixel(x, y) != before.pixel(x - dx, y - dy)) ++bad;
  return bad;
}

}  // namespace zop_qt_test
