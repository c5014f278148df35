// The landmark layer of the render: every landmark of a visible class as
// its symbol with its caption, thinned out at random when more landmarks
// lie in the view than the scene's sample limit; then Hooks.DataRendered
// and the highlighted landmark on top.
//
// The rule, landmark by landmark (the general way, TLandMarkPath::General):
//   1. g = 1; when the limit is below the number of landmarks, count those
//      of visible classes inside the quadrilateral of the view's corners
//      (ViewCorners, TMapQuadrilateral::Contains); a count above the limit
//      gives g = limit / count.
//   2. For each landmark in list order of a visible class for which
//      BRandom(g) is true and whose position has a map-image pixel: its
//      anchor (TRenderView::CanvasPixelOfMap); Hooks.DrawLandMark; unless
//      handled, when the anchor lies in 1 <= x < Width, 1 <= y < Height of
//      the view, its symbol (DrawLandMarkSymbolOnCanvas) and its caption.
//   3. Hooks.DataRendered; the highlighted landmark (no caption, no
//      thinning) in the highlight colours, after Hooks.DrawLandMark.
// The fast way (TLandMarkPath::Fast) gives the same pixels and takes the
// same random decisions: the positions are kept between renders
// (landmarkplaces.h), the count comes from a grid of them
// (landmarkgrid.h), the loops over all of them run in vector steps
// (placekernels.h), the thinning draws its decisions in one series, and
// the symbols are stamped (symbolstamps.h; stampkernels.h, tilekernels.h).
// With a DrawLandMark hook every sampled landmark is placed and drawn in
// order, its symbol stamped one by one.
//
// Where things go: a new symbol kind is drawn by DrawLandMarkSymbolOnCanvas
// (geomap/landmarks/symbols.cpp), which the general way calls and the
// stamps copy (a kind the stamps cannot stand for is refused there and
// drawn line by line); a new landmark decoration (beside symbol and
// caption) goes into DrawShown of landmarklayer.cpp, which both ways call
// for every landmark they show.
#pragma once

#include <cstdint>
#include <vector>

#include "geomap/calibration/calibration.h"
#include "geomap/landmarks/landmarklist.h"
#include "geomap/render/captionlayer.h"
#include "geomap/render/landmarkplaces.h"
#include "geomap/render/mapscene.h"
#include "geomap/render/mapstyle.h"
#include "geomap/render/renderview.h"
#include "geomap/render/symbolstamps.h"
#include "platform/graphics/canvas.h"

namespace Zop_geomap {

// Draws the landmark layer of `scene` in `view` (its List, SampleLimit,
// Highlight, Path and Hooks) under `calib`, with the highlight colours of
// `style`. The canvas's font is left as it was. Works with the scene's
// layer when it has one, else with a fresh one.
void DrawLandMarkLayer(Zop_platform::TCanvas& canvas, const TRenderView& view, const TMapScene& scene,
                       const TMapCalibration& calib, const TMapStyle& style);

// Step 1 of the rule: the probability g with which a landmark of a visible
// class is drawn.
double PlainSampleRatio(const TLandMarkList& list, const TMapCalibration& calib, const TRenderView& view,
                        int32_t limit);

// What the fast way keeps between renders: the landmarks' places and the
// symbols' stamps.
class TLandMarkLayer {
 public:
  void Draw(Zop_platform::TCanvas& canvas, const TRenderView& view, const TMapScene& scene,
            const TMapCalibration& calib, const TMapStyle& style);

  // The captions the last Draw drew, in drawing order, with their boxes in
  // the pixels of the canvas drawn on.
  const std::vector<TPlacedCaption>& PlacedCaptions() const { return FPlacedCaptions; }
  // The number of decluttered layouts made so far (a pan makes none).
  uint64_t CaptionLayouts() const { return FCaptions.Layouts(); }

 private:
  // Every sampled landmark in list order, with the hook raised (step 2).
  void DrawInOrder(Zop_platform::TCanvas& canvas, const TRenderView& view, const TLandMarkList& list,
                   const TMapCalibration& calib, double ratio, const TRenderHooks& hooks, bool general);
  // Decluttered, without a hook: the symbols of the landmarks the layout
  // shows in the view, then the captions it placed.
  void DrawDecluttered(Zop_platform::TCanvas& canvas, const TRenderView& view, const TLandMarkList& list,
                       bool general);
  // Without a hook: only those in the view, placed and stamped in bulk.
  void DrawChosen(Zop_platform::TCanvas& canvas, const TRenderView& view, const TLandMarkList& list,
                  const TLandMarkSample& sample);
  // The symbol and caption of landmark `index` (0-based) at its anchor;
  // decluttered, the caption where the layout put it, if it fits the view.
  void DrawShown(Zop_platform::TCanvas& canvas, const TRenderView& view, Zop_platform::TPoint anchor,
                 const TLandMark& lm, size_t index, bool general);
  // Draws a decluttered caption of landmark `index` at `anchor` when its
  // place lies wholly in the view: the layout is that of the whole map,
  // and a caption cut by the view's edge might meet what lies beyond it.
  void DrawPlacedCaption(Zop_platform::TCanvas& canvas, const TRenderView& view, Zop_platform::TPoint anchor,
                         const TLandMark& lm, size_t index);

  // Where the landmarks lie on the map image.
  TLandMarkPlaces FPlaces;
  // The symbols drawn once and copied where they appear again.
  TSymbolStamps FStamps;
  // The landmarks a render shows (their symbols and list indices), kept
  // so that no render allocates them anew.
  std::vector<TPlacedSymbol> FShownSymbols;
  std::vector<uint32_t> FShownIndices;
  // The decluttered layout, and the captions the last render drew.
  TDeclutteredCaptions FCaptions;
  bool FDeclutter = false;  // the render under way declutters
  std::vector<TPlacedCaption> FPlacedCaptions;
};

}  // namespace Zop_geomap
