// What the calibration commands (calib, map) share: the model names of the
// command line, pairs of numbers, and the report of a fitted calibration
// (corners, resolution, residuals of every point).
#pragma once

#include <ostream>
#include <string>
#include <utility>

#include "geomap/calibration/calibration.h"

namespace zopgeo_tool {

struct TModelName {
  const char* Name;                // as typed on the command line
  Zop_geomap::TCalibModel Model;
  int MinPoints;                   // fewer points leave the model without parameters
};

// equirect, biquadratic, conic, miller, utm and (graticule lines) parabolic;
// UsageError naming them otherwise.
const TModelName& FindModel(const std::string& name);
// The command-line name of a model; "undefined" for cmUndefined.
std::string ModelName(Zop_geomap::TCalibModel model);

// "A,B" (or "A B") as two numbers; UsageError naming `what` otherwise.
std::pair<double, double> ParsePair(const std::string& text, const std::string& what);

// A number with a fixed count of decimals, whatever the locale.
std::string Fixed(double v, int decimals);

// The model, point count and image size, the corners, the resolution, and
// for every calibration point its pixel, its position and the fitted pixel
// minus the given one, with their root mean square and the largest; for
// graticule lines (the parabolic model) each point's fitted value minus the
// line's value, in degrees.
void PrintFit(const Zop_geomap::TMapCalibration& cal, std::ostream& out);

}  // namespace zopgeo_tool
