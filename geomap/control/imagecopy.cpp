// Copies of the map image out of the control: a window of it into another
// bitmap, the whole of it onto the clipboard.
#include <cmath>

#include "geomap/calibration/pixelround.h"
#include "geomap/control/erevuv.h"
#include "platform/controls/clipboard.h"
#include "platform/graphics/canvas.h"

namespace Zop_geomap {

void DEreVuv::CopyToBMP(TBitmap& DestBmp, TPoint TopLeft, double MagFact, int32_t PosHoriz, int32_t PosVert,
                        int32_t Width, int32_t Height) const {
  if (!(MagFact > 0.0) || !std::isfinite(MagFact) || Width <= 0 || Height <= 0) return;
  Zop_platform::TCanvas& dest = DestBmp.Canvas();
  dest.Brush().SetColor(FColorBakGnd);
  dest.FillRect(Zop_platform::Rect(PosHoriz, PosVert, PosHoriz + Width, PosVert + Height));
  if (GrafBmp->Empty()) return;
  // The image window the rectangle shows, as in the render.
  const int32_t srcWidth = RoundToPixelSaturated(Width / MagFact);
  const int32_t srcHeight = RoundToPixelSaturated(Height / MagFact);
  if (srcWidth <= 0 || srcHeight <= 0) return;
  const int32_t oldMode =
      Zop_platform::SetStretchBltMode(dest.Handle(), FAntiAlias ? Zop_platform::HALFTONE : Zop_platform::COLORONCOLOR);
  Zop_platform::StretchBlt(dest.Handle(), PosHoriz, PosVert, Width, Height, GrafBmp->Canvas().Handle(), TopLeft.X,
                           TopLeft.Y, srcWidth, srcHeight, Zop_platform::SRCCOPY);
  Zop_platform::SetStretchBltMode(dest.Handle(), oldMode);
}

void DEreVuv::CopyEntireMapToClipboard() const {
  if (GrafBmp->Empty()) return;
  Zop_platform::Clipboard().Assign(*GrafBmp);
}

}  // namespace Zop_geomap
