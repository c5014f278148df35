// The map control's calibration: state changes, refits and the geographic
// queries of the last click. The calibration logic itself is
// TMapCalibration; the control adds the image size it works with and the
// repaint after a change.
#include "geomap/control/erevuv.h"

namespace Zop_geomap {

void DEreVuv::ClearCalibData() {
  FCalib.ClearCalibData();
  Paint();
}

void DEreVuv::SetCalibModel(TCalibModel Value) {
  FCalib.StoreCalibModel(Value);
  RecalcCalibration();
}

void DEreVuv::RecalcCalibration() {
  FCalib.RecalcGratMat();
  FitCalibModel();
  CalcExtentsAndResolution();
  Paint();
}

void DEreVuv::FitCalibModel() {
  UseImageSize();
  FCalib.FitCalibModel();
}

void DEreVuv::CalcConicCalibration() {
  UseImageSize();
  FCalib.CalcConicCalibration();
}

void DEreVuv::CalcExtentsAndResolution() {
  UseImageSize();
  FCalib.CalcExtentsAndResolution();
}

double TMapControlState::LastClickLatitude() const {
  bool valid = false;
  const double lat = FCalib.CalcLatitude(LastClickPosX(), LastClickPosY(), valid);
  return valid ? lat : 0.0;
}

double TMapControlState::LastClickLongitude() const {
  bool valid = false;
  const double lon = FCalib.CalcLongitude(LastClickPosX(), LastClickPosY(), valid);
  return valid ? lon : 0.0;
}

}  // namespace Zop_geomap
