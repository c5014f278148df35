#include "support/sline.h"

#include <algorithm>
#include <cmath>

namespace Zop_sline {

void TSLine::LineFrom2Points(double x1, double y1, double x2, double y2) {
  FX1 = x1;
  FY1 = y1;
  FX2 = x2;
  FY2 = y2;
}

bool TSLine::ClipBox(const TRectDouble& box, double& x1, double& y1, double& x2, double& y2) const {
  x1 = FX1;
  y1 = FY1;
  x2 = FX2;
  y2 = FY2;
  const double xmin = std::min(box.Left, box.Right), xmax = std::max(box.Left, box.Right);
  const double ymin = std::min(box.Top, box.Bottom), ymax = std::max(box.Top, box.Bottom);
  const double dx = FX2 - FX1, dy = FY2 - FY1;
  // Liang-Barsky: the part of the parameter range [0, 1] inside all four
  // half-planes p*t <= q.
  double t0 = 0.0, t1 = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {FX1 - xmin, xmax - FX1, FY1 - ymin, ymax - FY1};
  for (int i = 0; i < 4; ++i) {
    if (std::isnan(p[i]) || std::isnan(q[i])) return false;
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;  // parallel to this edge and outside it
    } else {
      const double t = q[i] / p[i];
      if (p[i] < 0.0) t0 = std::max(t0, t);
      else t1 = std::min(t1, t);
    }
  }
  if (t0 > t1) return false;
  // Ends exactly as given when they are not cut, so a segment inside the
  // box comes back unchanged.
  if (t0 > 0.0) {
    x1 = FX1 + t0 * dx;
    y1 = FY1 + t0 * dy;
  }
  if (t1 < 1.0) {
    x2 = FX1 + t1 * dx;
    y2 = FY1 + t1 * dy;
  }
  return true;
}

}  // namespace Zop_sline
