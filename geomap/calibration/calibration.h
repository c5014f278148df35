// TMapCalibration: the calibration of one map image and everything derived
// from it — the model, the fitted parameters, and the transforms between
// map-image pixels and geographic (or UTM) positions.
//
// The map control holds one TMapCalibration and forwards its calibration
// methods to it, adding its repaint; this class itself never paints and
// needs no control, so it can be used and tested alone. It is a value: a
// copy is an independent calibration with the same data, model and fitted
// parameters.
//
// Models and their inputs (CalibData()):
//   cmParabolicIp        CalLines: parallels and meridians traced by pixels.
//                        Each line with at least three points is fitted by a
//                        parabola; a pixel is interpolated between the two
//                        nearest lines of each kind.
//   cmBiquadraticPn      CalQuads: second-order polynomials, pixel -> degrees
//                        and degrees -> pixel, each fitted by least squares.
//   cmConicConformal     CalQuads: latitude linear in the pixel distance
//                        from a cone apex, longitude linear in the angle
//                        around it; the apex is found by a grid search.
//   cmMillerCylindrical  CalQuads: x linear in the longitude, y linear in
//                        the Miller ordinate ln(tan(0.4·φ + π/4)).
//   cmEquiRect           CalQuads: affine, pixel <-> degrees.
//   cmUTM                CalQuads hold northing and easting (metres) in the
//                        zone UTMZone of the hemisphere UTMSouth on the
//                        ellipsoid Ellipsoid; affine, pixel <-> metres.
//   cmUndefined          nothing; no conversion is possible.
//
// Fitting never raises: too few points or a failed least-squares solve
// leave documented values (see the Calc...Calibration methods). The
// transforms answer "not valid" through their Boolean results instead of
// raising; a conversion that would divide by zero, take the logarithm of a
// non-positive number or produce a pixel outside the 32-bit range is not
// valid. Pixel results are rounded to the nearest integer, halves to even.
//
// Parameter arrays are addressed 1-based, [row][column], as in the formulas:
// EquRectPLSP()[1][2] is the x coefficient of the latitude.
#pragma once

#include <cstdint>

#include "geobasics/ellipsoids.h"
#include "geomap/calibration/calibrecords.h"
#include "platform/graphics/geometry.h"
#include "support/matrix.h"
#include "support/revision.h"

namespace Zop_geomap {

// Pixel -> geographic (PLSP) and geographic -> pixel (SPPL) affine
// parameters: row 1 latitude / x, row 2 longitude / y, as c1 + c2·u + c3·v.
using TEquRectPars = TArray1<TArray1<double, 3>, 2>;
// Biquadratic parameters: c1 + c2·u + c3·v + c4·u² + c5·u·v + c6·v².
using TBiquadPars = TArray1<TArray1<double, 6>, 2>;
// Miller parameters: row 1 slope and intercept of y against the Miller
// ordinate; row 2 slope and intercept of x against the longitude in radians.
using TMillerPars = TArray1<TArray1<double, 2>, 2>;
// Conic parameters: 1, 2 apex pixel x0, y0; 3, 4 slope and intercept of the
// latitude against the distance from the apex; 5, 6 slope and intercept of
// the longitude against the apex angle (radians).
using TConicPars = TArray1<double, 6>;

// Columns of a row of GratMat().
enum TGratMatColumn : int32_t {
  gmcKind = 1,   // 1.0 parallel, 0.0 meridian
  gmcValue = 2,  // LineValue, degrees
  gmcA = 3,      // the line's parabola a + b·v + c·v²
  gmcB = 4,
  gmcC = 5
};

// How far the calibration points (or, in cmParabolicIp, the traced
// graticule lines) determine the fitted model. Each fit solves one or more
// linear designs; the report describes the least determined of them:
//   cmEquiRect, cmUTM     (1, x, y) and (1, φ, λ): three unknowns each
//   cmBiquadraticPn       (1, u, v, u², u·v, v²) in pixels and in degrees: six
//   cmConicConformal      (1, x, y) and (1, φ, λ): the apex and the two line
//                         fits need points spread in both directions
//   cmMillerCylindrical   (1, x), (1, λ), (1, y), (1, M(φ)): two each
//   cmParabolicIp         (1, v, v²) along every fitted line: three each, and
//                         two lines of different value of each kind
// The columns are taken centred and scaled into [-1, 1] before the singular
// values are found, so the condition number describes the spread of the
// points and not their units. The rank counts the singular values above
// FitRankTolerance times the largest.
struct TFitReport {
  int32_t Points = 0;    // calibration points, or fitted graticule lines
  int32_t Needed = 0;    // the fewest points (lines) that can determine the model
  int32_t Unknowns = 0;  // columns of the least determined design
  int32_t Rank = 0;      // its numerical rank
  double Condition = 0;  // its largest over its smallest singular value; +inf when rank-deficient
  bool Determined = false;  // Points >= Needed, full rank and Condition <= FitConditionLimit
};
constexpr double FitRankTolerance = 1e-10;
// Beyond this the points lie so nearly on a line (or a conic) that the
// fitted parameters mostly follow the errors of the clicks.
constexpr double FitConditionLimit = 1e6;

class TMapCalibration {
 public:
  // Model cmUndefined, a cleared calibration, zero parameters, a graticule
  // matrix of one zero row, and a map image of 0 × 0 pixels.
  TMapCalibration();

  // Differs after every change of the model, the data, the image size or
  // the fitted parameters from what it was before, in this calibration and
  // from that of every other (a copy gets its own): what is derived from a
  // calibration is current while its revision is. Every operation that may
  // change them moves it, and so does handing out a writable reference
  // (CalibData(), the parameter arrays): write through such a reference
  // before the revision is next read, not later.
  uint64_t Revision() const { return FRevision.Value(); }

  // ---- Calibration state ------------------------------------------------

  TCalibModel CalibModel() const { return FCalibModel; }
  // Stores the model without any check, then RecalcCalibration: switching
  // between the point-based models refits the same points.
  void SetCalibModel(TCalibModel model);
  // Stores the model and fits nothing (for readers that refit themselves).
  void StoreCalibModel(TCalibModel model) {
    FCalibModel = model;
    FRevision.Move();
  }

  // The calibration. After changing points or lines through the mutable
  // reference, call Refit (points) or RecalcGratMat and Refit (lines), or
  // RecalcCalibration. Counts outside their capacities are read as clamped.
  const TCalibData& CalibData() const { return FCalibData; }
  TCalibData& CalibData() { return Written(FCalibData); }
  void SetCalibData(const TCalibData& data) { Written(FCalibData) = data; }

  // Empties the calibration: no lines and no line points, corners (0, 0),
  // Resolution 0, UTMZone -1, UTMSouth false, Ellipsoid gelWGS84, a
  // graticule matrix of one zero row, all 200 calibration points zeroed and
  // NumCalQuads 0, and the affine and biquadratic parameters 0. MapFName,
  // Caption, the model and the Miller and conic parameters keep their
  // values (so those two models still answer with the old fit).
  void ClearCalibData();

  // UTM zone of the calibration; -1 when not set.
  int32_t GetUTMZone() const { return FCalibData.UTMZone; }
  // Stores the zone only when it lies in 1..60; other values are ignored.
  // Nothing is refitted.
  void SetUTMZone(int32_t zone);
  Zop_geobasics::THemisphere GetUTMHemisphere() const;
  // UTMSouth := (hemisphere = hemiSouth). Nothing is refitted.
  void SetUTMHemisphere(Zop_geobasics::THemisphere hemisphere);

  // Size of the map image in pixels: the bounding box start of the conic
  // apex search and the extent of CalcExtentsAndResolution. Negative sizes
  // count as 0. Nothing is refitted.
  void SetMapImageSize(int32_t width, int32_t height);
  int32_t MapImgWidth() const { return FMapImgWidth; }
  int32_t MapImgHeight() const { return FMapImgHeight; }

  // ---- Fitting ------------------------------------------------------------

  // The full refit: RecalcGratMat (whatever the model), FitCalibModel, then
  // CalcExtentsAndResolution. (The control repaints afterwards.)
  void RecalcCalibration();

  // The model fit alone: cmBiquadraticPn -> CalcBiquadraticCalibration,
  // cmConicConformal -> CalcConicCalibration, cmMillerCylindrical ->
  // CalcMillerCylCalibration, cmEquiRect and cmUTM -> CalcEquiRectCalibration,
  // cmParabolicIp and cmUndefined -> nothing.
  void FitCalibModel();

  // The refit after a change of points: FitCalibModel, then
  // CalcExtentsAndResolution (graticule edits run RecalcGratMat first).
  void Refit();

  // Fits a parabola through every line with at least three points (y of x
  // for a parallel, x of y for a meridian) into GratMat(), one row per line.
  // True when at least two parallels and two meridians were fitted;
  // otherwise GratMat() becomes a single zero row and the result is false.
  bool RecalcGratMat();

  // Least-squares biquadratic fits in both directions. All 24 parameters are
  // zeroed first; with no points they stay 0, and a failed or cancelled
  // solve (Zop_zopbase::AbortMathProc) leaves its row at 0.
  void CalcBiquadraticCalibration();

  // Least-squares affine fits in both directions (cmEquiRect, and cmUTM with
  // northing/easting in place of latitude/longitude). All 12 parameters are
  // zeroed first; with no points they stay 0, a failed solve leaves its row 0.
  void CalcEquiRectCalibration();

  // Two straight-line fits. With fewer than three points nothing changes.
  void CalcMillerCylCalibration();

  // Grid search for the cone apex within two million pixels of the points:
  // twenty rounds of 5 × 5 candidates with halving steps (1,000,000 down to
  // 1 pixel), each candidate scored by the mean squared residuals of the two
  // line fits. With fewer than three points, or when no candidate scores
  // below 1e10 (or every score is not a number), nothing changes.
  void CalcConicCalibration();

  // Whether the points determine the model (see TFitReport). A pure function
  // of the calibration data and the model; the fits themselves do not
  // consult it and keep their results.
  TFitReport FitReport() const;

  // ---- Transforms -----------------------------------------------------------

  // Latitude of the map-image pixel (x, y); `valid` is false (and the
  // result 0) when the model gives no value there. In cmUTM the latitude of
  // the UTM position of the pixel in the calibration's zone and hemisphere.
  double CalcLatitude(int32_t x, int32_t y, bool& valid) const;
  double CalcLatitude(const Zop_platform::TPoint& point, bool& valid) const {
    return CalcLatitude(point.X, point.Y, valid);
  }
  // Longitude of the pixel (x, y), computed independently of the latitude.
  double CalcLongitude(int32_t x, int32_t y, bool& valid) const;
  double CalcLongitude(const Zop_platform::TPoint& point, bool& valid) const {
    return CalcLongitude(point.X, point.Y, valid);
  }

  // The pixel of a geographic position. False when no pixel exists: in
  // cmUndefined, with an unusable graticule in cmParabolicIp, when the
  // graticule intersection diverges, or when the result is not finite or
  // outside the 32-bit range; x and y are then left as they were, except
  // after a graticule divergence, where they hold the rounded last iterate
  // when it is representable. In cmConicConformal with a zero slope the
  // result is (0, 0) and true; otherwise the pixel lies on the side of the
  // apex row where the calibration points lie (by the sign of the latitude
  // only when the points give no side). In cmMillerCylindrical before any fit it is
  // (0, 0) and true. In cmUTM the position is projected in the
  // calibration's zone (UTMZone 1..60; otherwise in the position's own zone)
  // with the northing of the calibration's hemisphere.
  bool CalcPixelCoords(double lat, double lon, int32_t& x, int32_t& y) const;

  // The pixel of a geographic position as the model gives it, unrounded
  // (CalcPixelCoords rounds; the conic model here keeps y unrounded for x).
  // False, leaving x and y untouched, where CalcPixelCoords has no pixel, in
  // cmConicConformal and cmMillerCylindrical before a fit, and when a
  // coordinate is not finite.
  bool CalcPixelPosition(double lat, double lon, double& x, double& y) const;
  // The same for a UTM position (cmUTM only).
  bool CalcPixelPositionUTM(double northing, double easting, double& x, double& y) const;

  // Conversions that answer only where the model maps consistently: the
  // position (or pixel) must lie in the model's domain, and converted back
  // it must land within MapsBackTolerance pixels of where it started.
  // Domains: latitudes within ±90° (a formula extrapolated beyond a pole
  // gives no position); in the conic model only the side of the apex row
  // where its calibration points lie (beyond it the cone folds over); the
  // rest wherever the formulas are finite. A fit that the points do not determine maps
  // inconsistently almost everywhere, so these give no result there.
  //
  // The pixel of a position, unrounded; false, leaving x and y untouched,
  // when there is none that maps back.
  bool CalcConsistentPixel(double lat, double lon, double& x, double& y) const;
  // The position of a pixel; false, leaving lat and lon untouched, when it
  // has none whose pixel is the pixel itself (within the tolerance).
  bool CalcConsistentPosition(double x, double y, double& lat, double& lon) const;

  // The UTM position of a geographic position in the calibration's zone and
  // hemisphere on its ellipsoid, as the cmUTM transforms use it (in the
  // position's own zone while UTMZone is not 1..60).
  void UTMOfPosition(double lat, double lon, double& northing, double& easting) const;

  // The pixel of a UTM position; x = y = 0 and false in any model but
  // cmUTM, and false when the result is not representable.
  bool CalcPixelCoordsUTM(double northing, double easting, int32_t& x, int32_t& y) const;

  // The pixel row at which the line of constant northing crosses pixel
  // column px, and the pixel column at which the line of constant easting
  // crosses pixel row py, from the cmUTM parameters (no model check). A
  // zero coefficient makes the crossing undefined: the result is then 0
  // when it is not a number and the nearest 32-bit value when it is
  // infinite or too large.
  int32_t CalcUTMyFromNorthingX(double northing, int32_t px) const;
  int32_t CalcUTMxFromEastingY(double easting, int32_t py) const;

  // Sets Corners (the positions of the pixels (0, 0), (0, H), (W, H) and
  // (W, 0) of a W × H image, 0 where not valid) and Resolution: the
  // great-circle distance between the left and right ends of the middle row
  // on a sphere of 6378000 m, divided by W (0 when W < 1). A middle row that
  // spans more than 180° of longitude (and up to 360°) is measured the long
  // way round (circumference minus the short-way distance); above 360° a
  // whole circumference is added to the short-way distance.
  void CalcExtentsAndResolution();

  // PositionInMap for the corners of this calibration.
  bool IsPositionWithinMap(double lat, double lon) const;

  // ---- Fitted parameters ------------------------------------------------------

  // One row per calibration line (5 columns, see TGratMatColumn), or a
  // single zero row when the graticule is not usable.
  const Zop_matrix::TMatrix& GratMat() const { return FGratMat; }
  // True when row `row` of GratMat() holds a fitted parabola.
  bool GratLineFitted(int32_t row) const;

  // The parameter arrays, readable and writable (they are derived data; a
  // refit overwrites them).
  const TEquRectPars& EquRectPLSP() const { return FEquRectPLSP; }
  TEquRectPars& EquRectPLSP() { return Written(FEquRectPLSP); }
  const TEquRectPars& EquRectSPPL() const { return FEquRectSPPL; }
  TEquRectPars& EquRectSPPL() { return Written(FEquRectSPPL); }
  const TBiquadPars& CalParsPLSP() const { return FCalParsPLSP; }
  TBiquadPars& CalParsPLSP() { return Written(FCalParsPLSP); }
  const TBiquadPars& CalParsSPPL() const { return FCalParsSPPL; }
  TBiquadPars& CalParsSPPL() { return Written(FCalParsSPPL); }
  const TMillerPars& MillercylPar() const { return FMillercylPar; }
  TMillerPars& MillercylPar() { return Written(FMillercylPar); }
  const TConicPars& ConicPars() const { return FConicPars; }
  TConicPars& ConicPars() { return Written(FConicPars); }

  // Equal model, data, image size and fitted parameters (the revisions
  // aside).
  friend bool operator==(const TMapCalibration&, const TMapCalibration&) = default;

 private:
  // `field`, after moving the revision: it is about to be written.
  template <typename T>
  T& Written(T& field) {
    FRevision.Move();
    return field;
  }

  bool GraticuleUsable() const;
  bool GraticuleIntersection(double lat, double lon, double& fx, double& fy, bool& diverged) const;
  bool GraticulePixel(double lat, double lon, int32_t& x, int32_t& y) const;
  double LatitudeAt(double fx, double fy, bool& valid) const;
  double LongitudeAt(double fx, double fy, bool& valid) const;
  int PointsSideOfApex() const;  // +1 below the apex row, -1 above, 0 neither
  bool OnPointsSideOfApex(double y) const;
  double ConicRowOffset(double lat, double distance) const;
  bool ConicPixel(double lat, double lon, int32_t& x, int32_t& y) const;
  bool UTMPixel(double lat, double lon, int32_t& x, int32_t& y) const;
  void ResetGratMat();

  TCalibModel FCalibModel = cmUndefined;
  TCalibData FCalibData;
  int32_t FMapImgWidth = 0;
  int32_t FMapImgHeight = 0;
  Zop_matrix::TMatrix FGratMat;
  TArray1<bool, MaxCalLines> FGratFitted;  // rows of FGratMat that hold a parabola
  TEquRectPars FEquRectPLSP;
  TEquRectPars FEquRectSPPL;
  TBiquadPars FCalParsPLSP;
  TBiquadPars FCalParsSPPL;
  TMillerPars FMillercylPar;
  TConicPars FConicPars;
  Zop_zopbase::TRevision FRevision;
};

// How far, in pixels, a conversion may land from where it started when
// converted back.
constexpr double MapsBackTolerance = 1.0;

// The quadrilateral of four corners, taken as plane coordinates, for
// deciding of many points whether they lie strictly inside it (either
// winding; exact for convex corner sets). Corners and points on an edge are
// outside, and so is every point when the first edge is degenerate.
class TMapQuadrilateral {
 public:
  explicit TMapQuadrilateral(const TCornerArray& corners) {
    const TCoords* order[5] = {&corners[gcoTopRight], &corners[gcoTopLeft], &corners[gcoBottomLeft],
                               &corners[gcoBottomRight], &corners[gcoTopRight]};
    for (int k = 0; k < 4; ++k) {
      const TCoords &p = *order[k], &q = *order[k + 1];
      FEdges[k] = {p.Latit - q.Latit, q.Longit, p.Longit - q.Longit, q.Latit};
    }
  }
  bool Contains(double lat, double lon) const {
    // All three tests, without a branch on each: a long series of points
    // inside and outside is not slowed by mispredicted jumps.
    const double s0 = Side(FEdges[0], lat, lon);
    return (Side(FEdges[1], lat, lon) * s0 > 0) & (Side(FEdges[2], lat, lon) * s0 > 0) &
           (Side(FEdges[3], lat, lon) * s0 > 0);
  }

  // The edge p -> q as (p.Latit - q.Latit, q.Longit, p.Longit - q.Longit, q.Latit).
  struct TEdge {
    double dLat, lon, dLon, lat;
  };
  // Side of the point relative to the edge (the sign of a cross product).
  // Array forms of Contains repeat this arithmetic operation for operation.
  static double Side(const TEdge& e, double lat, double lon) {
    return e.dLat * (e.lon - lon) + e.dLon * (lat - e.lat);
  }
  const TEdge (&Edges() const)[4] { return FEdges; }

 private:
  TEdge FEdges[4];
};

// True when (lat, lon) lies strictly inside the quadrilateral of the four
// corners (see TMapQuadrilateral).
inline bool PositionInMap(double lat, double lon, const TCornerArray& corners) {
  return TMapQuadrilateral(corners).Contains(lat, lon);
}

}  // namespace Zop_geomap
