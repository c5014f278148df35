// The landmark layer of the render: the rule landmark by landmark, and the
// fast way that stands for it (landmarklayer.h).
#include "geomap/render/landmarklayer.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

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

// An entry of the list (0-based).
const TLandMark& Entry(const TLandMarkList& list, int32_t i) { return list.Entries()[static_cast<size_t>(i)]; }

// The canvas pixel of a landmark; false when its position has no pixel.
// `inside`: the anchor lies within 1 <= x < Width, 1 <= y < Height of the view.
bool LandMarkAnchor(const TLandMark& lm, const TMapCalibration& calib, const TRenderView& view, TPoint& anchor,
                    bool& inside) {
  int32_t x = 0, y = 0;
  if (!calib.CalcPixelCoords(lm.Latitude, lm.Longitude, x, y)) return false;
  view.CanvasPixelOfMap(x, y, anchor);
  const int64_t vx = int64_t{anchor.X} + view.OriginX, vy = int64_t{anchor.Y} + view.OriginY;
  inside = vx >= 1 && vx < view.Width && vy >= 1 && vy < view.Height;
  return true;
}

}  // namespace

double PlainSampleRatio(const TLandMarkList& list, const TMapCalibration& calib, const TRenderView& view,
                        int32_t limit) {
  const int32_t n = list.NumLandMarks();
  if (!(limit < n)) return 1.0;
  const TMapQuadrilateral quad(ViewCorners(view, calib));
  int64_t inView = 0;
  for (int32_t i = 0; i < n; ++i) {
    const TLandMark& lm = Entry(list, i);
    inView += list.GetClassVisibility(lm.ClassFlag) && quad.Contains(lm.Latitude, lm.Longitude);
  }
  return limit < inView ? static_cast<double>(limit) / static_cast<double>(inView) : 1.0;
}

void DrawLandMarkLayer(TCanvas& canvas, const TRenderView& view, const TMapScene& scene, const TMapCalibration& calib,
                       const TMapStyle& style) {
  if (scene.LandMarks.Layer) {
    scene.LandMarks.Layer->Draw(canvas, view, scene, calib, style);
    return;
  }
  TLandMarkLayer layer;
  layer.Draw(canvas, view, scene, calib, style);
}

void TLandMarkLayer::DrawShown(TCanvas& canvas, const TRenderView& view, TPoint anchor, const TLandMark& lm,
                               size_t index, bool general) {
  if (general)
    DrawLandMarkSymbolOnCanvas(canvas, anchor.X, anchor.Y, lm.SymbolProps);
  else
    FStamps.Draw(canvas, anchor.X, anchor.Y, lm.SymbolProps);
  if (lm.Caption.Text.Empty()) return;
  if (FDeclutter) {
    DrawPlacedCaption(canvas, view, anchor, lm, index);
    return;
  }
  const TLayoutBox drawn = DrawCaption(canvas, anchor, lm.Caption);
  if (!drawn.Empty()) FPlacedCaptions.push_back({static_cast<int32_t>(index + 1), drawn});
}

void TLandMarkLayer::DrawPlacedCaption(TCanvas& canvas, const TRenderView& view, TPoint anchor, const TLandMark& lm,
                                       size_t index) {
  if (FCaptions.Placement(index).Candidate == NoCandidate) return;
  const TLayoutBox box = BoxAt(FCaptions.CaptionBox(index), anchor.X, anchor.Y);
  const TLayoutBox viewBox = BoxAt({0, 0, view.Width, view.Height}, -int64_t{view.OriginX}, -int64_t{view.OriginY});
  if (!BoxInside(box, viewBox)) return;
  const TLayoutBox drawn = DrawCaption(canvas, anchor, lm.Caption, FCaptions.Shift(index));
  if (!drawn.Empty()) FPlacedCaptions.push_back({static_cast<int32_t>(index + 1), drawn});
}

void TLandMarkLayer::DrawInOrder(TCanvas& canvas, const TRenderView& view, const TLandMarkList& list,
                                 const TMapCalibration& calib, double ratio, const TRenderHooks& hooks, bool general) {
  // A hook may change the list: the count is read anew for every landmark,
  // and the landmark drawn is a copy.
  TLandMark lm;
  for (int32_t i = 0; i < list.NumLandMarks(); ++i) {
    const TLandMark& stored = Entry(list, i);
    if (!list.GetClassVisibility(stored.ClassFlag)) continue;
    // Decluttered, the layout says which landmarks show; else chance does.
    if (FDeclutter ? !FCaptions.Placement(static_cast<size_t>(i)).Shown : !Zop_math1::BRandom(ratio)) continue;
    TPoint anchor;
    bool inside = false;
    if (!LandMarkAnchor(stored, calib, view, anchor, inside)) continue;
    lm = stored;
    bool handled = false;
    if (hooks.DrawLandMark) hooks.DrawLandMark(handled, canvas, anchor, lm);
    if (!handled && inside) DrawShown(canvas, view, anchor, lm, static_cast<size_t>(i), general);
  }
}

void TLandMarkLayer::DrawChosen(TCanvas& canvas, const TRenderView& view, const TLandMarkList& list,
                                const TLandMarkSample& sample) {
  // Without a hook nothing sees the landmarks outside the view: only
  // those inside it are placed.
  const bool captioned = FPlaces.Choose(list.ClassVisibility(), sample, view, FShownSymbols, FShownIndices);
  // Captions lie between the symbols: then everything is drawn in order.
  if (!captioned && FStamps.DrawAll(canvas, FPlaces.Symbols(), FShownSymbols)) return;
  for (size_t k = 0; k < FShownSymbols.size(); ++k)
    DrawShown(canvas, view, {FShownSymbols[k].X, FShownSymbols[k].Y},
              Entry(list, static_cast<int32_t>(FShownIndices[k])), FShownIndices[k], false);
}

void TLandMarkLayer::DrawDecluttered(TCanvas& canvas, const TRenderView& view, const TLandMarkList& list,
                                     bool general) {
  // The symbols of the landmarks shown in the view first, all at once;
  // the captions cover no symbol but their own, which they are drawn over
  // as the landmarks' own offsets have it.
  FShownSymbols.clear();
  FShownIndices.clear();
  const std::span<const int32_t> xs = FPlaces.PixelsX(), ys = FPlaces.PixelsY();
  const std::span<const uint32_t> symbolOf = FPlaces.SymbolIndices();
  for (size_t i = 0; i < xs.size(); ++i) {
    if (!FCaptions.Placement(i).Shown) continue;
    TPoint anchor;
    view.CanvasPixelOfMap(xs[i], ys[i], anchor);
    const int64_t vx = int64_t{anchor.X} + view.OriginX, vy = int64_t{anchor.Y} + view.OriginY;
    if (!(vx >= 1 && vx < view.Width && vy >= 1 && vy < view.Height)) continue;
    FShownSymbols.push_back({anchor.X, anchor.Y, symbolOf[i]});
    FShownIndices.push_back(static_cast<uint32_t>(i));
  }
  const std::vector<TSymbolProperties>& symbols = FPlaces.Symbols();
  if (general || !FStamps.DrawAll(canvas, symbols, FShownSymbols))
    for (const TPlacedSymbol& p : FShownSymbols) {
      if (general)
        DrawLandMarkSymbolOnCanvas(canvas, p.X, p.Y, symbols[p.Symbol]);
      else
        FStamps.Draw(canvas, p.X, p.Y, symbols[p.Symbol]);
    }
  for (size_t k = 0; k < FShownSymbols.size(); ++k) {
    const size_t i = FShownIndices[k];
    DrawPlacedCaption(canvas, view, {FShownSymbols[k].X, FShownSymbols[k].Y}, Entry(list, static_cast<int32_t>(i)),
                      i);
  }
}

void TLandMarkLayer::Draw(TCanvas& canvas, const TRenderView& view, const TMapScene& scene,
                          const TMapCalibration& calib, const TMapStyle& style) {
  static const TLandMarkList NoLandMarks;
  const TSceneLandMarks& in = scene.LandMarks;
  const TLandMarkList& list = in.List ? *in.List : NoLandMarks;
  const TRenderHooks& hooks = scene.Hooks;
  const bool general = in.Path == TLandMarkPath::General;
  // The captions change the font; what is drawn after the layer (and the
  // empty-map message of a later render) gets the font of before.
  const Zop_platform::TFont font = canvas.Font();
  canvas.Pen().SetColor(LandMarkBasePenColor);
  FPlacedCaptions.clear();
  FDeclutter = in.CaptionLayout.Mode == clmDeclutter;
  if (FDeclutter) {
    // The layout is made from the kept places, on either path.
    FPlaces.Update(list, calib);
    FCaptions.Update(list, FPlaces, list.ClassVisibility(), view.Magnify, in.CaptionLayout, canvas);
    if (hooks.DrawLandMark)
      DrawInOrder(canvas, view, list, calib, 1.0, hooks, general);
    else
      DrawDecluttered(canvas, view, list, general);
  } else if (general) {
    DrawInOrder(canvas, view, list, calib, PlainSampleRatio(list, calib, view, in.SampleLimit), hooks, true);
  } else {
    FPlaces.Update(list, calib);
    TLandMarkSample sample;
    if (in.SampleLimit < list.NumLandMarks())
      sample = FPlaces.Sample(list.ClassVisibility(), ViewCorners(view, calib), in.SampleLimit);
    if (hooks.DrawLandMark)
      DrawInOrder(canvas, view, list, calib, sample.Ratio, hooks, false);
    else
      DrawChosen(canvas, view, list, sample);
  }
  canvas.Font() = font;
  if (hooks.DataRendered) hooks.DataRendered(canvas);

  // The highlighted landmark: no caption, no sampling.
  const int32_t high = in.Highlight;
  if (high < 1 || high > list.NumLandMarks()) return;
  TLandMark lm = Entry(list, high - 1);
  if (!list.GetClassVisibility(lm.ClassFlag)) return;
  TPoint anchor;
  bool inside = false;
  if (!LandMarkAnchor(lm, calib, view, anchor, inside)) return;
  bool handled = false;
  if (hooks.DrawLandMark) hooks.DrawLandMark(handled, canvas, anchor, lm);
  if (handled || !inside) return;
  const TSymbolProperties& sp = lm.SymbolProps;
  DrawLandMarkSymbolOnCanvas(canvas, anchor.X, anchor.Y, sp.Kind, style.FHighLMColFG, style.FHighLMColBG, sp.Size,
                             sp.Direction, sp.Length, style.FHighLMTrans);
}

}  // namespace Zop_geomap
