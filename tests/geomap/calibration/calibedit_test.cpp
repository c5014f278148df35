// Point editing: adding, removing and restoring graticule, geographic and
// UTM points, the model checks and their messages, and the fit quality.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "geobasics/geobasics.h"
#include "geomap/calibration/calibedit.h"
#include "geomap/calibration/geomaperror.h"
#include "raised_message.h"
#include "synthetic_maps.h"

using namespace calib_test;
using Zop_geobasics::hemiNorth;
using Zop_geobasics::hemiSouth;

namespace {

// Every call passes this component name, and it appears in quotes in each raised message checked
// below.
const std::string kName = "Map1";

// Each calibration starts with a 1000 × 800 image, the given model and no points.
TMapCalibration Empty(TCalibModel model) {
  TMapCalibration cal;
  cal.SetMapImageSize(1000, 800);
  cal.SetCalibModel(model);
  return cal;
}

// A 2 × 2 graticule traced with three points per line: parallels at 10 and
// 20 degrees, meridians at 30 and 40.
void AddSquareGraticule(TMapCalibration& cal) {
  for (int32_t i = 0; i < 3; ++i) {
    AddCalibPoint(cal, gtlParallel, 20.0, 100 + 300 * i, 100, kName);
    AddCalibPoint(cal, gtlParallel, 10.0, 100 + 300 * i, 700, kName);
    AddCalibPoint(cal, gtlMeridian, 30.0, 100, 100 + 300 * i, kName);
    AddCalibPoint(cal, gtlMeridian, 40.0, 700, 100 + 300 * i, kName);
  }
}

}  // namespace

// For each model, each add form and the graticule remove form either raise nothing (an empty
// message) or raise the "does not support" message. cmParabolicIp takes graticule points, cmUTM
// takes UTM points, the other four defined models take geographic points, and cmUndefined takes
// none.
TEST(CalibEdit, EachFormIsRefusedOutsideItsModels) {
  const std::string add = "Component \"Map1\": current calibration model does not support this version of AddCalibPoint";
  const std::string remove =
      "Component \"Map1\": current calibration model does not support this version of RemoveCalibPoint";
  struct Case {
    TCalibModel model;
    bool graticule, geographic, utm;  // which add forms are allowed
  };
  const Case cases[] = {
      {cmParabolicIp, true, false, false},      {cmBiquadraticPn, false, true, false},
      {cmConicConformal, false, true, false},   {cmMillerCylindrical, false, true, false},
      {cmEquiRect, false, true, false},         {cmUTM, false, false, true},
      {cmUndefined, false, false, false},
  };
  for (const Case& c : cases) {
    TMapCalibration cal = Empty(c.model);
    // Zone 33 matches the zone of the UTM form below, so under cmUTM that add raises nothing
    // instead of the zone message tested separately.
    cal.SetUTMZone(33);
    EXPECT_EQ(RaisedMessage([&] { AddCalibPoint(cal, gtlParallel, 10.0, 1, 2, kName); }), c.graticule ? "" : add);
    EXPECT_EQ(RaisedMessage([&] { AddCalibPoint(cal, 48.0, 16.0, 1, 2, kName); }), c.geographic ? "" : add);
    EXPECT_EQ(RaisedMessage([&] { AddCalibPoint(cal, 5.3e6, 4e5, 33, hemiNorth, 1, 2, kName); }), c.utm ? "" : add);
    EXPECT_EQ(RaisedMessage([&] { RemoveCalibPoint(cal, gtlParallel, 10.0, 1, 2, kName); }), c.graticule ? "" : remove);
    TCalibUndo undo;
    EXPECT_EQ(RaisedMessage([&] { RemoveCalibPoint(cal, undo, 1, 2); }), "") << "the nearest-point form serves every model";
  }
}

TEST(CalibEdit, GraticulePointsFindTheirLineByExactValue) {
  TMapCalibration cal = Empty(cmParabolicIp);
  EXPECT_TRUE(AddCalibPoint(cal, gtlParallel, 45.0, 1, 1, kName));
  EXPECT_TRUE(AddCalibPoint(cal, gtlParallel, 45.0000001, 2, 2, kName));
  EXPECT_TRUE(AddCalibPoint(cal, gtlMeridian, 45.0, 3, 3, kName));
  EXPECT_TRUE(AddCalibPoint(cal, gtlParallel, 45.0, 4, 4, kName));
  const TCalibData& d = cal.CalibData();
  ASSERT_EQ(d.NumCalLines, 3);
  EXPECT_EQ(d.CalLines[1].NumPoints, 2);
  EXPECT_EQ(d.CalLines[2].NumPoints, 1);
  EXPECT_EQ(d.CalLines[3].LineType, gtlMeridian);
  // A NaN value is refused and adds no line.
  EXPECT_FALSE(AddCalibPoint(cal, gtlParallel, std::numeric_limits<double>::quiet_NaN(), 5, 5, kName));
  EXPECT_EQ(d.NumCalLines, 3);
}

TEST(CalibEdit, FullLinesAndFullListsStoreNothing) {
  TMapCalibration cal = Empty(cmParabolicIp);
  AddSquareGraticule(cal);
  for (int32_t p = 4; p <= 10; ++p) EXPECT_TRUE(AddCalibPoint(cal, gtlParallel, 20.0, 50 * p, 100, kName));
  // This copy, compared after the refused add, shows that the refusal changed neither the points
  // nor the fitted transform.
  const TMapCalibration before = cal;
  EXPECT_FALSE(AddCalibPoint(cal, gtlParallel, 20.0, 999, 100, kName)) << "the eleventh point";
  EXPECT_EQ(cal.CalibData().CalLines[1].NumPoints, 10);
  EXPECT_EQ(cal, before) << "refitted to the same graticule";
  // Each value 50 + k is new, so each add opens a line, filling slots 5 to MaxCalLines.
  for (int32_t k = 5; k <= MaxCalLines; ++k) EXPECT_TRUE(AddCalibPoint(cal, gtlParallel, 50.0 + k, 1, 1, kName));
  EXPECT_FALSE(AddCalibPoint(cal, gtlParallel, 99.0, 1, 1, kName)) << "a 26th line";
  EXPECT_EQ(cal.CalibData().NumCalLines, MaxCalLines);

  TMapCalibration points = Empty(cmEquiRect);
  for (int32_t i = 1; i <= MaxCalQuads; ++i)
    ASSERT_TRUE(AddCalibPoint(points, 40.0 + (i % 17) * 0.1, 10.0 + (i % 13) * 0.1, i % 17 * 10, i % 13 * 10, kName));
  // This copy is compared after the next add, which finds the list full and must store nothing and
  // refit nothing.
  const TMapCalibration full = points;
  EXPECT_FALSE(AddCalibPoint(points, 1.0, 2.0, 3, 4, kName));
  EXPECT_EQ(points, full) << "nothing stored, nothing refitted";
}

TEST(CalibEdit, GraticuleEditsRefitTheTransform) {
  TMapCalibration cal = Empty(cmParabolicIp);
  AddSquareGraticule(cal);
  bool valid = false;
  // (400, 400) lies midway between the fitted lines, so it maps to latitude 15 (between 10 and 20)
  // and longitude 35 (between 30 and 40).
  EXPECT_NEAR(cal.CalcLatitude(400, 400, valid), 15.0, 1e-9);
  EXPECT_TRUE(valid);
  EXPECT_NEAR(cal.CalcLongitude(400, 400, valid), 35.0, 1e-9);
  // Taking a parallel down to two points leaves too few fitted parallels.
  EXPECT_TRUE(RemoveCalibPoint(cal, gtlParallel, 10.0, 400, 700, kName));
  // The point at (400, 700) on parallel 10 is gone, so a second removal there finds nothing and
  // returns false.
  EXPECT_FALSE(RemoveCalibPoint(cal, gtlParallel, 10.0, 400, 700, kName)) << "already gone";
  cal.CalcLatitude(400, 400, valid);
  EXPECT_FALSE(valid);
}

TEST(CalibEdit, RemovingTheOnlyPointOfALineRemovesTheLine) {
  TMapCalibration cal = Empty(cmParabolicIp);
  AddCalibPoint(cal, gtlParallel, 1.0, 10, 10, kName);
  AddCalibPoint(cal, gtlParallel, 2.0, 20, 20, kName);
  AddCalibPoint(cal, gtlMeridian, 3.0, 30, 30, kName);
  EXPECT_TRUE(RemoveCalibPoint(cal, gtlParallel, 1.0, 10, 10, kName));
  const TCalibData& d = cal.CalibData();
  ASSERT_EQ(d.NumCalLines, 2);
  EXPECT_EQ(d.CalLines[1].LineValue, 3.0) << "the last line takes the freed number";
  EXPECT_EQ(d.CalLines[2].LineValue, 2.0);
}

TEST(CalibEdit, NearestPointRemovalAndOneRestore) {
  for (TCalibModel model : {cmParabolicIp, cmBiquadraticPn, cmEquiRect, cmUTM}) {
    TMapCalibration cal = Empty(model);
    cal.SetUTMZone(33);
    const auto add = [&](int32_t x, int32_t y, double a, double b) {
      if (model == cmParabolicIp) return AddCalibPoint(cal, gtlParallel, a, x, y, kName);
      // UTM values are offset by 5.3e6 and 4e5, so one lambda serves every model and a and b still
      // tell the points apart.
      if (model == cmUTM) return AddCalibPoint(cal, 5.3e6 + a, 4e5 + b, 33, hemiNorth, x, y, kName);
      return AddCalibPoint(cal, a, b, x, y, kName);
    };
    ASSERT_TRUE(add(10, 10, 1.0, 2.0));
    ASSERT_TRUE(add(20, 20, 3.0, 4.0));
    TCalibUndo undo;
    EXPECT_TRUE(RemoveCalibPoint(cal, undo, 15, 15)) << int(model);
    const TCalibData& d = cal.CalibData();
    if (model == cmParabolicIp) {
      ASSERT_EQ(d.NumCalLines, 1);
      EXPECT_EQ(d.CalLines[1].LineValue, 3.0) << "the first of equally near points went";
      EXPECT_TRUE(undo.RestoreParaIpOK);
      EXPECT_EQ(undo.ParaIpOops.CalPoints[1], (Zop_platform::TPoint{10, 10}));
    } else {
      ASSERT_EQ(d.NumCalQuads, 1);
      EXPECT_EQ(d.CalQuads[1].MapX, 20);
      EXPECT_TRUE(undo.RestoreBiQuadOK);
    }
    // The restored point is appended after the ones that remain, landing in slot 2.
    RestoreLastDeletedCalPoint(cal, undo, kName);
    if (model == cmParabolicIp) {
      ASSERT_EQ(d.NumCalLines, 2);
      EXPECT_EQ(d.CalLines[2].LineValue, 1.0) << "restored at the end";
    } else {
      ASSERT_EQ(d.NumCalQuads, 2);
      EXPECT_EQ(d.CalQuads[2], (TCalQuad{model == cmUTM ? 5.3e6 + 1.0 : 1.0, model == cmUTM ? 4e5 + 2.0 : 2.0, 10, 10}))
          << "restored as it was stored";
    }
    // The copy shows that a second restore changes neither the data nor the undo record, so one
    // removal restores only once.
    const TCalibUndo spent = undo;
    RestoreLastDeletedCalPoint(cal, undo, kName);
    EXPECT_EQ(d.NumCalLines + d.NumCalQuads, 2) << "a second restore does nothing";
    EXPECT_EQ(undo, spent);
  }
}

TEST(CalibEdit, NothingToRemove) {
  for (TCalibModel model : {cmParabolicIp, cmEquiRect, cmUndefined}) {
    TMapCalibration cal = Empty(model);
    TCalibUndo undo;
    // An empty calibration has nothing to remove: the call returns false under every model and
    // leaves the undo record at its default.
    EXPECT_FALSE(RemoveCalibPoint(cal, undo, 1, 1));
    EXPECT_EQ(undo, TCalibUndo{});
  }
}

// Seen from (hi, hi), the point (lo, lo) has dx = dy = 2^32 − 1, so its squared distance is about
// 2^65. The point (lo, hi) has dy = 0 and is nearer. The squares must be summed without wrapping
// for the point with latitude 2.0 to be the one picked.
TEST(CalibEdit, SquaredDistancesAreExactAtTheEndsOfTheRange) {
  constexpr int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  TMapCalibration cal = Empty(cmEquiRect);
  AddCalibPoint(cal, 1.0, 1.0, lo, lo, kName);  // dx² + dy² needs 65 bits
  AddCalibPoint(cal, 2.0, 2.0, lo, hi, kName);  // dx² alone
  TCalibUndo undo;
  ASSERT_TRUE(RemoveCalibPoint(cal, undo, hi, hi));
  EXPECT_EQ(undo.BiQuadOops.Latitude, 2.0);
}

// Before the zone is set, any UTM point raises the zone message. With zone 33 north set, a point
// in the other hemisphere or in zone 32 raises the same message, and only a matching point is
// stored. An infinite value is refused, and the count stays 1.
TEST(CalibEdit, UTMPointsNeedTheCalibrationsZoneAndHemisphere) {
  const std::string zoneMessage = "Component \"Map1\": UTM zone parameter changed";
  TMapCalibration cal = Empty(cmUTM);
  EXPECT_EQ(RaisedMessage([&] { AddCalibPoint(cal, 5.3e6, 4e5, 33, hemiNorth, 1, 2, kName); }), zoneMessage);
  cal.SetUTMZone(33);
  cal.SetUTMHemisphere(hemiNorth);
  EXPECT_EQ(RaisedMessage([&] { AddCalibPoint(cal, 5.3e6, 4e5, 33, hemiSouth, 1, 2, kName); }), zoneMessage);
  EXPECT_EQ(RaisedMessage([&] { AddCalibPoint(cal, 5.3e6, 4e5, 32, hemiNorth, 1, 2, kName); }), zoneMessage);
  EXPECT_TRUE(AddCalibPoint(cal, 5.3e6, 4e5, 33, hemiNorth, 1, 2, kName));
  EXPECT_FALSE(AddCalibPoint(cal, std::numeric_limits<double>::infinity(), 4e5, 33, hemiNorth, 1, 2, kName));
  EXPECT_EQ(cal.CalibData().NumCalQuads, 1);
}

TEST(CalibEdit, QualityIsTheRmsPixelResidual) {
  // An exact affine map reproduces its points: quality 0.
  TMapCalibration cal = Empty(cmEquiRect);
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t j = 0; j < 3; ++j) AddCalibPoint(cal, 50.0 - i * 0.5, 10.0 + j * 0.5, 100 + 400 * j, 100 + 300 * i, kName);
  double qx = -1, qy = -1;
  CalibQuality(cal, qx, qy);
  EXPECT_NEAR(qx, 0.0, 1e-9);
  EXPECT_NEAR(qy, 0.0, 1e-9);

  // One point 9 pixels off in x: the residuals of the least-squares fit,
  // measured independently point by point.
  cal.CalibData().CalQuads[5].MapX += 9;
  cal.Refit();
  double sum = 0;
  for (int32_t i = 1; i <= 9; ++i) {
    const TCalQuad& q = cal.CalibData().CalQuads[i];
    // The fitted x is the constant plus the latitude and longitude terms of row 1. It is rounded
    // to a whole pixel with nearbyint before the residual is taken, and CalibQuality must round
    // the same way to agree within 1e-9.
    const double fx = cal.EquRectSPPL()[1][1] + cal.EquRectSPPL()[1][2] * q.Latitude + cal.EquRectSPPL()[1][3] * q.Longitude;
    sum += std::pow(q.MapX - std::nearbyint(fx), 2);
  }
  CalibQuality(cal, qx, qy);
  // qx is the root mean square of those nine x residuals. The shift is only in x, so qy stays 0.
  EXPECT_NEAR(qx, std::sqrt(sum / 9), 1e-9);
  EXPECT_GT(qx, 1.0);
  EXPECT_NEAR(qy, 0.0, 1e-9);
}

TEST(CalibEdit, UTMQualityComparesUTMPixels) {
  TMapCalibration cal = Empty(cmUTM);
  cal.SetUTMZone(33);
  // The same 3 × 3 grid expressed in UTM metres, 1000 apart, is still linear, so both qualities
  // are 0.
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t j = 0; j < 3; ++j)
      AddCalibPoint(cal, 5.35e6 - 1000.0 * i, 4.0e5 + 1000.0 * j, 33, hemiNorth, 100 + 400 * j, 100 + 300 * i, kName);
  double qx = -1, qy = -1;
  CalibQuality(cal, qx, qy);
  EXPECT_NEAR(qx, 0.0, 1e-9);
  EXPECT_NEAR(qy, 0.0, 1e-9);
}

TEST(CalibEdit, QualityWithoutPointsIsThatOfAnEmptySet) {
  for (TCalibModel model : {cmParabolicIp, cmUndefined, cmBiquadraticPn}) {
    TMapCalibration cal = Empty(model);
    double qx = -1, qy = -1;
    // With no points, both outputs are set to 0, replacing the −1 they started with, under each of
    // the three models.
    CalibQuality(cal, qx, qy);
    EXPECT_EQ(qx, 0.0);
    EXPECT_EQ(qy, 0.0);
  }
}

TEST(CalibEdit, CountsOutsideTheCapacitiesAreBroughtIn) {
  TMapCalibration cal = Empty(cmEquiRect);
  // A count above capacity is clamped to MaxCalQuads and the add is refused as full. A negative
  // count is raised to 0, so the add stores its point as number 1.
  cal.CalibData().NumCalQuads = 100000;
  EXPECT_FALSE(AddCalibPoint(cal, 1.0, 2.0, 3, 4, kName));
  EXPECT_EQ(cal.CalibData().NumCalQuads, MaxCalQuads);
  cal.CalibData().NumCalQuads = -3;
  EXPECT_TRUE(AddCalibPoint(cal, 1.0, 2.0, 3, 4, kName));
  EXPECT_EQ(cal.CalibData().NumCalQuads, 1);
}
