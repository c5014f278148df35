// The calibration side of the map control: it answers like the plain
// calibration logic, refits and repaints where it should, and clears as
// specified.
#include <cmath>

#include "map_probe.h"

using namespace map_test;
using Zop_platform::TPoint;

namespace {

using CalibrationTest = MapTest;

// A control and a stand-alone calibration given the same points and model.
struct Pair {
  // The control under test; it takes its image size from the bitmap set in the constructor, not
  // from a separate call.
  ProbeMap map;
  TMapCalibration plain;
  // Both sides get the same points and model. The plain calibration is told the 1000 x 800 size
  // that the control reads from its bitmap, so the two fits should be equal.
  explicit Pair(TCalibModel model) {
    map.FImage.SetBitmap(TBitmap(1000, 800));
    map.SetCalibData(EquiRectPoints());
    plain.SetCalibData(EquiRectPoints());
    plain.SetMapImageSize(1000, 800);
    plain.SetCalibModel(model);
    // Reset just before SetCalibModel, so the count the tests read holds only the paints of that
    // one call.
    map.Paints = 0;
    map.SetCalibModel(model);
  }
};

TEST_F(CalibrationTest, ControlAnswersLikeThePlainCalibration) {
  for (TCalibModel model : {cmEquiRect, cmBiquadraticPn, cmMillerCylindrical, cmConicConformal}) {
    SCOPED_TRACE(static_cast<int>(model));
    Pair p(model);
    EXPECT_EQ(p.map.Paints, 1) << "SetCalibModel refits and paints once";
    EXPECT_EQ(p.map.Calibration(), p.plain);
    // Two pixels inside the image, the last pixel, and one beyond the right and top edges, so the
    // validity flags are also compared off the map.
    for (TPoint px : {TPoint{0, 0}, TPoint{333, 250}, TPoint{999, 799}, TPoint{1500, -20}}) {
      bool v1 = false, v2 = false;
      EXPECT_EQ(p.map.CalcLatitude(px, v1), p.plain.CalcLatitude(px, v2));
      EXPECT_EQ(v1, v2);
      EXPECT_EQ(p.map.CalcLongitude(px.X, px.Y, v1), p.plain.CalcLongitude(px.X, px.Y, v2));
      EXPECT_EQ(v1, v2);
    }
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    EXPECT_EQ(p.map.CalcPixelCoords(49.75, 10.6, x1, y1), p.plain.CalcPixelCoords(49.75, 10.6, x2, y2));
    EXPECT_EQ(x1, x2);
    EXPECT_EQ(y1, y2);
    EXPECT_EQ(p.map.IsPositionWithinMap(49.6, 10.75), p.plain.IsPositionWithinMap(49.6, 10.75));
  }
}

TEST_F(CalibrationTest, EquirectangularMapAnswersTheKnownPositions) {
  Pair p(cmEquiRect);
  bool valid = false;
  // With 0.8 degrees of latitude over 800 rows and 1.5 degrees of longitude over 1000 columns,
  // pixel (250, 600) gives 50 - 600 x 0.001 and 10 + 250 x 0.0015.
  EXPECT_NEAR(p.map.CalcLatitude(250, 600, valid), 50.0 - 0.6, 1e-9);
  EXPECT_TRUE(valid);
  EXPECT_NEAR(p.map.CalcLongitude(250, 600, valid), 10.0 + 0.375, 1e-9);
  EXPECT_TRUE(valid);
  int32_t x = 0, y = 0;
  // The inverse: (49.3, 11.2) lies 0.7 / 0.001 = 700 rows down and 1.2 / 0.0015 = 800 columns
  // across.
  ASSERT_TRUE(p.map.CalcPixelCoords(49.3, 11.2, x, y));
  EXPECT_EQ(x, 800);
  EXPECT_EQ(y, 700);
  // Extents over the 1000 x 800 image.
  const TCalibData& d = p.map.CalibData();
  EXPECT_NEAR(d.Corners[gcoTopLeft].Latit, 50.0, 1e-9);
  EXPECT_NEAR(d.Corners[gcoBottomRight].Latit, 49.2, 1e-9);
  EXPECT_NEAR(d.Corners[gcoBottomRight].Longit, 11.5, 1e-9);
  EXPECT_GT(d.Resolution, 0.0);
  EXPECT_TRUE(p.map.IsPositionWithinMap(49.6, 10.75));
  EXPECT_FALSE(p.map.IsPositionWithinMap(48.0, 10.75));
}

TEST_F(CalibrationTest, LastClickIsConvertedOrZero) {
  Pair p(cmEquiRect);
  p.map.MouseDown(Zop_platform::mbLeft, {Zop_platform::ssLeft}, 100, 200);  // map-image pixel (100, 200)
  ASSERT_EQ(p.map.LastClickPosX(), 100);
  ASSERT_EQ(p.map.LastClickPosY(), 200);
  EXPECT_NEAR(p.map.LastClickLatitude(), 49.8, 1e-9);
  EXPECT_NEAR(p.map.LastClickLongitude(), 10.15, 1e-9);
  // Once the model is undefined, the click's geographic position reads as zero.
  p.map.SetCalibModel(cmUndefined);
  EXPECT_EQ(p.map.LastClickLatitude(), 0.0);
  EXPECT_EQ(p.map.LastClickLongitude(), 0.0);
}

TEST_F(CalibrationTest, SettingTheSameModelRefitsAndPaintsAgain) {
  Pair p(cmEquiRect);
  // Move a point: only a refit makes the parameters follow.
  TCalibData data = p.map.CalibData();
  data.CalQuads[1].Latitude += 0.1;
  p.map.SetCalibData(data);
  // Captured after SetCalibData, so any change seen later comes from the refit in SetCalibModel
  // alone.
  const TMapCalibration before = p.map.Calibration();
  p.map.Paints = 0;
  p.map.SetCalibModel(cmEquiRect);
  EXPECT_EQ(p.map.Paints, 1);
  EXPECT_NE(p.map.Calibration().EquRectPLSP(), before.EquRectPLSP());
}

TEST_F(CalibrationTest, ClearCalibDataKeepsTheMillerFitAndPaints) {
  Pair p(cmMillerCylindrical);
  p.map.SetCaption("Vienna");
  p.map.SetUTMZone(33);
  p.map.FCalibHistory.FCalDatName = "vienna.xml";
  bool valid = false;
  const double before = p.map.CalcLatitude(400, 300, valid);
  ASSERT_TRUE(valid);
  p.map.Paints = 0;

  // Clears the points and the UTM zone but keeps the model, caption, file name and fitted
  // parameters, and paints once.
  p.map.ClearCalibData();

  EXPECT_EQ(p.map.Paints, 1);
  EXPECT_EQ(p.map.CalibData().NumCalQuads, 0);
  EXPECT_EQ(p.map.UTMZone(), -1);
  EXPECT_EQ(p.map.CalibModel(), cmMillerCylindrical);
  EXPECT_EQ(p.map.Caption(), "Vienna");
  EXPECT_EQ(p.map.CalibDataFile(), "vienna.xml");
  EXPECT_EQ(p.map.CalcLatitude(400, 300, valid), before) << "the old Miller parameters answer until the next fit";
  EXPECT_TRUE(valid);
}

TEST_F(CalibrationTest, ExtentsFollowTheImageBitmapAndTheFitTheImageSize) {
  Pair p(cmEquiRect);
  // A control whose image fields were emptied keeps the bitmap: the extents
  // still span the bitmap.
  p.map.FImage.Unload();
  p.map.CalcExtentsAndResolution();
  EXPECT_NEAR(p.map.CalibData().Corners[gcoBottomRight].Longit, 11.5, 1e-9);
  p.map.FImage.SetBitmap(TBitmap(500, 400));
  // The refit takes the new 500 x 400 size: 10 + 500 x 0.0015 = 10.75 and 50 - 400 x 0.001 = 49.6.
  p.map.RecalcCalibration();
  EXPECT_NEAR(p.map.CalibData().Corners[gcoBottomRight].Longit, 10.75, 1e-9);
  EXPECT_NEAR(p.map.CalibData().Corners[gcoBottomRight].Latit, 49.6, 1e-9);
}

TEST_F(CalibrationTest, UTMPixelsOnlyInTheUTMModel) {
  Pair p(cmEquiRect);
  // Preset to 5 so the test shows that the failed conversion writes zeros back.
  int32_t x = 5, y = 5;
  EXPECT_FALSE(p.map.CalcPixelCoordsUTM(5000000, 500000, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

}  // namespace
