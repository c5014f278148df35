// The rows of a calibration's point table and what the editor shows of
// its fit, without Qt: each point's pixel, its position, the pixel the
// fitted model gives for that position and the difference (fitted minus
// given, as `zopgeo calib` reports it), the root mean square of the
// differences and the worst point; and which models the points can
// determine, with the reason where they cannot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geomap/calibration/calibration.h"

namespace Zop_qt {

struct TCalibRow {
  int32_t Quad = 0;       // 1-based calibration point, or 0 for a graticule point
  int32_t Line = 0;       // graticule point: its 1-based line and
  int32_t LinePoint = 0;  //   its 1-based point on the line
  int32_t X = 0, Y = 0;   // the given pixel
  // Latitude and longitude (northing and easting in cmUTM); for a
  // graticule point the line's value in the one and the other coordinate
  // as the model gives it at the pixel in the other (NaN without one).
  double A = 0, B = 0;
  bool Fitted = false;     // the model gives a pixel for the position
  double FX = 0, FY = 0;   // that pixel, unrounded
  double DX = 0, DY = 0;   // FX - X, FY - Y
};

struct TCalibRows {
  std::vector<TCalibRow> Rows;  // calibration points in order, or the graticule lines' points
  int32_t Fitted = 0;           // rows with a fitted pixel
  double Rms = 0;               // sqrt(mean of DX² + DY²) over those rows, pixels
  int32_t Worst = -1;           // index into Rows of the largest difference, -1 when none
  double Largest = 0;           // its length, pixels
};

// The rows of the calibration's input: the calibration points in every
// model but cmParabolicIp, the points of the graticule lines in it.
TCalibRows CalibRows(const Zop_geomap::TMapCalibration& cal);

// Whether `model` may be chosen for the calibration's points, and why not.
struct TModelChoice {
  Zop_geomap::TCalibModel Model;
  const char* Label;  // "Equirect", "Biquadratic", "Conic", "Miller", "UTM", "Graticule"
  bool Enabled = true;
  std::string Reason;  // why not, or what the points give
};

// The six models in toolbar order. The current model can always be kept;
// with no points (and no traced lines) every model can be chosen; otherwise
// a model is offered when the points determine it (TFitReport). The UTM
// model takes northings and eastings, the others degrees: points of the
// one are not offered to the other.
std::vector<TModelChoice> ModelChoices(const Zop_geomap::TMapCalibration& cal);

// The short label of a model (as ModelChoices names it).
const char* ModelLabel(Zop_geomap::TCalibModel model);

}  // namespace Zop_qt
