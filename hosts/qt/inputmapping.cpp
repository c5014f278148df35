#include "hosts/qt/inputmapping.h"

#include <QBitmap>
#include <QPainter>
#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "platform/graphics/pixelorder.h"

namespace Zop_qt {

using namespace Zop_platform;

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  TShiftState s;
  if (modifiers & Qt::ShiftModifier) s.Include(ssShift);
  if (modifiers & Qt::AltModifier) s.Include(ssAlt);
  if (modifiers & Qt::ControlModifier) s.Include(ssCtrl);
  if (buttons & Qt::LeftButton) s.Include(ssLeft);
  if (buttons & Qt::RightButton) s.Include(ssRight);
  if (buttons & Qt::MiddleButton) s.Include(ssMiddle);
  return s;
}

bool PlatformButton(Qt::MouseButton button, TMouseButton& result) {
  switch (button) {
    case Qt::LeftButton: result = mbLeft; return true;
    case Qt::RightButton: result = mbRight; return true;
    case Qt::MiddleButton: result = mbMiddle; return true;
    default: return false;
  }
}

namespace {

struct NamedShape {
  std::string_view Name;
  Qt::CursorShape Shape;
};

// The system cursor names of the platform screen (cursors.cpp) and the Qt
// shapes that look alike.
constexpr NamedShape kShapes[] = {
    {"default", Qt::ArrowCursor},        {"none", Qt::BlankCursor},
    {"crosshair", Qt::CrossCursor},      {"text", Qt::IBeamCursor},
    {"nesw-resize", Qt::SizeBDiagCursor}, {"ns-resize", Qt::SizeVerCursor},
    {"nwse-resize", Qt::SizeFDiagCursor}, {"ew-resize", Qt::SizeHorCursor},
    {"up-arrow", Qt::UpArrowCursor},     {"wait", Qt::WaitCursor},
    {"copy", Qt::DragCopyCursor},        {"no-drop", Qt::ForbiddenCursor},
    {"col-resize", Qt::SplitHCursor},    {"row-resize", Qt::SplitVCursor},
    {"progress", Qt::BusyCursor},        {"not-allowed", Qt::ForbiddenCursor},
    {"help", Qt::WhatsThisCursor},       {"pointer", Qt::PointingHandCursor},
    {"move", Qt::SizeAllCursor},
};

}  // namespace

QCursor QtCursor(const TCursorImage& image) {
  if (!image.SystemName.empty()) {
    for (const auto& s : kShapes)
      if (s.Name == image.SystemName) return QCursor(s.Shape);
    return QCursor(Qt::ArrowCursor);
  }
  // Qt's bitmap cursors: bitmap 1 and mask 1 black, 0 and 1 white, 0 and 0
  // transparent, 1 and 0 inverted.
  QImage bits(image.Width, image.Height, QImage::Format_Mono);
  QImage mask(image.Width, image.Height, QImage::Format_Mono);
  bits.fill(0);
  mask.fill(0);
  for (int32_t y = 0; y < image.Height; ++y)
    for (int32_t x = 0; x < image.Width; ++x) {
      const TCursorPixel p = image.Pixel(x, y);
      bits.setPixel(x, y, p == cpBlack || p == cpInverted ? 1 : 0);
      mask.setPixel(x, y, p == cpBlack || p == cpWhite ? 1 : 0);
    }
  return QCursor(QBitmap::fromImage(bits), QBitmap::fromImage(mask), image.HotSpotX, image.HotSpotY);
}

QCursor QtCursor(TCursor cursor) {
  const HCURSOR image = Screen().Cursors(cursor);
  if (!image) return QCursor(Qt::ArrowCursor);
  return QtCursor(*image);
}

QImage ImageOverBitmap(const TBitmap& bitmap, QImage& scratch) {
  const int w = bitmap.Width(), h = bitmap.Height();
  if (w <= 0 || h <= 0) return QImage();
  const auto* bits = reinterpret_cast<const uchar*>(bitmap.Bits());
  if constexpr (std::endian::native == std::endian::little) {
    return QImage(bits, w, h, static_cast<qsizetype>(w) * 4, QImage::Format_RGBX8888);
  } else {
    // The scratch may be larger than the bitmap: the image is its corner.
    ConvertToRgb32(bitmap, QRect(0, 0, w, h), scratch);
    return QImage(scratch.constBits(), w, h, scratch.bytesPerLine(), QImage::Format_RGB32);
  }
}

QImage CopyOfBitmap(const TBitmap& bitmap) {
  QImage copy;
  ConvertToRgb32(bitmap, QRect(0, 0, bitmap.Width(), bitmap.Height()), copy);
  return copy;
}

QRect ConvertToRgb32(const TBitmap& bitmap, const QRect& area, QImage& scratch) {
  const QRect part = area & QRect(0, 0, bitmap.Width(), bitmap.Height());
  if (part.isEmpty()) return part;
  // The scratch only grows, so that a drag of a steady view allocates once;
  // its data must not be shared, or writing would detach it into a copy.
  if (scratch.format() != QImage::Format_RGB32 || scratch.width() < part.width() || scratch.height() < part.height() ||
      !scratch.isDetached())
    scratch = QImage(std::max(part.width(), scratch.width()), std::max(part.height(), scratch.height()),
                     QImage::Format_RGB32);
  uchar* bits = scratch.bits();
  const qsizetype stride = scratch.bytesPerLine();
  const int w = part.width();
  for (int y = 0; y < part.height(); ++y) {
    // Qt's RGB32 pixel values are $FFRRGGBB.
    ToOpaqueXrgb(bitmap.ScanLine(part.top() + y) + part.left(), reinterpret_cast<QRgb*>(bits + y * stride),
                 static_cast<size_t>(w));
  }
  return part;
}

QRect DrawBitmap(QPainter& painter, const TBitmap& bitmap, const QRect& area, QImage& scratch) {
  const QRect part = area & QRect(0, 0, bitmap.Width(), bitmap.Height());
  if (part.isEmpty()) return part;
  // In bands of about 64 KiB, so that Qt copies each band while our pass
  // has just left it in the cache: the converted frame never goes out to
  // memory and back.
  // A painter that scales (a high-density screen) takes the part in one
  // piece, so that the bands' edges cannot show as seams.
  constexpr int BandBytes = 64 * 1024;
  const bool unscaled = painter.deviceTransform().type() <= QTransform::TxTranslate;
  const int rows = unscaled ? std::max(1, BandBytes / (4 * part.width())) : part.height();
  for (int top = part.top(); top <= part.bottom(); top += rows) {
    const QRect band =
        ConvertToRgb32(bitmap, QRect(part.left(), top, part.width(), std::min(rows, part.bottom() + 1 - top)), scratch);
    painter.drawImage(band.topLeft(), scratch, QRect(QPoint(0, 0), band.size()));
  }
  return part;
}

}  // namespace Zop_qt
