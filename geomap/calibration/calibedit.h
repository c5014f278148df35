// Editing a calibration point by point: adding and removing graticule
// points (cmParabolicIp), geographic points (cmBiquadraticPn to cmEquiRect)
// and UTM points (cmUTM), a one-step undo of a removal, and the quality of
// the fit at the calibration points.
//
// Every edit ends in a refit (RecalcGratMat where graticule lines are
// involved, then the model fit and CalcExtentsAndResolution), so the
// transforms always reflect the current points; the map control adds its
// repaint. Lines are identified by their kind and their exact value. A
// removal keeps the arrays dense by moving the last entry into the freed
// slot, so the order of points and lines is not preserved.
//
// Errors are raised as EZOPGeoMapError with the message of the component
// `componentName`: Component "NAME": text.
#pragma once

#include <cstdint>
#include <string>

#include "geobasics/ellipsoids.h"
#include "geomap/calibration/calibrecords.h"

namespace Zop_geomap {

class TMapCalibration;

// The last removed point of each kind of input, restorable once.
struct TCalibUndo {
  TCalQuad BiQuadOops;           // the last calibration point removed by RemoveCalibPoint(x, y)
  TCalibLine ParaIpOops;         // kind and value of the line of the last removed graticule point,
                                 // with that point as its first point
  bool RestoreBiQuadOK = false;  // BiQuadOops may be restored
  bool RestoreParaIpOK = false;  // ParaIpOops may be restored
  friend bool operator==(const TCalibUndo&, const TCalibUndo&) = default;
};

// Adds the point (x, y) to the graticule line of this kind and exact value,
// creating the line when there is none and fewer than 25 exist. False when
// nothing was stored: 25 lines and none fits, the line already has 10
// points, or a line value that is not finite. Refits in every case.
// Raises "current calibration model does not support this version of
// AddCalibPoint" unless the model is cmParabolicIp.
bool AddCalibPoint(TMapCalibration& calib, TGratLineKind gratLineKind, double lineValue, int32_t pixPosX,
                   int32_t pixPosY, const std::string& componentName);

// Appends a geographic calibration point (degrees) and refits. False, with
// nothing refitted, when 200 points exist or a coordinate is not finite.
// Allowed in cmBiquadraticPn, cmConicConformal, cmMillerCylindrical and
// cmEquiRect; otherwise the AddCalibPoint message is raised.
bool AddCalibPoint(TMapCalibration& calib, double latit, double longit, int32_t pixPosX, int32_t pixPosY,
                   const std::string& componentName);

// Appends a UTM calibration point (metres) and refits; false as above. The
// zone and hemisphere must be those of the calibration (set through
// SetUTMZone and SetUTMHemisphere before the first point), otherwise "UTM
// zone parameter changed" is raised. Only in cmUTM; otherwise the
// AddCalibPoint message.
bool AddCalibPoint(TMapCalibration& calib, double northing, double easting, int32_t zone,
                   Zop_geobasics::THemisphere hemisphere, int32_t pixPosX, int32_t pixPosY,
                   const std::string& componentName);

// Removes the first point at exactly (x, y) from the line of this kind and
// value; a line left without points is removed (the last line takes its
// number). True when a point was removed. The undo state is not touched.
// Refits in every case. Raises "current calibration model does not support
// this version of RemoveCalibPoint" unless the model is cmParabolicIp.
bool RemoveCalibPoint(TMapCalibration& calib, TGratLineKind gratLineKind, double lineValue, int32_t pixPosX,
                      int32_t pixPosY, const std::string& componentName);

// Removes the point nearest to (x, y), without a distance limit (the first
// of equally near points): a graticule point in cmParabolicIp, a
// calibration point in cmBiquadraticPn to cmUTM, nothing in cmUndefined.
// The removed point is kept in `undo` for RestoreLastDeletedCalPoint. True
// when a point was removed. Refits in every case.
bool RemoveCalibPoint(TMapCalibration& calib, TCalibUndo& undo, int32_t pixPosX, int32_t pixPosY);

// Adds the last removed point of the current model's kind again, at the
// end: a graticule point in cmParabolicIp, a geographic point in
// cmBiquadraticPn to cmEquiRect, and in cmUTM the saved point as it was
// stored (northing and easting, in the calibration's zone), then refits.
// The point is restorable once; when it cannot be stored (its line or the
// point list is full) it stays restorable. Nothing in cmUndefined.
void RestoreLastDeletedCalPoint(TMapCalibration& calib, TCalibUndo& undo, const std::string& componentName);

// Whether RestoreLastDeletedCalPoint has a point to restore in the current
// model; without one it changes nothing and refits nothing.
bool HasRestorableCalPoint(const TMapCalibration& calib, const TCalibUndo& undo);

// The root-mean-square difference, in pixels, between the calibration
// points' pixels and the pixels the fitted model gives for their positions
// (CalcPixelCoords; CalcPixelCoordsUTM in cmUTM), for x and for y. A
// position without a pixel counts as pixel 0. 0 in the models without
// calibration points (cmParabolicIp, cmUndefined) and without points.
void CalibQuality(const TMapCalibration& calib, double& qualX, double& qualY);

}  // namespace Zop_geomap
