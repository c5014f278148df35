// TFont and the logical font description behind its handle.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/graphics/canvas.h"

namespace Zop_platform {

namespace {

// Rounded a * b / c, as the font size conversions need, kept within
// +-INT32_MAX so that the result can be negated.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  // Clamping before rounding keeps the negated result representable; lround rounds halves away
  // from zero, so 10 * 10 / 3 = 33.33 gives 33.
  const double v = std::clamp(static_cast<double>(a) * b / c, -double{INT32_MAX}, double{INT32_MAX});
  return static_cast<int32_t>(std::lround(v));
}

}  // namespace

// Each call gives a new shared, immutable copy of the description.
HFONT CreateFontIndirect(const TLogFont& logFont) { return std::make_shared<const TLogFont>(logFont); }

bool GetObject(const HFONT& font, TLogFont& logFont) {
  // A null handle leaves logFont untouched.
  if (!font) return false;
  logFont = *font;
  return true;
}

void TFont::SetName(const std::string& name) {
  FName = name;
  FEscapement = 0;
}

// The negated pixel height scaled to points; if PixelsPerInch were 96, FHeight -16 gives
// MulDiv(-16, 72, 96) = -12, so 12.
int32_t TFont::Size() const { return -MulDiv(FHeight, 72, PixelsPerInch); }

void TFont::SetSize(int32_t points) {
  // Stored negative: 12 points at 96 pixels per inch gives -16.
  FHeight = -MulDiv(points, PixelsPerInch, 72);
  FEscapement = 0;
}

void TFont::SetHeight(int32_t pixels) {
  FHeight = pixels;
  FEscapement = 0;
}

void TFont::SetStyle(TFontStyles s) {
  FStyle = s;
  FEscapement = 0;
}

// The remainder keeps the sign: 3700 becomes 100, -450 stays -450.
void TFont::SetEscapement(int32_t tenthsOfDegree) { FEscapement = tenthsOfDegree % 3600; }

HFONT TFont::Handle() const {
  TLogFont lf;
  lf.lfHeight = FHeight;
  lf.lfEscapement = FEscapement;
  lf.lfOrientation = FEscapement;
  // Only two weights are produced; SetHandle reads any weight at or above FW_BOLD as bold.
  lf.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = FStyle.Contains(fsItalic);
  lf.lfUnderline = FStyle.Contains(fsUnderline);
  lf.lfStrikeOut = FStyle.Contains(fsStrikeOut);
  lf.lfQuality = FQuality;
  lf.lfFaceName = FName;
  return CreateFontIndirect(lf);
}

void TFont::SetHandle(const HFONT& font) {
  // A null handle keeps the current font.
  if (!font) return;
  FName = font->lfFaceName;
  FHeight = font->lfHeight;
  TFontStyles s;
  if (font->lfWeight >= FW_BOLD) s.Include(fsBold);
  if (font->lfItalic) s.Include(fsItalic);
  if (font->lfUnderline) s.Include(fsUnderline);
  if (font->lfStrikeOut) s.Include(fsStrikeOut);
  FStyle = s;
  FQuality = font->lfQuality;
  // Escapement is reduced modulo 3600; lfOrientation is not read back.
  SetEscapement(font->lfEscapement);
}

}  // namespace Zop_platform
