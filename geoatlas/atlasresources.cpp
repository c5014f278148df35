#include "geoatlas/atlasresources.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls/resources.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace Zop_geoatlas {

using Zop_platform::TBitmap;
using Zop_platform::TCanvas;
using Zop_platform::TColor;

namespace {

constexpr int32_t GlyphSize = 20;
// The bottom-left pixel's colour is the speed button's transparent colour;
// every glyph keeps that pixel in the background.
constexpr TColor GlyphBackground = 0xFF00FF;
constexpr TColor GlyphInk = 0x000000;
constexpr TColor GlyphPaper = 0xFFFFFF;
constexpr TColor DisabledInk = 0x808080;
constexpr TColor DisabledPaper = 0xC0C0C0;

using GlyphPainter = void (*)(TCanvas& c, int32_t x0, TColor ink, TColor paper);

// An arrow pointing up and left, as the system's pointer.
void PaintPointer(TCanvas& c, int32_t x0, TColor ink, TColor paper) {
  c.Pen().SetColor(ink);
  c.Brush().SetColor(paper);
  c.Polygon({{x0 + 5, 2}, {x0 + 5, 16}, {x0 + 8, 13}, {x0 + 11, 18}, {x0 + 13, 17}, {x0 + 10, 12}, {x0 + 15, 12}});
}

// A magnifying glass: a round lens at the top left and a handle to the
// bottom right.
void PaintLens(TCanvas& c, int32_t x0, TColor ink, TColor paper) {
  c.Pen().SetColor(ink);
  c.Brush().SetColor(paper);
  c.Ellipse(x0 + 2, 2, x0 + 14, 14);
  c.Pen().SetWidth(3);
  c.MoveTo(x0 + 13, 13);
  c.LineTo(x0 + 18, 18);
  c.Pen().SetWidth(1);
}

// The lens with a plus: zoom in.
void PaintZoomIn(TCanvas& c, int32_t x0, TColor ink, TColor paper) {
  PaintLens(c, x0, ink, paper);
  c.MoveTo(x0 + 5, 8);
  c.LineTo(x0 + 12, 8);
  c.MoveTo(x0 + 8, 5);
  c.LineTo(x0 + 8, 12);
}

// The lens with "1:1": the map at its own size.
void PaintZoom11(TCanvas& c, int32_t x0, TColor ink, TColor paper) {
  PaintLens(c, x0, ink, paper);
  c.MoveTo(x0 + 6, 5);
  c.LineTo(x0 + 6, 11);
  c.MoveTo(x0 + 10, 5);
  c.LineTo(x0 + 10, 11);
  c.SetPixels(x0 + 8, 6, ink);
  c.SetPixels(x0 + 8, 9, ink);
}

void PaintGlyphPair(TBitmap& bmp, GlyphPainter paint) {
  bmp.SetPixelFormat(Zop_platform::pf8bit);
  bmp.SetSize(2 * GlyphSize, GlyphSize);
  TCanvas& c = bmp.Canvas();
  c.Brush().SetColor(GlyphBackground);
  c.FillRect({0, 0, 2 * GlyphSize, GlyphSize});
  paint(c, 0, GlyphInk, GlyphPaper);
  paint(c, GlyphSize, DisabledInk, DisabledPaper);
  c.Brush().SetColor(GlyphBackground);
}

// A 32 x 32 cursor picture drawn point by point: `ink` says which pixels
// are black, `fill` which of the others are white.
template <typename Ink, typename Fill>
Zop_platform::HCURSOR DrawCursor(int32_t hotX, int32_t hotY, Ink ink, Fill fill) {
  std::vector<std::string> rows(32, std::string(32, '.'));
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x)
      rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = ink(x, y) ? 'X' : fill(x, y) ? 'o' : '.';
  return Zop_platform::CursorFromRows(rows, hotX, hotY);
}

// A magnifier whose lens is centred on the hot spot (6, 6).
Zop_platform::HCURSOR ZoomCursor() {
  const auto dist = [](int32_t x, int32_t y) { return std::hypot(x - 6.0, y - 6.0); };
  const auto onHandle = [](int32_t x, int32_t y) {
    return x >= 10 && x <= 16 && y >= 10 && y <= 16 && std::abs(x - y) <= 1;
  };
  return DrawCursor(
      6, 6,
      [&](int32_t x, int32_t y) {
        const double d = dist(x, y);
        return (d >= 4.5 && d < 5.6) || onHandle(x, y) || (x == 6 && y >= 4 && y <= 8) ||
               (y == 6 && x >= 4 && x <= 8);
      },
      // A white rim around lens and handle keeps the cursor visible on
      // dark maps.
      [&](int32_t x, int32_t y) {
        return dist(x, y) < 6.6 || (x >= 9 && x <= 17 && y >= 9 && y <= 17 && std::abs(x - y) <= 2);
      });
}

// A hand pointing up and left with its index finger; the finger tip is the
// hot spot (0, 0).
Zop_platform::HCURSOR HandCursor() {
  // The finger runs along the diagonal from the tip; the palm is a
  // rounded square further down it.
  const auto finger = [](int32_t x, int32_t y) { return x + y <= 16 && std::abs(x - y) <= 2; };
  const auto palm = [](int32_t x, int32_t y) { return std::hypot(x - 12.0, y - 12.0) <= 6.0; };
  const auto inside = [&](int32_t x, int32_t y) { return finger(x, y) || palm(x, y); };
  return DrawCursor(
      0, 0,
      [&](int32_t x, int32_t y) {
        if (!inside(x, y)) return false;
        // Black where a neighbour lies outside: the outline.
        for (const auto& [dx, dy] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}})
          if (x + dx < 0 || y + dy < 0 || !inside(x + dx, y + dy)) return true;
        return false;
      },
      inside);
}

}  // namespace

void RegisterAtlasResources() {
  static const bool registered = [] {
    Zop_platform::RegisterBitmapResource("POINTR", [](TBitmap& b) { PaintGlyphPair(b, PaintPointer); });
    Zop_platform::RegisterBitmapResource("ZOOMIN", [](TBitmap& b) { PaintGlyphPair(b, PaintZoomIn); });
    Zop_platform::RegisterBitmapResource("ZOOM11", [](TBitmap& b) { PaintGlyphPair(b, PaintZoom11); });
    Zop_platform::RegisterCursorResource("CURGEOZOOM", ZoomCursor());
    Zop_platform::RegisterCursorResource("CURGEOHAND", HandCursor());
    return true;
  }();
  (void)registered;
}

}  // namespace Zop_geoatlas
