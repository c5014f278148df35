// What the calibration commands (calib, map) share: the model names of the
// command line, pairs of numbers, and the report of a fitted calibration
// (corners, resolution, residuals of every point).
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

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
// A pixel distance or coordinate to 0.01, without a sign on a printed zero.
double Hundredths(double v);

// The pixels of the calibration points as they were given, fractions kept
// (a calibration holds whole pixels); empty: the calibration's own.
using GivenPixels = std::vector<std::pair<double, double>>;

// What the model needs of its points, for messages: "at least 3 points
// spread over rows and columns, not all on one line".
std::string ModelNeeds(Zop_geomap::TCalibModel model);

// Why a fit cannot be kept, or empty when it can: the points do not
// determine the model (Zop_geomap::TFitReport), a calibration point has no
// pixel that maps back, or a residual exceeds the larger side of the image.
std::string FitProblem(const Zop_geomap::TMapCalibration& cal, const GivenPixels& given = {});

// Pixels rounded on the way into a calibration: how many, and a report
// line saying so with the largest shift (empty when none was).
int RoundedPixelCount(const Zop_geomap::TCalibData& data, const GivenPixels& given);
std::string RoundingNote(const Zop_geomap::TCalibData& data, const GivenPixels& given);

// The model, point count and image size, the corners, the resolution, and
// for every calibration point its pixel, its position and the fitted pixel
// minus the given one (the model's unrounded pixel, to 0.01 pixel) with
// their root mean square and the largest, and whether the points determine
// the model; for graticule lines (the parabolic model) each point's fitted
// value minus the line's value, in degrees.
void PrintFit(const Zop_geomap::TMapCalibration& cal, std::ostream& out, const GivenPixels& given = {});

}  // namespace zopgeo_tool
