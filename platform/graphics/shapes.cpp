// Shapes: Rectangle, Ellipse, Polygon, FillRect, FrameRect.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/graphics/canvas.h"
#include "platform/graphics/canvas_internal.h"
#include "platform/graphics/raster.h"

namespace Zop_platform {

namespace {

// Pixels covered by an ellipse in one row: lo..hi, empty when lo > hi.
struct RowSpan {
  int64_t lo = 1;
  int64_t hi = 0;
  bool Empty() const { return lo > hi; }
};

// The ellipse inscribed in the box x0..x1 by y0..y1 (pixel coordinates,
// both ends included): the pixels whose centres lie inside or on it.
class EllipseRows {
 public:
  EllipseRows(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
      : FX0(x0), FY0(y0), FX1(x1), FY1(y1),
        FCx((static_cast<double>(x0) + static_cast<double>(x1) + 1) / 2),
        FCy((static_cast<double>(y0) + static_cast<double>(y1) + 1) / 2),
        FRx((static_cast<double>(x1) - static_cast<double>(x0) + 1) / 2),
        FRy((static_cast<double>(y1) - static_cast<double>(y0) + 1) / 2) {}

  bool Empty() const { return FX0 > FX1 || FY0 > FY1; }

  RowSpan Row(int64_t y) const {
    RowSpan s;
    if (Empty() || y < FY0 || y > FY1) return s;
    const double t = (static_cast<double>(y) + 0.5 - FCy) / FRy;
    const double q = 1 - t * t;
    if (q < 0) return s;
    const double half = FRx * std::sqrt(q) + 1e-9;
    s.lo = std::max(FX0, static_cast<int64_t>(std::ceil(FCx - half - 0.5)));
    s.hi = std::min(FX1, static_cast<int64_t>(std::floor(FCx + half - 0.5)));
    return s;
  }

 private:
  int64_t FX0, FY0, FX1, FY1;
  double FCx, FCy, FRx, FRy;
};

// Orders the corners of a shape's box and drops the right and bottom edge:
// the result holds the included pixels, empty when x0 > x1 or y0 > y1.
struct Box {
  int64_t x0, y0, x1, y1;
};
Box IncludedPixels(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  return Box{x1, y1, int64_t{x2} - 1, int64_t{y2} - 1};
}

bool PenDraws(const TPen& pen) { return pen.Style() != psClear; }

// Rows of the bitmap that a box from y0 to y1 can touch.
std::pair<int64_t, int64_t> VisibleRows(int64_t y0, int64_t y1, int64_t height) {
  return {std::max<int64_t>(y0, 0), std::min<int64_t>(y1, height - 1)};
}

}  // namespace

namespace detail {

void FillPolygon(TBitmap& bitmap, const std::vector<PointF>& vertices, TColor color, TPenMode mode) {
  const size_t n = vertices.size();
  if (n < 3) return;
  const raster::Painter painter(bitmap, color, mode);
  double minY = std::numeric_limits<double>::infinity(), maxY = -minY;
  for (const PointF& p : vertices) {
    minY = std::min(minY, p.Y);
    maxY = std::max(maxY, p.Y);
  }
  const double rowLo = std::max(0.0, std::ceil(minY - 0.5));
  const double rowHi = std::min(static_cast<double>(painter.Height()) - 1, std::ceil(maxY - 0.5) - 1);
  std::vector<double> xs;
  xs.reserve(n);
  const double xLimit = static_cast<double>(painter.Width()) + 1;
  for (double row = rowLo; row <= rowHi; ++row) {
    const double yc = row + 0.5;
    xs.clear();
    for (size_t i = 0; i < n; ++i) {
      const PointF& a = vertices[i];
      const PointF& b = vertices[(i + 1) % n];
      // Half-open in y so that a vertex on the sample line counts once.
      if ((a.Y <= yc && yc < b.Y) || (b.Y <= yc && yc < a.Y))
        xs.push_back(a.X + (yc - a.Y) * (b.X - a.X) / (b.Y - a.Y));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
      // Pixels with centre x + 0.5 in [xa, xb).
      const double xa = std::clamp(std::ceil(xs[k] - 0.5), -1.0, xLimit);
      const double xb = std::clamp(std::ceil(xs[k + 1] - 0.5) - 1, -1.0, xLimit);
      painter.Span(static_cast<int64_t>(xa), static_cast<int64_t>(xb), static_cast<int64_t>(row));
    }
  }
}

}  // namespace detail

void TCanvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const Box b = IncludedPixels(x1, y1, x2, y2);
  if (b.x0 > b.x1 || b.y0 > b.y1) return;
  const bool fill = FBrush.Style() != bsClear;
  const raster::Painter brush(*FBitmap, FBrush.Color(), FPen.Mode());
  if (!PenDraws(FPen)) {
    if (fill) brush.Box(b.x0, b.y0, b.x1, b.y1);
    return;
  }
  int64_t inset = 1, insetEnd = 1;  // of the fill from the top-left and the bottom-right edge pixels
  if (FPen.Width() > 1) {
    // A band of the pen's width centred on the edge pixels.
    const int64_t w = FPen.Width(), before = (w - 1) / 2, after = w / 2;
    const raster::Painter pen(*FBitmap, FPen.Color(), FPen.Mode());
    const int64_t ox0 = b.x0 - before, oy0 = b.y0 - before, ox1 = b.x1 + after, oy1 = b.y1 + after;
    const auto [r0, r1] = VisibleRows(oy0, oy1, pen.Height());
    for (int64_t y = r0; y <= r1; ++y) {
      if (y < oy0 + w || y > oy1 - w) {
        pen.Span(ox0, ox1, y);
      } else {
        pen.Span(ox0, std::min(ox1, ox0 + w - 1), y);
        pen.Span(std::max(ox0, ox1 - w + 1), ox1, y);
      }
    }
    // The band reaches `after` pixels inwards from the top-left edge pixels
    // and `before` pixels from the bottom-right ones.
    inset = after + 1;
    insetEnd = before + 1;
  } else if (b.x0 == b.x1 || b.y0 == b.y1) {
    // One pixel wide or high: a single run, every pixel once.
    int32_t phase = 0;
    if (b.x0 == b.x1)
      detail::StrokeSegment(*this, b.x0, b.y0, b.x0, b.y1 + 1, phase);
    else
      detail::StrokeSegment(*this, b.x0, b.y0, b.x1 + 1, b.y0, phase);
    return;
  } else {
    // The closed path round the edge pixels; each pixel is painted once.
    int32_t phase = 0;
    detail::StrokeSegment(*this, b.x0, b.y0, b.x1, b.y0, phase);
    detail::StrokeSegment(*this, b.x1, b.y0, b.x1, b.y1, phase);
    detail::StrokeSegment(*this, b.x1, b.y1, b.x0, b.y1, phase);
    detail::StrokeSegment(*this, b.x0, b.y1, b.x0, b.y0, phase);
  }
  if (fill) brush.Box(b.x0 + inset, b.y0 + inset, b.x1 - insetEnd, b.y1 - insetEnd);
}

void TCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const Box b = IncludedPixels(x1, y1, x2, y2);
  const EllipseRows shape(b.x0, b.y0, b.x1, b.y1);
  if (shape.Empty()) return;
  const bool fill = FBrush.Style() != bsClear;
  const raster::Painter brush(*FBitmap, FBrush.Color(), FPen.Mode());
  const raster::Painter pen(*FBitmap, FPen.Color(), FPen.Mode());
  const int64_t height = FBitmap->Height();

  if (!PenDraws(FPen)) {
    if (!fill) return;
    const auto [r0, r1] = VisibleRows(b.y0, b.y1, height);
    for (int64_t y = r0; y <= r1; ++y) {
      const RowSpan s = shape.Row(y);
      if (!s.Empty()) brush.Span(s.lo, s.hi, y);
    }
    return;
  }

  if (FPen.Width() > 1) {
    // The band between the box grown by half the pen width and the box
    // shrunk by the rest of it.
    const int64_t w = FPen.Width(), before = (w - 1) / 2, after = w / 2;
    const EllipseRows outer(b.x0 - before, b.y0 - before, b.x1 + after, b.y1 + after);
    const EllipseRows inner(b.x0 - before + w, b.y0 - before + w, b.x1 + after - w, b.y1 + after - w);
    const auto [r0, r1] = VisibleRows(b.y0 - before, b.y1 + after, height);
    for (int64_t y = r0; y <= r1; ++y) {
      const RowSpan o = outer.Row(y);
      if (o.Empty()) continue;
      const RowSpan i = inner.Row(y);
      if (i.Empty()) {
        pen.Span(o.lo, o.hi, y);
        continue;
      }
      pen.Span(o.lo, i.lo - 1, y);
      pen.Span(i.hi + 1, o.hi, y);
      if (fill) brush.Span(i.lo, i.hi, y);
    }
    return;
  }

  // One-pixel outline: the pixels of the shape with a 4-neighbour outside
  // it; the rest is the interior. Dash styles follow the row order.
  const bool dashed = FPen.Style() != psSolid && FPen.Style() != psInsideFrame;
  int32_t phase = 0;
  auto outline = [&](int64_t lo, int64_t hi, int64_t y) {
    if (lo > hi) return;
    if (!dashed) {
      pen.Span(lo, hi, y);
      return;
    }
    lo = std::max<int64_t>(lo, -1);
    hi = std::min<int64_t>(hi, pen.Width());
    for (int64_t x = lo; x <= hi; ++x, phase = (phase + 1) % 24)
      if (detail::PenDashOn(FPen.Style(), phase)) pen.Plot(x, y);
  };
  const auto [r0, r1] = VisibleRows(b.y0, b.y1, height);
  for (int64_t y = r0; y <= r1; ++y) {
    const RowSpan s = shape.Row(y);
    if (s.Empty()) continue;
    const RowSpan up = shape.Row(y - 1), down = shape.Row(y + 1);
    int64_t lo = s.lo + 1, hi = s.hi - 1;
    if (up.Empty() || down.Empty()) {
      lo = 1;
      hi = 0;
    } else {
      lo = std::max({lo, up.lo, down.lo});
      hi = std::min({hi, up.hi, down.hi});
    }
    if (lo > hi) {
      outline(s.lo, s.hi, y);
      continue;
    }
    outline(s.lo, lo - 1, y);
    if (fill) brush.Span(lo, hi, y);
    outline(hi + 1, s.hi, y);
  }
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  if (points.size() < 2) return;
  if (FBrush.Style() != bsClear && points.size() >= 3) {
    std::vector<detail::PointF> v;
    v.reserve(points.size());
    for (const TPoint& p : points) v.push_back({static_cast<double>(p.X), static_cast<double>(p.Y)});
    detail::FillPolygon(*FBitmap, v, FBrush.Color(), FPen.Mode());
  }
  int32_t phase = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const TPoint& a = points[i];
    const TPoint& b = points[(i + 1) % points.size()];
    detail::StrokeSegment(*this, a.X, a.Y, b.X, b.Y, phase);
  }
}

void TCanvas::FillRect(const TRect& r) {
  if (FBrush.Style() == bsClear) return;
  const Box b = IncludedPixels(r.Left, r.Top, r.Right, r.Bottom);
  raster::Painter(*FBitmap, FBrush.Color(), pmCopy).Box(b.x0, b.y0, b.x1, b.y1);
}

void TCanvas::FrameRect(const TRect& r) {
  if (FBrush.Style() == bsClear) return;
  const Box b = IncludedPixels(r.Left, r.Top, r.Right, r.Bottom);
  if (b.x0 > b.x1 || b.y0 > b.y1) return;
  const raster::Painter p(*FBitmap, FBrush.Color(), pmCopy);
  p.Span(b.x0, b.x1, b.y0);
  p.Span(b.x0, b.x1, b.y1);
  p.Box(b.x0, b.y0 + 1, b.x0, b.y1 - 1);
  p.Box(b.x1, b.y0 + 1, b.x1, b.y1 - 1);
}

}  // namespace Zop_platform
