/*
 * Builds the editor's point table and model choices from a calibration. CalibRows makes a row for
 * each calibration point, or each point traced on a graticule line, asks the model through
 * FittedPixel for the pixel of the row's position, then gathers the fitted count, RMS and worst
 * difference. ModelChoices fits a copy of the calibration under each of the six models and words
 * each outcome as an enabled flag and a reason.
 */
#include "hosts/qt/calibrows.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zop_qt {

using namespace Zop_geomap;

namespace {

// The fitted pixel of a position, as `zopgeo calib` reports it: where the
// model maps consistently (UTM positions straight through the affine fit).
bool FittedPixel(const TMapCalibration& cal, double a, double b, double& x, double& y) {
  if (cal.CalibModel() == cmUTM) return cal.CalcPixelPositionUTM(a, b, x, y);
  if (cal.CalibModel() == cmParabolicIp) return cal.CalcPixelPosition(a, b, x, y);
  return cal.CalcConsistentPixel(a, b, x, y);
}

// The least input each model needs, quoted at the end of a reason in ModelChoices.
const char* Needs(TCalibModel model) {
  switch (model) {
    case cmEquiRect:
    case cmUTM:
    case cmConicConformal: return "3 points, not all on one line";
    case cmBiquadraticPn: return "6 points, not all on one line or curve of second order";
    case cmMillerCylindrical: return "3 points on two rows and two columns, of two latitudes and two longitudes";
    case cmParabolicIp: return "two parallels and two meridians, each traced by 3 points";
    default: return "a model";
  }
}

// The order in which ModelChoices lists the models.
constexpr TCalibModel kModels[] = {cmEquiRect, cmBiquadraticPn, cmConicConformal, cmMillerCylindrical, cmUTM,
                                   cmParabolicIp};

}  // namespace

const char* ModelLabel(TCalibModel model) {
  switch (model) {
    case cmEquiRect: return "Equirect";
    case cmBiquadraticPn: return "Biquadratic";
    case cmConicConformal: return "Conic";
    case cmMillerCylindrical: return "Miller";
    case cmUTM: return "UTM";
    case cmParabolicIp: return "Graticule";
    default: return "Undefined";
  }
}

TCalibRows CalibRows(const TMapCalibration& cal) {
  TCalibRows out;
  const TCalibData& d = cal.CalibData();
  // Fitted stays false when a coordinate is NaN (a graticule point the model could not place) or
  // the model gives no pixel; DX and DY are then left at 0.
  const auto finish = [&](TCalibRow& r) {
    r.Fitted = std::isfinite(r.A) && std::isfinite(r.B) && FittedPixel(cal, r.A, r.B, r.FX, r.FY);
    if (!r.Fitted) return;
    r.DX = r.FX - r.X;
    r.DY = r.FY - r.Y;
  };
  if (cal.CalibModel() == cmParabolicIp) {
    // Counts are clamped so a negative or oversized count cannot index past the fixed arrays;
    // indices start at 1, so slot 0 is never read.
    for (int32_t k = 1; k <= std::clamp(d.NumCalLines, 0, MaxCalLines); ++k) {
      const TCalibLine& line = d.CalLines[k];
      for (int32_t p = 1; p <= std::clamp(line.NumPoints, 0, MaxCalLinePoints); ++p) {
        TCalibRow r;
        r.Line = k;
        r.LinePoint = p;
        r.X = line.CalPoints[p].X;
        r.Y = line.CalPoints[p].Y;
        bool valid = false;
        // On a parallel the latitude is the line's value and the longitude comes from the model at
        // the pixel; on a meridian the reverse. A failed lookup leaves NaN, which finish treats as
        // unfitted.
        if (line.LineType == gtlParallel) {
          r.A = line.LineValue;
          r.B = cal.CalcLongitude(r.X, r.Y, valid);
          if (!valid) r.B = std::numeric_limits<double>::quiet_NaN();
        } else {
          r.B = line.LineValue;
          r.A = cal.CalcLatitude(r.X, r.Y, valid);
          if (!valid) r.A = std::numeric_limits<double>::quiet_NaN();
        }
        finish(r);
        out.Rows.push_back(r);
      }
    }
  } else {
    for (int32_t i = 1; i <= std::clamp(d.NumCalQuads, 0, MaxCalQuads); ++i) {
      const TCalQuad& q = d.CalQuads[i];
      TCalibRow r;
      r.Quad = i;
      r.X = q.MapX;
      r.Y = q.MapY;
      r.A = q.Latitude;
      r.B = q.Longitude;
      // Under cmUndefined no row is fitted, so the table lists the points without differences.
      if (cal.CalibModel() != cmUndefined) finish(r);
      out.Rows.push_back(r);
    }
  }
  double sum = 0;
  for (size_t i = 0; i < out.Rows.size(); ++i) {
    const TCalibRow& r = out.Rows[i];
    if (!r.Fitted) continue;
    ++out.Fitted;
    sum += r.DX * r.DX + r.DY * r.DY;
    const double length = std::hypot(r.DX, r.DY);
    // Worst < 0 takes the first fitted row even with a zero difference, so Worst is -1 only when
    // no row is fitted; ties keep the earlier row.
    if (out.Worst < 0 || length > out.Largest) {
      out.Worst = static_cast<int32_t>(i);
      out.Largest = length;
    }
  }
  // Example: differences (3,4) and (0,0) give a sum of 25, Rms sqrt(25/2) ≈ 3.54, Worst the first
  // row and Largest 5.
  if (out.Fitted > 0) out.Rms = std::sqrt(sum / out.Fitted);
  return out;
}

std::vector<TModelChoice> ModelChoices(const TMapCalibration& cal) {
  const TCalibData& d = cal.CalibData();
  // With neither points nor lines every model can be chosen.
  const bool empty = d.NumCalQuads <= 0 && d.NumCalLines <= 0;
  const bool pointsInMetres = cal.CalibModel() == cmUTM;
  std::vector<TModelChoice> out;
  for (const TCalibModel m : kModels) {
    TModelChoice c{m, ModelLabel(m), true, {}};
    // Each model is fitted on a copy, so the calibration being edited keeps its own model.
    TMapCalibration probe = cal;
    probe.StoreCalibModel(m);
    const TFitReport r = probe.FitReport();
    const std::string what = m == cmParabolicIp ? std::to_string(r.Points) + " traced line" + (r.Points == 1 ? "" : "s")
                                                : std::to_string(r.Points) + " point" + (r.Points == 1 ? "" : "s");
    // Points held in metres cannot serve as degrees or the reverse, so a model across the UTM
    // divide is disabled unless it is the current one; graticule lines are not calibration points
    // and are exempt.
    if (m != cmParabolicIp && d.NumCalQuads > 0 && m != cal.CalibModel() && (m == cmUTM) != pointsInMetres) {
      c.Enabled = false;
      c.Reason = pointsInMetres ? "the points are northings and eastings; this model takes latitudes and longitudes"
                                : "the points are latitudes and longitudes; the UTM model takes northings and eastings";
    } else if (r.Determined) {
      c.Reason = what + " determine the " + std::string(c.Label) + " model";
    } else {
      // An undetermined model stays selectable only when there is nothing to fit yet or it is
      // already the current model.
      c.Enabled = empty || m == cal.CalibModel();
      // No detail when points are too few; the rank when the equations fall short of the unknowns;
      // otherwise enough points of full rank that still fail.
      const std::string why = r.Points < r.Needed       ? ""
                              : r.Rank < r.Unknowns ? " (rank " + std::to_string(r.Rank) + " of " + std::to_string(r.Unknowns) + ")"
                                                    : " (they lie nearly on one line)";
      c.Reason = what + " do not determine the " + std::string(c.Label) + " model" + why + ": it needs " + Needs(m);
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace Zop_qt
