// Text output and measurement on the canvas.
#include <algorithm>
#include <cmath>

#include "platform/graphics/bidi.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/canvas_internal.h"
#include "platform/graphics/fonts.h"
#include "platform/graphics/raster.h"

namespace Zop_platform {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kDefaultEmPixels = 12;  // a logical height of 0

// The font instance for the canvas font. A positive height is the cell
// height (ascent plus descent), converted through the face's proportions.
detail::FontInstance* InstanceFor(const TFont& font) {
  detail::FontRequest req;
  req.Name = font.Name();
  req.Bold = font.Style().Contains(fsBold);
  req.Italic = font.Style().Contains(fsItalic);
  const int64_t h = font.Height();  // 64 bits: the most negative height has no 32-bit magnitude
  // A negative height is the em size itself and 0 takes the default em; a positive height is first
  // tried as the em size and then corrected below from the face's actual cell.
  req.EmPixels = static_cast<int32_t>(std::min<int64_t>(h < 0 ? -h : (h == 0 ? kDefaultEmPixels : h), INT32_MAX));
  detail::FontInstance* inst = detail::FindFont(req);
  if (inst && h > 0) {
    const int32_t cell = inst->Ascent() + inst->Descent();
    if (cell > 0 && cell != h) {
      // The cell is taken to scale with the em size. For example, h = 20 with a first cell of 24
      // gives em = 20 * 20 / 24 ≈ 16.67, so the lookup is repeated with 17.
      const double em = std::clamp(static_cast<double>(h) * static_cast<double>(h) / cell, 1.0, double{INT32_MAX});
      req.EmPixels = static_cast<int32_t>(std::lround(em));
      inst = detail::FindFont(req);
    }
  }
  return inst;
}

// The result is the plain sum of advances with no kerning, added in 64 bits and clamped to
// INT32_MAX.
int32_t Width(detail::FontInstance& inst, const std::u32string& chars) {
  int64_t w = 0;
  for (char32_t ch : chars) w += inst.Advance(ch);
  return static_cast<int32_t>(std::min<int64_t>(w, INT32_MAX));
}

// Blends the font colour into the pixel by the glyph's coverage.
inline TColor Blend(TColor d, TColor f, uint32_t a) {
  // Full coverage returns the font colour as it is; any blended pixel gets a zero top byte,
  // because only the three low channels are rebuilt. For example, a font channel of 255 over 0 at
  // a = 128 gives (32640 + 127) / 255 = 128.
  if (a == 255) return f;
  const uint32_t na = 255 - a;
  const auto ch = [&](int shift) {
    const uint32_t v = (((f >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * na + 127) / 255;
    return v << shift;
  };
  return ch(0) | ch(8) | ch(16);
}

void DrawGlyph(TBitmap& bmp, const detail::GlyphImage& g, int64_t penX, int64_t penY, TColor color) {
  // Left is measured rightwards from the pen, and Top upwards from the baseline.
  const int64_t x0 = penX + g.Left, y0 = penY - g.Top;
  const int64_t W = bmp.Width(), H = bmp.Height();
  for (int32_t r = 0; r < g.Height; ++r) {
    const int64_t y = y0 + r;
    // Rows and pixels outside the bitmap are skipped one by one, so a glyph partly off the canvas
    // is clipped, not dropped.
    if (y < 0 || y >= H) continue;
    TColor* row = bmp.ScanLine(static_cast<int32_t>(y));
    const uint8_t* cov = g.Coverage.data() + static_cast<size_t>(r) * static_cast<size_t>(g.Width);
    for (int32_t c = 0; c < g.Width; ++c) {
      const int64_t x = x0 + c;
      if (cov[c] == 0 || x < 0 || x >= W) continue;
      row[x] = Blend(row[x], color, cov[c]);
    }
  }
}

// Fills the rectangle of the text's own frame from `along0` to `along1`
// along the baseline and `down0` to `down1` across it (downwards), turned
// about (x, y).
void FillFrameRect(TBitmap& bmp, double x, double y, double cosA, double sinA, double along0, double along1,
                   double down0, double down1, TColor color) {
  // u runs along the baseline and v runs down across it; at escapement 0 this maps to (x + u, y +
  // v).
  auto at = [&](double u, double v) {
    return detail::PointF{x + u * cosA + v * sinA, y - u * sinA + v * cosA};
  };
  detail::FillPolygon(bmp, {at(along0, down0), at(along1, down0), at(along1, down1), at(along0, down1)}, color,
                      pmCopy);
}

}  // namespace

void TCanvas::TextOut(int32_t x, int32_t y, const std::string& text) {
  // The lock covers the font lookup and every use of inst and its glyphs until return.
  std::lock_guard<std::mutex> lock(detail::FontLock());
  detail::FontInstance* inst = InstanceFor(FFont);
  const std::u32string chars = detail::VisualOrder(detail::DecodeUtf8(text));
  const int32_t width = inst ? Width(*inst, chars) : 0;
  // The pen moves to the end of the text before anything is drawn, even with no font, where the
  // width counts as 0.
  MoveTo(static_cast<int32_t>(std::clamp<int64_t>(int64_t{x} + width, INT32_MIN, INT32_MAX)), y);
  if (!inst) return;
  const int32_t ascent = inst->Ascent(), height = ascent + inst->Descent();
  const int32_t esc = FFont.Escapement();
  // Escapement is in tenths of a degree, so 900 gives pi/2; 0 takes exact 1 and 0 to avoid
  // rounding.
  const double angle = esc * kPi / 1800.0;
  const double cosA = esc == 0 ? 1.0 : std::cos(angle), sinA = esc == 0 ? 0.0 : std::sin(angle);
  const double fx = x, fy = y;

  if (FBrush.Style() != bsClear && width > 0) {
    // Box takes inclusive corners, hence the -1 on each far edge.
    if (esc == 0)
      raster::Painter(*FBitmap, FBrush.Color(), pmCopy).Box(x, y, int64_t{x} + width - 1, int64_t{y} + height - 1);
    else
      FillFrameRect(*FBitmap, fx, fy, cosA, sinA, 0, width, 0, height, FBrush.Color());
  }

  const bool aliased = FFont.Quality() == NONANTIALIASED_QUALITY;
  const TColor color = FFont.Color();
  // Baseline origin: the cell's top-left corner moved down by the ascent.
  const double bx = fx + ascent * sinA, by = fy + ascent * cosA;
  int64_t advance = 0;
  for (char32_t ch : chars) {
    const detail::GlyphImage& g = inst->Glyph(ch, esc, aliased);
    // Pen positions step along the turned baseline; at 900 cosA is 0 and sinA is 1, so successive
    // glyphs rise by their advance.
    const int64_t px = static_cast<int64_t>(std::lround(bx + static_cast<double>(advance) * cosA));
    const int64_t py = static_cast<int64_t>(std::lround(by - static_cast<double>(advance) * sinA));
    // Glyphs with no coverage, such as spaces, draw nothing but still advance the pen.
    if (!g.Coverage.empty()) DrawGlyph(*FBitmap, g, px, py, color);
    advance += inst->Advance(ch);
  }

  const int32_t t = inst->LineThickness();
  if (FFont.Style().Contains(fsUnderline) && width > 0) {
    // The band of thickness t is centred UnderlineOffset below the baseline, with v counted from
    // the cell top.
    const double v = ascent + inst->UnderlineOffset() - t / 2.0;
    FillFrameRect(*FBitmap, fx, fy, cosA, sinA, 0, width, v, v + t, color);
  }
  if (FFont.Style().Contains(fsStrikeOut) && width > 0) {
    // The strike-out band is centred StrikeOutOffset above the baseline.
    const double v = ascent - inst->StrikeOutOffset() - t / 2.0;
    FillFrameRect(*FBitmap, fx, fy, cosA, sinA, 0, width, v, v + t, color);
  }
}

TPoint TCanvas::TextExtent(const std::string& text) {
  std::lock_guard<std::mutex> lock(detail::FontLock());
  detail::FontInstance* inst = InstanceFor(FFont);
  if (!inst) {
    // With no font the width is 0 and the height is the magnitude of the font height, so 0 stays 0
    // here.
    const int64_t h = FFont.Height();
    return TPoint{0, static_cast<int32_t>(std::min<int64_t>(h < 0 ? -h : h, INT32_MAX))};
  }
  return TPoint{Width(*inst, detail::VisualOrder(detail::DecodeUtf8(text))), inst->Ascent() + inst->Descent()};
}

// TextWidth and TextHeight each run a full TextExtent, including the font lookup.
int32_t TCanvas::TextWidth(const std::string& text) { return TextExtent(text).X; }

int32_t TCanvas::TextHeight(const std::string& text) { return TextExtent(text).Y; }

}  // namespace Zop_platform
