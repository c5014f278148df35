// Labels of the graticule at the edges of the view: each parallel is
// labelled where it enters the view from the west, just above the line,
// each meridian where it enters from the north, just right of the line.
// A label is text in the graticule's colour on a white box, in the
// canvas's default font; a label that would cover one placed before it is
// left out, so that dense lines and the corner where the two families meet
// stay legible.
#pragma once

#include <string>
#include <vector>

#include "geomap/render/renderview.h"
#include "platform/graphics/canvas.h"

namespace Zop_geomap {

struct TViewPoint {
  double X = 0.0, Y = 0.0;  // view coordinates; NaN where a position has no pixel
};

// The label of a graticule line at `value` degrees drawn every `step`
// degrees: whole degrees where the step is whole, else degrees and
// minutes with as many decimals of a minute as the step needs (at most
// three); then N or S for a latitude, E or W for a longitude (taken into
// -180..180), none on the equator, the prime meridian and 180 degrees.
std::string GraticuleLabelText(double value, double step, bool latitude);

// The first point of the polyline, walked from its start or from its end,
// that lies in the view (0..Width, 0..Height in view coordinates): where
// the line enters the view. False when no part of it does. A point that is
// not a number breaks the polyline there.
bool ViewEntry(const std::vector<TViewPoint>& points, bool fromEnd, const TRenderView& view, TViewPoint& entry);

class TGraticuleLabels {
 public:
  // Labels for `canvas`, which shows `view`; they are drawn by Write.
  TGraticuleLabels(Zop_platform::TCanvas& canvas, const TRenderView& view, Zop_platform::TColor color);
  // Puts the canvas's font and brush back as they were.
  ~TGraticuleLabels();
  TGraticuleLabels(const TGraticuleLabels&) = delete;
  TGraticuleLabels& operator=(const TGraticuleLabels&) = delete;

  // The label of the parallel (latitude) or meridian traced by `points`
  // (parallels from west to east, meridians from south to north), drawn
  // every `step` degrees; nothing when the line does not reach the view or
  // its label would cover an earlier one.
  void AddParallel(const std::vector<TViewPoint>& points, double latitude, double step);
  void AddMeridian(const std::vector<TViewPoint>& points, double longitude, double step);

  // Draws the labels added, over whatever lies below them.
  void Write();

 private:
  struct TLabel {
    Zop_platform::TRect Box;  // view pixels
    std::string Text;
  };
  // Places a box of the text's size with its top-left corner at (left, top)
  // in view pixels, moved inside the view; false when it would cover a
  // label placed before.
  bool Place(double left, double top, const std::string& text, double width, double height);
  double BoxWidth(const std::string& text);
  double BoxHeight(const std::string& text);

  Zop_platform::TCanvas& FCanvas;
  const TRenderView& FView;
  Zop_platform::TFont FSavedFont;
  Zop_platform::TBrush FSavedBrush;
  std::vector<TLabel> FLabels;
};

}  // namespace Zop_geomap
