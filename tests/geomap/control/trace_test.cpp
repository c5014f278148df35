// The mouse trace of the map control (mode 17) and the clipboard copy of
// the view.
#include "mouse_driver.h"
#include "platform/controls/clipboard.h"

using namespace map_test;
using Zop_platform::TPoint;
using namespace Zop_zopbase;

namespace {

using TraceTest = MapTest;

// A map in trace mode at magnification 2 with its top-left at (100, 50).
void PrepareTrace(ProbeMap& m) {
  LoadPlainMap(m);
  m.SetMagnification(2.0);
  m.SetTopLeft({100, 50});
  m.SetMouseAction(maMouseTrace);
  m.Paint();
}

TEST_F(TraceTest, StrokesAreRecordedInMapPixelsAndNotJoined) {
  ProbeMap m;
  PrepareTrace(m);
  Picture before = Snapshot(m);
  Drag(m, {{10, 10}, {50, 10}});  // stroke 1
  Drag(m, {{10, 30}, {50, 30}});  // stroke 2
  ASSERT_EQ(m.NumMTracePoints(), 4);
  const TPoint pixels[] = {{105, 55}, {125, 55}, {105, 65}, {125, 65}};
  const uint16_t flags[] = {cpInverted, cpInverted | cpEndOfStroke, cpInverted, cpInverted | cpEndOfStroke};
  for (int i = 0; i < 4; ++i) {
    const TColoredPoint& p = m.FTrace.FMTrace[i];
    EXPECT_EQ(p.X, pixels[i].X) << i;
    EXPECT_EQ(p.Y, pixels[i].Y) << i;
    EXPECT_EQ(p.Flags, flags[i]) << i;
    EXPECT_EQ(p.Color, 0xFFFFFFu) << i;
  }
  // The live strokes: two horizontal segments, nothing from the end of
  // the first to the start of the second.
  EXPECT_TRUE(Changed(m, before, 30, 10));
  EXPECT_TRUE(Changed(m, before, 30, 30));
  EXPECT_FALSE(Changed(m, before, 30, 20));
  EXPECT_EQ(ChangedPixels(m, before), 80);
}

TEST_F(TraceTest, AnInvertedStrokeDrawnTwiceCancelsOnTheScreen) {
  ProbeMap m;
  PrepareTrace(m);
  Picture before = Snapshot(m);
  const std::vector<TPoint> path = {{10, 10}, {60, 40}, {90, 40}};
  Drag(m, path);
  EXPECT_GT(ChangedPixels(m, before), 0);
  Drag(m, path);
  EXPECT_EQ(ChangedPixels(m, before), 0);
  EXPECT_EQ(m.NumMTracePoints(), 6);
}

TEST_F(TraceTest, ColourAndInversionApplyToPointsRecordedAfterwards) {
  ProbeMap m;
  PrepareTrace(m);
  Drag(m, {{10, 10}, {20, 10}});
  m.SetMouseTraceColor(0x00FF00);
  m.SetMouseTraceInvert(false);
  Drag(m, {{10, 20}, {20, 20}});
  EXPECT_EQ(m.FTrace.FMTrace[0].Color, 0xFFFFFFu);
  EXPECT_EQ(m.FTrace.FMTrace[2].Color, 0x00FF00u);
  EXPECT_EQ(m.FTrace.FMTrace[3].Flags, cpEndOfStroke);
  EXPECT_EQ(m.Surface().Canvas().Pixels(15, 20), 0x00FF00u);  // copied, not inverted
}

TEST_F(TraceTest, OnlyMovesWithTheLeftButtonHeldRecord) {
  ProbeMap m;
  PrepareTrace(m);
  Move(m, 10, 10, {});
  Move(m, 10, 10, {Zop_platform::ssRight});
  EXPECT_EQ(m.NumMTracePoints(), 0);
  // Outside the control the point is taken at the border.
  Down(m, 10, 10);
  Move(m, -20, 900);
  Up(m, -20, 900);
  ASSERT_EQ(m.NumMTracePoints(), 1);
  EXPECT_EQ(m.FTrace.FMTrace[0].X, 100);  // control (0, 400)
  EXPECT_EQ(m.FTrace.FMTrace[0].Y, 250);
}

TEST_F(TraceTest, TheTraceStopsAtItsCapacity) {
  ProbeMap m;
  PrepareTrace(m);
  Down(m, 0, 0);
  auto& app = Zop_platform::Application();
  for (int i = 0; i < MTraceCapacity + 10; ++i) app.PostMouseMove(&m, {ssLeft}, i % 400, i % 300);
  app.ProcessMessages();
  Up(m, 0, 0);
  EXPECT_EQ(m.NumMTracePoints(), MTraceCapacity);
  EXPECT_EQ(m.FTrace.FMTrace[MTraceCapacity - 1].Flags, cpInverted | cpEndOfStroke);
}

TEST_F(TraceTest, TracePointsAreGivenInDegrees) {
  ProbeMap m;
  PrepareTrace(m);
  Calibrate(m);
  Drag(m, {{200, 300}});  // map-image pixel (200, 200)
  ASSERT_EQ(m.NumMTracePoints(), 1);
  const TColoredPoint p = m.MouseTrace(1);
  EXPECT_NEAR(p.X, 10.3, 1e-9);  // longitude
  EXPECT_NEAR(p.Y, 49.8, 1e-9);  // latitude
  EXPECT_EQ(p.Flags, cpInverted | cpEndOfStroke);
  for (int32_t idx : {0, 2, -1}) {
    const TColoredPoint none = m.GetMTracePoint(idx);
    EXPECT_EQ(none.Flags, cpInvalid) << idx;
    EXPECT_EQ(none.X, 0.0) << idx;
  }
}

TEST_F(TraceTest, PointsTheCalibrationCannotConvertAreMarkedInvalid) {
  ProbeMap m;
  PrepareTrace(m);  // no calibration
  Drag(m, {{200, 300}});
  const TColoredPoint p = m.GetMTracePoint(1);
  EXPECT_EQ(p.Flags, cpInvalid);
  EXPECT_EQ(p.X, 200);  // the map-image pixel stays
  EXPECT_EQ(p.Y, 200);
}

TEST_F(TraceTest, ClearMouseTraceEmptiesItAndPaints) {
  ProbeMap m;
  PrepareTrace(m);
  Drag(m, {{10, 10}, {20, 20}});
  const int paints = m.Paints;
  m.ClearMouseTrace();
  EXPECT_EQ(m.NumMTracePoints(), 0);
  EXPECT_EQ(m.Paints, paints + 1);
}

TEST_F(TraceTest, CopyToClipboardPutsTheViewWithAnOutlineOnIt) {
  ProbeMap m;
  LoadPlainMap(m);
  m.SetColorBackGnd(0x3366CC);
  auto& clip = Zop_platform::Clipboard();
  clip.Clear();
  m.CopyToClipboard();
  TBitmap copy;
  ASSERT_TRUE(clip.GetBitmap(copy));
  ASSERT_EQ(copy.Width(), 500);
  ASSERT_EQ(copy.Height(), 400);
  auto& view = m.AuxBmp->Canvas();
  auto& c = copy.Canvas();
  // The black outline through x = 1, y = 1, x = 498 and y = 398.
  for (int32_t x = 1; x <= 498; ++x) {
    EXPECT_EQ(c.Pixels(x, 1), 0u) << x;
    EXPECT_EQ(c.Pixels(x, 398), 0u) << x;
  }
  for (int32_t y = 1; y <= 398; ++y) {
    EXPECT_EQ(c.Pixels(1, y), 0u) << y;
    EXPECT_EQ(c.Pixels(498, y), 0u) << y;
  }
  // Inside it, the view of the last render, pixel for pixel.
  int32_t differing = 0;
  for (int32_t y = 2; y < 398; ++y)
    for (int32_t x = 2; x < 498; ++x) differing += c.Pixels(x, y) != view.Pixels(x, y) ? 1 : 0;
  EXPECT_EQ(differing, 0);
  // The view shows the (white) map image there, as rendered.
  EXPECT_EQ(c.Pixels(250, 200), m.FImage.SourceCanvas().Pixels(250, 200));
}

TEST_F(TraceTest, CopyToClipboardTakesTheLastRender) {
  ProbeMap m;
  m.SetColorBackGnd(0x3366CC);
  m.SetSuppressPaint(true);
  m.SetColorBackGnd(0x00AA00);  // not rendered
  const int paints = m.Paints;
  m.CopyToClipboard();
  EXPECT_EQ(m.Paints, paints);
  TBitmap copy;
  ASSERT_TRUE(Zop_platform::Clipboard().GetBitmap(copy));
  EXPECT_EQ(copy.Canvas().Pixels(250, 200), 0x3366CCu);
}

}  // namespace
