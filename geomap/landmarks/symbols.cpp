// Landmark symbols: each shape as lines, rectangles, ellipses and polygons
// of the canvas, whose pixel rules (LineTo leaves its end pixel, rectangles
// exclude their right and bottom edges) the +1 terms below compensate.
#include "geomap/landmarks/symbols.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <vector>

#include "geomap/calibration/pixelround.h"

namespace Zop_geomap {

using Zop_platform::TCanvas;
using Zop_platform::TPoint;

namespace {

constexpr double ArrowHeadHalfAngle = 20.0 * std::numbers::pi / 180.0;
constexpr double TriangleCornerStep = 120.0 * std::numbers::pi / 180.0;

// Positions are formed in 64 bits and saturated to the canvas's 32-bit
// range, so a huge size or a centre near the range's end draws a clipped
// shape instead of one wrapped round to the other side.
class SymbolPen {
 public:
  SymbolPen(TCanvas& canvas, int32_t x, int32_t y) : FCanvas(canvas), FX(x), FY(y) {}

  // The centre moved by (dx, dy).
  TPoint At(int64_t dx, int64_t dy) const { return TPoint{SaturateToInt32(FX + dx), SaturateToInt32(FY + dy)}; }
  // The point at distance r from `from` in direction alpha (radians,
  // clockwise from screen-up).
  static TPoint Polar(TPoint from, double r, double alpha) {
    return TPoint{SaturateToInt32(int64_t{from.X} + RoundToPixelSaturated(r * std::sin(alpha))),
                  SaturateToInt32(int64_t{from.Y} + RoundToPixelSaturated(-r * std::cos(alpha)))};
  }
  TPoint Polar(double r, double alpha) const { return Polar(At(0, 0), r, alpha); }

  void Colors(TColor pen, TColor brush) {
    FCanvas.Pen().SetColor(pen);
    FCanvas.Brush().SetColor(brush);
  }
  void PenColor(TColor pen) { FCanvas.Pen().SetColor(pen); }
  void ClearBrush() { FCanvas.Brush().SetStyle(Zop_platform::bsClear); }

  void Line(TPoint a, TPoint b) { Path({a, b}); }
  // MoveTo the first point, LineTo each further one.
  void Path(std::initializer_list<TPoint> points) {
    const TPoint* p = points.begin();
    FCanvas.MoveTo(p->X, p->Y);
    for (++p; p != points.end(); ++p) FCanvas.LineTo(p->X, p->Y);
  }
  void Polygon(std::initializer_list<TPoint> points) { FCanvas.Polygon(std::vector<TPoint>(points)); }
  void Rectangle(TPoint topLeft, TPoint bottomRightOutside) {
    FCanvas.Rectangle(topLeft.X, topLeft.Y, bottomRightOutside.X, bottomRightOutside.Y);
  }
  void Ellipse(TPoint topLeft, TPoint bottomRightOutside) {
    FCanvas.Ellipse(topLeft.X, topLeft.Y, bottomRightOutside.X, bottomRightOutside.Y);
  }

  // The square's outline: down the left side, along the bottom, up the
  // right side and back along the top.
  void SquareOutline(int64_t d) { Path({At(-d, -d), At(-d, d), At(d, d), At(d, -d), At(-d, -d)}); }

  // Upright cross of half-size d, each arm one pixel longer at its end so
  // that LineTo's unpainted end pixel still belongs to the arm.
  void Plus(int64_t d, int64_t i = 0, int64_t j = 0) {
    Line(At(i, j - d), At(i, j + d + 1));
    Line(At(i - d, j), At(i + d + 1, j));
  }
  // Diagonal cross of half-size d.
  void X(int64_t d) {
    Line(At(-d, -d), At(d + 1, d + 1));
    Line(At(-d, d), At(d + 1, -d - 1));
  }
  // The diagonal cross's halo line pair, shifted by (i, j).
  void XHalo(int64_t d, int64_t i, int64_t j) {
    Line(At(d + i, -d + j), At(-d + i - 1, d + j + 1));
    Line(At(-d + i, -d + j), At(d + i + 1, d + j + 1));
  }

 private:
  TCanvas& FCanvas;
  int64_t FX, FY;
};

// Runs `f(i, j)` for the centre and its eight neighbours: a halo one pixel
// wide around whatever f draws.
template <typename F>
void AroundCentre(F f) {
  for (int64_t i = -1; i <= 1; ++i)
    for (int64_t j = -1; j <= 1; ++j) f(i, j);
}

// The plus and the cross, the symbols a map shows by the thousand, drawn
// as horizontal runs of pixels straight into the bitmap: the same pixels
// their lines give (a one-pixel solid pen steps a 45-degree line exactly
// along its diagonal), without a line setup for each of the 20 lines of
// a haloed cross. The halo is the union of the shape shifted to the eight
// neighbours, so each of its rows is one or two runs.
class SymbolRows {
 public:
  SymbolRows(TCanvas& canvas, int32_t x, int32_t y)
      : FBitmap(canvas.Bitmap()), FW(FBitmap.Width()), FH(FBitmap.Height()), FX(x), FY(y) {}

  // Whether the canvas's pen draws what these runs draw: one pixel wide,
  // solid, copying its colour; and whether symbol and centre are well inside
  // the coordinate range, where no position saturates.
  static bool Usable(const TCanvas& canvas, int32_t x, int32_t y, int32_t d) {
    const Zop_platform::TPen& pen = canvas.Pen();
    constexpr int32_t Far = 1 << 29;
    return pen.Width() <= 1 && (pen.Style() == Zop_platform::psSolid || pen.Style() == Zop_platform::psInsideFrame) &&
           pen.Mode() == Zop_platform::pmCopy && d >= 0 && d <= (1 << 16) && x > -Far && x < Far && y > -Far &&
           y < Far;
  }

  // Pixels dx0..dx1 (both included) of row dy, relative to the centre.
  void Run(int64_t dx0, int64_t dx1, int64_t dy, TColor color) {
    const int64_t y = FY + dy;
    if (y < 0 || y >= FH) return;
    const int64_t x0 = std::max<int64_t>(FX + dx0, 0), x1 = std::min<int64_t>(FX + dx1, FW - 1);
    if (x0 > x1) return;
    TColor* row = FBitmap.ScanLine(static_cast<int32_t>(y));
    std::fill(row + x0, row + x1 + 1, color);
  }

  // Whether every pixel of a symbol of half-size d with its halo lies
  // inside the bitmap: the rows can then be written without clipping.
  bool Inside(int64_t d) const { return FX - d - 2 >= 0 && FX + d + 2 < FW && FY - d - 2 >= 0 && FY + d + 2 < FH; }
  // The centre's column in row dy, for a symbol Inside.
  TColor* Row(int64_t dy) { return FBitmap.ScanLine(static_cast<int32_t>(FY)) + FX + dy * FW; }

  // The cross with its halo (or without, for a transparent one), row by
  // row, all inside: each row's halo runs, then its two cross pixels. Away
  // from the ends every shift reaches the row, and the runs are five
  // pixels centred on the cross's two pixels.
  void HaloedXInside(int64_t d, TColor fg, TColor bg, bool halo) {
    TColor* row = Row(-d - 1);
    for (int64_t dy = -d - 1; dy <= d + 1; ++dy, row += FW) {
      if (halo) {
        if (dy > -d && dy < d) {
          Five(row - dy - 2, bg);
          Five(row + dy - 2, bg);
        } else {
          const int64_t jLo = std::max<int64_t>(-1, dy - d), jHi = std::min<int64_t>(1, dy + d);
          for (int64_t x = jLo - 1 - dy; x <= jHi + 1 - dy; ++x) row[x] = bg;
          for (int64_t x = dy - jHi - 1; x <= dy - jLo + 1; ++x) row[x] = bg;
        }
      }
      if (dy >= -d && dy <= d) row[dy] = row[-dy] = fg;
    }
  }
  void HaloedPlusInside(int64_t d, TColor fg, TColor bg, bool halo) {
    TColor* row = Row(-d - 1);
    for (int64_t dy = -d - 1; dy <= d + 1; ++dy, row += FW) {
      const int64_t reach = dy >= -1 && dy <= 1 ? d + 1 : 1;
      if (halo)
        for (int64_t x = -reach; x <= reach; ++x) row[x] = bg;
      if (dy == 0)
        for (int64_t x = -d; x <= d; ++x) row[x] = fg;
      else if (dy >= -d && dy <= d)
        row[0] = fg;
    }
  }

  // The halo of a plus of half-size d: the arms three pixels wide, one
  // pixel longer.
  void PlusHalo(int64_t d, TColor color) {
    for (int64_t dy = -d - 1; dy <= d + 1; ++dy)
      if (dy >= -1 && dy <= 1)
        Run(-d - 1, d + 1, dy, color);
      else
        Run(-1, 1, dy, color);
  }
  void Plus(int64_t d, TColor color) {
    for (int64_t dy = -d; dy <= d; ++dy)
      if (dy == 0)
        Run(-d, d, 0, color);
      else
        Run(0, 0, dy, color);
  }
  // The halo of a diagonal cross of half-size d: in row dy the shifts
  // j = max(-1, dy - d) .. min(1, dy + d) reach the row, each with the
  // columns i = -1..1 beside it.
  void XHalo(int64_t d, TColor color) {
    for (int64_t dy = -d - 1; dy <= d + 1; ++dy) {
      const int64_t jLo = std::max<int64_t>(-1, dy - d), jHi = std::min<int64_t>(1, dy + d);
      Run(jLo - 1 - dy, jHi + 1 - dy, dy, color);  // the falling diagonal
      Run(dy - jHi - 1, dy - jLo + 1, dy, color);  // the rising diagonal
    }
  }
  void X(int64_t d, TColor color) {
    for (int64_t dy = -d; dy <= d; ++dy) {
      Run(dy, dy, dy, color);
      Run(-dy, -dy, dy, color);
    }
  }

 private:
  static void Five(TColor* p, TColor color) { p[0] = p[1] = p[2] = p[3] = p[4] = color; }

  Zop_platform::TBitmap& FBitmap;
  int64_t FW, FH, FX, FY;
};

// Draws a plus or a cross by runs when the pen allows; false otherwise. The
// canvas is left as the lines would leave it: the pen in ColorFG at the end
// of the last line.
bool DrawPlusOrCrossByRows(TCanvas& Canvas, int32_t X, int32_t Y, TLandMarkElement Element, TColor ColorFG,
                           TColor ColorBG, int32_t Size, bool Transparent) {
  if ((Element != lmPlus && Element != lmCross) || !SymbolRows::Usable(Canvas, X, Y, Size)) return false;
  SymbolRows rows(Canvas, X, Y);
  const int64_t d = Size;
  const TColor fg = ColorFG & 0xFFFFFF, bg = ColorBG & 0xFFFFFF;
  if (rows.Inside(d)) {
    if (Element == lmPlus)
      rows.HaloedPlusInside(d, fg, bg, !Transparent);
    else
      rows.HaloedXInside(d, fg, bg, !Transparent);
  } else if (Element == lmPlus) {
    if (!Transparent) rows.PlusHalo(d, bg);
    rows.Plus(d, fg);
  } else {
    if (!Transparent) rows.XHalo(d, bg);
    rows.X(d, fg);
  }
  if (Element == lmPlus)
    Canvas.MoveTo(static_cast<int32_t>(X + d + 1), Y);
  else
    Canvas.MoveTo(static_cast<int32_t>(X + d + 1), static_cast<int32_t>(Y - d - 1));
  Canvas.Pen().SetColor(ColorFG);
  return true;
}

}  // namespace

void DrawLandMarkSymbolOnCanvas(TCanvas& Canvas, int32_t X, int32_t Y, TLandMarkElement Element, TColor ColorFG,
                                TColor ColorBG, int32_t Size, int32_t Direction, int32_t Length,
                                bool Transparent) {
  if (DrawPlusOrCrossByRows(Canvas, X, Y, Element, ColorFG, ColorBG, Size, Transparent)) return;
  SymbolPen s(Canvas, X, Y);
  const int64_t d = Size;
  const double theta = Direction * std::numbers::pi / 180.0;
  switch (Element) {
    case lmPlus:
      if (!Transparent) {
        s.PenColor(ColorBG);
        AroundCentre([&](int64_t i, int64_t j) { s.Plus(d, i, j); });
      }
      s.PenColor(ColorFG);
      s.Plus(d);
      break;
    case lmSquare:
      if (Transparent) {
        s.PenColor(ColorFG);
        s.SquareOutline(d);
      } else {
        s.PenColor(ColorBG);
        s.SquareOutline(d);
        s.Colors(ColorFG, ColorBG);
        s.Rectangle(s.At(-d + 1, -d + 1), s.At(d, d));
      }
      break;
    case lmTriangle: {
      s.Colors(ColorFG, ColorBG);
      const TPoint apex = s.Polar(d, theta);
      const TPoint right = s.Polar(d, theta + TriangleCornerStep);
      const TPoint left = s.Polar(d, theta - TriangleCornerStep);
      if (Transparent)
        s.Path({apex, right, left, apex});
      else
        s.Polygon({apex, right, left});
      break;
    }
    case lmCircle:
      s.Colors(ColorFG, ColorBG);
      if (Transparent) s.ClearBrush();
      s.Ellipse(s.At(-d, -d), s.At(d, d));
      break;
    case lmArrowFrom: {
      s.Colors(ColorFG, ColorBG);
      const TPoint tip = s.Polar(Length, theta);
      s.Line(s.At(0, 0), tip);
      // The barbs run back from the tip: a negative distance along the
      // directions 20 degrees either side of the shaft.
      const TPoint barb1 = SymbolPen::Polar(tip, -static_cast<double>(d), theta + ArrowHeadHalfAngle);
      const TPoint barb2 = SymbolPen::Polar(tip, -static_cast<double>(d), theta - ArrowHeadHalfAngle);
      if (Transparent) {
        s.Line(tip, barb1);
        s.Line(tip, barb2);
      } else {
        s.Polygon({tip, barb1, barb2});
      }
      break;
    }
    case lmArrowTo: {
      s.Colors(ColorFG, ColorBG);
      const TPoint centre = s.At(0, 0);
      s.Line(s.Polar(Length, theta), centre);
      const TPoint barb1 = s.Polar(d, theta + ArrowHeadHalfAngle);
      const TPoint barb2 = s.Polar(d, theta - ArrowHeadHalfAngle);
      if (Transparent) {
        s.Line(centre, barb1);
        s.Line(centre, barb2);
      } else {
        s.Polygon({centre, barb1, barb2});
      }
      break;
    }
    case lmCrossBox:
      if (Transparent) {
        s.PenColor(ColorFG);
        s.Path({s.At(-d, -d), s.At(-d, d), s.At(d, d), s.At(d, -d), s.At(-d, -d), s.At(d, d)});
        s.Line(s.At(-d, d), s.At(d, -d));
      } else {
        s.PenColor(ColorBG);
        s.SquareOutline(d);
        s.Colors(ColorFG, ColorBG);
        s.Rectangle(s.At(-d + 1, -d + 1), s.At(d, d));
        s.Line(s.At(-d + 1, d - 1), s.At(d, -d));
        s.Line(s.At(d - 1, d - 1), s.At(-d, -d));
      }
      break;
    case lmSpade:
      s.Colors(ColorFG, ColorBG);
      if (Transparent)
        s.Path({s.At(0, -d), s.At(d, 0), s.At(0, d), s.At(-d, 0), s.At(0, -d)});
      else
        s.Polygon({s.At(d, 0), s.At(0, d), s.At(-d, 0), s.At(0, -d)});
      break;
    case lmCross:
      if (!Transparent) {
        s.PenColor(ColorBG);
        AroundCentre([&](int64_t i, int64_t j) { s.XHalo(d, i, j); });
      }
      s.PenColor(ColorFG);
      s.X(d);
      break;
    case lmUserDef:
      break;  // the application draws it in its own handler
    default:
      s.PenColor(ColorFG);
      s.Plus(4);
      break;
  }
}

}  // namespace Zop_geomap
