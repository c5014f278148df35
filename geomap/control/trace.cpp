// The mouse trace of the map control (free-hand strokes in mouse mode 17)
// and the clipboard copy of the view.
//
// Trace points are kept in map-image pixels, so that a stroke stays on the
// map when the view is panned or zoomed; the render draws them all anew.
// While the user draws, each new segment goes straight onto the control's
// surface.
#include <cstdint>

#include "geomap/calibration/pixelround.h"
#include "geomap/control/erevuv.h"
#include "platform/controls/clipboard.h"
#include "platform/graphics/canvas.h"

namespace Zop_geomap {

using Zop_zopbase::TColoredPoint;

namespace {

// Pixels of the control's frame left out of the clipboard copy on each side.
constexpr int32_t FrameMargin = 2;

DEreVuv::TPoint StoredPixel(const TColoredPoint& p) {
  return DEreVuv::TPoint{RoundToPixelSaturated(p.X), RoundToPixelSaturated(p.Y)};
}

}  // namespace

void DEreVuv::RecordTracePoint(const TPoint& control) {
  TMouseTrace& t = FTrace;
  if (t.FNumMTrace >= MTraceCapacity) return;

  const TPoint pixel = ControlToMapImage(control);
  TColoredPoint& point = t.FMTrace[static_cast<size_t>(t.FNumMTrace)];
  point.X = pixel.X;
  point.Y = pixel.Y;
  point.Color = t.FColorMTrace;
  point.Flags = t.FMTraceInvert ? Zop_zopbase::cpInverted : 0;
  ++t.FNumMTrace;

  if (t.FNumMTrace < 2) return;
  const TColoredPoint& previous = t.FMTrace[static_cast<size_t>(t.FNumMTrace - 2)];
  if (previous.Flags & Zop_zopbase::cpEndOfStroke) return;
  Zop_platform::TCanvas& canvas = Canvas();
  canvas.Pen().SetColor(point.Color);
  canvas.Pen().SetMode(t.FMTraceInvert ? Zop_platform::pmXor : Zop_platform::pmCopy);
  const TPoint from = MapImageToControl(StoredPixel(previous));
  const TPoint to = MapImageToControl(pixel);
  canvas.MoveTo(from.X, from.Y);
  canvas.LineTo(to.X, to.Y);
  canvas.Pen().SetMode(Zop_platform::pmCopy);
}

void DEreVuv::EndTraceStroke() {
  if (FTrace.FNumMTrace < 1) return;
  FTrace.FMTrace[static_cast<size_t>(FTrace.FNumMTrace - 1)].Flags |= Zop_zopbase::cpEndOfStroke;
}

void DEreVuv::ClearMouseTrace() {
  FTrace.FNumMTrace = 0;
  Paint();
}

TColoredPoint DEreVuv::GetMTracePoint(int32_t idx) const {
  if (idx < 1 || idx > FTrace.FNumMTrace) {
    TColoredPoint none;
    none.Flags = Zop_zopbase::cpInvalid;
    return none;
  }
  TColoredPoint result = FTrace.FMTrace[static_cast<size_t>(idx - 1)];
  const TPoint pixel = StoredPixel(result);
  bool valid = false;
  const double latitude = CalcLatitude(pixel, valid);
  if (valid) {
    const double longitude = CalcLongitude(pixel, valid);
    if (valid) {
      result.X = longitude;
      result.Y = latitude;
      return result;
    }
  }
  result.Flags = Zop_zopbase::cpInvalid;
  return result;
}

void DEreVuv::CopyToClipboard() const {
  const int32_t w = Width(), h = Height();
  if (w <= 0 || h <= 0) return;
  TBitmap copy(w, h);
  Zop_platform::TCanvas& canvas = copy.Canvas();
  // The view without the outer pixels of its frame; a control too small
  // to have an inside gives only the outline.
  if (w > 2 * FrameMargin && h > 2 * FrameMargin) {
    const Zop_platform::TRect inner = Zop_platform::Rect(FrameMargin, FrameMargin, w - FrameMargin, h - FrameMargin);
    canvas.SetCopyMode(Zop_platform::cmSrcCopy);
    canvas.CopyRect(inner, AuxBmp->Canvas(), inner);
  }
  canvas.Pen().SetColor(0x000000);
  canvas.Polyline({{1, 1}, {w - 2, 1}, {w - 2, h - 2}, {1, h - 2}, {1, 1}});
  Zop_platform::Clipboard().Assign(copy);
}

}  // namespace Zop_geomap
