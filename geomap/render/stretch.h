// The one block copy with a stretch mode that the render, the copies of
// the view and ResizeMap share.
#pragma once

#include <cstdint>

#include "platform/graphics/canvas.h"

namespace Zop_geomap {

// How the rectangles of a copy meet. A picture resized whole (ResizeMap,
// a rendered view onto paper) maps corner onto corner. The map image in a
// view maps pixel centres: map-image pixel x is centred on view pixel
// (x - TopLeft.X) * Magnify, where the overlays draw it, so that with
// averaging every other view pixel at magnification 2 lies between two map
// pixels and takes their mean (a pick stays a pick either way).
enum class TStretchFit : uint8_t { Corners, Centres };

// Copies (xs, ys, ws, hs) of `source` into (xd, yd, wd, hd) of `target`
// with the stretch mode `mode` (HALFTONE averages, COLORONCOLOR picks);
// the target's own mode is restored afterwards.
inline void StretchWith(Zop_platform::TCanvas& target, int32_t mode, int32_t xd, int32_t yd, int32_t wd, int32_t hd,
                        Zop_platform::TCanvas& source, int32_t xs, int32_t ys, int32_t ws, int32_t hs,
                        TStretchFit fit = TStretchFit::Corners) {
  const int32_t oldMode = Zop_platform::SetStretchBltMode(target.Handle(), mode);
  const auto copy = fit == TStretchFit::Centres ? Zop_platform::StretchBltCentred : Zop_platform::StretchBlt;
  copy(target.Handle(), xd, yd, wd, hd, source.Handle(), xs, ys, ws, hs, Zop_platform::SRCCOPY);
  Zop_platform::SetStretchBltMode(target.Handle(), oldMode);
}

// A block copy as StretchWith makes it: (XS, YS, WS, HS) of Source into
// (XD, YD, WD, HD) of the target with the stretch mode Mode and fit Fit.
struct TStretchCopy {
  Zop_platform::TCanvas* Source;
  int32_t Mode;
  int32_t XD, YD, WD, HD, XS, YS, WS, HS;
  TStretchFit Fit = TStretchFit::Corners;
};

inline void StretchWith(Zop_platform::TCanvas& target, const TStretchCopy& c) {
  StretchWith(target, c.Mode, c.XD, c.YD, c.WD, c.HD, *c.Source, c.XS, c.YS, c.WS, c.HS, c.Fit);
}

// The stretch mode of a control's AntiAlias setting.
inline int32_t StretchModeFor(bool antiAlias) { return antiAlias ? Zop_platform::HALFTONE : Zop_platform::COLORONCOLOR; }

}  // namespace Zop_geomap
