// A map as the render draws it, and the one function that draws it.
//
// TMapScene holds what is drawn: the map image (its pixels and the scaled
// copy kept for them), the calibration, the look (colours, frame, overlay
// choices), the landmarks, the mouse trace, and the callbacks its owner
// hangs between the layers. TRenderView (renderview.h) says which part of
// the map is drawn at which magnification. RenderMap draws the layers in
// their order, bottom to top:
//   1. the background; on an empty view the empty-map message (View only);
//   2. the map image, from the scaled copy below CacheMagLimit (View only),
//      else stretched from the full-resolution image (mapimagelayer.h);
//   3. Hooks.BeforeData;
//   4. graticule, UTM grid, calibration points, graticule labels (overlays.h);
//   5. the landmarks, Hooks.DataRendered, the highlighted landmark
//      (landmarklayer.h; Hooks.DrawLandMark before each landmark);
//   6. the mouse trace (tracelayer.h);
//   7. the frame (View only).
// A hidden view gets only the trace and the frame; an empty one the
// background, the message, the trace and the frame.
//
// The scene refers to its parts; they must outlive the render. The scaled
// copy of the image and the landmark layer's kept positions are caches the
// render brings up to date, so the scene holds them by non-const pointer.
//
// Rendering a calibrated map needs no control:
//   TMapScene scene;
//   scene.Image = {&image.Canvas(), nullptr, true};
//   scene.Calibration = &calibration;
//   TRenderView view{{0, 0}, 0.5, 800, 600};
//   RenderMap(scene, view, picture.Canvas());
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "geomap/calibration/calibration.h"
#include "geomap/landmarks/captionlayout.h"
#include "geomap/landmarks/landmarklist.h"
#include "geomap/render/imagecache.h"
#include "geomap/render/mapstyle.h"
#include "geomap/render/renderview.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/pyramid.h"
#include "support/zopbase.h"

namespace Zop_geomap {

class TLandMarkLayer;

// Callbacks between the layers; an empty one is skipped. The map control
// raises its events OnBeforeRenderData, OnDrawLandmark and OnDataRendered
// through them.
struct TRenderHooks {
  // After the map image, before the overlays.
  std::function<void(Zop_platform::TCanvas& Canvas)> BeforeData;
  // Before a landmark is drawn at canvas pixel Anchor (also one outside the
  // view, and the highlighted one); Handled true skips the built-in drawing.
  std::function<void(bool& Handled, Zop_platform::TCanvas& Canvas, Zop_platform::TPoint Anchor,
                     const TLandMark& LandMark)>
      DrawLandMark;
  // After the landmarks, before the highlighted one.
  std::function<void(Zop_platform::TCanvas& Canvas)> DataRendered;
};

// What a render makes. View: the control's own view of Width x Height on
// a canvas at least that large - the background drawn as a rectangle in
// the background colour (the part the image surely covers left out), the
// empty-map message, the scaled copy of the image, the frame. Copy: a
// window of the map for another bitmap, which may hold only part of the
// view (TRenderView::Origin) - the background filled, the image stretched
// from the full-resolution pixels, no message and no frame.
enum class TRenderPurpose : uint8_t { View, Copy };

// Which way the landmark layer works. Fast: positions kept between
// renders, only the landmarks in the view placed, symbols stamped in bulk
// (the grid, the place kernels, the stamps and the tiles). General: the
// layer's rule as written, landmark by landmark - every position
// converted, counted and drawn line by line. Both give the same pixels and
// take the same random decisions; the general way is there for checking
// the fast one and for tracing a picture by hand.
enum class TLandMarkPath : uint8_t { Fast, General };

struct TSceneImage {
  // The canvas of the full-resolution map image (the stretch copies read
  // through a canvas; nothing draws on it). Null or an empty bitmap: no
  // pixels.
  Zop_platform::TCanvas* Source = nullptr;
  // The scaled copy kept for the image (View only); null: none kept.
  TMapImageCache* Cache = nullptr;
  // A map is shown. False: the empty view.
  bool InUse = false;
  // The levels of a large image, read below full resolution instead of
  // the image itself; null: none (the image or the scaled copy serve).
  Zop_platform::TImagePyramid* Pyramid = nullptr;
};

struct TSceneLandMarks {
  const TLandMarkList* List = nullptr;  // null: no landmarks
  // From this many landmarks on the layer thins out at random
  // (LMRandomDisplayThreshold).
  int32_t SampleLimit = 20000;
  // 1-based index of the highlighted landmark, 0 = none.
  int32_t Highlight = 0;
  // The positions and symbols kept between renders; null: the render
  // works them out afresh.
  TLandMarkLayer* Layer = nullptr;
  TLandMarkPath Path = TLandMarkPath::Fast;
  // Captions at their landmarks' own offsets, thinned out at random, or
  // decluttered by importance (captionlayer.h; no thinning).
  TCaptionLayoutSettings CaptionLayout;
};

struct TMapScene {
  TSceneImage Image;
  const TMapCalibration* Calibration = nullptr;  // null: uncalibrated (cmUndefined)
  const TMapStyle* Style = nullptr;              // null: the initial look
  TSceneLandMarks LandMarks;
  std::span<const Zop_zopbase::TColoredPoint> Trace;  // map-image pixels
  TRenderPurpose Purpose = TRenderPurpose::View;
  bool Hidden = false;  // the control is not visible (View)
  TRenderHooks Hooks;
};

// Draws `scene` as `view` shows it on `canvas` (see the layers above).
// Exceptions of the hooks propagate.
void RenderMap(const TMapScene& scene, const TRenderView& view, Zop_platform::TCanvas& canvas);

}  // namespace Zop_geomap
