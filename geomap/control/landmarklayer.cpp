// The landmark layer of the render: every landmark of a visible class as
// its symbol with its caption, thinned out at random when more landmarks
// lie in the view than LMRandomDisplayThreshold; then OnDataRendered and
// the highlighted landmark on top.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "geomap/control/erevuv.h"
#include "geomap/control/renderview.h"
#include "geomap/landmarks/landmarkboxes.h"
#include "geomap/landmarks/symbols.h"
#include "platform/graphics/canvas.h"
#include "support/math1.h"

namespace Zop_geomap {

using Zop_platform::TCanvas;
using Zop_platform::TPoint;

namespace {

// Whatever the symbols leave unset is drawn in this colour.
constexpr Zop_platform::TColor LandMarkBasePenColor = 0x00FF00;

// The caption of a landmark: its font and background, turned by its
// direction, aligned to the anchor moved by (dx, dy) and by `shift` (where
// a decluttered layout moved it). Gives the box of its text in canvas
// pixels (empty when nothing was drawn).
TLayoutBox DrawCaption(TCanvas& canvas, TPoint anchor, const TLMTextProperties& caption, TPoint shift = {0, 0}) {
  const std::string text = caption.Text.Str();
  canvas.Brush().SetColor(caption.BGColor);
  Zop_platform::TFont& font = canvas.Font();
  font.SetColor(caption.FGColor);
  font.SetSize(caption.Size);
  font.SetStyle(caption.FontStyles);
  font.SetName(caption.FontName);
  canvas.Brush().SetStyle(caption.Transparent ? Zop_platform::bsClear : Zop_platform::bsSolid);
  if (caption.Direction != 0) {
    Zop_platform::TLogFont lf;
    Zop_platform::GetObject(font.Handle(), lf);
    // Tenths of a degree; the text turns counter-clockwise. The direction
    // is taken modulo a full turn so that any stored value is usable.
    const int32_t tenths = static_cast<int32_t>((int64_t{caption.Direction} % 360) * 10);
    lf.lfEscapement = tenths;
    lf.lfOrientation = tenths;
    lf.lfCharSet = Zop_platform::DEFAULT_CHARSET;
    lf.lfOutPrecision = Zop_platform::OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = Zop_platform::CLIP_DEFAULT_PRECIS;
    lf.lfQuality = Zop_platform::ANTIALIASED_QUALITY;
    lf.lfPitchAndFamily = 0;
    font.SetHandle(Zop_platform::CreateFontIndirect(lf));
  }
  const TPoint size = canvas.TextExtent(text);
  const TCaptionGeometry g = CaptionGeometry(caption, size.X, size.Y);
  const int64_t ax = int64_t{anchor.X} + shift.X, ay = int64_t{anchor.Y} + shift.Y;
  const int64_t x = ax + g.OriginX, y = ay + g.OriginY;
  // An anchor near the end of the coordinate range cannot show its text.
  if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return {};
  canvas.TextOut(static_cast<int32_t>(x), static_cast<int32_t>(y), text);
  return BoxAt(g.Box, ax, ay);
}

}  // namespace

TLandMarkSample DEreVuv::LandMarkSampleRatio(const TRenderView& view, TLandMarkPlaces& places) const {
  const int32_t n = FLMStore.FNumLandMarks;
  const int32_t limit = FLMStore.FLMRandSampleLimit;
  if (!(limit < n)) return {};
  return places.Sample(FLMStore.FLMClassVisible, ViewCorners(view, FCalib), limit);
}

bool DEreVuv::LandMarkAnchor(const TLandMark& lm, const TRenderView& view, TPoint& anchor, bool& inside) const {
  int32_t x = 0, y = 0;
  if (!FCalib.CalcPixelCoords(lm.Latitude, lm.Longitude, x, y)) return false;
  AnchorOfPixel(x, y, view, anchor, inside);
  return true;
}

void DEreVuv::AnchorOfPixel(int32_t x, int32_t y, const TRenderView& view, TPoint& anchor, bool& inside) const {
  view.CanvasPixelOfMap(x, y, anchor);
  const int64_t vx = int64_t{anchor.X} + view.OriginX, vy = int64_t{anchor.Y} + view.OriginY;
  inside = vx >= 1 && vx < view.Width && vy >= 1 && vy < view.Height;
}

void DEreVuv::DrawShownLandMark(TCanvas& canvas, const TRenderView& view, TPoint anchor, const TLandMark& lm,
                                size_t index) {
  FSymbolStamps.Draw(canvas, anchor.X, anchor.Y, lm.SymbolProps);
  if (lm.Caption.Text.Empty()) return;
  TPoint shift{0, 0};
  if (FLMStore.FCaptionLayout.Mode == clmDeclutter) {
    // Only a caption wholly inside the view is drawn: the layout is that of
    // the whole map, and one cut by the view's edge might meet what lies
    // beyond it.
    const TLayoutBox box = BoxAt(FCaptions.CaptionBox(index), anchor.X, anchor.Y);
    const TLayoutBox viewBox = BoxAt({0, 0, view.Width, view.Height}, -int64_t{view.OriginX}, -int64_t{view.OriginY});
    if (!BoxInside(box, viewBox)) return;
    shift = FCaptions.Shift(index);
  }
  const TLayoutBox drawn = DrawCaption(canvas, anchor, lm.Caption, shift);
  if (!drawn.Empty()) FPlacedCaptions.push_back({static_cast<int32_t>(index + 1), drawn});
}

void DEreVuv::DrawLandMarksRaisingEvents(TCanvas& canvas, const TRenderView& view, double ratio) {
  // A handler of OnDrawLandmark may change the list: the count is read
  // anew for every landmark, and the landmark drawn is a copy.
  const bool declutter = FLMStore.FCaptionLayout.Mode == clmDeclutter;
  TLandMark lm;
  for (int32_t i = 0; i < FLMStore.FNumLandMarks; ++i) {
    const TLandMark& stored = FLMStore.FLandMarks[static_cast<size_t>(i)];
    if (!FLMStore.FLMClassVisible[stored.ClassFlag]) continue;
    if (declutter ? !FCaptions.Placement(static_cast<size_t>(i)).Shown : !Zop_math1::BRandom(ratio)) continue;
    TPoint anchor;
    bool inside = false;
    if (!LandMarkAnchor(stored, view, anchor, inside)) continue;
    lm = stored;
    bool handled = false;
    OnDrawLandmark(this, handled, canvas, anchor, lm);
    if (!handled && inside) DrawShownLandMark(canvas, view, anchor, lm, static_cast<size_t>(i));
  }
}

void DEreVuv::DrawSampledLandMarks(TCanvas& canvas, const TRenderView& view, const TLandMarkSample& sample) {
  // Without a handler nothing sees the landmarks outside the view: only
  // those inside it are placed.
  const bool captioned =
      FLMPlaces.Choose(FLMStore.FLMClassVisible, sample, view, FShownSymbols, FShownIndices);
  // Captions lie between the symbols: then everything is drawn in order.
  if (!captioned && FSymbolStamps.DrawAll(canvas, FLMPlaces.Symbols(), FShownSymbols)) return;
  for (size_t k = 0; k < FShownSymbols.size(); ++k)
    DrawShownLandMark(canvas, view, {FShownSymbols[k].X, FShownSymbols[k].Y}, FLMStore.FLandMarks[FShownIndices[k]],
                      FShownIndices[k]);
}

void DEreVuv::DrawDeclutteredLandMarks(TCanvas& canvas, const TRenderView& view) {
  // The symbols of the landmarks shown in the view first, all at once;
  // the captions cover no symbol but their own, which they are drawn over
  // as the landmarks' own offsets have it.
  FShownSymbols.clear();
  FShownIndices.clear();
  const std::span<const int32_t> xs = FLMPlaces.PixelsX(), ys = FLMPlaces.PixelsY();
  const std::span<const uint32_t> symbolOf = FLMPlaces.SymbolIndices();
  for (size_t i = 0; i < xs.size(); ++i) {
    if (!FCaptions.Placement(i).Shown) continue;
    TPoint anchor;
    bool inside = false;
    AnchorOfPixel(xs[i], ys[i], view, anchor, inside);
    if (!inside) continue;
    FShownSymbols.push_back({anchor.X, anchor.Y, symbolOf[i]});
    FShownIndices.push_back(static_cast<uint32_t>(i));
  }
  if (!FSymbolStamps.DrawAll(canvas, FLMPlaces.Symbols(), FShownSymbols))
    for (const TPlacedSymbol& p : FShownSymbols) FSymbolStamps.Draw(canvas, p.X, p.Y, FLMPlaces.Symbols()[p.Symbol]);
  for (size_t k = 0; k < FShownSymbols.size(); ++k) {
    const size_t i = FShownIndices[k];
    if (FCaptions.Placement(i).Candidate == NoCandidate) continue;
    const TPoint anchor{FShownSymbols[k].X, FShownSymbols[k].Y};
    const TLayoutBox box = BoxAt(FCaptions.CaptionBox(i), anchor.X, anchor.Y);
    const TLayoutBox viewBox = BoxAt({0, 0, view.Width, view.Height}, -int64_t{view.OriginX}, -int64_t{view.OriginY});
    if (!BoxInside(box, viewBox)) continue;
    const TLayoutBox drawn = DrawCaption(canvas, anchor, FLMStore.FLandMarks[i].Caption, FCaptions.Shift(i));
    if (!drawn.Empty()) FPlacedCaptions.push_back({static_cast<int32_t>(i + 1), drawn});
  }
}

void DEreVuv::DrawLandMarkLayer(TCanvas& canvas, const TRenderView& view, bool raiseDataRendered) {
  // The captions change the font; what is drawn after the layer (and the
  // empty-map message of a later paint) gets the font of before.
  const Zop_platform::TFont font = canvas.Font();
  canvas.Pen().SetColor(LandMarkBasePenColor);
  FLMPlaces.Update(FLMStore, FCalib);
  FPlacedCaptions.clear();
  if (FLMStore.FCaptionLayout.Mode == clmDeclutter) {
    FCaptions.Update(FLMStore, FLMPlaces, FLMStore.FLMClassVisible, view.Magnify, FLMStore.FCaptionLayout, canvas);
    if (OnDrawLandmark)
      DrawLandMarksRaisingEvents(canvas, view, 1.0);
    else
      DrawDeclutteredLandMarks(canvas, view);
  } else {
    const TLandMarkSample sample = LandMarkSampleRatio(view, FLMPlaces);
    if (OnDrawLandmark)
      DrawLandMarksRaisingEvents(canvas, view, sample.Ratio);
    else
      DrawSampledLandMarks(canvas, view, sample);
  }
  canvas.Font() = font;
  if (raiseDataRendered && OnDataRendered) OnDataRendered(this, canvas);

  // The highlighted landmark: no caption, no sampling.
  const int32_t high = FLMStore.FHighLM;
  if (high < 1 || high > FLMStore.FNumLandMarks) return;
  TLandMark lm = FLMStore.FLandMarks[static_cast<size_t>(high - 1)];
  if (!FLMStore.FLMClassVisible[lm.ClassFlag]) return;
  TPoint anchor;
  bool inside = false;
  if (!LandMarkAnchor(lm, view, anchor, inside)) return;
  bool handled = false;
  if (OnDrawLandmark) OnDrawLandmark(this, handled, canvas, anchor, lm);
  if (handled || !inside) return;
  const TSymbolProperties& sp = lm.SymbolProps;
  DrawLandMarkSymbolOnCanvas(canvas, anchor.X, anchor.Y, sp.Kind, FStyle.FHighLMColFG, FStyle.FHighLMColBG, sp.Size,
                             sp.Direction, sp.Length, FStyle.FHighLMTrans);
}

}  // namespace Zop_geomap
