// Calibration state, the refit sequence, the derived corners and resolution,
// and the point-in-map test.
#include "geomap/calibration/calibration.h"

#include <algorithm>

#include "support/math2.h"

namespace Zop_geomap {

namespace {

// The sphere on which the resolution is measured, and its circumference.
constexpr double kResolutionSphereRadius = 6378000.0;
// 2π times the radius above: 2π · 6378000 ≈ 40074155.89 m.
constexpr double kResolutionSphereCircumference = 40074155.889191404;

}  // namespace

TMapCalibration::TMapCalibration() { ResetGratMat(); }

void TMapCalibration::ResetGratMat() {
  // The revision moves here as well, so every caller that resets the matrix (the constructor,
  // ClearCalibData) leaves a new revision.
  FRevision.Move();
  // Five columns, one per TGratMatColumn entry (gmcKind through gmcC).
  FGratMat.Resize(5, 1);
  FGratMat.Fill(0.0);
  // With no row marked as fitted, GratLineFitted is false everywhere, so the graticule is unusable
  // until RecalcGratMat fits lines again.
  FGratFitted = {};
}

void TMapCalibration::SetCalibModel(TCalibModel model) {
  FCalibModel = model;
  // The revision moves at the end of the refit, in CalcExtentsAndResolution.
  RecalcCalibration();
}

void TMapCalibration::ClearCalibData() {
  FRevision.Move();
  FCalibData.NumCalLines = 0;
  // Every line up to the capacity is emptied, not only the first NumCalLines, so a later raise of
  // NumCalLines finds lines without points.
  for (TCalibLine& line : FCalibData.CalLines.Items) line.NumPoints = 0;
  FCalibData.Corners = {};
  FCalibData.Resolution = 0.0;
  FCalibData.UTMZone = -1;
  FCalibData.UTMSouth = false;
  FCalibData.Ellipsoid = Zop_geobasics::gelWGS84;
  ResetGratMat();
  FCalibData.CalQuads = {};
  FCalibData.NumCalQuads = 0;
  FEquRectSPPL = {};
  FEquRectPLSP = {};
  FCalParsPLSP = {};
  FCalParsSPPL = {};
}

void TMapCalibration::SetUTMZone(int32_t zone) {
  FRevision.Move();
  // The revision moves even when the zone is rejected.
  if (zone >= 1 && zone <= 60) FCalibData.UTMZone = zone;
}

Zop_geobasics::THemisphere TMapCalibration::GetUTMHemisphere() const {
  return FCalibData.UTMSouth ? Zop_geobasics::hemiSouth : Zop_geobasics::hemiNorth;
}

void TMapCalibration::SetUTMHemisphere(Zop_geobasics::THemisphere hemisphere) {
  FRevision.Move();
  FCalibData.UTMSouth = hemisphere == Zop_geobasics::hemiSouth;
}

void TMapCalibration::SetMapImageSize(int32_t width, int32_t height) {
  FRevision.Move();
  // For example, a width of -5 is stored as 0.
  FMapImgWidth = std::max(width, 0);
  FMapImgHeight = std::max(height, 0);
}

void TMapCalibration::RecalcCalibration() {
  // Its result is ignored: the refit and the extents run even when the graticule is unusable.
  RecalcGratMat();
  Refit();
}

void TMapCalibration::Refit() {
  FitCalibModel();
  CalcExtentsAndResolution();
}

void TMapCalibration::FitCalibModel() {
  switch (FCalibModel) {
    case cmBiquadraticPn: CalcBiquadraticCalibration(); break;
    case cmConicConformal: CalcConicCalibration(); break;
    case cmMillerCylindrical: CalcMillerCylCalibration(); break;
    case cmEquiRect:
    case cmUTM: CalcEquiRectCalibration(); break;
    default: break;  // cmParabolicIp is fitted by RecalcGratMat; cmUndefined has nothing
  }
}

void TMapCalibration::CalcExtentsAndResolution() {
  FRevision.Move();
  const int32_t w = FMapImgWidth, h = FMapImgHeight;
  const auto position = [this](int32_t x, int32_t y) {
    bool valid = false;
    TCoords c;
    // Validity is discarded, so a corner the model cannot place stays at (0, 0).
    c.Latit = CalcLatitude(x, y, valid);
    c.Longit = CalcLongitude(x, y, valid);
    return c;
  };
  TCornerArray& corners = FCalibData.Corners;
  corners[gcoTopLeft] = position(0, 0);
  // The far corners use w and h, one past the last pixel column and row.
  corners[gcoBottomLeft] = position(0, h);
  corners[gcoBottomRight] = position(w, h);
  corners[gcoTopRight] = position(w, 0);

  if (w < 1) {
    FCalibData.Resolution = 0.0;
    return;
  }
  // Integer halving: for h = 101 the middle row is 50.
  const TCoords left = position(0, h / 2), right = position(w, h / 2);
  double d = Zop_math2::SphereGreatCircleDist(kResolutionSphereRadius, left.Latit, left.Longit, right.Latit,
                                               right.Longit);
  // The great-circle distance takes the short way; a row spanning more than
  // half the globe goes the long way round.
  const double span = right.Longit - left.Longit;
  // On the equator, with left at 0° and right at 200°: the short way is 160° ≈ 17.81e6 m, so d
  // becomes 40.07e6 − 17.81e6 ≈ 22.26e6 m. A span of 400° gives the 40° short way plus one
  // circumference.
  if (span > 360.0)
    d += kResolutionSphereCircumference;
  else if (span > 180.0)
    d = kResolutionSphereCircumference - d;
  // For example, 22.26e6 m over w = 2000 gives about 11132 m per pixel.
  FCalibData.Resolution = d / w;
}

bool TMapCalibration::IsPositionWithinMap(double lat, double lon) const {
  return PositionInMap(lat, lon, FCalibData.Corners);
}

}  // namespace Zop_geomap
