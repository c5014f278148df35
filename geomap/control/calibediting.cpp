// Calibration editing on the map control: the editing functions of
// calibedit.h on the control's calibration and undo state, refitted for the
// current image and repainted.
#include "geomap/calibration/calibedit.h"
#include "geomap/control/erevuv.h"

namespace Zop_geomap {

// The image size goes to the calibration before the edit, so the refit inside the edit uses the
// current image. Paint runs whether or not the point was stored; an edit that raises skips it.
bool DEreVuv::AddCalibPoint(TGratLineKind GratLineKind, double LineValue, int32_t PixPosX, int32_t PixPosY) {
  UseImageSize();
  const bool stored = Zop_geomap::AddCalibPoint(FCalib, GratLineKind, LineValue, PixPosX, PixPosY, Name());
  Paint();
  return stored;
}

bool DEreVuv::AddCalibPoint(double Latit, double Longit, int32_t PixPosX, int32_t PixPosY) {
  UseImageSize();
  const bool stored = Zop_geomap::AddCalibPoint(FCalib, Latit, Longit, PixPosX, PixPosY, Name());
  Paint();
  return stored;
}

bool DEreVuv::AddCalibPoint(double Northing, double Easting, int32_t Zone, Zop_geobasics::THemisphere Hemisphere,
                            int32_t PixPosX, int32_t PixPosY) {
  UseImageSize();
  const bool stored =
      Zop_geomap::AddCalibPoint(FCalib, Northing, Easting, Zone, Hemisphere, PixPosX, PixPosY, Name());
  Paint();
  return stored;
}

bool DEreVuv::RemoveCalibPoint(TGratLineKind GratLineKind, double LineValue, int32_t PixPosX, int32_t PixPosY) {
  UseImageSize();
  const bool removed = Zop_geomap::RemoveCalibPoint(FCalib, GratLineKind, LineValue, PixPosX, PixPosY, Name());
  Paint();
  return removed;
}

// Unlike the other edits, this one passes the undo state, so the removed point can later be
// brought back by RestoreLastDeletedCalPoint.
bool DEreVuv::RemoveCalibPoint(int32_t PixPosX, int32_t PixPosY) {
  UseImageSize();
  const bool removed = Zop_geomap::RemoveCalibPoint(FCalib, FCalibHistory.FUndo, PixPosX, PixPosY);
  Paint();
  return removed;
}

// The check comes first, so with nothing to restore the image size is not set, nothing is refitted
// and nothing is painted.
void DEreVuv::RestoreLastDeletedCalPoint() {
  if (!Zop_geomap::HasRestorableCalPoint(FCalib, FCalibHistory.FUndo)) return;
  UseImageSize();
  Zop_geomap::RestoreLastDeletedCalPoint(FCalib, FCalibHistory.FUndo, Name());
  Paint();
}

// Reads the calibration as last fitted, without setting the image size or painting.
void DEreVuv::CalibQuality(double& QualX, double& QualY) const { Zop_geomap::CalibQuality(FCalib, QualX, QualY); }

}  // namespace Zop_geomap
