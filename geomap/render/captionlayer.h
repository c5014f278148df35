// The decluttered captions of the landmark layer. Each landmark's symbol
// and caption are measured once per list (TextExtent per caption, the
// slow part with many landmarks), and laid out once per zoom: the layout
// is made in the frame of map-image pixels times the magnification, which
// a pan only shifts, so panning reuses it and keeps every caption where it
// was beside its symbol.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geomap/landmarks/captionlayout.h"
#include "geomap/landmarks/landmarklist.h"
#include "geomap/render/landmarkplaces.h"
#include "platform/graphics/canvas.h"

namespace Zop_geomap {

class TDeclutteredCaptions {
 public:
  // Lays out the landmarks of `places` (updated from `list`) of the
  // classes `visible` at magnification `magnify`, unless done for the same
  // already. Measures the captions with `canvas`, whose font it changes.
  void Update(const TLandMarkList& list, const TLandMarkPlaces& places, const TClassVisibility& visible,
              double magnify, const TCaptionLayoutSettings& settings, Zop_platform::TCanvas& canvas);

  // The placement of landmark i (0-based); nothing shown for one outside
  // the layout (not of a visible class, without a pixel, or added since).
  TCaptionPlacement Placement(size_t i) const { return i < FPlacements.size() ? FPlacements[i] : TCaptionPlacement{}; }
  // Where landmark i's caption goes (it has a candidate): its box relative
  // to the anchor, and how far that moves it from its own offset.
  TLayoutBox CaptionBox(size_t i) const;
  Zop_platform::TPoint Shift(size_t i) const;

  // The number of layouts made so far (a pan makes none).
  uint64_t Layouts() const { return FLayouts; }

 private:
  void Measure(const TLandMarkList& list, Zop_platform::TCanvas& canvas);

  // Per landmark, measured for FMeasured (a generation of the places).
  std::vector<TLayoutBox> FSymbolBoxes, FCaptionBoxes;
  uint64_t FMeasured = UINT64_MAX;
  // What the layout was made for.
  bool FLaidOut = false;
  uint64_t FLaidOutFor = 0;
  TClassVisibility FVisible{};
  double FMagnify = 0.0;
  TCaptionLayoutSettings FSettings;
  std::vector<TCaptionSite> FSites;
  std::vector<uint32_t> FLandMarkOfSite;
  std::vector<TCaptionPlacement> FSitePlacements, FPlacements;
  TCaptionLayouter FLayouter;
  uint64_t FLayouts = 0;
};

}  // namespace Zop_geomap
