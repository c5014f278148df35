// Bevelled frames of the standard controls (internal).
#pragma once

#include <cstdint>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/geometry.h"

namespace Zop_platform {

// Draws `Width` one-pixel rings inside `R`, the top and left edges in
// `TopLeft`, the bottom and right edges in `BottomRight`, and shrinks `R`
// by them.
inline void Frame3D(TCanvas& Canvas, TRect& R, TColor TopLeft, TColor BottomRight, int32_t Width) {
  TPen& pen = Canvas.Pen();
  const TColor oldColor = pen.Color();
  const TPenMode oldMode = pen.Mode();
  const TPenStyle oldStyle = pen.Style();
  const int32_t oldWidth = pen.Width();
  pen.SetMode(pmCopy);
  pen.SetStyle(psSolid);
  pen.SetWidth(1);
  for (int32_t i = 0; i < Width && R.Width() > 0 && R.Height() > 0; ++i) {
    const int32_t l = R.Left, t = R.Top, r = R.Right - 1, b = R.Bottom - 1;
    pen.SetColor(TopLeft);
    Canvas.MoveTo(l, b);
    Canvas.LineTo(l, t);
    Canvas.LineTo(r, t);
    pen.SetColor(BottomRight);
    Canvas.MoveTo(r, t);
    Canvas.LineTo(r, b);
    Canvas.LineTo(l - 1, b);
    R = Rect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
  }
  pen.SetColor(oldColor);
  pen.SetMode(oldMode);
  pen.SetStyle(oldStyle);
  pen.SetWidth(oldWidth);
}

}  // namespace Zop_platform
