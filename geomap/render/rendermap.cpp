// RenderMap: the layers of the map in their order (mapscene.h), and the
// background, the empty-map message and the frame.
#include <cstdint>

#include "geomap/render/imagelayer.h"
#include "geomap/render/landmarklayer.h"
#include "geomap/render/mapscene.h"
#include "geomap/render/overlays.h"
#include "geomap/render/tracelayer.h"
#include "platform/graphics/canvas.h"
#include "support/drawing/drawframe.h"

namespace Zop_geomap {

using Zop_platform::TCanvas;
using Zop_platform::TRect;

namespace {

// Where the empty-map message is written.
constexpr int32_t EmptyMsgLeft = 10;
constexpr int32_t EmptyMsgTop = 10;

// The light colour of the bevelled frame styles.
constexpr Zop_platform::TColor FrameLightColor = 0xC0C0C0;

// The view in the background colour, but for the part `covered` that the
// map image then covers anyway.
void DrawViewBackground(TCanvas& canvas, const TRenderView& view, const TMapStyle& style, const TRect& covered) {
  canvas.Brush().SetColor(style.FColorBakGnd);
  canvas.Pen().SetColor(style.FColorBakGnd);
  // Only a solid one-pixel outline in the fill colour makes the bands
  // the same pixels as the one rectangle.
  const bool plain = canvas.Pen().Width() == 1 && canvas.Brush().Style() == Zop_platform::bsSolid;
  const int32_t w = view.Width, h = view.Height;
  if (!plain || covered.Right <= covered.Left || covered.Bottom <= covered.Top) {
    canvas.Rectangle(0, 0, w, h);
    return;
  }
  canvas.Rectangle(0, 0, w, covered.Top);
  canvas.Rectangle(0, covered.Bottom, w, h);
  canvas.Rectangle(0, covered.Top, covered.Left, covered.Bottom);
  canvas.Rectangle(covered.Right, covered.Top, w, covered.Bottom);
}

// The empty-map message in the frame colour.
void DrawEmptyMessage(TCanvas& canvas, const TMapStyle& style) {
  canvas.Font().SetColor(style.FFrameColor);
  canvas.TextOut(EmptyMsgLeft, EmptyMsgTop, style.FEmptyMsg);
}

// The frame round the view, in every case (also round an empty or hidden
// view).
void DrawViewFrame(TCanvas& canvas, const TRenderView& view, const TMapStyle& style) {
  Zop_zopbase::DrawFrame(canvas, style.FFrameStyle, 0, 0, view.Width - 1, view.Height - 1, style.FColWhiteLine,
                         FrameLightColor, style.FColGrayLine, style.FColBlackLine, 0x000000);
}

// The image's layers above the background: the image, BeforeData, the
// overlays and the landmark layer.
void DrawMapLayers(TCanvas& canvas, const TRenderView& view, const TMapScene& scene, const TMapStyle& style,
                   const TMapCalibration& calib, bool mayUseCache) {
  DrawMapImage(canvas, scene.Image, style.FAntiAlias, view, mayUseCache);
  if (scene.Hooks.BeforeData) scene.Hooks.BeforeData(canvas);
  const Zop_platform::TBitmap* image = scene.Image.Source ? &scene.Image.Source->Bitmap() : nullptr;
  DrawMapOverlay(canvas, view, calib, style, image ? image->Width() : 0, image ? image->Height() : 0);
  DrawLandMarkLayer(canvas, view, scene, calib, style);
}

}  // namespace

void RenderMap(const TMapScene& scene, const TRenderView& view, TCanvas& canvas) {
  static const TMapStyle InitialStyle;
  static const TMapCalibration Uncalibrated;
  const TMapStyle& style = scene.Style ? *scene.Style : InitialStyle;
  const TMapCalibration& calib = scene.Calibration ? *scene.Calibration : Uncalibrated;

  if (scene.Purpose == TRenderPurpose::View) {
    canvas.Pen().SetStyle(Zop_platform::psSolid);
    canvas.Pen().SetMode(Zop_platform::pmCopy);
    if (!scene.Image.InUse) {
      DrawViewBackground(canvas, view, style, TRect{});
      DrawEmptyMessage(canvas, style);
    } else if (!scene.Hidden) {
      if (scene.Image.Cache && scene.Image.Source)
        UpdateImageCache(*scene.Image.Cache, *scene.Image.Source, view.Magnify, style.FAntiAlias);
      DrawViewBackground(canvas, view, style,
                         HasPixels(scene.Image)
                             ? SurelyCovered(MapImageCopy(scene.Image, style.FAntiAlias, view, true), view.Width,
                                             view.Height)
                             : TRect{});
      DrawMapLayers(canvas, view, scene, style, calib, true);
    }
    DrawTraceLayer(canvas, view, scene.Trace);
    DrawViewFrame(canvas, view, style);
    return;
  }

  // A copy: the part of the view on the canvas filled, then the layers.
  canvas.Brush().SetColor(style.FColorBakGnd);
  canvas.FillRect(Zop_platform::Rect(0, 0, canvas.Bitmap().Width(), canvas.Bitmap().Height()));
  if (scene.Image.InUse) DrawMapLayers(canvas, view, scene, style, calib, false);
  DrawTraceLayer(canvas, view, scene.Trace);
}

}  // namespace Zop_geomap
