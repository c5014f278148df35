// Qt's input and cursors in the platform layer's terms, and the platform's
// bitmaps as Qt images.
#pragma once

#include <QCursor>
#include <QImage>
#include <QPainter>
#include <Qt>

#include "platform/controls/cursors.h"
#include "platform/controls/input.h"
#include "platform/graphics/bitmap.h"

namespace Zop_qt {

// The keys held (Shift, Alt, Ctrl) and the buttons down, as the shift state
// of a platform mouse message.
Zop_platform::TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

// The platform button of a Qt button; false for the buttons the platform
// has no name for (back, forward, ...), whose events are not passed on.
bool PlatformButton(Qt::MouseButton button, Zop_platform::TMouseButton& result);

// The Qt cursor for cursor number `cursor` of the platform screen: the
// system cursor of the same shape, or the screen's own cursor image.
QCursor QtCursor(Zop_platform::TCursor cursor);
// A monochrome cursor image (inverted pixels as the window system inverts).
QCursor QtCursor(const Zop_platform::TCursorImage& image);

// A Qt image over the pixels of `bitmap`, without a copy where the layouts
// agree: a pixel $00BBGGRR lies in memory as R, G, B, 0, which is Qt's
// RGBX8888 on a little-endian machine. Elsewhere the pixels are converted
// into `scratch`. The image is valid while the bitmap keeps its size and
// `scratch` lives. Qt paints RGBX8888 only through a conversion of its own
// on every paint: the widgets paint with DrawBitmap instead.
QImage ImageOverBitmap(const Zop_platform::TBitmap& bitmap, QImage& scratch);
// The pixels of `area` of `bitmap` (the part inside it, which is returned)
// converted into the top-left corner of `scratch` in Qt's own RGB32 format,
// opaque. Qt paints that format with a plain copy; the scratch is reused
// from frame to frame and grows as needed.
QRect ConvertToRgb32(const Zop_platform::TBitmap& bitmap, const QRect& area, QImage& scratch);
// Paints the pixels of `area` of `bitmap` (the part inside it, which is
// returned) at the same place with `painter`, converted through `scratch`.
QRect DrawBitmap(QPainter& painter, const Zop_platform::TBitmap& bitmap, const QRect& area, QImage& scratch);
// A deep copy, independent of the bitmap (for the system clipboard).
QImage CopyOfBitmap(const Zop_platform::TBitmap& bitmap);

}  // namespace Zop_qt
