// Copying one map control into another, and Clear.
#include <functional>
#include <string>
#include <variant>

#include "mouse_driver.h"
#include "platform/core/object.h"
#include "platform/controls/stdctrls.h"

using namespace map_test;
using Zop_platform::TPoint;

namespace {

using AssignTest = MapTest;

// A source control with a state that differs from the initial one almost
// everywhere.
void MakeDistinct(ProbeMap& src) {
  // Suppressing paint is part of the state to copy, since the first test expects it on the
  // destination; the Clear test turns it off again before it counts paints.
  src.SetSuppressPaint(true);
  // A 30 x 20 bitmap with one marked pixel: the width and the colour 0x123456 at (3, 4) are how
  // later checks tell that this image arrived.
  TBitmap image(30, 20);
  image.Canvas().SetPixels(3, 4, 0x123456);
  src.FImage.SetBitmap(image);
  src.AuxBmp->SetSize(600, 500);
  src.FImage.FCache.FImgCache->SetSize(15, 10);
  src.FImage.FCache.FCacheMag = 0.5;
  src.FImage.FCache.FCacheAA = false;
  src.SetCacheMagLimit(0.25);
  // 1500 landmarks whose latitude equals their index, so entry 1499 having latitude 1499 shows the
  // whole list was copied; 1500 also falls between steps of 1000, so the copy's capacity is
  // expected to round up to 2000.
  std::vector<TLandMark> landmarks(1500);
  for (size_t i = 0; i < landmarks.size(); ++i) landmarks[i].Latitude = static_cast<double>(i);
  src.FLMStore.AppendLandMarks(landmarks);
  TLandMark def = InitialDefaultLandMark();
  def.Tag = 77;
  src.SetLandMarkDefault(def);
  src.SetColorBackGnd(0x010203);
  src.SetFrameStyle(Zop_zopbase::fsSimple);
  src.SetColorFrame(0x0000FF);
  src.SetColorGraticule(0x00FF00);
  src.SetColorCalibPoints(0x00FFFF);
  src.FStyle.FColBlackLine = 0x111111;
  src.FStyle.FColGrayLine = 0x222222;
  src.FStyle.FColWhiteLine = 0x333333;
  src.SetEmptyMsg("nothing here");
  // Only class 7 is hidden, so the destination must report class 7 hidden and class 8 still
  // visible.
  src.FLMStore.SetClassVisibility(7, false);
  src.SetLMRandomDisplayThreshold(5000);
  src.FImage.SetName("maps/vienna.jpg");
  src.SetMagnification(2.5);
  src.SetShowGraticule(sgLines);
  src.SetTopLeft({4, 5});
  // The undo fields are set directly, so the copy must carry the stored removed points and both
  // restore flags.
  src.FCalibHistory.FUndo.BiQuadOops.MapX = 44;
  src.FCalibHistory.FUndo.ParaIpOops.LineValue = 12.5;
  src.FCalibHistory.FUndo.RestoreBiQuadOK = true;
  src.FCalibHistory.FUndo.RestoreParaIpOK = true;
  src.SetConfinePanToMapImage(false);
  src.SetMouseAction(Zop_zopbase::maZoomWindow);
  src.SetAntiAlias(false);
  src.SetGratLineDist(0.5);
  src.SetUTMGridDist(1000);
  // With the equirect points and the model fitted, the copy has to convert: one pixel row is
  // 0.001° of latitude, so row 400 gives 50 - 0.4 = 49.6.
  src.SetCalibData(EquiRectPoints());
  src.SetCaption("Vienna");
  src.SetUTMZone(33);
  src.FCalib.StoreCalibModel(cmEquiRect);
  src.FCalib.FitCalibModel();
  src.SetHighLightLandMark(3);
  src.SetHighLightProperties(0x0A0B0C, 0x0C0B0A, true);
  // Pushes the current view so the zoom stack pointer and its entries have something to compare.
  src.ZoomStateOnStack();
  // Set on the field, not through SetCalibDataFile, which reads the named file and keeps the old
  // name when the file is missing.
  src.FCalibHistory.FCalDatName = "maps/vienna.xml";
}

TEST_F(AssignTest, CopiesTheStateButNotTheHandlersNorTheTrace) {
  ProbeMap src;
  MakeDistinct(src);
  // The trace, its colour, its invert flag and the zoom handler on the source are all things the
  // copy must not take over.
  src.FTrace.FNumMTrace = 2;
  src.SetMouseTraceColor(0x0000FF);
  src.SetMouseTraceInvert(false);
  src.OnZoomPan = [](Zop_platform::TObject*) {};

  // The destination starts with its own counting handler, no image request handler, one trace
  // point at X 99 and a paint count of 0, so any of these being overwritten or a repaint by Assign
  // shows.
  ProbeMap dst;
  int dstZooms = 0;
  dst.OnZoomPan = [&](Zop_platform::TObject*) { ++dstZooms; };
  dst.OnMapImageRequest = nullptr;
  dst.FTrace.FNumMTrace = 1;
  dst.FTrace.FMTrace[0].X = 99;
  dst.Paints = 0;

  dst.Assign(&src);

  EXPECT_EQ(dst.Paints, 0) << "Assign does not repaint";
  // Bitmaps.
  EXPECT_EQ(dst.MapBitmap().Width(), 30);
  EXPECT_EQ(dst.FImage.SourceCanvas().Pixels(3, 4), 0x123456u);
  EXPECT_EQ(dst.AuxBmp->Width(), 600);
  EXPECT_EQ(dst.FImage.FCache.FImgCache->Height(), 10);
  EXPECT_EQ(dst.FImage.FCache.FCacheMag, 0.5);
  EXPECT_FALSE(dst.FImage.FCache.FCacheAA);
  EXPECT_EQ(dst.CacheMagLimit(), 0.25);
  // Landmarks: the storage in whole steps of 1000.
  EXPECT_EQ(dst.NumLandMarks(), 1500);
  // Capacity grows in whole steps of 1000: 1500 entries need two steps, so 2000.
  EXPECT_EQ(dst.LandMarks().Capacity(), 2000);
  EXPECT_EQ(dst.LandMarks().Entries()[1499].Latitude, 1499.0);
  EXPECT_EQ(dst.LandMarkDefault().Tag, 77);
  // Look, view and state.
  EXPECT_EQ(dst.ColorBackGnd(), 0x010203u);
  EXPECT_EQ(dst.FrameStyle(), Zop_zopbase::fsSimple);
  EXPECT_EQ(dst.ColorFrame(), 0x0000FFu);
  EXPECT_EQ(dst.ColorGraticule(), 0x00FF00u);
  EXPECT_EQ(dst.ColorCalibPoints(), 0x00FFFFu);
  EXPECT_EQ(dst.FStyle.FColBlackLine, 0x111111u);
  EXPECT_EQ(dst.FStyle.FColGrayLine, 0x222222u);
  EXPECT_EQ(dst.FStyle.FColWhiteLine, 0x333333u);
  EXPECT_EQ(dst.EmptyMsg(), "nothing here");
  EXPECT_FALSE(dst.LMClassVisible(7));
  EXPECT_TRUE(dst.LMClassVisible(8));
  EXPECT_EQ(dst.LMRandomDisplayThreshold(), 5000);
  EXPECT_EQ(dst.MapImgFile(), "maps/vienna.jpg");
  // Width and height come from the copied 30 x 20 bitmap, not from a separate field.
  EXPECT_EQ(dst.MapImgWidth(), 30);
  EXPECT_EQ(dst.MapImgHeight(), 20);
  EXPECT_EQ(dst.Magnification(), 2.5);
  EXPECT_EQ(dst.ShowGraticule(), sgLines);
  EXPECT_EQ(dst.TopLeft(), (TPoint{4, 5}));
  EXPECT_EQ(dst.FCalibHistory.FUndo.BiQuadOops.MapX, 44);
  EXPECT_EQ(dst.FCalibHistory.FUndo.ParaIpOops.LineValue, 12.5);
  EXPECT_TRUE(dst.FCalibHistory.FUndo.RestoreBiQuadOK);
  EXPECT_TRUE(dst.FCalibHistory.FUndo.RestoreParaIpOK);
  EXPECT_TRUE(dst.SuppressPaint());
  EXPECT_FALSE(dst.ConfinePanToMapImage());
  EXPECT_EQ(dst.MouseAction(), Zop_zopbase::maZoomWindow);
  EXPECT_FALSE(dst.AntiAlias());
  EXPECT_EQ(dst.GratLineDist(), 0.5);
  EXPECT_EQ(dst.UTMGridDist(), 1000);
  // Calibration with its fitted parameters.
  EXPECT_EQ(dst.CalibModel(), cmEquiRect);
  EXPECT_EQ(dst.CalibData(), src.CalibData());
  EXPECT_EQ(dst.Caption(), "Vienna");
  EXPECT_EQ(dst.UTMZone(), 33);
  // The fitted parameters are compared as well as the points, so the copy converts without a
  // refit.
  EXPECT_EQ(dst.Calibration(), src.Calibration());
  bool valid = false;
  EXPECT_NEAR(dst.CalcLatitude(500, 400, valid), 49.6, 1e-9);
  EXPECT_TRUE(valid);
  // Highlight, zoom history, names (the mouse: CopiesTheMouseState).
  EXPECT_EQ(dst.HighLightLandMark(), 3);
  EXPECT_EQ(dst.FStyle.FHighLMColFG, 0x0A0B0Cu);
  EXPECT_EQ(dst.FStyle.FHighLMColBG, 0x0C0B0Au);
  EXPECT_TRUE(dst.FStyle.FHighLMTrans);
  EXPECT_EQ(dst.FView.FZStackPoi, src.FView.FZStackPoi);
  // The zoom stack is read relative to its top, from 15 entries back up to the current one at 0.
  for (int k = -15; k <= 0; ++k) EXPECT_EQ(dst.ZoomStack(k), src.ZoomStack(k)) << k;
  EXPECT_EQ(dst.CalibDataFile(), "maps/vienna.xml");

  // Left alone: the handlers and the trace.
  ASSERT_TRUE(dst.OnZoomPan);
  dst.OnZoomPan(&dst);
  EXPECT_EQ(dstZooms, 1);
  EXPECT_FALSE(dst.OnMapImageRequest);
  EXPECT_EQ(dst.NumMTracePoints(), 1);
  EXPECT_EQ(dst.FTrace.FMTrace[0].X, 99.0);
  // Trace colour and invert keep the values the destination started with, not the source's
  // 0x0000FF and false.
  EXPECT_EQ(dst.MouseTraceColor(), 0xFFFFFFu);
  EXPECT_TRUE(dst.MouseTraceInvert());
}

// The mouse state goes with the copy: the gesture in progress with its
// anchors, a running mouse box, the last press and position. Each source
// is brought into its state by mouse input.
TEST_F(AssignTest, CopiesTheMouseState) {
  struct Case {
    const char* name;
    Zop_zopbase::TMouseActMode mode;
    std::function<void(ProbeMap&)> input;
    std::function<void(const ProbeMap&)> check;
  };
  using namespace Zop_zopbase;
  // Each case puts the source into one mouse mode with real press and move input, then checks the
  // destination for the matching gesture.
  const Case cases[] = {
      {"pan drag", maPan, [](ProbeMap& m) {
         Down(m, 5, 5);
         Move(m, 17, 30);
       },
       [](const ProbeMap& m) {
         const auto* pan = std::get_if<TPanGesture>(&m.Mouse().Gesture());
         ASSERT_TRUE(pan);
         // After the move the pan anchor has followed the mouse, so X is 17, not the press
         // position 5.
         EXPECT_EQ(pan->MouseAnchor.X, 17);
       }},
      {"zoom window", maZoomWindow, [](ProbeMap& m) { Down(m, 8, 12); },
       [](const ProbeMap& m) {
         EXPECT_EQ(m.ZoomState(), zsDraggingWindow);
         const auto* window = std::get_if<TZoomWindowGesture>(&m.Mouse().Gesture());
         ASSERT_TRUE(window);
         EXPECT_EQ(window->Anchor.X, 8);
       }},
      {"rubber band", maRubberBand, [](ProbeMap& m) { Down(m, 10, 10); },
       [](const ProbeMap& m) { EXPECT_TRUE(std::holds_alternative<TRubberBandGesture>(m.Mouse().Gesture())); }},
      {"selection", maSelectRect, [](ProbeMap& m) { Down(m, 10, 10); },
       [](const ProbeMap& m) { EXPECT_TRUE(std::holds_alternative<TSelectionGesture>(m.Mouse().Gesture())); }},
      {"last press and position", maNone, [](ProbeMap& m) {
         // With no mouse action the press at (21, 22) and the later position (23, 0) are kept
         // apart, and both must be copied.
         Down(m, 21, 22);
         Move(m, 23, 0);
       },
       [](const ProbeMap& m) {
         EXPECT_EQ(m.LastClickPosX(), 21);
         EXPECT_EQ(m.LastClickPosY(), 22);
         EXPECT_EQ(m.LastMousePosX(), 23);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh source and destination for each case, so no gesture is left over from the one before.
    ProbeMap src, dst;
    src.SetMouseAction(c.mode);
    c.input(src);
    dst.Assign(&src);
    EXPECT_EQ(dst.Mouse(), src.Mouse());
    EXPECT_EQ(dst.MouseAction(), c.mode);
    c.check(dst);
  }

  // A mouse box being dragged, copied from within its loop.
  ProbeMap src, dst;
  // The press is queued and the task after it is handled while the source's mouse box is being
  // dragged, so Assign sees a box in the dragging state.
  auto& app = Zop_platform::Application();
  app.PostMouseDown(&src, mbLeft, {ssLeft}, 9, 9);
  app.Post([&] {
    dst.Assign(&src);
    EXPECT_EQ(dst.Mouse(), src.Mouse());
    EXPECT_EQ(dst.Mouse().BoxState(), mbsDragging);
    ASSERT_TRUE(dst.Mouse().Box());
    EXPECT_EQ(dst.Mouse().Box()->First.X, 9);
    // Aborting ends the source's box from inside the task.
    src.MouseBoxAbort();
  });
  int32_t xLo = 0, yLo = 0, xHi = 0, yHi = 0;
  // The box was aborted, so MouseBox reports no rectangle.
  EXPECT_FALSE(src.MouseBox(xLo, yLo, xHi, yHi));
}

TEST_F(AssignTest, EmptyLandmarkListsGetTheFirstStep) {
  ProbeMap src, dst;
  std::vector<TLandMark> landmarks(2500);
  // 2500 landmarks give the destination three steps of storage before the copy.
  dst.FLMStore.AppendLandMarks(landmarks);
  ASSERT_EQ(dst.LandMarks().Capacity(), 3000);
  dst.Assign(&src);
  EXPECT_EQ(dst.NumLandMarks(), 0);
  // Copying an empty list shrinks the storage to the first step of 1000, not to zero.
  EXPECT_EQ(dst.LandMarks().Capacity(), 1000);
}

TEST_F(AssignTest, AssignToACopiesIntoAnotherMap) {
  ProbeMap src, dst;
  src.SetEmptyMsg("from AssignTo");
  src.AssignTo(&dst);
  EXPECT_EQ(dst.EmptyMsg(), "from AssignTo");
}

TEST_F(AssignTest, OtherClassesCannotBeAssigned) {
  ProbeMap map;
  Zop_platform::TPanel panel(nullptr);
  // Another control class and a null source both raise EConvertError, in either direction of
  // copying.
  EXPECT_THROW(map.Assign(&panel), Zop_platform::EConvertError);
  EXPECT_THROW(map.AssignTo(&panel), Zop_platform::EConvertError);
  EXPECT_THROW(map.Assign(nullptr), Zop_platform::EConvertError);
}

TEST_F(AssignTest, AssigningToItselfChangesNothing) {
  ProbeMap m;
  MakeDistinct(m);
  // Copying into itself must not empty the landmark list or the image before reading from them.
  m.Assign(&m);
  EXPECT_EQ(m.NumLandMarks(), 1500);
  EXPECT_EQ(m.LandMarks().Entries()[1499].Latitude, 1499.0);
  EXPECT_EQ(m.FImage.SourceCanvas().Pixels(3, 4), 0x123456u);
}

TEST_F(AssignTest, ClearEmptiesTheCalibrationAndImageNameButKeepsTheRest) {
  ProbeMap m;
  MakeDistinct(m);
  // Paint is turned back on here so that the repaint by Clear is counted.
  m.SetSuppressPaint(false);
  // A file name is put in the calibration data so that Clear can be seen to empty it.
  m.FCalib.CalibData().MapFName = "vienna.jpg";
  m.FTrace.FNumMTrace = 3;
  m.Paints = 0;

  m.Clear();

  // Clear resets the model, the calibration points, the caption, the UTM zone, the trace and the
  // image name and size.
  EXPECT_EQ(m.CalibModel(), cmUndefined);
  EXPECT_EQ(m.CalibData().NumCalQuads, 0);
  EXPECT_EQ(m.CalibData().MapFName, "");
  EXPECT_EQ(m.Caption(), "");
  EXPECT_EQ(m.UTMZone(), -1);
  EXPECT_EQ(m.NumMTracePoints(), 0);
  EXPECT_EQ(m.MapImgFile(), "");
  EXPECT_EQ(m.MapImgWidth(), 0);
  EXPECT_EQ(m.MapImgHeight(), 0);
  EXPECT_GE(m.Paints, 1);
  // Bitmap contents, landmarks and view stay.
  EXPECT_EQ(m.FImage.SourceCanvas().Pixels(3, 4), 0x123456u);
  EXPECT_EQ(m.NumLandMarks(), 1500);
  EXPECT_EQ(m.TopLeft(), (TPoint{4, 5}));
  EXPECT_EQ(m.Magnification(), 2.5);
  EXPECT_EQ(m.CalibDataFile(), "maps/vienna.xml");
}

}  // namespace
