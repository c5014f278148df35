// The map control's initial state, its property setters (clamping and the
// paints they cause), SuppressPaint and ownership.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "map_probe.h"
#include "platform/core/component.h"

using namespace map_test;
using namespace Zop_zopbase;
using Zop_platform::TPoint;

namespace {

using StateTest = MapTest;

// Checks the map control's state handling: the values a freshly built ProbeMap starts with, how
// each property setter clamps, refuses or stores its input, and whether it renders, counted
// through the probe's Paints counter. Each setter case runs on its own new control, so every case
// starts from the initial values checked first. SuppressPaint holds back rendering until it is
// cleared, which then paints once. Further tests keep the highlighted landmark inside the landmark
// count, check that an owner component destroys the control, and check that error texts carry the
// component's name.
TEST_F(StateTest, NewControlHasTheInitialValues) {
  ProbeMap m;
  EXPECT_EQ(m.Width(), 500);
  EXPECT_EQ(m.Height(), 400);
  EXPECT_EQ(m.MouseAction(), maPan);
  EXPECT_TRUE(m.AllowPan());
  EXPECT_EQ(m.Magnification(), 1.0);
  EXPECT_TRUE(m.ConfinePanToMapImage());
  EXPECT_TRUE(m.AntiAlias());
  // Two thirds is both the default and the upper clamp of the setter: the setter cases below turn
  // 0.9 into exactly 2/3.
  EXPECT_DOUBLE_EQ(m.CacheMagLimit(), 2.0 / 3.0);
  EXPECT_EQ(m.LMRandomDisplayThreshold(), 20000);
  EXPECT_EQ(m.EmptyMsg(), "GeoMap: empty");
  // Entry 0 holds the starting view: top-left (0, 0) at magnification 1.
  EXPECT_EQ(m.ZoomStack(0), (TgmZoomStackEntry{0, 0, 1.0}));
  // An index outside the stack yields a default-constructed entry rather than failing.
  EXPECT_EQ(m.ZoomStack(-1), TgmZoomStackEntry{});
  EXPECT_EQ(m.FView.FZStackPoi, 2);

  EXPECT_EQ(m.ColorBackGnd(), 0xC0C0C0u);
  EXPECT_EQ(m.FrameStyle(), fsLowered);
  EXPECT_EQ(m.ColorFrame(), 0x000000u);
  EXPECT_EQ(m.ColorGraticule(), 0xFF0000u);
  EXPECT_EQ(m.ColorCalibPoints(), 0x0000FFu);
  EXPECT_EQ(m.FStyle.FColBlackLine, 0x000000u);
  EXPECT_EQ(m.FStyle.FColGrayLine, 0x808080u);
  EXPECT_EQ(m.FStyle.FColWhiteLine, 0xFFFFFFu);
  EXPECT_EQ(m.ShowGraticule(), sgNone);
  EXPECT_EQ(m.GratLineDist(), 0.0);
  EXPECT_EQ(m.UTMGridDist(), 0);
  EXPECT_EQ(m.MouseTraceColor(), 0xFFFFFFu);
  EXPECT_TRUE(m.MouseTraceInvert());
  EXPECT_FALSE(m.SuppressPaint());
  EXPECT_EQ(m.TopLeft(), (TPoint{0, 0}));
  EXPECT_EQ(m.ZoomState(), zsIdle);
  EXPECT_EQ(m.HighLightLandMark(), 0);
  EXPECT_EQ(m.FStyle.FHighLMColFG, 0xFF0000u);
  EXPECT_EQ(m.FStyle.FHighLMColBG, 0x00FFFFu);
  EXPECT_FALSE(m.FStyle.FHighLMTrans);

  // Image, cache and buffers.
  EXPECT_EQ(m.MapImgFile(), "");
  EXPECT_EQ(m.MapImgWidth(), 0);
  EXPECT_EQ(m.MapImgHeight(), 0);
  EXPECT_TRUE(m.MapBitmap().Empty());
  // The off-screen buffer and the image cache both start at 15 bits per pixel. The scene tests
  // give their own picture the same format so that it compares pixel for pixel with AuxBmp.
  EXPECT_EQ(m.AuxBmp->PixelFormat(), Zop_platform::pf15bit);
  EXPECT_EQ(m.FImage.FCache.FImgCache->PixelFormat(), Zop_platform::pf15bit);
  // A cache magnification of 0 means no image has been scaled into the cache yet; after a render
  // at magnification 0.25 the scene test finds 0.25 here.
  EXPECT_EQ(m.FImage.FCache.FCacheMag, 0.0);
  EXPECT_TRUE(m.FImage.FCache.FCacheAA);

  // Landmarks and trace.
  EXPECT_EQ(m.NumLandMarks(), 0);
  // Capacity is reserved space, not a count: NumLandMarks stays 0.
  EXPECT_EQ(m.LandMarks().Capacity(), 1000);
  EXPECT_EQ(m.LandMarkDefault(), InitialDefaultLandMark());
  for (bool visible : m.LandMarks().ClassVisibility()) EXPECT_TRUE(visible);
  EXPECT_EQ(m.NumMTracePoints(), 0);
  // The trace vector is pre-sized to 5000 entries. Only the first NumMTracePoints of them are
  // recorded points, so readers slice by that count rather than by size().
  EXPECT_EQ(m.FTrace.FMTrace.size(), 5000u);

  // Mouse state.
  // No drag, rubber band or selection in progress, no mouse box.
  EXPECT_TRUE(std::holds_alternative<TIdleGesture>(m.Mouse().Gesture()));
  EXPECT_EQ(m.Mouse().BoxState(), mbsIdle);
  EXPECT_EQ(m.LastClickPosX(), 0);
  EXPECT_EQ(m.LastMousePosY(), 0);

  // Calibration.
  EXPECT_EQ(m.CalibModel(), cmUndefined);
  EXPECT_EQ(m.CalibData(), TCalibData{});
  EXPECT_EQ(m.UTMZone(), -1);
  EXPECT_EQ(m.UTMHemisphere(), Zop_geobasics::hemiNorth);
  EXPECT_EQ(m.Calibration(), TMapCalibration{});
  EXPECT_EQ(m.Caption(), "");
  EXPECT_EQ(m.CalibDataFile(), "");
  EXPECT_FALSE(m.FCalibHistory.FUndo.RestoreBiQuadOK);
  EXPECT_FALSE(m.FCalibHistory.FUndo.RestoreParaIpOK);
  EXPECT_EQ(m.FCalibHistory.FUndo.BiQuadOops, TCalQuad{});
  EXPECT_EQ(m.FCalibHistory.FUndo.ParaIpOops, TCalibLine{});
  EXPECT_EQ(m.LastClickLatitude(), 0.0);  // not valid in cmUndefined
}

// The counter stays 0 here. The render tests show that the first paint arrives only once the
// message loop is processed.
TEST_F(StateTest, ConstructionDoesNotPaintAtOnce) {
  ProbeMap m;
  EXPECT_EQ(m.Paints, 0);
}

// One setter call, how it changes the observed value, and whether it paints.
struct SetterCase {
  const char* what;
  std::function<void(DEreVuv&)> set;
  std::function<bool(const DEreVuv&)> holds;
  // True expects exactly one paint after the setter call, false expects none.
  bool paints;
};

TEST_F(StateTest, SettersClampIgnoreAndPaintAsListed) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The cases pin the bounds. GratLineDist lies in 0..60 and ignores NaN without painting.
  // UTMGridDist lies in 0..10,000,000. Thresholds of 1000 or less are ignored, while 1001 is
  // taken. Magnification refuses zero, negative, infinite and NaN values, yet repaints even when
  // set to its current value. Setters given the value they already hold, such as FrameStyle
  // fsLowered or a HighLightLandMark clamped to the current 0, do not paint.
  const std::vector<SetterCase> cases = {
      {"GratLineDist 75 -> 60", [](DEreVuv& m) { m.SetGratLineDist(75); },
       [](const DEreVuv& m) { return m.GratLineDist() == 60.0; }, true},
      {"GratLineDist -3 -> 0", [](DEreVuv& m) { m.SetGratLineDist(-3); },
       [](const DEreVuv& m) { return m.GratLineDist() == 0.0; }, true},
      {"GratLineDist 0.25", [](DEreVuv& m) { m.SetGratLineDist(0.25); },
       [](const DEreVuv& m) { return m.GratLineDist() == 0.25; }, true},
      {"GratLineDist NaN ignored", [=](DEreVuv& m) { m.SetGratLineDist(nan); },
       [](const DEreVuv& m) { return m.GratLineDist() == 0.0; }, false},
      {"UTMGridDist -1 -> 0", [](DEreVuv& m) { m.SetUTMGridDist(-1); },
       [](const DEreVuv& m) { return m.UTMGridDist() == 0; }, true},
      {"UTMGridDist 20,000,000 -> 10,000,000", [](DEreVuv& m) { m.SetUTMGridDist(20000000); },
       [](const DEreVuv& m) { return m.UTMGridDist() == 10000000; }, true},
      {"UTMGridDist 5000", [](DEreVuv& m) { m.SetUTMGridDist(5000); },
       [](const DEreVuv& m) { return m.UTMGridDist() == 5000; }, true},
      {"CacheMagLimit 0.9 -> 2/3 at magnification 1: no paint", [](DEreVuv& m) { m.SetCacheMagLimit(0.9); },
       [](const DEreVuv& m) { return m.CacheMagLimit() == 2.0 / 3.0; }, false},
      {"CacheMagLimit -1 -> 0", [](DEreVuv& m) { m.SetCacheMagLimit(-1); },
       [](const DEreVuv& m) { return m.CacheMagLimit() == 0.0; }, false},
      {"LMRandomDisplayThreshold 1000 ignored", [](DEreVuv& m) { m.SetLMRandomDisplayThreshold(1000); },
       [](const DEreVuv& m) { return m.LMRandomDisplayThreshold() == 20000; }, false},
      {"LMRandomDisplayThreshold 1001", [](DEreVuv& m) { m.SetLMRandomDisplayThreshold(1001); },
       [](const DEreVuv& m) { return m.LMRandomDisplayThreshold() == 1001; }, true},
      {"LMRandomDisplayThreshold unchanged", [](DEreVuv& m) { m.SetLMRandomDisplayThreshold(20000); },
       [](const DEreVuv& m) { return m.LMRandomDisplayThreshold() == 20000; }, false},
      {"HighLightLandMark 1 of no landmarks -> 0: unchanged", [](DEreVuv& m) { m.SetHighLightLandMark(1); },
       [](const DEreVuv& m) { return m.HighLightLandMark() == 0; }, false},
      {"HighLightLandMark -5 -> 0", [](DEreVuv& m) { m.SetHighLightLandMark(-5); },
       [](const DEreVuv& m) { return m.HighLightLandMark() == 0; }, false},
      {"Magnification 2", [](DEreVuv& m) { m.SetMagnification(2); },
       [](const DEreVuv& m) { return m.Magnification() == 2.0; }, true},
      {"Magnification 1 again still paints", [](DEreVuv& m) { m.SetMagnification(1); },
       [](const DEreVuv& m) { return m.Magnification() == 1.0; }, true},
      {"Magnification 0 refused", [](DEreVuv& m) { m.SetMagnification(0); },
       [](const DEreVuv& m) { return m.Magnification() == 1.0; }, false},
      {"Magnification -2 refused", [](DEreVuv& m) { m.SetMagnification(-2); },
       [](const DEreVuv& m) { return m.Magnification() == 1.0; }, false},
      {"Magnification infinite refused", [=](DEreVuv& m) { m.SetMagnification(inf); },
       [](const DEreVuv& m) { return m.Magnification() == 1.0; }, false},
      {"Magnification NaN refused", [=](DEreVuv& m) { m.SetMagnification(nan); },
       [](const DEreVuv& m) { return m.Magnification() == 1.0; }, false},
      {"TopLeft beyond the image is not confined", [](DEreVuv& m) { m.SetTopLeft({-40, 7000}); },
       [](const DEreVuv& m) { return m.TopLeft() == TPoint{-40, 7000}; }, true},
      {"AntiAlias false", [](DEreVuv& m) { m.SetAntiAlias(false); },
       [](const DEreVuv& m) { return !m.AntiAlias(); }, true},
      {"AntiAlias true again still paints", [](DEreVuv& m) { m.SetAntiAlias(true); },
       [](const DEreVuv& m) { return m.AntiAlias(); }, true},
      {"ColorBackGnd", [](DEreVuv& m) { m.SetColorBackGnd(0x123456); },
       [](const DEreVuv& m) { return m.ColorBackGnd() == 0x123456u; }, true},
      {"ColorGraticule", [](DEreVuv& m) { m.SetColorGraticule(0x00FF00); },
       [](const DEreVuv& m) { return m.ColorGraticule() == 0x00FF00u; }, true},
      {"ColorCalibPoints", [](DEreVuv& m) { m.SetColorCalibPoints(0x00FF00); },
       [](const DEreVuv& m) { return m.ColorCalibPoints() == 0x00FF00u; }, true},
      {"ColorFrame", [](DEreVuv& m) { m.SetColorFrame(0x0000FF); },
       [](const DEreVuv& m) { return m.ColorFrame() == 0x0000FFu; }, true},
      {"EmptyMsg", [](DEreVuv& m) { m.SetEmptyMsg("No map"); },
       [](const DEreVuv& m) { return m.EmptyMsg() == "No map"; }, true},
      {"FrameStyle unchanged", [](DEreVuv& m) { m.SetFrameStyle(fsLowered); },
       [](const DEreVuv& m) { return m.FrameStyle() == fsLowered; }, false},
      {"FrameStyle changed", [](DEreVuv& m) { m.SetFrameStyle(fsRaised); },
       [](const DEreVuv& m) { return m.FrameStyle() == fsRaised; }, true},
      {"ShowGraticule unchanged", [](DEreVuv& m) { m.SetShowGraticule(sgNone); },
       [](const DEreVuv& m) { return m.ShowGraticule() == sgNone; }, false},
      {"ShowGraticule changed", [](DEreVuv& m) { m.SetShowGraticule(sgPointsAndLines); },
       [](const DEreVuv& m) { return m.ShowGraticule() == sgPointsAndLines; }, true},
      {"SetHighLightProperties", [](DEreVuv& m) { m.SetHighLightProperties(1, 2, true); },
       [](const DEreVuv& m) { return m.HighLightLandMark() == 0; }, true},
      {"AllowPan false -> mode 0", [](DEreVuv& m) { m.SetAllowPan(false); },
       [](const DEreVuv& m) { return m.MouseAction() == maNone && !m.AllowPan(); }, false},
      {"MouseAction 2 is no AllowPan", [](DEreVuv& m) { m.SetMouseAction(maPanHoriz); },
       [](const DEreVuv& m) { return !m.AllowPan(); }, false},
      {"MouseAction 3 is no AllowPan", [](DEreVuv& m) { m.SetMouseAction(maPanVert); },
       [](const DEreVuv& m) { return !m.AllowPan(); }, false},
      {"MouseTraceColor and invert", [](DEreVuv& m) { m.SetMouseTraceColor(0x0000FF); m.SetMouseTraceInvert(false); },
       [](const DEreVuv& m) { return m.MouseTraceColor() == 0x0000FFu && !m.MouseTraceInvert(); }, false},
      {"Caption of the calibration", [](DEreVuv& m) { m.SetCaption("Vienna"); },
       [](const DEreVuv& m) { return m.Caption() == "Vienna" && m.CalibData().Caption == "Vienna"; }, false},
      {"ConfinePanToMapImage false", [](DEreVuv& m) { m.SetConfinePanToMapImage(false); },
       [](const DEreVuv& m) { return !m.ConfinePanToMapImage(); }, false},
      {"UTMZone 60", [](DEreVuv& m) { m.SetUTMZone(60); },
       [](const DEreVuv& m) { return m.UTMZone() == 60; }, false},
      {"UTMZone 0 ignored", [](DEreVuv& m) { m.SetUTMZone(0); },
       [](const DEreVuv& m) { return m.UTMZone() == -1; }, false},
      {"UTMZone 61 ignored", [](DEreVuv& m) { m.SetUTMZone(61); },
       [](const DEreVuv& m) { return m.UTMZone() == -1; }, false},
      {"UTMHemisphere south", [](DEreVuv& m) { m.SetUTMHemisphere(Zop_geobasics::hemiSouth); },
       [](const DEreVuv& m) { return m.UTMHemisphere() == Zop_geobasics::hemiSouth && m.CalibData().UTMSouth; }, false},
  };
  // A new ProbeMap per case keeps Paints at 0 before each call and stops one case's state from
  // leaking into the next. SCOPED_TRACE labels any failure with the case's text.
  for (const SetterCase& c : cases) {
    SCOPED_TRACE(c.what);
    ProbeMap m;
    c.set(m);
    EXPECT_TRUE(c.holds(m));
    EXPECT_EQ(m.Paints, c.paints ? 1 : 0);
  }
}

// The setters answer to the names of the property table as well.
TEST_F(StateTest, SettersUnderTheirTableNames) {
  ProbeMap m;
  // Expected paints: the three colours, ShowGrat changing to sgLines and the limit of 4000 give 5.
  // The limit of 1000 is ignored, HighLM(1) clamps to the current 0 because there are no
  // landmarks, and the caption never paints.
  m.SetColorBakGnd(0x010203);
  m.SetColorGratLine(0x040506);
  m.SetColorGratPoints(0x070809);
  m.SetShowGrat(sgLines);
  m.SetRandSampleLimit(1000);
  m.SetRandSampleLimit(4000);
  m.SetHighLM(1);
  m.SetMapCaption("Graz");
  EXPECT_EQ(m.ColorBackGnd(), 0x010203u);
  EXPECT_EQ(m.ColorGraticule(), 0x040506u);
  EXPECT_EQ(m.ColorCalibPoints(), 0x070809u);
  EXPECT_EQ(m.ShowGraticule(), sgLines);
  EXPECT_EQ(m.LMRandomDisplayThreshold(), 4000);
  EXPECT_EQ(m.HighLightLandMark(), 0);
  EXPECT_EQ(m.GetMapCaption(), "Graz");
  EXPECT_EQ(m.Paints, 5);

  // With a 100x100 image, the unconfined top-left (300, 300) is accepted. Re-enabling confinement
  // pulls it back to (0, 0), because the image is smaller than the 500x400 view and every offset
  // into it clamps to zero.
  m.FImage.SetBitmap(TBitmap(100, 100));
  m.SetConfinePan(false);
  m.SetTopLeft({300, 300});
  m.SetConfinePan(true);
  EXPECT_EQ(m.TopLeft(), (TPoint{0, 0}));
}

// The setter cases show that at magnification 1 the same call does not paint. At 0.5 it paints
// once; the count is reset first to drop the paint caused by SetMagnification.
TEST_F(StateTest, CacheMagLimitPaintsOnlyBelowTwoThirds) {
  ProbeMap m;
  m.SetMagnification(0.5);
  m.Paints = 0;
  m.SetCacheMagLimit(0.9);
  EXPECT_DOUBLE_EQ(m.CacheMagLimit(), 2.0 / 3.0);
  EXPECT_EQ(m.Paints, 1);
}

// The offsets clamp so that the view stays inside the image: 1000 - 500 = 500 and 800 - 400 = 400,
// for the 500x400 control.
TEST_F(StateTest, ConfiningThePanMovesTheViewIntoTheImage) {
  ProbeMap m;
  m.FImage.SetBitmap(TBitmap(1000, 800));
  m.SetConfinePanToMapImage(false);
  m.SetTopLeft({900, 700});
  m.Paints = 0;
  m.SetConfinePanToMapImage(true);
  EXPECT_EQ(m.TopLeft(), (TPoint{500, 400}));
  // Moving the view through confinement does not paint by itself.
  EXPECT_EQ(m.Paints, 0);
}

// The first Paint sets the default grey as the reference that must survive the suppressed setters.
TEST_F(StateTest, SuppressPaintHoldsTheViewAndClearingItPaintsOnce) {
  ProbeMap m;
  m.Paint();
  ASSERT_EQ(m.Canvas().Pixels(250, 200), 0xC0C0C0u);

  m.SetSuppressPaint(true);
  m.SetColorBackGnd(0x00FF00);
  m.SetGratLineDist(5);
  EXPECT_EQ(m.Canvas().Pixels(250, 200), 0xC0C0C0u) << "painted while suppressed";

  // Reset so that only paints caused by SuppressPaint itself are counted.
  m.Paints = 0;
  m.SetSuppressPaint(true);  // unchanged: nothing
  EXPECT_EQ(m.Paints, 0);
  // Clearing the flag renders the state set while it was held, so the green background appears in
  // one paint.
  m.SetSuppressPaint(false);
  EXPECT_EQ(m.Paints, 1);
  EXPECT_EQ(m.Canvas().Pixels(250, 200), 0x00FF00u);
  m.SetSuppressPaint(false);  // unchanged: nothing
  EXPECT_EQ(m.Paints, 1);
}

TEST_F(StateTest, HighLightIsKeptWithinTheLandmarks) {
  ProbeMap m;
  std::vector<TLandMark> three(3);
  m.FLMStore.AppendLandMarks(three);  // as if three landmarks had been added, without a paint
  // Index 2 of three landmarks is in range, differs from the current 0, and so paints.
  m.SetHighLightLandMark(2);
  EXPECT_EQ(m.HighLightLandMark(), 2);
  EXPECT_EQ(m.Paints, 1);
  // An unchanged index paints nothing.
  m.SetHighLightLandMark(2);
  EXPECT_EQ(m.Paints, 1);
  // Index 4 lies past the three landmarks and falls back to 0. That differs from the current 2, so
  // it paints a second time.
  m.SetHighLightLandMark(m.NumLandMarks() + 1);
  EXPECT_EQ(m.HighLightLandMark(), 0);
  EXPECT_EQ(m.Paints, 2);
}

TEST_F(StateTest, AnOwnerDeletesTheControl) {
  bool deleted = false;
  // The flag is set in the destructor, so it records whether anything deleted the control.
  struct Watched : DEreVuv {
    explicit Watched(Zop_platform::TComponent* owner, bool& flag) : DEreVuv(owner), Flag(flag) {}
    ~Watched() override { Flag = true; }
    bool& Flag;
  };
  {
    Zop_platform::TComponent owner(nullptr);
    // The control is never deleted here. Only the owner's destruction at the end of the block can
    // set the flag, and FindComponent first confirms that the owner registered it under its name.
    auto* map = new Watched(&owner, deleted);
    map->SetName("GeoMap1");
    EXPECT_EQ(owner.FindComponent("GeoMap1"), map);
  }
  EXPECT_TRUE(deleted);
}

TEST_F(StateTest, ErrorMessagesNameTheComponent) {
  // ForComponent puts the quoted component name in front of the given message text.
  const EZOPGeoMapError e = EZOPGeoMapError::ForComponent("GeoMap1", InsufficientMemoryText);
  EXPECT_STREQ(e.what(), "Component \"GeoMap1\": insufficient memory");
  // Read through the EZOPError base, the exception gives the same text, so a handler catching the
  // base still sees the component name.
  const Zop_zopbase::EZOPError& base = e;
  EXPECT_STREQ(base.what(), e.what());
}

}  // namespace
