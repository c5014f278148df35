// Graticule lines, parabolas, the UTM grid and the calibration-point
// markers of the map view.
#include "geomap/render/overlays.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "geomap/calibration/pixelround.h"
#include "geomap/render/graticulelabels.h"
#include "support/math1.h"
#include "support/math2.h"
#include "support/sline.h"

namespace Zop_geomap {

using Zop_platform::TCanvas;
using Zop_platform::TColor;

namespace {

constexpr double NoPoint = std::numeric_limits<double>::quiet_NaN();

// The relative rounding by which a span may miss a power of ten and still
// count as reaching it.
constexpr double SpanTolerance = 1e-9;

// Segments per parallel or meridian of the segmented models.
constexpr int32_t FineSegments = 100;
constexpr int32_t CoarseSegments = 10;

// Markers whose centre lies farther than this outside the canvas cannot
// show any pixel; they are left out so that their corners stay in range.
constexpr int64_t MarkerReach = 1 << 20;

bool Finite(double v) { return std::isfinite(v); }

// The geographic extent of the map from its corners: the parallels run
// from LongLo to LongHi, the meridians from LatLo to LatHi.
struct TGeoExtent {
  double LatLo, LatHi, LongLo, LongHi;
};

TGeoExtent ExtentOfCorners(const TCornerArray& c) {
  return TGeoExtent{std::min(c[gcoBottomLeft].Latit, c[gcoBottomRight].Latit),
                    std::max(c[gcoTopLeft].Latit, c[gcoTopRight].Latit),
                    std::min(c[gcoTopLeft].Longit, c[gcoBottomLeft].Longit),
                    std::max(c[gcoTopRight].Longit, c[gcoBottomRight].Longit)};
}

// Everything one overlay needs.
struct TOverlay {
  TCanvas& Canvas;
  const TRenderView& View;
  const TMapCalibration& Calib;
  const TMapStyle& Style;
  int32_t MapWidth, MapHeight;

  // View coordinates of a position; NaN when it has no pixel.
  void ViewOf(double lat, double lon, double& vx, double& vy) const {
    int32_t x = 0, y = 0;
    if (Calib.CalcPixelCoords(lat, lon, x, y)) {
      vx = View.ViewX(x);
      vy = View.ViewY(y);
    } else {
      vx = vy = NoPoint;
    }
  }

  // The polyline through (lat(t), lon(t)) for t = 0, 1/n, ..., 1; its
  // points in view coordinates go to `trace` when one is given.
  template <typename F>
  void GeoPolyline(int32_t n, F position, std::vector<TViewPoint>* trace) const {
    TViewPath path(Canvas, View);
    if (trace) trace->clear();
    for (int32_t i = 0; i <= n; ++i) {
      double lat = 0.0, lon = 0.0, vx = 0.0, vy = 0.0;
      position(i, n, lat, lon);
      ViewOf(lat, lon, vx, vy);
      if (trace) trace->push_back(TViewPoint{vx, vy});
      if (i == 0)
        path.MoveTo(vx, vy);
      else
        path.LineTo(vx, vy);
    }
  }

  void Graticule(int32_t parallelSegments, int32_t meridianSegments) const;
  void Parabolas(bool lines, bool points) const;
  void UTMGrid() const;
  void CalQuadMarkers() const;
};

// Parallels of `parallelSegments` segments and meridians of
// `meridianSegments` (1: one straight segment from LatLo to LatHi), with
// their labels when asked for.
void TOverlay::Graticule(int32_t parallelSegments, int32_t meridianSegments) const {
  const TGeoExtent e = ExtentOfCorners(Calib.CalibData().Corners);
  const int64_t cap = OverlayLineCap(MapWidth, MapHeight, View.Magnify);
  // View pixels per degree across each family, on average over the map.
  const double perLatitude = MapHeight * View.Magnify / std::fabs(e.LatHi - e.LatLo);
  const double perLongitude = MapWidth * View.Magnify / std::fabs(e.LongHi - e.LongLo);
  std::optional<TGraticuleLabels> labels;
  std::vector<TViewPoint> trace;
  std::vector<TViewPoint>* const keep = Style.FGratLabels ? &trace : nullptr;
  if (keep) labels.emplace(Canvas, View, Style.FColorGratLine);
  Canvas.Pen().SetColor(Style.FColorGratLine);
  const TLineSeries parallels = GraticuleSeries(e.LatLo, e.LatHi, Style.FGratLineDist, perLatitude, cap);
  for (int64_t k = 0; k < parallels.Count; ++k) {
    const double lat = parallels.Value(k);
    GeoPolyline(
        parallelSegments,
        [&](int32_t i, int32_t n, double& la, double& lo) {
          la = lat;
          lo = e.LongLo + i * (e.LongHi - e.LongLo) / n;
        },
        keep);
    if (labels) labels->AddParallel(trace, lat, parallels.Mult / parallels.Div);
  }
  const TLineSeries meridians = GraticuleSeries(e.LongLo, e.LongHi, Style.FGratLineDist, perLongitude, cap);
  for (int64_t k = 0; k < meridians.Count; ++k) {
    const double lon = meridians.Value(k);
    GeoPolyline(
        meridianSegments,
        [&](int32_t i, int32_t n, double& la, double& lo) {
          la = e.LatLo + i * (e.LatHi - e.LatLo) / n;
          lo = lon;
        },
        keep);
    if (labels) labels->AddMeridian(trace, lon, meridians.Mult / meridians.Div);
  }
  if (labels) labels->Write();
}

// A parabola per calibration line through its points (y of x for a
// parallel, x of y for a meridian), drawn across the view; then the
// line's points.
void TOverlay::Parabolas(bool lines, bool points) const {
  const TCalibData& data = Calib.CalibData();
  const int32_t numLines = std::clamp(data.NumCalLines, 0, MaxCalLines);
  Zop_math2::TCurveFit fit;
  for (int32_t l = 1; l <= numLines; ++l) {
    const TCalibLine& line = data.CalLines[l];
    const int32_t numPoints = std::clamp(line.NumPoints, 0, MaxCalLinePoints);
    const bool parallel = line.LineType == gtlParallel;
    // One or two points give no parabola (the fit would be singular).
    if (lines && numPoints >= 3) {
      fit.Init();
      for (int32_t j = 1; j <= numPoints; ++j) {
        const Zop_platform::TPoint& p = line.CalPoints[j];
        if (parallel)
          fit.EnterStatValue(p.X, p.Y);
        else
          fit.EnterStatValue(p.Y, p.X);
      }
      double k0 = 0.0, k1 = 0.0, k2 = 0.0, quality = 0.0;
      fit.CalcParabolFit(k0, k1, k2, quality);
      if (Finite(k0) && Finite(k1) && Finite(k2)) {
        Canvas.Pen().SetColor(Style.FColorGratLine);
        // The map-image columns (rows) across the view and one beyond.
        const double from = parallel ? View.TopLeft.X : View.TopLeft.Y;
        const double span = (parallel ? View.Width : View.Height) / View.Magnify + 1.0;
        const double stride = std::max(1.0, std::ceil(span / static_cast<double>(MaxParabolaPoints)));
        TViewPath path(Canvas, View);
        bool first = true;
        for (double v = from; v < from + span; v += stride) {
          const double w = RoundToPixelSaturated(k0 + k1 * v + k2 * v * v);
          const double vx = View.ViewX(parallel ? v : w), vy = View.ViewY(parallel ? w : v);
          if (first)
            path.MoveTo(vx, vy);
          else
            path.LineTo(vx, vy);
          first = false;
        }
      }
    }
    if (points)
      for (int32_t j = 1; j <= numPoints; ++j)
        DrawCalibMarker(Canvas, View, line.CalPoints[j].X, line.CalPoints[j].Y, Style.FColorGratPoints);
  }
}

// Lines of constant northing and easting in the calibration's zone, each
// clipped to the map image.
void TOverlay::UTMGrid() const {
  const TCornerArray& c = Calib.CalibData().Corners;
  double nBL = 0, eBL = 0, nBR = 0, eBR = 0, nTL = 0, eTL = 0;
  // One zone for all corners: in the corners' own zones a map across a
  // zone edge would have its left corner east of its right one.
  Calib.UTMOfPosition(c[gcoBottomLeft].Latit, c[gcoBottomLeft].Longit, nBL, eBL);
  Calib.UTMOfPosition(c[gcoBottomRight].Latit, c[gcoBottomRight].Longit, nBR, eBR);
  Calib.UTMOfPosition(c[gcoTopLeft].Latit, c[gcoTopLeft].Longit, nTL, eTL);
  double step = Style.FUTMGridDist >= 1 ? Style.FUTMGridDist : Zop_math1::Round125(std::fabs(nTL - nBL) / 10.0);
  if (!(step >= 1.0)) step = 1.0;
  const int64_t cap = OverlayLineCap(MapWidth, MapHeight, View.Magnify);

  // The map image in view coordinates.
  const Zop_zopbase::TRectDouble box{View.ViewX(0), View.ViewY(0), View.ViewX(MapWidth), View.ViewY(MapHeight)};
  Canvas.Pen().SetColor(Style.FColorGratLine);
  TViewPath path(Canvas, View);
  const auto drawClipped = [&](double mx1, double my1, double mx2, double my2) {
    Zop_sline::TSLine line;
    line.LineFrom2Points(View.ViewX(mx1), View.ViewY(my1), View.ViewX(mx2), View.ViewY(my2));
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (line.ClipBox(box, x1, y1, x2, y2)) path.Line(x1, y1, x2, y2);
  };
  const TLineSeries northings = LineSeries(nBL, nTL + step, step, 1.0, cap);
  for (int64_t k = 0; k < northings.Count; ++k) {
    const double n = northings.Value(k);
    drawClipped(0, Calib.CalcUTMyFromNorthingX(n, 0), MapWidth, Calib.CalcUTMyFromNorthingX(n, MapWidth));
  }
  const TLineSeries eastings = LineSeries(eBL, eBR, step, 1.0, cap);
  for (int64_t k = 0; k < eastings.Count; ++k) {
    const double e = eastings.Value(k);
    drawClipped(Calib.CalcUTMxFromEastingY(e, 0), 0, Calib.CalcUTMxFromEastingY(e, MapHeight), MapHeight);
  }
}

void TOverlay::CalQuadMarkers() const {
  const TCalibData& data = Calib.CalibData();
  const int32_t n = std::clamp(data.NumCalQuads, 0, MaxCalQuads);
  for (int32_t i = 1; i <= n; ++i)
    DrawCalibMarker(Canvas, View, data.CalQuads[i].MapX, data.CalQuads[i].MapY, Style.FColorGratPoints);
}

}  // namespace

TLineSeries LineSeries(double lo, double hi, double mult, double div, int64_t cap) {
  TLineSeries s;
  if (!Finite(lo) || !Finite(hi) || !(mult > 0.0) || !(div > 0.0) || !Finite(mult / div)) return s;
  cap = std::max<int64_t>(cap, 1);
  // Coarsening factors 1, 2, 5, 10, 20, 50, ...
  static constexpr double Mantissas[] = {1.0, 2.0, 5.0};
  for (double decade = 1.0; Finite(decade); decade *= 10.0) {
    for (double m : Mantissas) {
      s.Mult = mult * m * decade;
      s.Div = div;
      s.First = std::trunc(lo * s.Div / s.Mult);
      if (!Finite(s.First) || !Finite(s.Mult)) return TLineSeries{};
      const double estimate = std::ceil((hi * s.Div / s.Mult) - s.First);
      if (!Finite(estimate)) return TLineSeries{};
      if (estimate > static_cast<double>(cap) + 2.0) continue;
      int64_t n = std::max<int64_t>(0, static_cast<int64_t>(estimate));
      // The estimate is off by rounding at most; settle it on the values.
      while (n > 0 && !(s.Value(n - 1) < hi)) --n;
      while (s.Value(n) < hi && n <= cap) ++n;
      if (n <= cap) {
        s.Count = n;
        return s;
      }
    }
  }
  return TLineSeries{};
}

double CoarseGraticuleStep(double pixelsPerDegree) {
  static constexpr double Steps[] = {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 45.0};
  if (!(pixelsPerDegree > 0.0)) return 1.0;
  for (double step : Steps)
    if (step * pixelsPerDegree >= MinAutoGraticuleGap) return step;
  return 90.0;
}

TLineSeries GraticuleSeries(double lo, double hi, double lineDist, double pixelsPerDegree, int64_t cap) {
  double x = std::fabs(hi - lo);
  if (!Finite(x) || x == 0.0) return TLineSeries{};
  if (lineDist > 0.0) return LineSeries(lo, hi, lineDist, 1.0, cap);
  // Corners fitted from points land a rounding off their round values: a
  // sheet of one degree that comes out at 0.9999999999 is one degree.
  const auto belowOne = [](double v) { return v * (1.0 + SpanTolerance) < 1.0; };
  if (!belowOne(x)) return LineSeries(lo, hi, CoarseGraticuleStep(pixelsPerDegree), 1.0, cap);
  // Lines per degree: 10^k for a span below 1 degree.
  double f = 1.0;
  while (belowOne(x)) {
    f *= 10.0;
    x *= 10.0;
  }
  if (!Finite(f)) return TLineSeries{};
  return LineSeries(lo, hi, 1.0, f, cap);
}

int64_t OverlayLineCap(int32_t mapWidth, int32_t mapHeight, double magnify) {
  const double extent = std::max(mapWidth, mapHeight) * magnify;
  if (!(extent > 0.0)) return 1;
  return static_cast<int64_t>(std::clamp(std::floor(extent / MinGraticuleLineGap), 1.0,
                                         static_cast<double>(MaxOverlayLines)));
}

void DrawCalibMarker(TCanvas& canvas, const TRenderView& view, int32_t mapX, int32_t mapY, TColor color) {
  Zop_platform::TPoint c;
  if (!view.CanvasPixelOfMap(mapX, mapY, c)) return;
  const auto far = [](int32_t v, int32_t size) { return v < -MarkerReach || int64_t{v} > int64_t{size} + MarkerReach; };
  if (far(c.X, canvas.Bitmap().Width()) || far(c.Y, canvas.Bitmap().Height())) return;
  const int32_t x = c.X, y = c.Y;
  const auto diamond = [&](int32_t r) {
    canvas.MoveTo(x - r, y);
    canvas.LineTo(x, y - r);
    canvas.LineTo(x + r, y);
    canvas.LineTo(x, y + r);
    canvas.LineTo(x - r, y);
  };
  const int32_t r = CalibMarkerRadius;
  canvas.Pen().SetColor(color);
  canvas.MoveTo(x - r, y);
  canvas.LineTo(x + r, y);
  canvas.MoveTo(x, y - r);
  canvas.LineTo(x, y + r);
  diamond(r);
  canvas.Pen().SetColor(0xFFFFFF);
  diamond(r + 1);
  canvas.Pen().SetColor(color);
  diamond(r + 2);
}

void DrawMapOverlay(TCanvas& canvas, const TRenderView& view, const TMapCalibration& calib, const TMapStyle& style,
                    int32_t mapWidth, int32_t mapHeight) {
  const TShowGrat show = style.FShowGrat;
  const TCalibModel model = calib.CalibModel();
  if (show == sgNone || model == cmUndefined) return;
  const bool lines = show == sgLines || show == sgPointsAndLines;
  const bool grid = show == sgUTMGrid || show == sgPointsAndUTMGrid;
  const bool points = show == sgPoints || show == sgPointsAndLines || (model == cmUTM && show == sgPointsAndUTMGrid);
  const TOverlay o{canvas, view, calib, style, mapWidth, mapHeight};
  if (model == cmParabolicIp) {
    o.Parabolas(lines, points);
    return;
  }
  const int32_t quads = calib.CalibData().NumCalQuads;
  const int32_t required = model == cmBiquadraticPn ? 6 : 3;
  if (quads >= required) {
    if (lines) {
      switch (model) {
        case cmBiquadraticPn:
        case cmMillerCylindrical: o.Graticule(FineSegments, FineSegments); break;
        case cmConicConformal: o.Graticule(FineSegments, 1); break;
        default: o.Graticule(CoarseSegments, CoarseSegments); break;
      }
    }
    if (grid && model == cmUTM) o.UTMGrid();
  }
  if (points) o.CalQuadMarkers();
}

}  // namespace Zop_geomap
