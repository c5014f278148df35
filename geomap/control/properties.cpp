// Property setters of the map control: each stores its value (clamped or
// ignored where the value is out of range; setters never raise) and paints
// when the picture changes.
#include <algorithm>
#include <cmath>

#include "geomap/control/erevuv.h"

namespace Zop_geomap {

// Panning is the only mode this setter selects. True replaces any other mouse mode with panning,
// and false leaves no mouse action at all.
void TMapControlState::SetAllowPan(bool Value) { FMouse.FMouseAction = Value ? Zop_zopbase::maPan : Zop_zopbase::maNone; }

void TMapControlState::SetAntiAlias(bool Value) {
  FStyle.FAntiAlias = Value;
  Paint();
}

void TMapControlState::SetCacheMagLimit(double Value) {
  if (std::isnan(Value)) return;
  // NaN is dropped first because std::clamp would pass it through unchanged. A value above
  // MaxCacheMagLimit is stored as MaxCacheMagLimit.
  FImage.FCache.FCacheMagLimit = std::clamp(Value, 0.0, MaxCacheMagLimit);
  // The limit matters only where the cache may serve.
  if (FView.FMagnify < MaxCacheMagLimit) Paint();
}

void TMapControlState::SetColorBackGnd(TColor Value) {
  FStyle.FColorBakGnd = Value;
  Paint();
}

void TMapControlState::SetColorGraticule(TColor Value) {
  FStyle.FColorGratLine = Value;
  Paint();
}

void TMapControlState::SetColorCalibPoints(TColor Value) {
  FStyle.FColorGratPoints = Value;
  Paint();
}

void TMapControlState::SetColorFrame(TColor Value) {
  FStyle.FFrameColor = Value;
  Paint();
}

void TMapControlState::SetConfinePanToMapImage(bool Value) {
  FView.FConfinePan = Value;
  // Turning confinement on moves the view back onto the image at once. Turning it off moves
  // nothing, and this setter does not paint by itself.
  if (Value) PanMapToFillWindow();
}

void TMapControlState::SetEmptyMsg(const std::string& Value) {
  FStyle.FEmptyMsg = Value;
  Paint();
}

void TMapControlState::SetFrameStyle(Zop_zopbase::TFrameStyle Value) {
  // Setting the current style again returns without a paint.
  if (Value == FStyle.FFrameStyle) return;
  FStyle.FFrameStyle = Value;
  Paint();
}

void TMapControlState::SetGratLineDist(double Value) {
  if (std::isnan(Value)) return;
  FStyle.FGratLineDist = std::clamp(Value, 0.0, MaxGratLineDist);
  Paint();
}

void TMapControlState::SetGraticuleLabels(bool Value) {
  if (Value == FStyle.FGratLabels) return;
  FStyle.FGratLabels = Value;
  Paint();
}

void TMapControlState::SetUTMGridDist(int32_t Value) {
  // An integer clamp needs no NaN check: -5 becomes 0.
  FStyle.FUTMGridDist = std::clamp(Value, 0, MaxUTMGridDist);
  Paint();
}

void TMapControlState::SetShowGraticule(TShowGrat Value) {
  if (Value == FStyle.FShowGrat) return;
  FStyle.FShowGrat = Value;
  Paint();
}

void TMapControlState::SetLMRandomDisplayThreshold(int32_t Value) {
  // Values at or below MinLMRandSampleLimit are ignored rather than clamped, so the threshold
  // always stays above that minimum.
  if (Value <= MinLMRandSampleLimit || Value == FLMStore.FLMRandSampleLimit) return;
  FLMStore.FLMRandSampleLimit = Value;
  Paint();
}

void TMapControlState::SetLMCaptionLayout(TCaptionLayoutMode Value) {
  // Only modes that compare at or below clmDeclutter are accepted; anything else leaves the layout
  // as it was.
  if (Value == FLMStore.FCaptionLayout.Mode || Value > clmDeclutter) return;
  FLMStore.FCaptionLayout.Mode = Value;
  Paint();
}

void TMapControlState::SetLMClassOrder(std::span<const uint8_t> Value) {
  // Always repaints, even when the new order yields the same importance.
  FLMStore.FCaptionLayout.Importance = ClassImportanceOfOrder(Value);
  Paint();
}

void TMapControlState::SetLMUncaptionedSymbols(bool Value) {
  if (Value == FLMStore.FCaptionLayout.UncaptionedSymbols) return;
  FLMStore.FCaptionLayout.UncaptionedSymbols = Value;
  Paint();
}

void TMapControlState::SetSuppressPaint(bool Value) {
  if (Value == FSuppressPaint) return;
  FSuppressPaint = Value;
  // Lifting the suspension paints once, which is how a TPaintBatch ends; turning it on paints
  // nothing.
  if (!Value) Paint();
}

void TMapControlState::SetHighLightLandMark(int32_t Value) {
  const int32_t before = FLMStore.HighLightLandMark();
  FLMStore.SetHighLightLandMark(Value);  // an index outside the list becomes 0
  // Paints only when the effective index changes, so an out-of-range value that lands on an index
  // already at 0 costs no paint.
  if (FLMStore.HighLightLandMark() != before) Paint();
}

void TMapControlState::SetHighLightProperties(TColor ColorFG, TColor ColorBG, bool Transparent) {
  FStyle.FHighLMColFG = ColorFG;
  FStyle.FHighLMColBG = ColorBG;
  FStyle.FHighLMTrans = Transparent;
  Paint();
}

void TMapControlState::SetTopLeft(const TPoint& Value) {
  FView.FTopLeft = Value;
  Paint();
}

void TMapControlState::SetMagnification(double Value) {
  // A magnification must stay positive and finite: every view computation
  // divides by it.
  if (!(Value > 0.0) || !std::isfinite(Value)) return;
  FView.FMagnify = Value;
  Paint();
}

}  // namespace Zop_geomap
