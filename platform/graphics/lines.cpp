// Lines: MoveTo, LineTo, Polyline, and the pixel-exact line stepping behind
// every outline.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/graphics/canvas.h"
#include "platform/graphics/canvas_internal.h"
#include "platform/graphics/raster.h"

namespace Zop_platform {

namespace detail {

namespace {

// Dash patterns as alternating painted and skipped run lengths.
struct DashPattern {
  int32_t runs[6];
  int32_t count;
  int32_t period;
};
constexpr DashPattern kDash{{18, 6}, 2, 24};
constexpr DashPattern kDot{{3, 3}, 2, 6};
constexpr DashPattern kDashDot{{9, 6, 3, 6}, 4, 24};
constexpr DashPattern kDashDotDot{{9, 3, 3, 3, 3, 3}, 6, 24};

bool DashOn(const DashPattern& p, int32_t phase) {
  int32_t pos = phase % p.period;
  for (int32_t i = 0; i < p.count; ++i) {
    if (pos < p.runs[i]) return i % 2 == 0;
    pos -= p.runs[i];
  }
  return false;
}

// Smallest integer >= a / b for b > 0.
template <class I>
I CeilDiv(I a, I b) {
  return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// The steps of a line that land inside the bitmap, and the minor offset q
// and its remainder r at the first of them; false when there is none. I is
// the integer type of the products: 64 bits for coordinates within the
// bitmap's neighbourhood, 128 bits for the rest of the 32-bit range.
struct StepRange {
  int64_t first, last, q, r;
};
template <class I>
bool VisibleSteps(int64_t m0, int64_t c0, int64_t am, int64_t ac, int64_t sm, int64_t sc, int64_t limM,
                  int64_t limC, StepRange& out) {
  // Steps with the major coordinate inside [0, limM).
  I lo = 0, hi = I{am} - 1;
  if (sm > 0) {
    lo = std::max<I>(lo, -I{m0});
    hi = std::min<I>(hi, I{limM} - 1 - m0);
  } else {
    lo = std::max<I>(lo, I{m0} - (limM - 1));
    hi = std::min<I>(hi, I{m0});
  }
  // Steps with the minor coordinate inside [0, limC): the minor offset
  // q(i) = floor((2 i ac + am) / (2 am)) must lie in [qLo, qHi].
  const I qLo = sc > 0 ? -I{c0} : I{c0} - (limC - 1);
  const I qHi = sc > 0 ? I{limC} - 1 - c0 : I{c0};
  if (ac == 0) {
    if (qLo > 0 || qHi < 0) return false;
  } else {
    // q(i) >= k  <=>  i >= ceil((2k - 1) am / (2 ac));  q(i) <= k  <=>  i < (2k + 1) am / (2 ac).
    lo = std::max(lo, CeilDiv<I>((2 * qLo - 1) * am, 2 * I{ac}));
    hi = std::min(hi, CeilDiv<I>((2 * qHi + 1) * am, 2 * I{ac}) - 1);
  }
  if (lo > hi) return false;
  const I num = 2 * lo * ac + am, den = 2 * I{am};
  out = StepRange{static_cast<int64_t>(lo), static_cast<int64_t>(hi), static_cast<int64_t>(num / den),
                  static_cast<int64_t>(num % den)};
  return true;
}

// One-pixel line. The line steps along its major axis; at step i the minor
// coordinate has moved by floor((2 i |dminor| + |dmajor|) / (2 |dmajor|)),
// the pixel nearest to the ideal line (halves away from the start). The
// steps that land outside the bitmap are skipped by arithmetic, so lines of
// any length cost at most the bitmap's extent.
void ThinLine(const raster::Painter& painter, TPenStyle style, int64_t x0, int64_t y0, int64_t x1,
              int64_t y1, int32_t& phase) {
  const int64_t dx = x1 - x0, dy = y1 - y0;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  // Major axis m, minor axis c.
  const int64_t m0 = xMajor ? x0 : y0, c0 = xMajor ? y0 : x0;
  const int64_t dm = xMajor ? dx : dy, dc = xMajor ? dy : dx;
  const int64_t am = std::llabs(dm), ac = std::llabs(dc);
  const int64_t sm = dm < 0 ? -1 : 1, sc = dc < 0 ? -1 : 1;
  const int64_t limM = xMajor ? painter.Width() : painter.Height();
  const int64_t limC = xMajor ? painter.Height() : painter.Width();
  const int64_t n = am;  // steps; the end pixel is not painted
  const int32_t startPhase = phase;
  phase = static_cast<int32_t>((static_cast<int64_t>(phase) + n) % 24);  // every period divides 24
  if (n == 0 || limM <= 0 || limC <= 0) return;

  // 64-bit products suffice while every term stays below 2^30.
  constexpr int64_t kSmall = int64_t{1} << 30;
  const bool small = am < kSmall && std::llabs(m0) < kSmall && std::llabs(c0) < kSmall && limM < kSmall &&
                     limC < kSmall;
  StepRange range{};
  if (!(small ? VisibleSteps<int64_t>(m0, c0, am, ac, sm, sc, limM, limC, range)
              : VisibleSteps<Wide>(m0, c0, am, ac, sm, sc, limM, limC, range)))
    return;
  const int64_t first = range.first, last = range.last, q = range.q;
  int64_t r = range.r;
  const int64_t den64 = 2 * am, step = 2 * ac;
  // Every step from `first` to `last` lies inside the bitmap: walk a pointer.
  const int64_t x = xMajor ? m0 + sm * first : c0 + sc * q;
  const int64_t y = xMajor ? c0 + sc * q : m0 + sm * first;
  const ptrdiff_t stride = painter.Stride();
  const ptrdiff_t majorStep = xMajor ? sm : sm * stride, minorStep = xMajor ? sc * stride : sc;
  TColor* p = painter.Pixel(x, y);
  const bool dashed = style != psSolid && style != psInsideFrame;
  int32_t dash = static_cast<int32_t>((startPhase + first) % 24);
  const TColor color = painter.Color();
  const TPenMode mode = painter.Mode();
  if (!dashed && mode == pmCopy) {  // the common case, kept tight
    for (int64_t i = first; i <= last; ++i) {
      *p = color;
      p += majorStep;
      r += step;
      if (r >= den64) {
        r -= den64;
        p += minorStep;
      }
    }
    return;
  }
  for (int64_t i = first; i <= last; ++i) {
    if (!dashed || PenDashOn(style, dash)) *p = raster::Mix(mode, *p, color);
    if (++dash == 24) dash = 0;
    p += majorStep;
    r += step;
    if (r >= den64) {
      r -= den64;
      p += minorStep;
    }
  }
}

// A pen wider than one pixel: a band of the pen's width around the line
// from centre to centre, with round ends, painted once per pixel.
void WideLine(TCanvas& canvas, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  const double r = canvas.Pen().Width() / 2.0;
  const PointF a{static_cast<double>(x0) + 0.5, static_cast<double>(y0) + 0.5};
  const PointF b{static_cast<double>(x1) + 0.5, static_cast<double>(y1) + 0.5};
  double ux = b.X - a.X, uy = b.Y - a.Y;
  const double len = std::hypot(ux, uy);
  if (len > 0) {
    ux /= len;
    uy /= len;
  } else {
    ux = 1;
    uy = 0;
  }
  constexpr int kCapSteps = 12;
  const double kPi = 3.14159265358979323846;
  const double base = std::atan2(uy, ux);
  std::vector<PointF> outline;
  outline.reserve(2 * (kCapSteps + 1));
  for (int k = 0; k <= kCapSteps; ++k) {  // cap around b, from -normal over the tip to +normal
    const double t = base - kPi / 2 + kPi * k / kCapSteps;
    outline.push_back({b.X + r * std::cos(t), b.Y + r * std::sin(t)});
  }
  for (int k = 0; k <= kCapSteps; ++k) {  // cap around a
    const double t = base + kPi / 2 + kPi * k / kCapSteps;
    outline.push_back({a.X + r * std::cos(t), a.Y + r * std::sin(t)});
  }
  FillPolygon(canvas.Bitmap(), outline, canvas.Pen().Color(), canvas.Pen().Mode());
}

}  // namespace

bool PenDashOn(TPenStyle style, int32_t phase) {
  switch (style) {
    case psDash: return DashOn(kDash, phase);
    case psDot: return DashOn(kDot, phase);
    case psDashDot: return DashOn(kDashDot, phase);
    case psDashDotDot: return DashOn(kDashDotDot, phase);
    case psClear: return false;
    default: return true;
  }
}

void StrokeSegment(TCanvas& canvas, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int32_t& phase) {
  const TPen& pen = canvas.Pen();
  if (pen.Style() == psClear) return;
  if (pen.Width() > 1) {
    WideLine(canvas, x0, y0, x1, y1);
    return;
  }
  const raster::Painter painter(canvas.Bitmap(), pen.Color(), pen.Mode());
  ThinLine(painter, pen.Style(), x0, y0, x1, y1, phase);
}

}  // namespace detail

void TCanvas::MoveTo(int32_t x, int32_t y) {
  FPenPos = TPoint{x, y};
  FDashPhase = 0;
}

void TCanvas::LineTo(int32_t x, int32_t y) {
  detail::StrokeSegment(*this, FPenPos.X, FPenPos.Y, x, y, FDashPhase);
  FPenPos = TPoint{x, y};
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  int32_t phase = 0;
  for (size_t i = 1; i < points.size(); ++i)
    detail::StrokeSegment(*this, points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y, phase);
}

}  // namespace Zop_platform
