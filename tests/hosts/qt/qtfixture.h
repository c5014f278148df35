// Helpers of the Qt widget tests: a calibrated map of noise (so that any
// shift of the picture shows), input sent as a window system would send
// it, and looks at what the widget shows.
#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <cstdint>

#include "geomap/geomap.h"

namespace zop_qt_test {

// The noise map: 1200 x 900 pixels, equirectangular, 48° N at the top row,
// 46° N at the bottom, 8° E at the left column, 11° E at the right:
//   latitude  = 48 - 2 * y / 900,  longitude = 8 + 3 * x / 1200.
inline constexpr int32_t kMapWidth = 1200, kMapHeight = 900;
double LatitudeOfRow(double y);
double LongitudeOfColumn(double x);
// Loads the noise map into `map` and shows it from map pixel (left, top)
// at magnification `mag`.
void LoadNoiseMap(Zop_geomap::DEreVuv& map, int32_t left, int32_t top, double mag);

// Mouse input as the window system delivers it to `w` (buttons: those held
// after the event; for a press, including the one pressed).
void Press(QWidget& w, QPoint at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = {});
void Move(QWidget& w, QPoint at, Qt::MouseButtons held = Qt::LeftButton, Qt::KeyboardModifiers keys = {});
void Release(QWidget& w, QPoint at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = {});
void DoubleClick(QWidget& w, QPoint at);
void Wheel(QWidget& w, QPoint at, int angleDelta);
// Press at `from`, a first move there (where the map takes its anchor), a
// few steps to `to`, release.
void Drag(QWidget& w, QPoint from, QPoint to);

// What the widget shows now, as RGB32.
QImage Shown(QWidget& w);
// Pixels of `after` in `region` that differ from `before` shifted by
// (dx, dy): after(x, y) vs before(x - dx, y - dy).
int CountShiftMismatches(const QImage& before, const QImage& after, QRect region, int dx, int dy);

}  // namespace zop_qt_test
