// Property setters of the map control: each stores its value (clamped or
// ignored where the value is out of range; setters never raise) and paints
// when the picture changes.
#include <algorithm>
#include <cmath>

#include "geomap/control/erevuv.h"

namespace Zop_geomap {

void DEreVuv::SetAllowPan(bool Value) { FMouseAction = Value ? Zop_zopbase::maPan : Zop_zopbase::maNone; }

void DEreVuv::SetAntiAlias(bool Value) {
  FAntiAlias = Value;
  Paint();
}

void DEreVuv::SetCacheMagLimit(double Value) {
  if (std::isnan(Value)) return;
  FCacheMagLimit = std::clamp(Value, 0.0, MaxCacheMagLimit);
  // The limit matters only where the cache may serve.
  if (FMagnify < MaxCacheMagLimit) Paint();
}

void DEreVuv::SetColorBackGnd(TColor Value) {
  FColorBakGnd = Value;
  Paint();
}

void DEreVuv::SetColorGraticule(TColor Value) {
  FColorGratLine = Value;
  Paint();
}

void DEreVuv::SetColorCalibPoints(TColor Value) {
  FColorGratPoints = Value;
  Paint();
}

void DEreVuv::SetColorFrame(TColor Value) {
  FFrameColor = Value;
  Paint();
}

void DEreVuv::SetConfinePanToMapImage(bool Value) {
  FConfinePan = Value;
  if (Value) PanMapToFillWindow();
}

void DEreVuv::SetEmptyMsg(const std::string& Value) {
  FEmptyMsg = Value;
  Paint();
}

void DEreVuv::SetFrameStyle(Zop_zopbase::TFrameStyle Value) {
  if (Value == FFrameStyle) return;
  FFrameStyle = Value;
  Paint();
}

void DEreVuv::SetGratLineDist(double Value) {
  if (std::isnan(Value)) return;
  FGratLineDist = std::clamp(Value, 0.0, MaxGratLineDist);
  Paint();
}

void DEreVuv::SetUTMGridDist(int32_t Value) {
  FUTMGridDist = std::clamp(Value, 0, MaxUTMGridDist);
  Paint();
}

void DEreVuv::SetShowGraticule(TShowGrat Value) {
  if (Value == FShowGrat) return;
  FShowGrat = Value;
  Paint();
}

void DEreVuv::SetLMRandomDisplayThreshold(int32_t Value) {
  if (Value <= MinLMRandSampleLimit || Value == FLMRandSampleLimit) return;
  FLMRandSampleLimit = Value;
  Paint();
}

void DEreVuv::SetSuppressPaint(bool Value) {
  if (Value == FSuppressPaint) return;
  FSuppressPaint = Value;
  if (!Value) Paint();
}

void DEreVuv::SetHighLightLandMark(int32_t Value) {
  if (Value < 0 || Value > FNumLandMarks) Value = 0;
  if (Value == FHighLM) return;
  FHighLM = Value;
  Paint();
}

void DEreVuv::SetHighLightProperties(TColor ColorFG, TColor ColorBG, bool Transparent) {
  FHighLMColFG = ColorFG;
  FHighLMColBG = ColorBG;
  FHighLMTrans = Transparent;
  Paint();
}

void DEreVuv::SetTopLeft(const TPoint& Value) {
  FTopLeft = Value;
  Paint();
}

void DEreVuv::SetMagnification(double Value) {
  // A magnification must stay positive and finite: every view computation
  // divides by it.
  if (!(Value > 0.0) || !std::isfinite(Value)) return;
  FMagnify = Value;
  Paint();
}

}  // namespace Zop_geomap
