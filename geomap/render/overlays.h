// The overlays of the map view: graticule lines, the parabolas of a
// graticule-calibrated map, the UTM grid and the calibration-point markers.
// What is drawn depends on the calibration model and on ShowGraticule:
//
//   model                lines (sgLines, sgPointsAndLines)             grid (sgUTMGrid, sgPointsAndUTMGrid)
//   cmParabolicIp        a fitted parabola per calibration line        -
//   cmBiquadraticPn      parallels, meridians of 100 segments (>= 6 points)
//   cmConicConformal     parallels of 100 segments, straight meridians (>= 3 points)
//   cmMillerCylindrical  parallels, meridians of 100 segments (>= 3 points)
//   cmEquiRect           parallels, meridians of 10 segments (>= 3 points)
//   cmUTM                parallels, meridians of 10 segments (>= 3)    the UTM grid (>= 3 points)
//
// Points (sgPoints, sgPointsAndLines, and for cmUTM sgPointsAndUTMGrid)
// mark every calibration point (every point of every line for
// cmParabolicIp) at its stored pixel, after the lines and whatever the
// number of points. cmUndefined draws nothing.
//
// The UTM grid is that of the calibration's zone and hemisphere across the
// whole map (its corners are converted in that zone, also where they lie
// in a neighbouring one); its lines are clipped to the map image where it
// lies in the view, wherever the view is panned.
//
// The automatic graticule step (GratLineDist 0) of a family spanning less
// than a degree is the largest power of ten not above its span. From a
// span of a degree on it is 1 degree where 1-degree lines lie at least
// MinAutoGraticuleGap view pixels apart, and else the first of 2, 5, 10,
// 15, 30, 45 and 90 degrees whose lines do; how far apart they lie is
// reckoned from the map image's extent in the view over the family's span
// in degrees (an average for projections that stretch the degrees). A span
// within a relative 1e-9 of a power of ten counts as reaching it, so that
// the rounding of fitted corners does not decide the step.
//
// With GraticuleLabels, each parallel is labelled where it enters the view
// from the west and each meridian where it enters from the north, in
// degrees and minutes (graticulelabels.h).
//
// Bounds that keep a paint short whatever the calibration holds:
// - A family of lines (parallels, meridians, northings, eastings) whose
//   span is zero or not finite is not drawn.
// - Lines are counted with an integer index (value = (first + k) * step);
//   when a family would have more lines than one per MinGraticuleLineGap
//   view pixels across the map image (at least 1, at most
//   MaxOverlayLines), its step is coarsened along 2, 5, 10, 20, ... times
//   the step until it fits, so the lines drawn stay on multiples of the
//   chosen step.
// - A parabola is drawn only for a line of at least three points whose
//   fit is finite, at most MaxParabolaPoints points across the view.
// - Points that do not convert lift the pen: the line goes on from the
//   next point that does.
#pragma once

#include <cstdint>

#include "geomap/calibration/calibration.h"
#include "geomap/render/renderview.h"
#include "geomap/render/mapstyle.h"
#include "platform/graphics/canvas.h"

namespace Zop_geomap {

inline constexpr int32_t MinGraticuleLineGap = 4;    // view pixels per line, at least, across the map
inline constexpr double MinAutoGraticuleGap = 50.0;  // view pixels between automatic lines of 1 degree or more
inline constexpr int64_t MaxOverlayLines = 10000;    // lines of one family, at most
inline constexpr int64_t MaxParabolaPoints = 16384;  // points of one parabola across the view
inline constexpr int32_t CalibMarkerRadius = 8;      // half-diagonal of the inner diamond

// Equally spaced line values: value(k) = (First + k) * Mult / Div for
// k = 0..Count-1, all below the upper bound they were made for.
struct TLineSeries {
  double First = 0.0;
  double Mult = 1.0, Div = 1.0;
  int64_t Count = 0;
  double Value(int64_t k) const { return (First + static_cast<double>(k)) * Mult / Div; }
};

// The multiples of the step Mult/Div from Trunc(lo * Div / Mult) on while
// below hi, coarsened (Mult times 2, 5, 10, 20, ...) while there would be
// more than `cap` of them. No lines when lo, hi or the step is not finite,
// or the step is not positive.
TLineSeries LineSeries(double lo, double hi, double mult, double div, int64_t cap);

// The parallels (or meridians) of a graticule spanning lo..hi degrees,
// where a degree across the family is pixelsPerDegree view pixels long:
// spaced by lineDist degrees when it is positive; otherwise the automatic
// step (above). No lines for a zero or non-finite span.
TLineSeries GraticuleSeries(double lo, double hi, double lineDist, double pixelsPerDegree, int64_t cap);

// The automatic step in degrees of a family spanning a degree or more,
// whose degree is pixelsPerDegree view pixels long: 1, or the
// first of 2, 5, 10, 15, 30, 45, 90 whose lines lie MinAutoGraticuleGap
// pixels apart (90 at most). 1 when pixelsPerDegree is not a positive
// number.
double CoarseGraticuleStep(double pixelsPerDegree);

// The most lines of one family over a map image of the given size at the
// view's magnification.
int64_t OverlayLineCap(int32_t mapWidth, int32_t mapHeight, double magnify);

// Draws the overlay of `calib` for ShowGraticule and the colours and
// spacings of `style` on `canvas`. The map image is mapWidth x mapHeight
// pixels (the UTM grid spans it). Leaves the pen colour as it last set it.
void DrawMapOverlay(Zop_platform::TCanvas& canvas, const TRenderView& view, const TMapCalibration& calib,
                    const TMapStyle& style, int32_t mapWidth, int32_t mapHeight);

// A calibration-point marker centred on the view pixel of map-image pixel
// (mapX, mapY): a cross and a diamond of half-diagonal 8 in `color`, a white
// diamond of 9 and a diamond of 10 in `color`.
void DrawCalibMarker(Zop_platform::TCanvas& canvas, const TRenderView& view, int32_t mapX, int32_t mapY,
                     Zop_platform::TColor color);

}  // namespace Zop_geomap
