// The platform's pixels in Qt's RGB32, as the widgets paint them: every
// channel value, an unused top byte that is not zero, parts of the bitmap,
// and the bands in which a large part is painted.
#include <QPainter>
#include <QtTest>
#include <cstdint>
#include <random>

#include "hosts/qt/inputmapping.h"

using Zop_platform::TBitmap;
using Zop_platform::TColor;

namespace {

// The oracle: the pixel's channels one by one, opaque.
QRgb Expected(TColor c) {
  // Every expected pixel is built from the channels, so the top byte of the input never matters.
  return qRgb(Zop_platform::GetRValue(c), Zop_platform::GetGValue(c), Zop_platform::GetBValue(c));
}

// Random pixels, top byte included.
void FillRandom(TBitmap& b, uint32_t seed) {
  // A fixed seed makes the pixels the same on every run. Each call yields 32 random bits, so the
  // unused top byte is random as well.
  std::mt19937 random(seed);
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) b.ScanLine(y)[x] = static_cast<TColor>(random());
}

// Opaque, like every pixel that pixel() returns for RGB32, so comparisons against it are exact.
constexpr QRgb Marker = 0xFF123456;

}  // namespace

class ImageConversionTest : public QObject {
  Q_OBJECT

 private slots:
  void everyChannelValueComesThroughOpaque() {
    TBitmap b(256, 3);
    for (int32_t x = 0; x < 256; ++x) {
      const auto v = static_cast<TColor>(x);
      // In row 0, each of the three low bytes takes all 256 values and the top byte is 0xFF. Rows
      // 1 and 2 give the top byte other non-zero values (v and v/2).
      b.ScanLine(0)[x] = v | (255 - v) << 8 | (v ^ 0x5A) << 16 | 0xFF000000u;
      b.ScanLine(1)[x] = v << 8 | v << 24;
      b.ScanLine(2)[x] = v << 16 | (v / 2) << 24;
    }
    QImage scratch;
    // The returned rectangle is the part converted, here the whole bitmap. The converted pixels
    // land in the scratch image.
    QCOMPARE(Zop_qt::ConvertToRgb32(b, QRect(0, 0, 256, 3), scratch), QRect(0, 0, 256, 3));
    QCOMPARE(scratch.format(), QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 256; ++x) QCOMPARE(scratch.pixel(x, y), Expected(b.ScanLine(y)[x]));
  }

  void aPartIsClippedToTheBitmapAndTheScratchIsReused_data() {
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("part");
    QTest::newRow("inside") << QRect(5, 7, 30, 20) << QRect(5, 7, 30, 20);
    // The bitmap below is 80 x 60: (50, 40, 40, 40) is cut at x 80 and y 60 to 30 x 20, and (-10,
    // -3, 15, 8) is cut at 0 to x 0..4 and y 0..4. A rectangle starting at x 80 misses the bitmap
    // entirely.
    QTest::newRow("over the bottom right") << QRect(50, 40, 40, 40) << QRect(50, 40, 30, 20);
    QTest::newRow("over the top left") << QRect(-10, -3, 15, 8) << QRect(0, 0, 5, 5);
    QTest::newRow("outside") << QRect(80, 0, 10, 10) << QRect();
  }
  void aPartIsClippedToTheBitmapAndTheScratchIsReused() {
    QFETCH(QRect, area);
    QFETCH(QRect, part);
    TBitmap b(80, 60);
    FillRandom(b, 11);
    // A 100 x 100 scratch image is large enough for every part, so its buffer must be kept (same
    // address).
    QImage scratch(100, 100, QImage::Format_RGB32);
    const uchar* before = scratch.constBits();
    const QRect done = Zop_qt::ConvertToRgb32(b, area, scratch);
    QCOMPARE(done.isEmpty(), part.isEmpty());
    // For a part outside the bitmap, only the emptiness of the result is checked.
    if (part.isEmpty()) return;
    QCOMPARE(done, part);
    QCOMPARE(static_cast<const void*>(scratch.constBits()), static_cast<const void*>(before));
    // The part lands at the scratch image's top-left, not at the part's own position.
    for (int y = 0; y < part.height(); ++y)
      for (int x = 0; x < part.width(); ++x)
        QCOMPARE(scratch.pixel(x, y), Expected(b.ScanLine(part.top() + y)[part.left() + x]));
  }

  void aScratchTooSmallOrSharedIsReplaced() {
    TBitmap b(40, 30);
    FillRandom(b, 5);
    QImage scratch(10, 10, QImage::Format_RGB32);
    Zop_qt::ConvertToRgb32(b, QRect(0, 0, 40, 30), scratch);
    QVERIFY(scratch.width() >= 40 && scratch.height() >= 30);
    const QImage kept = scratch;  // a copy that shares the pixels
    TBitmap other(40, 30);
    FillRandom(other, 6);
    Zop_qt::ConvertToRgb32(other, QRect(0, 0, 40, 30), scratch);
    QCOMPARE(kept.pixel(3, 4), Expected(b.ScanLine(4)[3]));
    QCOMPARE(scratch.pixel(3, 4), Expected(other.ScanLine(4)[3]));
  }

  void drawingPaintsThePartInPlaceInBands_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QRect>("area");
    // 1000 pixels wide: bands of 16 rows, the last one short.
    QTest::newRow("many bands") << 1000 << QRect(3, 2, 990, 70);
    QTest::newRow("one column") << 300 << QRect(299, 0, 5, 90);
    QTest::newRow("over the edges") << 300 << QRect(-20, 50, 400, 100);
  }
  void drawingPaintsThePartInPlaceInBands() {
    QFETCH(int, width);
    QFETCH(QRect, area);
    TBitmap b(width, 120);
    FillRandom(b, 7);
    // The target is 10 pixels wider and taller than the bitmap and filled with Marker, so any
    // painting outside the part shows up.
    QImage target(width + 10, 130, QImage::Format_RGB32);
    target.fill(Marker);
    QImage scratch;
    QRect part;
    {
      QPainter painter(&target);
      // The painter's scope ends before the checks, so its drawing has finished when they run.
      part = Zop_qt::DrawBitmap(painter, b, area, scratch);
    }
    // The part is painted at its own place in the target, not at the origin.
    QCOMPARE(part, area & QRect(0, 0, width, 120));
    for (int y = 0; y < target.height(); ++y)
      for (int x = 0; x < target.width(); ++x)
        if (part.contains(x, y))
          QCOMPARE(target.pixel(x, y), Expected(b.ScanLine(y)[x]));
        else
          QCOMPARE(target.pixel(x, y), Marker);
  }

  void aCopyHasTheWholeBitmapAndOutlivesIt() {
    QImage copy;
    {
      TBitmap b(33, 7);
      FillRandom(b, 3);
      copy = Zop_qt::CopyOfBitmap(b);
      QCOMPARE(copy.size(), QSize(33, 7));
      QCOMPARE(copy.format(), QImage::Format_RGB32);
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 33; ++x) QCOMPARE(copy.pixel(x, y), Expected(b.ScanLine(y)[x]));
      const QRgb before = copy.pixel(0, 0);
      // Changing the bitmap after the copy leaves the copy as it was.
      b.ScanLine(0)[0] = ~b.ScanLine(0)[0];
      QCOMPARE(copy.pixel(0, 0), before);
    }
    QCOMPARE(copy.size(), QSize(33, 7));
    // An empty bitmap gives a null image.
    QVERIFY(Zop_qt::CopyOfBitmap(TBitmap()).isNull());
  }

  void aScalingPainterGetsThePartAsOneImageWould() {
    // A fractional scale (a high-density screen) with smooth scaling: the
    // same pixels as Qt's own drawing of the whole converted part, no seams
    // where pieces of it would meet.
    TBitmap b(1000, 90);
    FillRandom(b, 9);
    const QRect area(0, 3, 1000, 80);
    QImage ours(1310, 120, QImage::Format_RGB32), qts(1310, 120, QImage::Format_RGB32);
    ours.fill(Marker);
    qts.fill(Marker);
    QImage scratch;
    {
      QPainter painter(&ours);
      painter.scale(1.3, 1.3);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      Zop_qt::DrawBitmap(painter, b, area, scratch);
    }
    {
      QPainter painter(&qts);
      painter.scale(1.3, 1.3);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(area.topLeft(), Zop_qt::CopyOfBitmap(b), area);
    }
    // The two images must match exactly, pixel for pixel.
    QCOMPARE(ours, qts);
  }
};

QTEST_MAIN(ImageConversionTest)
#include "test_imageconversion.moc"
