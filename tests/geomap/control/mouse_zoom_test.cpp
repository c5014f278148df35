// Panning and zooming the map control with the mouse, the zoom history the
// releases fill, and the programmatic view changes.
#include <cmath>

#include "mouse_driver.h"

using namespace map_test;
using Zop_platform::TPoint;
using namespace Zop_zopbase;

namespace {

using MouseZoomTest = MapTest;

struct PanCase {
  TMouseActMode mode;
  double mag;
  TPoint expected;  // top-left after dragging from (100, 100) to (60, 70), starting at (200, 200)
};

TEST_F(MouseZoomTest, PanDragsMoveTheViewAgainstTheMouse) {
  const PanCase cases[] = {
      {maPan, 1.0, {240, 230}},
      {maPanHoriz, 1.0, {240, 200}},
      {maPanVert, 1.0, {200, 230}},
      {maPan, 2.0, {220, 215}},  // 40 / 2 and 30 / 2 map-image pixels
      {maPan, 0.25, {360, 320}},
  };
  for (const PanCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " mag " << c.mag);
    ProbeMap m;
    LoadPlainMap(m);
    m.SetConfinePanToMapImage(false);
    m.SetMagnification(c.mag);
    m.SetTopLeft({200, 200});
    m.SetMouseAction(c.mode);
    int zoomPans = 0;
    m.OnZoomPan = [&](TObject* sender) {
      EXPECT_EQ(sender, &m);
      ++zoomPans;
    };
    Drag(m, {{100, 100}, {80, 90}, {60, 70}});
    EXPECT_EQ(m.TopLeft(), c.expected);
    EXPECT_EQ(zoomPans, 2);  // the first move only anchors the drag
    // The release stored the view.
    EXPECT_EQ(m.ZoomStack(0), (TgmZoomStackEntry{c.expected.X, c.expected.Y, c.mag}));
  }
}

TEST_F(MouseZoomTest, PanningStopsAtTheImageEdgesWhenConfined) {
  ProbeMap m;
  LoadPlainMap(m);  // 1000 x 800 in a 500 x 400 control
  m.SetTopLeft({400, 300});
  Drag(m, {{10, 10}, {400, 390}});  // towards the top-left corner
  EXPECT_EQ(m.TopLeft(), (TPoint{10, 0}));
  Drag(m, {{400, 390}, {0, 0}});  // far towards the bottom-right
  EXPECT_EQ(m.TopLeft(), (TPoint{410, 390}));
  Drag(m, {{490, 390}, {0, 0}});
  EXPECT_EQ(m.TopLeft(), (TPoint{500, 400}));
}

TEST_F(MouseZoomTest, MovesOutsideTheControlDoNotPan) {
  ProbeMap m;
  LoadPlainMap(m);
  m.SetTopLeft({100, 100});
  Down(m, 50, 50);
  Move(m, 50, 50);
  Move(m, 600, 50);  // beyond the right edge
  EXPECT_EQ(m.TopLeft(), (TPoint{100, 100}));
  Move(m, 500, 400);  // on the edge still counts
  EXPECT_EQ(m.TopLeft(), (TPoint{0, 0}));
}

TEST_F(MouseZoomTest, ANewDragDoesNotContinueTheOldOne) {
  // Release and press again without a move in between: the second drag is
  // anchored where it begins, so the view does not jump.
  ProbeMap m;
  LoadPlainMap(m);
  m.SetConfinePanToMapImage(false);
  Drag(m, {{100, 100}, {90, 100}});
  EXPECT_EQ(m.TopLeft(), (TPoint{10, 0}));
  Drag(m, {{300, 300}, {290, 300}});
  EXPECT_EQ(m.TopLeft(), (TPoint{20, 0}));
}

TEST_F(MouseZoomTest, DragZoomScalesAboutTheCentreOfTheView) {
  ProbeMap m;
  LoadPlainMap(m);
  m.SetTopLeft({100, 100});
  m.SetMouseAction(maZoomDrag);
  const TPoint centre{100 + 250, 100 + 200};  // map-image pixel in the middle of the view
  Drag(m, {{250, 300}, {250, 200}});          // up by a quarter of the height
  EXPECT_DOUBLE_EQ(m.Magnification(), 1.25);
  EXPECT_EQ(m.TopLeft(), (TPoint{centre.X - 200, centre.Y - 160}));
  EXPECT_EQ(m.ZoomStack(0), (TgmZoomStackEntry{150, 140, 1.25}));
  // Sideways counts a twentieth: 100 pixels to the right of 500 adds 1 %.
  Drag(m, {{250, 200}, {350, 200}});
  EXPECT_DOUBLE_EQ(m.Magnification(), 1.25 * 1.01);
}

TEST_F(MouseZoomTest, DragZoomStaysWithinItsRange) {
  ProbeMap m;
  LoadPlainMap(m);
  m.SetMouseAction(maZoomDrag);
  Down(m, 250, 399);
  Move(m, 250, 399);
  for (int i = 0; i < 2000; ++i) Move(m, 250, 1);  // each move scales by almost 2
  Up(m, 250, 1);
  EXPECT_EQ(m.Magnification(), DEreVuv::MaxDragMagnification);
  // A move down by the whole height makes the factor 0.
  Drag(m, {{250, 0}, {250, 400}});
  EXPECT_EQ(m.Magnification(), DEreVuv::MinDragMagnification);
  // The view's pixel stays representable.
  EXPECT_LT(std::abs(m.TopLeft().X), 1 << 20);
}

TEST_F(MouseZoomTest, DragZoomDoesNotPushAViewFurtherOutOfRange) {
  ProbeMap m;
  LoadPlainMap(m);
  m.SetMouseAction(maZoomDrag);
  m.SetMagnification(200.0);
  Drag(m, {{250, 300}, {250, 200}});
  EXPECT_EQ(m.Magnification(), 200.0);
  Drag(m, {{250, 200}, {250, 300}});  // back in: factor 0.75
  EXPECT_DOUBLE_EQ(m.Magnification(), 150.0);
}

struct WindowCase {
  TPoint from, to;
  double mag;
};

TEST_F(MouseZoomTest, ZoomWindowShowsAllOfTheWindowCentred) {
  const WindowCase cases[] = {
      {{10, 10}, {110, 60}, 5.0},        // wide: the width decides
      {{110, 60}, {10, 10}, 5.0},        // from the other corner
      {{110, 10}, {10, 60}, 5.0},        // from a third
      {{0, 0}, {100, 90}, 400.0 / 90},   // nearly square: all 90 rows shown
      {{200, 100}, {220, 300}, 2.0},     // tall: the height decides
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.from.X << ", " << c.from.Y << ") to (" << c.to.X << ", "
                                      << c.to.Y << ")");
    ProbeMap m;
    LoadPlainMap(m);
    m.SetMouseAction(maZoomWindow);
    int zoomPans = 0;
    m.OnZoomPan = [&](TObject*) { ++zoomPans; };
    Drag(m, {c.from, {(c.from.X + c.to.X) / 2, c.from.Y}, c.to});
    EXPECT_DOUBLE_EQ(m.Magnification(), c.mag);
    EXPECT_EQ(zoomPans, 1);
    EXPECT_EQ(m.ZoomState(), zsIdle);
    // Both corners of the window are in view, and its centre is within a
    // pixel of the control's centre.
    for (TPoint corner : {c.from, c.to}) {
      const TPoint p = m.MapImageToControl(corner);
      EXPECT_GE(p.X, 0);
      EXPECT_LE(p.X, m.Width());
      EXPECT_GE(p.Y, 0);
      EXPECT_LE(p.Y, m.Height());
    }
    const double cx = ((c.from.X + c.to.X) / 2.0 - m.TopLeft().X) * m.Magnification();
    const double cy = ((c.from.Y + c.to.Y) / 2.0 - m.TopLeft().Y) * m.Magnification();
    EXPECT_NEAR(cx, 250, m.Magnification());
    EXPECT_NEAR(cy, 200, m.Magnification());
  }
}

TEST_F(MouseZoomTest, ZoomWindowWithoutAWindowDoesNotZoom) {
  struct Gesture {
    const char* name;
    std::vector<TPoint> path;
    TMouseButton releaseButton;
  };
  const Gesture gestures[] = {
      {"click", {{100, 100}}, mbLeft},
      {"line across", {{100, 100}, {200, 100}}, mbLeft},
      {"right release cancels", {{100, 100}, {200, 150}}, mbRight},
  };
  for (const Gesture& g : gestures) {
    SCOPED_TRACE(g.name);
    ProbeMap m;
    LoadPlainMap(m);
    m.SetMouseAction(maZoomWindow);
    bool zoomed = false;
    m.OnZoomPan = [&](TObject*) { zoomed = true; };
    m.Paint();
    Picture before = Snapshot(m);
    Down(m, g.path.front().X, g.path.front().Y);
    EXPECT_EQ(m.ZoomState(), zsDraggingWindow);
    for (const TPoint& p : g.path) Move(m, p.X, p.Y);
    Up(m, g.path.back().X, g.path.back().Y, g.releaseButton);
    EXPECT_EQ(m.ZoomState(), zsIdle);
    EXPECT_FALSE(zoomed);
    EXPECT_EQ(m.Magnification(), 1.0);
    EXPECT_EQ(ChangedPixels(m, before), 0);  // the rubber rectangle is gone
  }
}

TEST_F(MouseZoomTest, TheSeventeenthStoreOverwritesTheFirst) {
  ProbeMap m;
  LoadPlainMap(m);
  m.SetConfinePanToMapImage(false);
  m.ClearZoomHistory();  // store 1: (0, 0)
  for (int k = 1; k <= 16; ++k) Drag(m, {{100, 100}, {97, 100}});  // store k + 1: (3k, 0)
  EXPECT_EQ(m.ZoomStack(0), (TgmZoomStackEntry{48, 0, 1.0}));
  EXPECT_EQ(m.ZoomStack(-15), (TgmZoomStackEntry{3, 0, 1.0}));
  for (int k = -15; k <= 0; ++k) EXPECT_EQ(m.ZoomStack(k).Left, 3 * (k + 16)) << k;
  m.ZoomHistory(-15);
  EXPECT_EQ(m.TopLeft(), (TPoint{3, 0}));
}

TEST_F(MouseZoomTest, ZoomFitPageShowsTheWholeImage) {
  ProbeMap m;
  LoadPlainMap(m);
  m.SetTopLeft({30, 40});
  m.ZoomFitPage();
  EXPECT_EQ(m.Magnification(), 0.5);
  EXPECT_EQ(m.TopLeft(), (TPoint{0, 0}));
  ProbeMap empty;
  empty.SetMagnification(3.0);
  empty.ZoomFitPage();  // no image: nothing to fit
  EXPECT_EQ(empty.Magnification(), 3.0);
}

TEST_F(MouseZoomTest, BringMapPixelToCenterKeepsTheImageInView) {
  struct Case {
    TPoint pixel, topLeft;
  };
  const Case cases[] = {{{600, 500}, {350, 300}}, {{900, 700}, {500, 400}}, {{10, 10}, {0, 0}}};
  for (const Case& c : cases) {
    ProbeMap m;
    LoadPlainMap(m);
    m.SetConfinePanToMapImage(false);  // confined regardless
    const int paints = m.Paints;
    m.BringMapPixelToCenter(c.pixel);
    EXPECT_EQ(m.TopLeft(), c.topLeft);
    EXPECT_EQ(m.Paints, paints + 1);
  }
}

TEST_F(MouseZoomTest, BringLocationToCenterFindsThePixelOfAPosition) {
  ProbeMap m;
  LoadPlainMap(m);
  Calibrate(m);
  m.BringLocationToCenter(49.5, 10.75);  // pixel (500, 500)
  EXPECT_EQ(m.TopLeft(), (TPoint{250, 300}));
  m.BringLocationToCenter(49.25, 11.45);  // pixel (966, 750): kept inside the image
  EXPECT_EQ(m.TopLeft(), (TPoint{500, 400}));
  ProbeMap plain;
  LoadPlainMap(plain);
  plain.SetTopLeft({7, 8});
  const int paints = plain.Paints;
  plain.BringLocationToCenter(49.5, 10.75);  // no calibration: no pixel
  EXPECT_EQ(plain.TopLeft(), (TPoint{7, 8}));
  EXPECT_EQ(plain.Paints, paints);
}

}  // namespace
