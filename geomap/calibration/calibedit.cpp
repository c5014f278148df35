// Point editing of a calibration, its undo and its quality.
#include "geomap/calibration/calibedit.h"

#include <algorithm>
#include <cmath>

#include "geomap/calibration/calibration.h"
#include "geomap/calibration/geomaperror.h"
#include "support/math2.h"

namespace Zop_geomap {

namespace {

// Texts raised through EZOPGeoMapError::ForComponent, which puts the component name in front of
// each.
constexpr const char* kAddUnsupported = "current calibration model does not support this version of AddCalibPoint";
constexpr const char* kRemoveUnsupported =
    "current calibration model does not support this version of RemoveCalibPoint";
constexpr const char* kZoneChanged = "UTM zone parameter changed";

// Relies on the enum order: every model from cmBiquadraticPn through cmUTM stores calibration
// points in CalQuads, cmUTM included, so callers that must exclude UTM test it separately.
bool PointModel(TCalibModel m) { return m >= cmBiquadraticPn && m <= cmUTM; }

// A squared pixel distance, formed exactly: dx² and dy² each fit 64 bits,
// their sum needs one more bit.
struct TSquaredDistance {
  bool Carry = false;
  uint64_t Low = 0;

  // The difference is taken in 64 bits because two int32 values can differ by up to 2^32-1, which
  // would overflow int32. Each square then stays below 2^64, but their sum may not: for dx = dy =
  // 2^32-1 the sum wraps, and Carry records that lost top bit.
  static TSquaredDistance Of(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const uint64_t dx = static_cast<uint64_t>(std::abs(static_cast<int64_t>(x1) - x2));
    const uint64_t dy = static_cast<uint64_t>(std::abs(static_cast<int64_t>(y1) - y2));
    TSquaredDistance d;
    d.Low = dx * dx + dy * dy;
    // Unsigned addition wrapped exactly when the result is smaller than one addend.
    d.Carry = d.Low < dx * dx;
    return d;
  }
  // A carried value exceeds every uncarried one, so differing carries decide alone. Otherwise the
  // low words decide, which gives an exact order even past 2^64.
  bool operator<(const TSquaredDistance& o) const { return Carry != o.Carry ? o.Carry : Low < o.Low; }
};

// The calibration's data with every count brought into its capacity, so
// that an edit never reaches outside the arrays (the record is public and
// may hold any counts).
TCalibData& EditableData(TMapCalibration& calib) {
  // Only lines within the clamped NumCalLines get their NumPoints clamped. Edits never read lines
  // beyond that count.
  TCalibData& data = calib.CalibData();
  data.NumCalLines = std::clamp(data.NumCalLines, 0, MaxCalLines);
  for (int32_t k = 1; k <= data.NumCalLines; ++k)
    data.CalLines[k].NumPoints = std::clamp(data.CalLines[k].NumPoints, 0, MaxCalLinePoints);
  data.NumCalQuads = std::clamp(data.NumCalQuads, 0, MaxCalQuads);
  return data;
}

// Index 1..NumCalLines of the line of this kind and exact value; 0 if none.
int32_t FindLine(const TCalibData& data, TGratLineKind kind, double value) {
  for (int32_t k = 1; k <= data.NumCalLines; ++k)
    if (data.CalLines[k].LineType == kind && data.CalLines[k].LineValue == value) return k;
  return 0;
}

// Removes point `p` of line `k`; a line left empty is removed too.
void RemoveLinePoint(TCalibData& data, int32_t k, int32_t p) {
  // Keeps the 1-based array dense by moving the last point into slot p. When p is already last,
  // the copy is onto itself and only the count drops.
  TCalibLine& line = data.CalLines[k];
  line.CalPoints[p] = line.CalPoints[line.NumPoints];
  --line.NumPoints;
  if (line.NumPoints == 0) {
    // The last line moves into slot k, so line numbers above k can change after a removal. When k
    // is the last line, this copies the line onto itself.
    line = data.CalLines[data.NumCalLines];
    --data.NumCalLines;
  }
}

// The graticule matrix is rebuilt before the model refit, the order the header gives for edits
// that touch graticule lines.
void RefitGraticule(TMapCalibration& calib) {
  calib.RecalcGratMat();
  calib.Refit();
}

bool AppendQuad(TMapCalibration& calib, const TCalQuad& quad) {
  TCalibData& data = EditableData(calib);
  // Checks are made before anything is written, so a rejected point leaves the data unchanged.
  // Pixel coordinates are not range-checked.
  if (data.NumCalQuads >= MaxCalQuads || !std::isfinite(quad.Latitude) || !std::isfinite(quad.Longitude))
    return false;
  data.CalQuads[++data.NumCalQuads] = quad;
  return true;
}

bool AddGraticulePoint(TMapCalibration& calib, TGratLineKind kind, double value, int32_t x, int32_t y) {
  TCalibData& data = EditableData(calib);
  // Rejecting a non-finite value first means no line is created for a point that would then fail.
  if (!std::isfinite(value)) return false;
  int32_t k = FindLine(data, kind, value);
  if (k == 0 && data.NumCalLines < MaxCalLines) {
    k = ++data.NumCalLines;
    data.CalLines[k] = TCalibLine{};
    data.CalLines[k].LineType = kind;
    data.CalLines[k].LineValue = value;
  }
  // k is still 0 only when no line matched and all MaxCalLines are in use. A line created just
  // above has zero points, so it always has room.
  if (k == 0 || data.CalLines[k].NumPoints >= MaxCalLinePoints) return false;
  TCalibLine& line = data.CalLines[k];
  line.CalPoints[++line.NumPoints] = {x, y};
  return true;
}

}  // namespace

bool AddCalibPoint(TMapCalibration& calib, TGratLineKind gratLineKind, double lineValue, int32_t pixPosX,
                   int32_t pixPosY, const std::string& componentName) {
  if (calib.CalibModel() != cmParabolicIp) throw EZOPGeoMapError::ForComponent(componentName, kAddUnsupported);
  const bool stored = AddGraticulePoint(calib, gratLineKind, lineValue, pixPosX, pixPosY);
  // Refits whether or not the point was stored.
  RefitGraticule(calib);
  return stored;
}

bool AddCalibPoint(TMapCalibration& calib, double latit, double longit, int32_t pixPosX, int32_t pixPosY,
                   const std::string& componentName) {
  const TCalibModel m = calib.CalibModel();
  // cmUTM is refused because its points need a zone and hemisphere, which only the UTM overload
  // takes.
  if (!PointModel(m) || m == cmUTM) throw EZOPGeoMapError::ForComponent(componentName, kAddUnsupported);
  if (!AppendQuad(calib, TCalQuad{latit, longit, pixPosX, pixPosY})) return false;
  calib.Refit();
  return true;
}

bool AddCalibPoint(TMapCalibration& calib, double northing, double easting, int32_t zone,
                   Zop_geobasics::THemisphere hemisphere, int32_t pixPosX, int32_t pixPosY,
                   const std::string& componentName) {
  if (calib.CalibModel() != cmUTM) throw EZOPGeoMapError::ForComponent(componentName, kAddUnsupported);
  TCalibData& data = EditableData(calib);
  const bool south = hemisphere == Zop_geobasics::hemiSouth;
  // Checked before appending, so a mismatch throws and leaves the point list unchanged.
  if (zone != data.UTMZone || south != data.UTMSouth) throw EZOPGeoMapError::ForComponent(componentName, kZoneChanged);
  if (!AppendQuad(calib, TCalQuad{northing, easting, pixPosX, pixPosY})) return false;
  calib.Refit();
  return true;
}

bool RemoveCalibPoint(TMapCalibration& calib, TGratLineKind gratLineKind, double lineValue, int32_t pixPosX,
                      int32_t pixPosY, const std::string& componentName) {
  if (calib.CalibModel() != cmParabolicIp) throw EZOPGeoMapError::ForComponent(componentName, kRemoveUnsupported);
  TCalibData& data = EditableData(calib);
  bool removed = false;
  if (const int32_t k = FindLine(data, gratLineKind, lineValue); k > 0) {
    const TCalibLine& line = data.CalLines[k];
    // Stops after the first match. RemoveLinePoint moves another point into slot p, and may
    // replace the whole line, so continuing would test entries that were not there before.
    for (int32_t p = 1; p <= line.NumPoints && !removed; ++p) {
      if (line.CalPoints[p].X == pixPosX && line.CalPoints[p].Y == pixPosY) {
        RemoveLinePoint(data, k, p);
        removed = true;
      }
    }
  }
  RefitGraticule(calib);
  return removed;
}

bool RemoveCalibPoint(TMapCalibration& calib, TCalibUndo& undo, int32_t pixPosX, int32_t pixPosY) {
  TCalibData& data = EditableData(calib);
  const TCalibModel m = calib.CalibModel();
  bool removed = false;
  if (m == cmParabolicIp) {
    int32_t bestLine = 0, bestPoint = 0;
    TSquaredDistance best;
    for (int32_t k = 1; k <= data.NumCalLines; ++k) {
      const TCalibLine& line = data.CalLines[k];
      for (int32_t p = 1; p <= line.NumPoints; ++p) {
        const TSquaredDistance d = TSquaredDistance::Of(line.CalPoints[p].X, line.CalPoints[p].Y, pixPosX, pixPosY);
        // The strict < keeps the earliest of equally near points. The bestLine == 0 test makes the
        // first point the starting best.
        if (bestLine == 0 || d < best) {
          best = d;
          bestLine = k;
          bestPoint = p;
        }
      }
    }
    if (bestLine > 0) {
      const TCalibLine& line = data.CalLines[bestLine];
      // The point is saved as a one-point line of the same kind and value. A restore through
      // AddCalibPoint then finds or recreates that line, even when the removal deleted it.
      undo.ParaIpOops = TCalibLine{};
      undo.ParaIpOops.LineType = line.LineType;
      undo.ParaIpOops.LineValue = line.LineValue;
      undo.ParaIpOops.NumPoints = 1;
      undo.ParaIpOops.CalPoints[1] = line.CalPoints[bestPoint];
      undo.RestoreParaIpOK = true;
      RemoveLinePoint(data, bestLine, bestPoint);
      removed = true;
    }
  } else if (PointModel(m)) {
    int32_t bestIx = 0;
    TSquaredDistance best;
    for (int32_t i = 1; i <= data.NumCalQuads; ++i) {
      const TSquaredDistance d = TSquaredDistance::Of(data.CalQuads[i].MapX, data.CalQuads[i].MapY, pixPosX, pixPosY);
      if (bestIx == 0 || d < best) {
        best = d;
        bestIx = i;
      }
    }
    if (bestIx > 0) {
      undo.BiQuadOops = data.CalQuads[bestIx];
      undo.RestoreBiQuadOK = true;
      // The same swap-with-last as RemoveLinePoint: a later point takes index bestIx, so quad
      // numbering is not stable across removals.
      data.CalQuads[bestIx] = data.CalQuads[data.NumCalQuads];
      --data.NumCalQuads;
      removed = true;
    }
  }
  // Runs even when nothing was removed, including in cmUndefined.
  RefitGraticule(calib);
  return removed;
}

void RestoreLastDeletedCalPoint(TMapCalibration& calib, TCalibUndo& undo, const std::string& componentName) {
  const TCalibModel m = calib.CalibModel();
  // Each flag is cleared only when the point was really stored, so a failed restore can be tried
  // again after room is freed.
  if (m == cmParabolicIp && undo.RestoreParaIpOK) {
    const TCalibLine& saved = undo.ParaIpOops;
    if (AddCalibPoint(calib, saved.LineType, saved.LineValue, saved.CalPoints[1].X, saved.CalPoints[1].Y,
                      componentName))
      undo.RestoreParaIpOK = false;
  } else if (m == cmUTM && undo.RestoreBiQuadOK) {
    // The saved point holds northing and easting of the calibration's own
    // zone; it goes back as it was stored.
    if (AppendQuad(calib, undo.BiQuadOops)) {
      calib.Refit();
      undo.RestoreBiQuadOK = false;
    }
  } else if (PointModel(m) && undo.RestoreBiQuadOK) {
    const TCalQuad& saved = undo.BiQuadOops;
    if (AddCalibPoint(calib, saved.Latitude, saved.Longitude, saved.MapX, saved.MapY, componentName))
      undo.RestoreBiQuadOK = false;
  }
}

bool HasRestorableCalPoint(const TMapCalibration& calib, const TCalibUndo& undo) {
  const TCalibModel m = calib.CalibModel();
  if (m == cmParabolicIp) return undo.RestoreParaIpOK;
  // Covers cmUTM as well, matching the middle branch of RestoreLastDeletedCalPoint.
  return PointModel(m) && undo.RestoreBiQuadOK;
}

// Both fits start empty, so models without quads, or with zero quads, report the statistics of an
// empty fit.
void CalibQuality(const TMapCalibration& calib, double& qualX, double& qualY) {
  Zop_math2::TCurveFit fitX, fitY;
  fitX.Init();
  fitY.Init();
  const TCalibModel m = calib.CalibModel();
  if (PointModel(m)) {
    const TCalibData& data = calib.CalibData();
    const int32_t n = std::clamp(data.NumCalQuads, 0, MaxCalQuads);
    for (int32_t i = 1; i <= n; ++i) {
      const TCalQuad& q = data.CalQuads[i];
      int32_t px = 0, py = 0;
      // In cmUTM, Latitude and Longitude hold northing and easting, so the UTM transform is used.
      if (m == cmUTM)
        calib.CalcPixelCoordsUTM(q.Latitude, q.Longitude, px, py);
      else
        calib.CalcPixelCoords(q.Latitude, q.Longitude, px, py);
      // Each pair is the stored pixel against the model's prediction. A position that
      // CalcPixelCoords leaves unset keeps px and py at 0.
      fitX.EnterStatValue(q.MapX, px);
      fitY.EnterStatValue(q.MapY, py);
    }
  }
  int32_t n = 0;
  double meanX, meanY, sdX, sdY, corr, maxDiff;
  // Only the quality output is kept. The shared locals are overwritten by the second call.
  fitX.CalcStatistics(n, meanX, meanY, sdX, sdY, corr, qualX, maxDiff);
  fitY.CalcStatistics(n, meanX, meanY, sdX, sdY, corr, qualY, maxDiff);
}

}  // namespace Zop_geomap
