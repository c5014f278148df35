// Degree-and-minute labels of the graticule where its lines enter the view.
#include "geomap/render/graticulelabels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "support/math1.h"
#include "support/sline.h"

namespace Zop_geomap {

using Zop_platform::TCanvas;
using Zop_platform::TColor;

namespace {

// The white box round a label's text, in pixels on each side.
constexpr int32_t PadX = 2, PadY = 1;
// Distance of a label from its line.
constexpr double Offset = 2.0;
constexpr TColor LabelGround = 0xFFFFFF;

bool IsWhole(double v, double tolerance) { return std::fabs(v - std::round(v)) <= tolerance; }

// Decimals of a minute that show every multiple of `step` degrees.
int32_t MinuteDecimals(double step) {
  double minutes = std::fabs(step) * 60.0;
  for (int32_t d = 0; d < 3; ++d, minutes *= 10.0)
    if (IsWhole(minutes, 1e-6 * std::max(1.0, minutes))) return d;
  return 3;
}

}  // namespace

std::string GraticuleLabelText(double value, double step, bool latitude) {
  if (!latitude) value = std::remainder(value, 360.0);  // -180..180
  const double a = std::fabs(value);
  std::string text;
  if (IsWhole(step, 1e-9) && step != 0.0)
    text = Zop_math1::DegreeToStr(a, Zop_zopbase::dfDegrees, 0);
  else
    text = Zop_math1::DegreeToStr(a, Zop_zopbase::dfDegreesMinutes, MinuteDecimals(step));
  // Lines lie on multiples of their step; what is within rounding of 0 or
  // 180 degrees is that line.
  const double tolerance = 1e-9 * std::max(1.0, a);
  if (a <= tolerance || (!latitude && std::fabs(a - 180.0) <= tolerance)) return text;
  if (latitude) return text + (value < 0 ? "S" : "N");
  return text + (value < 0 ? "W" : "E");
}

bool ViewEntry(const std::vector<TViewPoint>& points, bool fromEnd, const TRenderView& view, TViewPoint& entry) {
  const Zop_zopbase::TRectDouble box{0.0, 0.0, static_cast<double>(view.Width), static_cast<double>(view.Height)};
  const size_t n = points.size();
  const auto at = [&](size_t k) -> const TViewPoint& { return points[fromEnd ? n - 1 - k : k]; };
  for (size_t k = 0; k < n; ++k) {
    const TViewPoint& a = at(k);
    if (std::isnan(a.X) || std::isnan(a.Y)) continue;
    // A lone point (the last one, or one before a gap) is a segment of one point.
    const TViewPoint& b = k + 1 < n && !std::isnan(at(k + 1).X) && !std::isnan(at(k + 1).Y) ? at(k + 1) : a;
    Zop_sline::TSLine segment;
    segment.LineFrom2Points(a.X, a.Y, b.X, b.Y);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (segment.ClipBox(box, x1, y1, x2, y2)) {
      entry = TViewPoint{x1, y1};
      return true;
    }
  }
  return false;
}

TGraticuleLabels::TGraticuleLabels(TCanvas& canvas, const TRenderView& view, TColor color)
    : FCanvas(canvas), FView(view), FSavedFont(canvas.Font()), FSavedBrush(canvas.Brush()) {
  // The default font, level whatever the last caption left behind.
  FCanvas.Font() = Zop_platform::TFont{};
  FCanvas.Font().SetColor(color);
}

TGraticuleLabels::~TGraticuleLabels() {
  FCanvas.Font() = FSavedFont;
  FCanvas.Brush() = FSavedBrush;
}

double TGraticuleLabels::BoxWidth(const std::string& text) { return FCanvas.TextWidth(text) + 2 * PadX; }
double TGraticuleLabels::BoxHeight(const std::string& text) { return FCanvas.TextHeight(text) + 2 * PadY; }

bool TGraticuleLabels::Place(double left, double top, const std::string& text, double width, double height) {
  left = std::clamp(left, 0.0, std::max(0.0, FView.Width - width));
  top = std::clamp(top, 0.0, std::max(0.0, FView.Height - height));
  const int32_t l = static_cast<int32_t>(std::lround(left)), t = static_cast<int32_t>(std::lround(top));
  const Zop_platform::TRect box{l, t, l + static_cast<int32_t>(width), t + static_cast<int32_t>(height)};
  for (const TLabel& other : FLabels)
    if (box.Left < other.Box.Right && other.Box.Left < box.Right && box.Top < other.Box.Bottom &&
        other.Box.Top < box.Bottom)
      return false;
  FLabels.push_back(TLabel{box, text});
  return true;
}

void TGraticuleLabels::AddParallel(const std::vector<TViewPoint>& points, double latitude, double step) {
  TViewPoint entry;
  if (!ViewEntry(points, false, FView, entry)) return;
  // A parallel that creeps in along the view's top or bottom edge (the
  // border of a map that fills the view) does not enter from the west.
  if (entry.X > 0.5 && (entry.Y < 1.0 || entry.Y > FView.Height - 1.0)) return;
  const std::string text = GraticuleLabelText(latitude, step, true);
  const double w = BoxWidth(text), h = BoxHeight(text);
  // Above the line; below it where the line runs along the view's top.
  const double top = entry.Y - h >= 0.0 ? entry.Y - h : entry.Y + 1.0;
  Place(entry.X + Offset, top, text, w, h);
}

void TGraticuleLabels::AddMeridian(const std::vector<TViewPoint>& points, double longitude, double step) {
  TViewPoint entry;
  if (!ViewEntry(points, true, FView, entry)) return;
  // Likewise a meridian along the view's west or east edge (the 180th
  // meridian of a world map, slightly tilted by its fit) does not enter
  // from the north.
  if (entry.Y > 0.5 && (entry.X < 1.0 || entry.X > FView.Width - 1.0)) return;
  const std::string text = GraticuleLabelText(longitude, step, false);
  const double w = BoxWidth(text), h = BoxHeight(text);
  // Right of the line; left of it where the line runs along the view's right.
  const double left = entry.X + Offset + w <= FView.Width ? entry.X + Offset : entry.X - Offset - w;
  Place(left, entry.Y + Offset, text, w, h);
}

void TGraticuleLabels::Write() {
  for (const TLabel& label : FLabels) {
    const int32_t x = label.Box.Left - FView.OriginX, y = label.Box.Top - FView.OriginY;
    FCanvas.Brush().SetColor(LabelGround);
    FCanvas.FillRect(Zop_platform::Rect(x, y, x + label.Box.Width(), y + label.Box.Height()));
    FCanvas.Brush().SetStyle(Zop_platform::bsClear);
    FCanvas.TextOut(x + PadX, y + PadY, label.Text);
  }
}

}  // namespace Zop_geomap
