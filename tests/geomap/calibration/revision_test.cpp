// The calibration's revision: it moves with every change of the model, the
// data, the image size and the fitted parameters, and with nothing else.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "synthetic_maps.h"

using namespace calib_test;

namespace {

// An equirectangular fit of the affine map on a 3×3 grid, so the calibration starts with data,
// parameters and extents set.
TMapCalibration FittedAffine() { return Fitted(cmEquiRect, GridPoints(AffineMap(), 3, 3)); }

// The changes are applied one after another to the same calibration. Each new revision is checked
// against every revision seen so far, so reusing any earlier revision fails, not only repeating
// the last one.
TEST(CalibrationRevision, EveryKindOfChangeGivesANewOne) {
  struct Change {
    const char* what;
    std::function<void(TMapCalibration&)> apply;
  };
  // Several entries change nothing visible, such as rebuilding the graticule of cleared data or
  // rerunning a fit. They must still give a new revision.
  const Change changes[] = {
      {"model", [](TMapCalibration& c) { c.SetCalibModel(cmBiquadraticPn); }},
      {"model stored", [](TMapCalibration& c) { c.StoreCalibModel(cmUTM); }},
      {"data", [](TMapCalibration& c) { c.SetCalibData(TCalibData{}); }},
      {"data written in place", [](TMapCalibration& c) { c.CalibData().CalQuads[1].MapX += 1; }},
      {"cleared", [](TMapCalibration& c) { c.ClearCalibData(); }},
      {"UTM zone", [](TMapCalibration& c) { c.SetUTMZone(33); }},
      {"hemisphere", [](TMapCalibration& c) { c.SetUTMHemisphere(Zop_geobasics::hemiSouth); }},
      {"image size", [](TMapCalibration& c) { c.SetMapImageSize(10, 10); }},
      {"refit", [](TMapCalibration& c) { c.Refit(); }},
      {"full refit", [](TMapCalibration& c) { c.RecalcCalibration(); }},
      {"graticule", [](TMapCalibration& c) { c.RecalcGratMat(); }},
      {"biquadratic fit", [](TMapCalibration& c) { c.CalcBiquadraticCalibration(); }},
      {"affine fit", [](TMapCalibration& c) { c.CalcEquiRectCalibration(); }},
      {"Miller fit", [](TMapCalibration& c) { c.CalcMillerCylCalibration(); }},
      {"conic fit", [](TMapCalibration& c) { c.CalcConicCalibration(); }},
      {"extents", [](TMapCalibration& c) { c.CalcExtentsAndResolution(); }},
      {"affine parameters", [](TMapCalibration& c) { c.EquRectPLSP()[1][1] = 7; }},
      {"affine inverse", [](TMapCalibration& c) { c.EquRectSPPL()[1][1] = 7; }},
      {"biquadratic parameters", [](TMapCalibration& c) { c.CalParsPLSP()[1][1] = 7; }},
      {"biquadratic inverse", [](TMapCalibration& c) { c.CalParsSPPL()[1][1] = 7; }},
      {"Miller parameters", [](TMapCalibration& c) { c.MillercylPar()[1][1] = 7; }},
      {"conic parameters", [](TMapCalibration& c) { c.ConicPars()[1] = 7; }},
  };
  TMapCalibration cal = FittedAffine();
  std::set<uint64_t> seen{cal.Revision()};
  for (const Change& change : changes) {
    change.apply(cal);
    // insert's second member is false when the revision was already in the set. The change's name
    // is printed on failure.
    EXPECT_TRUE(seen.insert(cal.Revision()).second) << change.what;
  }
}

// cal is const, so only const members can be called on it. The revision must stay the same across
// every kind of read.
TEST(CalibrationRevision, ReadingKeepsIt) {
  const TMapCalibration cal = FittedAffine();
  const uint64_t revision = cal.Revision();
  bool valid = false;
  int32_t x = 0, y = 0;
  (void)cal.CalcLatitude(10, 10, valid);
  (void)cal.CalcLongitude(10, 10, valid);
  (void)cal.CalcPixelCoords(51.0, 9.0, x, y);
  (void)cal.CalibData();
  (void)cal.EquRectPLSP();
  (void)cal.FitReport();
  (void)cal.IsPositionWithinMap(51.0, 9.0);
  EXPECT_EQ(cal.Revision(), revision);
}

TEST(CalibrationRevision, ACopyIsEqualButHasARevisionOfItsOwn) {
  const TMapCalibration cal = FittedAffine();
  const TMapCalibration copy(cal);
  // operator== ignores the revision, so a copy compares equal while carrying its own revision.
  EXPECT_TRUE(copy == cal) << "the revision is no part of the value";
  EXPECT_NE(copy.Revision(), cal.Revision());
  TMapCalibration assigned;
  const uint64_t before = assigned.Revision();
  assigned = cal;
  EXPECT_TRUE(assigned == cal);
  EXPECT_NE(assigned.Revision(), cal.Revision());
  // Assignment gives the target a revision different from both the source's and the target's own
  // former one.
  EXPECT_NE(assigned.Revision(), before);
  // Even two default-constructed calibrations get distinct revisions, and no revision is 0.
  EXPECT_NE(TMapCalibration().Revision(), TMapCalibration().Revision());
  EXPECT_NE(cal.Revision(), 0u) << "0 names no state";
}

}  // namespace
