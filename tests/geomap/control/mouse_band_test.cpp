// Rubber bands and selection rectangles on the map control: the events with
// their arguments, and the exclusive-or shapes on the control's surface.
#include <string>
#include <vector>

#include "mouse_driver.h"

using namespace map_test;
using Zop_platform::TPoint;
using namespace Zop_zopbase;

namespace {

using MouseBandTest = MapTest;

struct BandEvent {
  std::string kind;
  TPoint at;
  friend bool operator==(const BandEvent&, const BandEvent&) = default;
};

std::ostream& operator<<(std::ostream& os, const BandEvent& e) {
  return os << e.kind << " (" << e.at.X << ", " << e.at.Y << ")";
}

// Records the three rubber-band events of `m`.
std::vector<BandEvent>& RecordBandEvents(ProbeMap& m, std::vector<BandEvent>& log) {
  m.OnBeginRubberBand = [&log, &m](TObject* s, const TPoint& p) {
    EXPECT_EQ(s, &m);
    log.push_back({"begin", p});
  };
  m.OnContinueRubberBand = [&log](TObject*, const TPoint& p) { log.push_back({"continue", p}); };
  m.OnEndRubberBand = [&log](TObject*, const TPoint& p) { log.push_back({"end", p}); };
  return log;
}

TEST_F(MouseBandTest, RubberBandBeginsContinuesAndEnds) {
  ProbeMap m;
  LoadPlainMap(m);
  m.SetMagnification(2.0);
  m.SetTopLeft({100, 50});
  m.SetMouseAction(maRubberBand);
  std::vector<BandEvent> log;
  RecordBandEvents(m, log);
  m.Paint();
  Picture before = Snapshot(m);

  const TShiftState free{};  // the band follows the mouse without a button held
  Down(m, 11, 11);
  Move(m, 31, 11, free);
  EXPECT_TRUE(Changed(m, before, 20, 11));  // the segment follows the mouse
  Down(m, 31, 11, mbLeft, {ssLeft, ssCtrl});
  Move(m, 31, 25, free);
  Move(m, 31, 41, free);
  EXPECT_TRUE(Changed(m, before, 31, 30));
  EXPECT_FALSE(Changed(m, before, 25, 18));  // no stray line from the new anchor
  Down(m, 31, 41);
  // Control pixel (11, 11) is map-image pixel (106, 56) at this view;
  // halves round to even (41 / 2 = 20.5 gives 20).
  const std::vector<BandEvent> expected = {{"begin", {106, 56}}, {"continue", {116, 56}}, {"end", {116, 70}}};
  EXPECT_EQ(log, expected);
  // The first segment stays on the screen until the next paint; the last
  // one is removed with the end of the band.
  EXPECT_TRUE(Changed(m, before, 20, 11));
  EXPECT_FALSE(Changed(m, before, 31, 30));
  EXPECT_EQ(ChangedPixels(m, before), 20);  // (11, 11) .. (30, 11)
  m.Paint();
  EXPECT_EQ(ChangedPixels(m, before), 0);

  // The next press begins a new band.
  Down(m, 50, 50);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log.back().kind, "begin");
}

TEST_F(MouseBandTest, OtherButtonsAndModesLeaveTheBandAlone) {
  ProbeMap m;
  m.SetMouseAction(maRubberBand);
  std::vector<BandEvent> log;
  RecordBandEvents(m, log);
  Down(m, 10, 10, mbRight, {ssRight});
  Down(m, 10, 10, mbLeft, {ssLeft, ssCtrl});  // Ctrl without a band begins one
  m.SetMouseAction(maPan);
  Down(m, 20, 20);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, "begin");
}

struct SelectEvent {
  int32_t kind = -1;
  double a = 0, b = 0, c = 0, d = 0;
  int count = 0;
};

// A selection from control pixel `from` to `to` in mode 16.
SelectEvent Select(ProbeMap& m, TPoint from, TPoint to) {
  SelectEvent e;
  m.SetMouseAction(maSelectRect);
  m.OnSelectRect = [&e](TObject*, int32_t kind, double a, double b, double c, double d) {
    e = {kind, a, b, c, d, e.count + 1};
  };
  Drag(m, {from, {(from.X + to.X) / 2, from.Y}, to});
  return e;
}

TEST_F(MouseBandTest, SelectionIsReportedInDegrees) {
  ProbeMap m;
  LoadPlainMap(m);
  Calibrate(m);
  std::vector<BandEvent> log;
  RecordBandEvents(m, log);
  m.Paint();
  Picture before = Snapshot(m);
  const SelectEvent e = Select(m, {100, 100}, {300, 200});
  EXPECT_EQ(e.count, 1);
  EXPECT_EQ(e.kind, 1);
  EXPECT_NEAR(e.a, 10.15, 1e-9);  // longitude, then latitude of each corner
  EXPECT_NEAR(e.b, 49.90, 1e-9);
  EXPECT_NEAR(e.c, 10.45, 1e-9);
  EXPECT_NEAR(e.d, 49.80, 1e-9);
  ASSERT_EQ(log.size(), 1u);  // the press begins a rubber band
  EXPECT_EQ(log[0], (BandEvent{"begin", {100, 100}}));
  EXPECT_EQ(ChangedPixels(m, before), 0);  // the dotted rectangle is gone
}

TEST_F(MouseBandTest, SelectionIsReportedInPixelsWithoutACalibration) {
  ProbeMap m;
  LoadPlainMap(m);
  m.SetMagnification(2.0);
  m.SetTopLeft({100, 50});
  const SelectEvent e = Select(m, {300, 200}, {100, 20});
  EXPECT_EQ(e.count, 1);
  EXPECT_EQ(e.kind, 0);
  EXPECT_EQ(e.a, 250);  // map-image pixels of the press, then of the release
  EXPECT_EQ(e.b, 150);
  EXPECT_EQ(e.c, 150);
  EXPECT_EQ(e.d, 60);
}

TEST_F(MouseBandTest, SelectionShowsADottedRectangleWhileDragging) {
  ProbeMap m;
  LoadPlainMap(m);
  m.SetMouseAction(maSelectRect);
  m.Paint();
  Picture before = Snapshot(m);
  Down(m, 100, 100);
  Move(m, 200, 160);
  // Dotted: the top edge alternates in runs, the inside stays.
  int changedOnTop = 0;
  for (int32_t x = 100; x <= 200; ++x) changedOnTop += Changed(m, before, x, 100) ? 1 : 0;
  EXPECT_GT(changedOnTop, 20);
  EXPECT_LT(changedOnTop, 90);
  EXPECT_FALSE(Changed(m, before, 150, 130));
  Move(m, 120, 120, {});  // without the button the rectangle stays put
  EXPECT_TRUE(Changed(m, before, 100, 100));
  Up(m, 200, 160);
  EXPECT_EQ(ChangedPixels(m, before), 0);
}

TEST_F(MouseBandTest, AReleaseWithoutAPressSelectsNothing) {
  ProbeMap m;
  m.SetMouseAction(maSelectRect);
  int selections = 0;
  m.OnSelectRect = [&](TObject*, int32_t, double, double, double, double) { ++selections; };
  Up(m, 50, 50);
  EXPECT_EQ(selections, 0);
}

}  // namespace
