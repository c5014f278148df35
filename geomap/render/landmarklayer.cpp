// The landmark layer of the render: the rule landmark by landmark, and the
// fast way that stands for it (landmarklayer.h).
#include "geomap/render/landmarklayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "geomap/calibration/pixelround.h"
#include "geomap/landmarks/symbols.h"
#include "platform/graphics/canvas.h"
#include "support/math1.h"

namespace Zop_geomap {

using Zop_platform::TCanvas;
using Zop_platform::TPoint;

namespace {

// Whatever the symbols leave unset is drawn in this colour.
constexpr Zop_platform::TColor LandMarkBasePenColor = 0x00FF00;

constexpr double DegToRad = 3.14159265358979323846 / 180.0;

int32_t RoundPixel(double v) { return RoundToPixelSaturated(v); }

// The caption of a landmark: its font and background, turned by its
// direction, aligned to the anchor moved by (dx, dy).
void DrawCaption(TCanvas& canvas, TPoint anchor, const TLMTextProperties& caption) {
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
  const int32_t w = canvas.TextWidth(text) / 2, h = canvas.TextHeight(text) / 2;
  const double phi = (caption.Direction % 360) * DegToRad;
  const int64_t ax = int64_t{anchor.X} + caption.dx, ay = int64_t{anchor.Y} + caption.dy;
  const double s = caption.HAlignment == Zop_platform::taRightJustify ? 2.0 * w
                   : caption.HAlignment == Zop_platform::taCenter     ? w
                                                                      : 0.0;
  const double t = caption.VAlignment == Zop_zopbase::vaBottom   ? 2.0 * h
                   : caption.VAlignment == Zop_zopbase::vaCenter ? h
                                                                 : 0.0;
  const int64_t x = ax + RoundPixel(-s * std::cos(phi) - t * std::sin(phi));
  const int64_t y = ay + RoundPixel(s * std::sin(phi) - t * std::cos(phi));
  // An anchor near the end of the coordinate range cannot show its text.
  if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return;
  canvas.TextOut(static_cast<int32_t>(x), static_cast<int32_t>(y), text);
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

void TLandMarkLayer::DrawShown(TCanvas& canvas, TPoint anchor, const TLandMark& lm, bool general) {
  if (general)
    DrawLandMarkSymbolOnCanvas(canvas, anchor.X, anchor.Y, lm.SymbolProps);
  else
    FStamps.Draw(canvas, anchor.X, anchor.Y, lm.SymbolProps);
  if (!lm.Caption.Text.Empty()) DrawCaption(canvas, anchor, lm.Caption);
}

void TLandMarkLayer::DrawInOrder(TCanvas& canvas, const TRenderView& view, const TLandMarkList& list,
                                 const TMapCalibration& calib, double ratio, const TRenderHooks& hooks, bool general) {
  // A hook may change the list: the count is read anew for every landmark,
  // and the landmark drawn is a copy.
  TLandMark lm;
  for (int32_t i = 0; i < list.NumLandMarks(); ++i) {
    const TLandMark& stored = Entry(list, i);
    if (!list.GetClassVisibility(stored.ClassFlag) || !Zop_math1::BRandom(ratio)) continue;
    TPoint anchor;
    bool inside = false;
    if (!LandMarkAnchor(stored, calib, view, anchor, inside)) continue;
    lm = stored;
    bool handled = false;
    if (hooks.DrawLandMark) hooks.DrawLandMark(handled, canvas, anchor, lm);
    if (!handled && inside) DrawShown(canvas, anchor, lm, general);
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
    DrawShown(canvas, {FShownSymbols[k].X, FShownSymbols[k].Y},
              Entry(list, static_cast<int32_t>(FShownIndices[k])), false);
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
  if (general) {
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
