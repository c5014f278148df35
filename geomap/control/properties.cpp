// Property setters of the map control: each stores its value (clamped or
// ignored where the value is out of range; setters never raise) and paints
// when the picture changes.
#include <algorithm>
#include <cmath>

#include "geomap/control/erevuv.h"

namespace Zop_geomap {

void DEreVuv::SetAllowPan(bool Value) { FMouse.FMouseAction = Value ? Zop_zopbase::maPan : Zop_zopbase::maNone; }

void DEreVuv::SetAntiAlias(bool Value) {
  FStyle.FAntiAlias = Value;
  Paint();
}

void DEreVuv::SetCacheMagLimit(double Value) {
  if (std::isnan(Value)) return;
  FImage.FCache.FCacheMagLimit = std::clamp(Value, 0.0, MaxCacheMagLimit);
  // The limit matters only where the cache may serve.
  if (FView.FMagnify < MaxCacheMagLimit) Paint();
}

void DEreVuv::SetColorBackGnd(TColor Value) {
  FStyle.FColorBakGnd = Value;
  Paint();
}

void DEreVuv::SetColorGraticule(TColor Value) {
  FStyle.FColorGratLine = Value;
  Paint();
}

void DEreVuv::SetColorCalibPoints(TColor Value) {
  FStyle.FColorGratPoints = Value;
  Paint();
}

void DEreVuv::SetColorFrame(TColor Value) {
  FStyle.FFrameColor = Value;
  Paint();
}

void DEreVuv::SetConfinePanToMapImage(bool Value) {
  FView.FConfinePan = Value;
  if (Value) PanMapToFillWindow();
}

void DEreVuv::SetEmptyMsg(const std::string& Value) {
  FStyle.FEmptyMsg = Value;
  Paint();
}

void DEreVuv::SetFrameStyle(Zop_zopbase::TFrameStyle Value) {
  if (Value == FStyle.FFrameStyle) return;
  FStyle.FFrameStyle = Value;
  Paint();
}

void DEreVuv::SetGratLineDist(double Value) {
  if (std::isnan(Value)) return;
  FStyle.FGratLineDist = std::clamp(Value, 0.0, MaxGratLineDist);
  Paint();
}

void DEreVuv::SetUTMGridDist(int32_t Value) {
  FStyle.FUTMGridDist = std::clamp(Value, 0, MaxUTMGridDist);
  Paint();
}

void DEreVuv::SetShowGraticule(TShowGrat Value) {
  if (Value == FStyle.FShowGrat) return;
  FStyle.FShowGrat = Value;
  Paint();
}

void DEreVuv::SetLMRandomDisplayThreshold(int32_t Value) {
  if (Value <= MinLMRandSampleLimit || Value == FLMStore.FLMRandSampleLimit) return;
  FLMStore.FLMRandSampleLimit = Value;
  Paint();
}

void DEreVuv::SetSuppressPaint(bool Value) {
  if (Value == FSuppressPaint) return;
  FSuppressPaint = Value;
  if (!Value) Paint();
}

void DEreVuv::SetHighLightLandMark(int32_t Value) {
  if (Value < 0 || Value > FLMStore.FNumLandMarks) Value = 0;
  if (Value == FLMStore.FHighLM) return;
  FLMStore.FHighLM = Value;
  Paint();
}

void DEreVuv::SetHighLightProperties(TColor ColorFG, TColor ColorBG, bool Transparent) {
  FStyle.FHighLMColFG = ColorFG;
  FStyle.FHighLMColBG = ColorBG;
  FStyle.FHighLMTrans = Transparent;
  Paint();
}

void DEreVuv::SetTopLeft(const TPoint& Value) {
  FView.FTopLeft = Value;
  Paint();
}

void DEreVuv::SetMagnification(double Value) {
  // A magnification must stay positive and finite: every view computation
  // divides by it.
  if (!(Value > 0.0) || !std::isfinite(Value)) return;
  FView.FMagnify = Value;
  Paint();
}

}  // namespace Zop_geomap
