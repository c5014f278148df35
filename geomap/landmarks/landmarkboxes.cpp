// The boxes of a landmark's symbol and caption.
#include "geomap/landmarks/landmarkboxes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "geomap/calibration/pixelround.h"

namespace Zop_geomap {

namespace {

constexpr double DegToRad = 3.14159265358979323846 / 180.0;
// Sizes and lengths beyond this are taken as this: no symbol that large
// fits a picture anyway, and the box arithmetic stays within range.
constexpr int64_t MaxExtent = int64_t{1} << 24;

int64_t Extent(int32_t v) { return std::min<int64_t>(std::llabs(int64_t{v}), MaxExtent); }

TLayoutBox Around(int64_t x, int64_t y, int64_t below, int64_t above) {
  return {SaturateToInt32(x - below), SaturateToInt32(y - below), SaturateToInt32(x + above),
          SaturateToInt32(y + above)};
}

TLayoutBox Union(const TLayoutBox& a, const TLayoutBox& b) {
  return {std::min(a.X0, b.X0), std::min(a.Y0, b.Y0), std::max(a.X1, b.X1), std::max(a.Y1, b.Y1)};
}

}  // namespace

TLayoutBox SymbolBox(const TSymbolProperties& symbol) {
  const int64_t d = Extent(symbol.Size);
  switch (symbol.Kind) {
    case lmUserDef:
      return {};
    // Lines one pixel past the size, with a halo of one more around them.
    case lmPlus:
    case lmCross:
      return Around(0, 0, d + 2, d + 3);
    case lmSquare:
    case lmTriangle:
    case lmCircle:
    case lmCrossBox:
    case lmSpade:
      return Around(0, 0, d + 1, d + 2);
    case lmArrowFrom:
    case lmArrowTo: {
      // The shaft runs from the anchor to the point `Length` away in the
      // direction; the head (`Size` long) sits at one of its ends.
      const double theta = (symbol.Direction % 360) * DegToRad;
      const double length = static_cast<double>(Extent(symbol.Length));
      const int64_t tx = RoundToPixelSaturated(length * std::sin(theta));
      const int64_t ty = RoundToPixelSaturated(-length * std::cos(theta));
      return Union(Around(0, 0, d + 1, d + 2), Around(tx, ty, d + 1, d + 2));
    }
  }
  // Any other kind draws a fixed plus.
  return Around(0, 0, 4, 5);
}

TCaptionGeometry CaptionGeometry(const TLMTextProperties& caption, int32_t width, int32_t height) {
  // Integer halves of the text's size, as the alignment takes them.
  const int32_t w = width / 2, h = height / 2;
  const double phi = (caption.Direction % 360) * DegToRad;
  const double s = caption.HAlignment == Zop_platform::taRightJustify ? 2.0 * w
                   : caption.HAlignment == Zop_platform::taCenter     ? w
                                                                      : 0.0;
  const double t = caption.VAlignment == Zop_zopbase::vaBottom   ? 2.0 * h
                   : caption.VAlignment == Zop_zopbase::vaCenter ? h
                                                                 : 0.0;
  TCaptionGeometry g;
  g.OriginX = int64_t{caption.dx} + RoundToPixelSaturated(-s * std::cos(phi) - t * std::sin(phi));
  g.OriginY = int64_t{caption.dy} + RoundToPixelSaturated(s * std::sin(phi) - t * std::cos(phi));
  if (caption.Direction % 360 == 0) {
    g.Box = {SaturateToInt32(g.OriginX), SaturateToInt32(g.OriginY), SaturateToInt32(g.OriginX + width),
             SaturateToInt32(g.OriginY + height)};
    return g;
  }
  // The text's rectangle turned about its origin: along the baseline
  // (cos, -sin), across it downwards (sin, cos); a pixel more around it
  // for the edges of the turned glyphs.
  const double c = std::cos(phi), sn = std::sin(phi);
  const double us[4] = {0.0, static_cast<double>(width), 0.0, static_cast<double>(width)}, vs[4] = {0.0, 0.0, static_cast<double>(height), static_cast<double>(height)};
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (int k = 0; k < 4; ++k) {
    const double x = us[k] * c + vs[k] * sn, y = -us[k] * sn + vs[k] * c;
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  const auto at = [](int64_t origin, double v) { return SaturateToInt32(origin + static_cast<int64_t>(v)); };
  g.Box = {at(g.OriginX, std::floor(x0) - 1), at(g.OriginY, std::floor(y0) - 1), at(g.OriginX, std::ceil(x1) + 1),
           at(g.OriginY, std::ceil(y1) + 1)};
  return g;
}

}  // namespace Zop_geomap
