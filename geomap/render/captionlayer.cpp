// The decluttered captions of the landmark layer, measured and laid out.
#include "geomap/render/captionlayer.h"

#include <algorithm>
#include <span>
#include <string>

#include "geomap/landmarks/landmarkboxes.h"

namespace Zop_geomap {

// FCaptionBoxes is reset to empty boxes for every entry, so an entry without text keeps an empty
// box; FSymbolBoxes is only resized because the loop overwrites each of its entries.
void TDeclutteredCaptions::Measure(const TLandMarkList& list, Zop_platform::TCanvas& canvas) {
  const std::span<const TLandMark> entries = list.Entries();
  const size_t n = entries.size();
  FSymbolBoxes.resize(n);
  FCaptionBoxes.assign(n, TLayoutBox{});
  Zop_platform::TFont& font = canvas.Font();
  for (size_t i = 0; i < n; ++i) {
    const TLandMark& lm = entries[i];
    FSymbolBoxes[i] = SymbolBox(lm.SymbolProps);
    const TLMTextProperties& caption = lm.Caption;
    // A caption without text skips the font changes and TextExtent, and keeps its empty box.
    if (caption.Text.Empty()) continue;
    // Most captions of a list share their font: it is set only when it
    // differs. The measure of a text does not depend on its direction.
    if (font.Size() != caption.Size) font.SetSize(caption.Size);
    if (font.Style() != caption.FontStyles) font.SetStyle(caption.FontStyles);
    if (font.Name() != caption.FontName) font.SetName(caption.FontName);
    // TextExtent gives the width in X and the height in Y; only the Box of the resulting geometry
    // is kept.
    const Zop_platform::TPoint size = canvas.TextExtent(caption.Text.Str());
    FCaptionBoxes[i] = CaptionGeometry(caption, size.X, size.Y).Box;
  }
}

void TDeclutteredCaptions::Update(const TLandMarkList& list, const TLandMarkPlaces& places,
                                  const TClassVisibility& visible, double magnify,
                                  const TCaptionLayoutSettings& settings, Zop_platform::TCanvas& canvas) {
  const uint64_t generation = places.Generation();
  // Measuring follows the places' generation: a new generation re-measures everything and clears
  // FLaidOut, so that the layout below is made again.
  if (FMeasured != generation) {
    Measure(list, canvas);
    FMeasured = generation;
    FLaidOut = false;
  }
  // The layout is reused only when every input matches the one recorded; the view's top-left is
  // not an input, so moving the view alone makes no new layout.
  if (FLaidOut && FLaidOutFor == generation && FVisible == visible && FMagnify == magnify && FSettings == settings)
    return;
  const size_t n = FSymbolBoxes.size();
  FSites.clear();
  FLandMarkOfSite.clear();
  const std::span<const int32_t> xs = places.PixelsX(), ys = places.PixelsY();
  const std::span<const uint8_t> classes = places.Classes();
  // The loop stops at the shorter of the measured boxes and the places' pixels, so that neither is
  // indexed past its end.
  for (size_t i = 0; i < n && i < xs.size(); ++i) {
    if (!visible[classes[i]] || !places.Valid(i)) continue;
    TCaptionSite s;
    // Sites are in map-image pixels times the magnification; for example, pixel 120 at magnify 0.5
    // gives 60.
    s.X = xs[i] * magnify;
    s.Y = ys[i] * magnify;
    s.Symbol = FSymbolBoxes[i];
    s.Caption = FCaptionBoxes[i];
    s.Class = classes[i];
    FSites.push_back(s);
    // Hidden and invalid landmarks are skipped, so site k maps back to its landmark through this
    // index.
    FLandMarkOfSite.push_back(static_cast<uint32_t>(i));
  }
  TCaptionLayoutOptions options;
  options.Importance = settings.Importance;
  options.UncaptionedSymbols = settings.UncaptionedSymbols;
  FLayouter.Layout(FSites, options, FSitePlacements);
  // Landmarks that have no site keep a default placement.
  FPlacements.assign(n, TCaptionPlacement{});
  for (size_t k = 0; k < FSites.size(); ++k) FPlacements[FLandMarkOfSite[k]] = FSitePlacements[k];
  FLaidOut = true;
  FLaidOutFor = generation;
  FVisible = visible;
  FMagnify = magnify;
  FSettings = settings;
  ++FLayouts;
}

TLayoutBox TDeclutteredCaptions::CaptionBox(size_t i) const {
  const TCaptionPlacement p = Placement(i);
  if (p.Candidate == NoCandidate) return {};
  return CandidateBox(FCaptionBoxes[i], FSymbolBoxes[i], p.Candidate);
}

Zop_platform::TPoint TDeclutteredCaptions::Shift(size_t i) const {
  const TLayoutBox at = CaptionBox(i);
  // No caption box means no shift; otherwise the shift is the placed box's top-left corner minus
  // the measured box's.
  if (at.Empty()) return {0, 0};
  return {at.X0 - FCaptionBoxes[i].X0, at.Y0 - FCaptionBoxes[i].Y0};
}

}  // namespace Zop_geomap
