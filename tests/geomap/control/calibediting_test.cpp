// Calibration editing through the map control: each edit refits for the
// control's image and paints, refusals raise with the control's name and
// do not paint, the undo state is the control's, and the quality in cmUTM
// compares pixels with pixels.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "tests/geomap/control/map_probe.h"

namespace map_test {
namespace {

class ControlEditing : public MapTest {
 protected:
  void SetUp() override {
    // The name appears in every error message, and the 1000 x 800 image is what every refit uses.
    m.SetName("GeoMap1");
    m.SetMapBitMap(TBitmap(1000, 800));
  }
  ProbeMap m;
};

TEST_F(ControlEditing, GeographicPointsRefitForTheImageAndPaint) {
  m.SetCalibModel(cmEquiRect);
  const TCalibData four = EquiRectPoints();
  for (int32_t i = 1; i <= 4; ++i) {
    const int paints = m.Paints;
    const TCalQuad& q = four.CalQuads[i];
    // Each accepted point refits and paints exactly once.
    EXPECT_TRUE(m.AddCalibPoint(q.Latitude, q.Longitude, q.MapX, q.MapY));
    EXPECT_EQ(m.Paints, paints + 1);
  }
  // The extents span this control's 1000 x 800 image.
  EXPECT_NEAR(m.CalibData().Corners[gcoBottomRight].Latit, 50.0 - 0.8, 1e-9);
  EXPECT_NEAR(m.CalibData().Corners[gcoBottomRight].Longit, 10.0 + 1.5, 1e-9);
  double qx = -1, qy = -1;
  m.CalibQuality(qx, qy);
  // The points lie exactly on the model, so both quality values are close to 0.
  EXPECT_NEAR(qx, 0.0, 1e-6);
  EXPECT_NEAR(qy, 0.0, 1e-6);
}

TEST_F(ControlEditing, RemoveNearestAndRestoreOnceThroughTheControlsUndoState) {
  m.SetCalibModel(cmEquiRect);
  for (const auto& [x, y] : {std::pair{10, 10}, {20, 20}, {500, 10}, {10, 500}})
    ASSERT_TRUE(m.AddCalibPoint(50.0 - 0.001 * y, 10.0 + 0.0015 * x, x, y));
  const int paints = m.Paints;
  // (15, 15) is as near to (10, 10) as to (20, 20); the expected MapX of 10 shows that the earlier
  // point is removed.
  EXPECT_TRUE(m.RemoveCalibPoint(15, 15));
  EXPECT_EQ(m.Paints, paints + 1);
  EXPECT_EQ(m.CalibData().NumCalQuads, 3);
  EXPECT_TRUE(m.FCalibHistory.FUndo.RestoreBiQuadOK);
  EXPECT_EQ(m.FCalibHistory.FUndo.BiQuadOops.MapX, 10);

  // A copy of the control carries the undo state.
  ProbeMap copy;
  copy.Assign(&m);
  // The copy made by Assign carries the undo state of the control it came from.
  EXPECT_EQ(copy.FCalibHistory.FUndo, m.FCalibHistory.FUndo);

  m.RestoreLastDeletedCalPoint();
  EXPECT_EQ(m.CalibData().NumCalQuads, 4);
  // The restored point goes to the end of the list, at index 4, not back to index 1.
  EXPECT_EQ(m.CalibData().CalQuads[4].MapX, 10);
  EXPECT_EQ(m.Paints, paints + 2);
  // A second restore finds nothing left to restore: no change, no paint.
  m.RestoreLastDeletedCalPoint();
  EXPECT_EQ(m.CalibData().NumCalQuads, 4);
  EXPECT_EQ(m.Paints, paints + 2);
}

TEST_F(ControlEditing, ARestoreWithNothingToRestoreNeitherChangesNorPaints) {
  // A removed calibration point, then what makes a restore find nothing.
  const auto removeOne = [](ProbeMap& map) {
    map.SetCalibModel(cmEquiRect);
    for (const auto& [x, y] : {std::pair{10, 10}, {20, 20}, {500, 10}, {10, 500}})
      map.AddCalibPoint(50.0 - 0.001 * y, 10.0 + 0.0015 * x, x, y);
    map.RemoveCalibPoint(15, 15);
  };
  struct TCase {
    const char* what;
    std::function<void(ProbeMap&)> prepare;
  };
  const TCase cases[] = {
      {"nothing removed", [](ProbeMap& map) { map.SetCalibModel(cmEquiRect); }},
      {"restored already",
       [&](ProbeMap& map) {
         removeOne(map);
         map.RestoreLastDeletedCalPoint();
       }},
      {"a calibration point kept, a graticule model",
       [&](ProbeMap& map) {
         removeOne(map);
         map.SetCalibModel(cmParabolicIp);
       }},
      {"a calibration point kept, no model",
       [&](ProbeMap& map) {
         removeOne(map);
         map.SetCalibModel(cmUndefined);
       }},
  };
  // Each case starts a fresh map and snapshots its paint count, data and undo state, which the
  // restore must all leave unchanged.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    ProbeMap map;
    map.SetMapBitMap(TBitmap(1000, 800));
    c.prepare(map);
    const int paints = map.Paints;
    const TCalibData data = map.CalibData();
    const auto undo = map.FCalibHistory.FUndo;
    map.RestoreLastDeletedCalPoint();
    EXPECT_EQ(map.Paints, paints);
    EXPECT_EQ(map.CalibData(), data);
    EXPECT_EQ(map.FCalibHistory.FUndo, undo);
  }
}

TEST_F(ControlEditing, WrongFormForTheModelRaisesWithTheControlsNameAndDoesNotPaint) {
  struct TCase {
    TCalibModel model;
    std::function<void()> edit;
    const char* message;
  };
  const std::string prefix = "Component \"GeoMap1\": ";
  const TCase cases[] = {
      {cmEquiRect, [&] { m.AddCalibPoint(gtlParallel, 45.0, 1, 2); },
       "current calibration model does not support this version of AddCalibPoint"},
      {cmUTM, [&] { m.AddCalibPoint(45.0, 10.0, 1, 2); },
       "current calibration model does not support this version of AddCalibPoint"},
      {cmEquiRect, [&] { m.RemoveCalibPoint(gtlMeridian, 10.0, 1, 2); },
       "current calibration model does not support this version of RemoveCalibPoint"},
      {cmUTM, [&] { m.AddCalibPoint(5300000.0, 400000.0, 33, Zop_geobasics::hemiNorth, 1, 2); },
       "UTM zone parameter changed"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.message);
    // The same control serves every case, with only the model switched.
    m.SetCalibModel(c.model);
    const int paints = m.Paints;
    try {
      c.edit();
      ADD_FAILURE() << "no error";
    } catch (const EZOPGeoMapError& e) {
      EXPECT_EQ(std::string(e.what()), prefix + c.message);
    }
    EXPECT_EQ(m.Paints, paints);
  }
}

TEST_F(ControlEditing, GraticulePointsBuildLinesAndRefit) {
  m.SetCalibModel(cmParabolicIp);
  const int paints = m.Paints;
  EXPECT_TRUE(m.AddCalibPoint(gtlParallel, 45.0, 10, 100));
  // Values 1e-7 apart make two separate lines.
  EXPECT_TRUE(m.AddCalibPoint(gtlParallel, 45.0000001, 10, 200));
  EXPECT_EQ(m.CalibData().NumCalLines, 2);
  // Removing the only point of the 45.0 line removes that line, leaving the 45.0000001 line.
  EXPECT_TRUE(m.RemoveCalibPoint(gtlParallel, 45.0, 10, 100));
  EXPECT_EQ(m.CalibData().NumCalLines, 1);
  EXPECT_EQ(m.CalibData().CalLines[1].LineValue, 45.0000001);
  EXPECT_FALSE(m.RemoveCalibPoint(gtlParallel, 45.0, 10, 100));
  // The paint count rises by four over the four calls, the false removal included.
  EXPECT_EQ(m.Paints, paints + 4);
}

TEST_F(ControlEditing, UtmPointsRestoreAsStoredAndMeasureInPixels) {
  m.SetCalibModel(cmUTM);
  m.SetUTMZone(33);
  m.SetUTMHemisphere(Zop_geobasics::hemiNorth);
  // Northing falls 25 m per row, easting rises 25 m per column.
  for (const auto& [x, y] : {std::pair{100, 100}, {900, 100}, {100, 700}, {900, 700}})
    ASSERT_TRUE(m.AddCalibPoint(5400000.0 - 25.0 * y, 420000.0 + 25.0 * x, 33, Zop_geobasics::hemiNorth, x, y));
  double qx = -1, qy = -1;
  m.CalibQuality(qx, qy);
  EXPECT_NEAR(qx, 0.0, 1e-3);
  EXPECT_NEAR(qy, 0.0, 1e-3);

  // (899, 699) is nearest the point at (900, 700).
  ASSERT_TRUE(m.RemoveCalibPoint(899, 699));
  m.RestoreLastDeletedCalPoint();
  ASSERT_EQ(m.CalibData().NumCalQuads, 4);
  const TCalQuad& back = m.CalibData().CalQuads[4];
  // The restored point comes back in metres as stored: northing 5400000 - 17500 = 5382500, easting
  // 420000 + 22500 = 442500.
  EXPECT_EQ(back.Latitude, 5400000.0 - 25.0 * 700);
  EXPECT_EQ(back.Longitude, 420000.0 + 25.0 * 900);
  // After the restore no second restore is offered.
  EXPECT_FALSE(m.FCalibHistory.FUndo.RestoreBiQuadOK);
}

}  // namespace
}  // namespace map_test
