// The calibration records and the calibration state: clearing, the model
// and UTM properties, value semantics.
#include <gtest/gtest.h>

#include <stdexcept>
#include <type_traits>

#include "synthetic_maps.h"

using namespace calib_test;
using Zop_geobasics::hemiNorth;
using Zop_geobasics::hemiSouth;

namespace {

// The ordinals are fixed, and the static_assert requires each of these enumerations to occupy one
// byte.
TEST(CalibRecords, EnumerationOrdinals) {
  EXPECT_EQ(int(gcoTopLeft), 0);
  EXPECT_EQ(int(gcoTopRight), 3);
  EXPECT_EQ(int(gtlParallel), 1);
  EXPECT_EQ(int(cmParabolicIp), 0);
  EXPECT_EQ(int(cmUTM), 5);
  EXPECT_EQ(int(cmUndefined), 6);
  static_assert(sizeof(TCalibModel) == 1 && sizeof(TCorners) == 1 && sizeof(TGratLineKind) == 1);
}

// A new record starts with zero counts, zone −1 (outside the 1–60 that SetUTMZone accepts), the
// southern flag off and WGS84. Capacities are 25 lines of 10 points each and 200 quads.
TEST(CalibRecords, ANewRecordIsCleared) {
  const TCalibData data;
  EXPECT_EQ(data.NumCalLines, 0);
  EXPECT_EQ(data.NumCalQuads, 0);
  EXPECT_EQ(data.UTMZone, -1);
  EXPECT_FALSE(data.UTMSouth);
  EXPECT_EQ(data.Ellipsoid, Zop_geobasics::gelWGS84);
  EXPECT_EQ(data.CalLines.Capacity, 25);
  EXPECT_EQ(data.CalLines[1].CalPoints.Capacity, 10);
  EXPECT_EQ(data.CalQuads.Capacity, 200);
}

// Index 1 is Items.front() and index 200 is Items.back(). At() throws std::out_of_range for 0 and
// 201.
TEST(CalibRecords, ArraysAreOneBasedAndCheckedOnRequest) {
  TCalibData data;
  data.CalQuads[1].MapX = 5;
  data.CalQuads[200].MapX = 7;
  EXPECT_EQ(data.CalQuads.Items.front().MapX, 5);
  EXPECT_EQ(data.CalQuads.Items.back().MapX, 7);
  EXPECT_THROW(data.CalQuads.At(0), std::out_of_range);
  EXPECT_THROW(data.CalQuads.At(201), std::out_of_range);
  EXPECT_EQ(data.CalQuads.At(200).MapX, 7);
}

// Copying duplicates strings and arrays, so changing b leaves a intact.
TEST(CalibRecords, RecordsAreValues) {
  static_assert(std::is_copy_assignable_v<TCalibData>);
  TCalibData a;
  a.MapFName = "map.bmp";
  a.CalQuads[3].Latitude = 47.5;
  TCalibData b = a;
  b.CalQuads[3].Latitude = 1;
  b.MapFName = "other.bmp";
  EXPECT_EQ(a.CalQuads[3].Latitude, 47.5);
  EXPECT_EQ(a.MapFName, "map.bmp");
  EXPECT_NE(a, b);
}

// A new calibration has no model, an empty 5×1 graticule matrix and zero conic parameters.
TEST(CalibState, ANewCalibrationIsUndefined) {
  const TMapCalibration cal;
  EXPECT_EQ(cal.CalibModel(), cmUndefined);
  EXPECT_EQ(cal.CalibData(), TCalibData());
  EXPECT_EQ(cal.GratMat(), Zop_matrix::TMatrix(5, 1));
  EXPECT_EQ(cal.ConicPars(), TConicPars{});
}

// The parameters are set by hand before clearing, to check which ones the clear resets. The
// latitude at (100, 100) is taken for comparison after the clear.
TEST(CalibState, ClearKeepsNamesModelAndMillerAndConicParameters) {
  TCalibData data = GridPoints(MillerMap(), 3, 3);
  data.MapFName = "world.bmp";
  data.Caption = "World";
  data.UTMZone = 33;
  data.UTMSouth = true;
  data.Ellipsoid = Zop_geobasics::gelGRS80;
  TMapCalibration cal = Fitted(cmMillerCylindrical, data);
  cal.EquRectPLSP()[1][1] = 3;
  cal.CalParsSPPL()[2][6] = 4;
  cal.ConicPars()[4] = 5;
  const TMillerPars miller = cal.MillercylPar();
  bool valid = false;
  const double lat = cal.CalcLatitude(100, 100, valid);

  // Clearing resets the points, corners, resolution, UTM settings, ellipsoid, and the affine and
  // biquadratic parameters. It keeps the file name, caption, model, Miller parameters and conic
  // parameters.
  cal.ClearCalibData();
  const TCalibData& cleared = cal.CalibData();
  EXPECT_EQ(cleared.NumCalQuads, 0);
  EXPECT_EQ(cleared.CalQuads[1], TCalQuad());
  EXPECT_EQ(cleared.Corners, TCornerArray());
  EXPECT_EQ(cleared.Resolution, 0.0);
  EXPECT_EQ(cleared.UTMZone, -1);
  EXPECT_FALSE(cleared.UTMSouth);
  EXPECT_EQ(cleared.Ellipsoid, Zop_geobasics::gelWGS84);
  EXPECT_EQ(cleared.MapFName, "world.bmp");
  EXPECT_EQ(cleared.Caption, "World");
  EXPECT_EQ(cal.EquRectPLSP(), TEquRectPars{});
  EXPECT_EQ(cal.CalParsSPPL(), TBiquadPars{});
  EXPECT_EQ(cal.CalibModel(), cmMillerCylindrical);
  EXPECT_EQ(cal.MillercylPar(), miller);
  EXPECT_EQ(cal.ConicPars()[4], 5);
  // The old Miller fit still answers until the next fit.
  EXPECT_EQ(cal.CalcLatitude(100, 100, valid), lat);
  EXPECT_TRUE(valid);
}

// Clearing also empties every line's points and resets the graticule matrix to the 5×1 of a new
// calibration.
TEST(CalibState, ClearEmptiesTheGraticule) {
  TCalibData data;
  TCalibLine& line = data.CalLines[1];
  line.NumPoints = 3;
  data.NumCalLines = 1;
  TMapCalibration cal;
  cal.SetCalibData(data);
  cal.ClearCalibData();
  EXPECT_EQ(cal.CalibData().NumCalLines, 0);
  EXPECT_EQ(cal.CalibData().CalLines[1].NumPoints, 0);
  EXPECT_EQ(cal.GratMat(), Zop_matrix::TMatrix(5, 1));
}

// Out-of-range zones are ignored and the previous zone stays. Both 1 and 60 are accepted.
TEST(CalibState, UTMZoneAcceptsOnlyOneToSixty) {
  TMapCalibration cal;
  cal.SetUTMZone(33);
  for (int32_t zone : {0, 61, -1, 1000}) {
    cal.SetUTMZone(zone);
    EXPECT_EQ(cal.GetUTMZone(), 33) << zone;
  }
  cal.SetUTMZone(60);
  EXPECT_EQ(cal.GetUTMZone(), 60);
  cal.SetUTMZone(1);
  EXPECT_EQ(cal.GetUTMZone(), 1);
}

TEST(CalibState, UTMHemisphere) {
  TMapCalibration cal;
  EXPECT_EQ(cal.GetUTMHemisphere(), hemiNorth);
  cal.SetUTMHemisphere(hemiSouth);
  EXPECT_TRUE(cal.CalibData().UTMSouth);
  EXPECT_EQ(cal.GetUTMHemisphere(), hemiSouth);
  cal.SetUTMHemisphere(hemiNorth);
  EXPECT_FALSE(cal.CalibData().UTMSouth);
}

// Setting the current model again still refits: the wiped corners and inverse parameters come
// back.
TEST(CalibState, SettingTheSameModelRefitsAllTheSame) {
  TMapCalibration cal = Fitted(cmEquiRect, GridPoints(AffineMap(), 3, 3));
  const TCalibData fitted = cal.CalibData();
  cal.CalibData().Corners = {};
  cal.EquRectSPPL() = {};
  cal.SetCalibModel(cmEquiRect);
  EXPECT_EQ(cal.CalibData().Corners, fitted.Corners);
  EXPECT_NE(cal.EquRectSPPL(), TEquRectPars{});
}

// Refit recomputes the model parameters and the extents. Comparing the whole value shows the
// corners, resolution and parameters all match the earlier fit.
TEST(CalibState, RefitFitsTheModelAndTheExtents) {
  TMapCalibration cal = Fitted(cmEquiRect, GridPoints(AffineMap(), 3, 3));
  const TMapCalibration fitted = cal;
  cal.CalibData().Corners = {};
  cal.CalibData().Resolution = 0;
  cal.EquRectPLSP() = {};
  cal.Refit();
  EXPECT_EQ(cal, fitted);
}

// Switching to the biquadratic model refits it from the stored 3×3 points without new data.
TEST(CalibState, SwitchingModelsRefitsTheSamePoints) {
  TMapCalibration cal = Fitted(cmEquiRect, GridPoints(AffineMap(), 3, 3));
  cal.SetCalibModel(cmBiquadraticPn);
  EXPECT_NEAR(cal.CalParsPLSP()[1][2], 0.0003, 1e-9);  // the x coefficient of the latitude
}

TEST(CalibState, CopiesAreIndependent) {
  const TMapCalibration a = Fitted(cmEquiRect, GridPoints(AffineMap(), 3, 3));
  TMapCalibration b = a;
  EXPECT_EQ(a, b);
  // Clearing b leaves a's points and its ability to convert unchanged.
  b.ClearCalibData();
  EXPECT_NE(a.CalibData().NumCalQuads, b.CalibData().NumCalQuads);
  bool valid = false;
  a.CalcLatitude(10, 10, valid);
  EXPECT_TRUE(valid);
}

TEST(CalibState, CountsBeyondCapacityAreClamped) {
  TCalibData data = GridPoints(AffineMap(), 3, 3);
  // The quad count is far past capacity and the line count is negative. The fits must clamp both
  // rather than read outside the arrays, and with no usable lines the graticule cannot be built.
  data.NumCalQuads = 100000;  // only the 200 slots exist
  data.NumCalLines = -4;
  TMapCalibration cal;
  cal.SetCalibData(data);
  cal.SetCalibModel(cmBiquadraticPn);  // must not read beyond the arrays
  cal.SetCalibModel(cmConicConformal);
  cal.SetCalibModel(cmMillerCylindrical);
  EXPECT_FALSE(cal.RecalcGratMat());
}

}  // namespace
