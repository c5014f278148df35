// Copies of the map image out of the control: a window of it into another
// bitmap, the whole of it onto the clipboard.
#include <cmath>

#include "geomap/calibration/pixelround.h"
#include "geomap/control/erevuv.h"
#include "geomap/control/sizedrect.h"
#include "platform/controls/clipboard.h"
#include "platform/graphics/canvas.h"

namespace Zop_geomap {

using Zop_platform::TCanvas;
using Zop_platform::TRect;

namespace {

// Stretches `src` of `source` into `dest` of `target`, averaging when
// `antiAlias` is true, else picking pixels; the target's mode is restored.
void StretchInto(TCanvas& target, const TRect& dest, TCanvas& source, const TRect& src, bool antiAlias) {
  const int32_t oldMode =
      Zop_platform::SetStretchBltMode(target.Handle(), antiAlias ? Zop_platform::HALFTONE : Zop_platform::COLORONCOLOR);
  Zop_platform::StretchBlt(target.Handle(), dest.Left, dest.Top, dest.Width(), dest.Height(), source.Handle(),
                           src.Left, src.Top, src.Width(), src.Height(), Zop_platform::SRCCOPY);
  Zop_platform::SetStretchBltMode(target.Handle(), oldMode);
}

}  // namespace

void DEreVuv::CopyToBMP(TBitmap& DestBmp, TPoint TopLeft, double MagFact, int32_t PosHoriz, int32_t PosVert,
                        int32_t Width, int32_t Height) const {
  if (!(MagFact > 0.0) || !std::isfinite(MagFact) || Width <= 0 || Height <= 0) return;
  // The image window the rectangle shows, as in the render.
  const int32_t srcWidth = RoundToPixelSaturated(Width / MagFact);
  const int32_t srcHeight = RoundToPixelSaturated(Height / MagFact);
  DrawImageWindow(DestBmp.Canvas(), SizedRect(PosHoriz, PosVert, Width, Height),
                  SizedRect(TopLeft.X, TopLeft.Y, srcWidth, srcHeight));
}

void DEreVuv::DrawImageWindow(TCanvas& dest, const TRect& destRect, const TRect& imageWindow) const {
  dest.Brush().SetColor(FStyle.FColorBakGnd);
  dest.FillRect(destRect);
  if (FImage.Bitmap().Empty() || imageWindow.Width() <= 0 || imageWindow.Height() <= 0) return;
  StretchInto(dest, destRect, FImage.SourceCanvas(), imageWindow, FStyle.FAntiAlias);
}

void DEreVuv::DrawRenderedView(TCanvas& dest, const TRect& destRect) {
  ConstructInternalMapImg();
  StretchInto(dest, destRect, AuxBmp->Canvas(), ClientRect(), FStyle.FAntiAlias);
}

void DEreVuv::CopyEntireMapToClipboard() const {
  if (FImage.Bitmap().Empty()) return;
  Zop_platform::Clipboard().Assign(FImage.Bitmap());
}

}  // namespace Zop_geomap
