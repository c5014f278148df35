// Painting of the map control. Every paint renders the whole view into the
// off-screen bitmap AuxBmp with RenderMap (geomap/render/mapscene.h lists
// the layers), which then reaches the control's surface by an exchange of
// pixels (viewbuffer.h), or one copy when the two differ in size. The
// control gives the render its state as a scene, and raises its render
// events from the scene's hooks.
//
// CopyToBMP renders the same scene as a copy of any view (top-left pixel,
// magnification, size) into a rectangle of another bitmap: the printing
// operations use it for the map image region at their scale.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "geomap/control/erevuv.h"
#include "geomap/render/sizedrect.h"
#include "geomap/render/stretch.h"
#include "geomap/render/tracelayer.h"
#include "platform/graphics/canvas.h"

namespace Zop_geomap {

using Zop_platform::TCanvas;
using Zop_platform::TRect;

void DEreVuv::Paint() {
  if (FSuppressPaint) return;
  ConstructInternalMapImg();
  TCanvas& canvas = TMapControlState::Canvas();
  canvas.SetCopyMode(Zop_platform::cmSrcCopy);
  // A buffer of the surface's size changes places with it.
  if (AuxBmp.HandOver(Surface())) return;
  const TRect view = ClientRect();
  canvas.CopyRect(view, AuxBmp->Canvas(), view);
}

TCanvas& DEreVuv::Canvas() {
  AuxBmp.CatchUp();
  return TMapControlState::Canvas();
}

void DEreVuv::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  AuxBmp.CatchUp();
  TMapControlState::SetBounds(ALeft, ATop, AWidth, AHeight);
}

TRenderView DEreVuv::ControlView() const {
  TRenderView view;
  view.TopLeft = FView.FTopLeft;
  view.Magnify = FView.FMagnify;
  view.Width = Width();
  view.Height = Height();
  return view;
}

TMapScene DEreVuv::Scene(TRenderPurpose purpose) {
  TMapScene scene;
  scene.Purpose = purpose;
  scene.Image.Source = &FImage.SourceCanvas();
  if (FImage.UsesPyramid()) scene.Image.Pyramid = &FImage.Pyramid();
  scene.Calibration = &FCalib;
  scene.Style = &FStyle;
  scene.LandMarks.List = &FLMStore;
  scene.LandMarks.SampleLimit = FLMStore.FLMRandSampleLimit;
  scene.LandMarks.Highlight = FLMStore.HighLightLandMark();
  scene.LandMarks.Layer = &FLandMarkLayer;
  scene.LandMarks.CaptionLayout = FLMStore.FCaptionLayout;
  const auto traced = static_cast<size_t>(std::clamp(FTrace.FNumMTrace, 0, static_cast<int32_t>(FTrace.FMTrace.size())));
  scene.Trace = std::span<const Zop_zopbase::TColoredPoint>(FTrace.FMTrace.data(), traced);
  if (OnDrawLandmark)
    scene.Hooks.DrawLandMark = [this](bool& handled, TCanvas& canvas, TPoint anchor, const TLandMark& lm) {
      OnDrawLandmark(this, handled, canvas, anchor, lm);
    };
  if (purpose == TRenderPurpose::View) {
    const bool designing = ComponentState().Contains(Zop_platform::csDesigning);
    // A large image is shown from its pyramid's levels instead of a scaled copy.
    if (!FImage.UsesPyramid()) scene.Image.Cache = &FImage.FCache;
    scene.Image.InUse = !designing && !FImage.Name().empty();
    scene.Hidden = !Visible();
    if (OnBeforeRenderData) scene.Hooks.BeforeData = [this](TCanvas& canvas) { OnBeforeRenderData(this, canvas); };
    if (OnDataRendered) scene.Hooks.DataRendered = [this](TCanvas& canvas) { OnDataRendered(this, canvas); };
  } else {
    scene.Image.InUse = FImage.Width() > 0 && FImage.Height() > 0;
  }
  return scene;
}

void DEreVuv::ConstructInternalMapImg() {
  const TMapScene scene = Scene(TRenderPurpose::View);
  // Every case but the hidden view rewrites the whole view, whatever the
  // buffer held before.
  TBitmap& buffer = !scene.Image.InUse || !scene.Hidden ? AuxBmp.ForWholeRender() : *AuxBmp;
  // The buffer grows with the control and is never shrunk.
  if (buffer.Height() < Height()) buffer.SetHeight(Height());
  if (buffer.Width() < Width()) buffer.SetWidth(Width());
  RenderMap(scene, ControlView(), buffer.Canvas());
}

void DEreVuv::DrawMouseTrace(int32_t /*Reserved1*/, int32_t /*Reserved2*/, TBitmap& Bitmap) {
  DrawTraceLayer(Bitmap.Canvas(), ControlView(), Scene(TRenderPurpose::Copy).Trace);
}

void DEreVuv::CopyToBMP(TBitmap& DestBmp, TPoint TopLeft, double MagFact, int32_t PosHoriz, int32_t PosVert,
                        int32_t Width, int32_t Height) {
  if (!(MagFact > 0.0) || !std::isfinite(MagFact) || Width <= 0 || Height <= 0) return;
  // Only the part of the rectangle that lies on DestBmp is rendered.
  const TRect whole = SizedRect(PosHoriz, PosVert, Width, Height);
  const TRect part = Zop_platform::Rect(std::max(whole.Left, 0), std::max(whole.Top, 0),
                                        std::min(whole.Right, DestBmp.Width()), std::min(whole.Bottom, DestBmp.Height()));
  if (part.Right <= part.Left || part.Bottom <= part.Top) return;

  TRenderView view;
  view.TopLeft = TopLeft;
  view.Magnify = MagFact;
  view.Width = whole.Width();
  view.Height = whole.Height();
  view.OriginX = part.Left - whole.Left;
  view.OriginY = part.Top - whole.Top;

  TBitmap region(part.Width(), part.Height());
  TCanvas& canvas = region.Canvas();
  RenderMap(Scene(TRenderPurpose::Copy), view, canvas);
  Zop_platform::BitBlt(DestBmp.Canvas().Handle(), part.Left, part.Top, part.Width(), part.Height(), canvas.Handle(), 0,
                       0, Zop_platform::SRCCOPY);
}

void DEreVuv::DrawRenderedView(TCanvas& dest, const TRect& destRect) {
  ConstructInternalMapImg();
  StretchWith(dest, StretchModeFor(FStyle.FAntiAlias), destRect.Left,
              destRect.Top, destRect.Width(), destRect.Height(), AuxBmp->Canvas(), 0, 0, Width(), Height());
}

}  // namespace Zop_geomap
