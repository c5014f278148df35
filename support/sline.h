// TSLine: a straight line segment in the plane, with clipping to a box.
#pragma once

#include "support/zopbase.h"

namespace Zop_sline {

using Zop_zopbase::TRectDouble;

class TSLine {
 public:
  // The segment from (x1, y1) to (x2, y2).
  void LineFrom2Points(double x1, double y1, double x2, double y2);

  double X1() const { return FX1; }
  double Y1() const { return FY1; }
  double X2() const { return FX2; }
  double Y2() const { return FY2; }

  // Clips the segment to the closed box (Left..Right, Top..Bottom; the two
  // values of a pair may come in either order). True when some part of the
  // segment lies in the box (touching its border counts); then (x1, y1) and
  // (x2, y2) are the ends of that part, in the direction of the segment.
  // False otherwise, and the out values are the segment's own ends. A
  // segment of one point is inside when the point is. Any NaN gives false.
  bool ClipBox(const TRectDouble& box, double& x1, double& y1, double& x2, double& y2) const;

 private:
  double FX1 = 0.0, FY1 = 0.0, FX2 = 0.0, FY2 = 0.0;
};

}  // namespace Zop_sline
