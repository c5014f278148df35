// View geometry of the map control: control <-> map-image pixels, the pan
// confinement and the zoom history.
#include <cmath>
#include <limits>

#include "map_probe.h"

using namespace map_test;
using Zop_platform::TPoint;

namespace {

using ViewTest = MapTest;

// One case: the view's magnification and top-left map pixel, a control point, the image point
// expected for it, and the control point expected back from that image point.
struct GeometryCase {
  double mag;
  TPoint topLeft;
  TPoint control;
  TPoint image;  // ControlToMapImage(control)
  TPoint back;   // MapImageToControl(image)
};

// Image = top-left + control / magnification, rounded half to even; back, (image - top-left) *
// magnification. At 2 with top-left (100, 50), control 11 gives 5.5, which rounds to 6, so 106;
// back, (106 - 100) * 2 = 12.
TEST_F(ViewTest, ControlAndImagePixelsConvertWithHalvesToEven) {
  const GeometryCase cases[] = {
      {2.0, {100, 50}, {11, 11}, {106, 56}, {12, 12}},  // 5.5 rounds to 6
      {2.0, {100, 50}, {9, 13}, {104, 56}, {8, 12}},    // 4.5 rounds to 4, 6.5 to 6
      {1.0, {0, 0}, {250, 399}, {250, 399}, {250, 399}},
      {1.0, {-30, 70}, {0, 0}, {-30, 70}, {0, 0}},
      {0.5, {0, 0}, {3, 5}, {6, 10}, {3, 5}},
      {0.25, {1000, 2000}, {10, -10}, {1040, 1960}, {10, -10}},
      {3.0, {7, 7}, {4, 5}, {8, 9}, {3, 6}},  // 4/3 -> 1, 5/3 -> 2
      {0.3, {0, 0}, {1, 2}, {3, 7}, {1, 2}},  // 3.33 -> 3, 6.67 -> 7; 0.9 -> 1, 2.1 -> 2
  };
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mag " << c.mag << " control (" << c.control.X << ", " << c.control.Y
                                      << ")");
    ProbeMap m;
    m.SetMagnification(c.mag);
    m.SetTopLeft(c.topLeft);
    EXPECT_EQ(m.ControlToMapImage(c.control), c.image);
    EXPECT_EQ(m.MapImageToControl(c.image), c.back);
  }
}

// A whole magnification makes image to control exact, so dividing again recovers the pixel: at 4
// with top-left (123, 456), image (127, 464) gives (16, 32) and then (127, 464) again.
TEST_F(ViewTest, ImagePixelsRoundTripAtWholeMagnifications) {
  for (double mag : {1.0, 2.0, 4.0, 8.0}) {
    for (TPoint tl : {TPoint{0, 0}, TPoint{123, 456}, TPoint{-50, 20}}) {
      ProbeMap m;
      m.SetMagnification(mag);
      m.SetTopLeft(tl);
      for (int32_t x = -3; x < 40; x += 7) {
        const TPoint image{tl.X + x, tl.Y + 2 * x};
        EXPECT_EQ(m.ControlToMapImage(m.MapImageToControl(image)), image) << "mag " << mag;
      }
    }
  }
}

// At 1e-6, control 400 is 4e8 map pixels, which is past the int32 maximum from a top-left 5 below
// it, so X clamps while Y = -4e8 fits; at 1e6, a million map pixels is 1e12 control pixels, so
// both axes clamp.
TEST_F(ViewTest, FarPixelsSaturateInsteadOfOverflowing) {
  ProbeMap m;
  m.SetMagnification(1e-6);
  m.SetTopLeft({std::numeric_limits<int32_t>::max() - 5, 0});
  const TPoint p = m.ControlToMapImage({400, -400});
  EXPECT_EQ(p.X, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(p.Y, -400000000);
  m.SetMagnification(1e6);
  m.SetTopLeft({0, 0});
  EXPECT_EQ(m.MapImageToControl({1000000, -1000000}),
            (TPoint{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}));
}

// The image is 1000 by 800, and the magnification-1 cases imply a 500 by 400 window. At 3 the
// window shows 166.67 by 133.33 map pixels, so the top-left is at most (833, 667); at 0.25 the
// window exceeds the image and the top-left goes to (0, 0).
TEST_F(ViewTest, PanConfinementKeepsTheImageInTheWindow) {
  struct Case {
    double mag;
    TPoint before, after;
  };
  const Case cases[] = {
      {1.0, {700, 600}, {500, 400}},   // beyond the far edges
      {1.0, {-20, -1}, {0, 0}},        // before the near edges
      {1.0, {120, 80}, {120, 80}},     // inside: unchanged
      {0.25, {300, 300}, {0, 0}},      // view larger than the image: top-left
      {3.0, {900, 900}, {833, 667}},   // 1000 - 166.67 rounds to 833, 800 - 133.33 to 667
  };
  for (const Case& c : cases) {
    ProbeMap m;
    m.FImage.SetBitmap(TBitmap(1000, 800));
    m.SetMagnification(c.mag);
    m.SetTopLeft(c.before);
    // Reset here so the check below shows that confinement itself does not repaint.
    m.Paints = 0;
    m.PanMapToFillWindow();
    EXPECT_EQ(m.TopLeft(), c.after) << "mag " << c.mag;
    EXPECT_EQ(m.Paints, 0);
  }
}

// ZoomStack(0) is the newest view and negative offsets are older ones back to -15; the loop sets
// magnification i so each entry can be told apart. Offsets 1 and -16 read as an empty entry.
TEST_F(ViewTest, ZoomHistoryIsARingOfSixteenViews) {
  ProbeMap m;
  // The constructor stored (0, 0, 1.0) as the first view; store 16 more.
  for (int i = 2; i <= 17; ++i) {
    m.SetTopLeft({i, 10 * i});
    m.SetMagnification(i);
    m.ZoomStateOnStack();
  }
  EXPECT_EQ(m.ZoomStack(0), (TgmZoomStackEntry{17, 170, 17.0}));
  EXPECT_EQ(m.ZoomStack(-15), (TgmZoomStackEntry{2, 20, 2.0})) << "the seventeenth store overwrote the first";
  EXPECT_EQ(m.ZoomStack(1), TgmZoomStackEntry{});
  EXPECT_EQ(m.ZoomStack(-16), TgmZoomStackEntry{});

  m.Paints = 0;
  // From entry 17, three back is 14, and it is restored with a single repaint.
  m.ZoomHistory(-3);
  EXPECT_EQ(m.TopLeft(), (TPoint{14, 140}));
  EXPECT_EQ(m.Magnification(), 14.0);
  EXPECT_EQ(m.Paints, 1);
  EXPECT_EQ(m.ZoomStack(0), (TgmZoomStackEntry{17, 170, 17.0})) << "restoring stores nothing";
}

// Entry 0 becomes the current view (5, 6) at the constructor's magnification 1.0, and the 15 older
// entries are empty.
TEST_F(ViewTest, ClearingTheHistoryKeepsOnlyTheCurrentView) {
  ProbeMap m;
  m.SetTopLeft({5, 6});
  m.ZoomStateOnStack();
  m.ClearZoomHistory();
  EXPECT_EQ(m.ZoomStack(0), (TgmZoomStackEntry{5, 6, 1.0}));
  for (int k = -15; k < 0; ++k) EXPECT_EQ(m.ZoomStack(k), TgmZoomStackEntry{}) << k;

  m.SetTopLeft({50, 60});
  // None of the three requests below moves the view or repaints.
  m.Paints = 0;
  m.ZoomHistory(-1);  // empty entry
  m.ZoomHistory(1);   // out of range
  m.ZoomHistory(-16);
  EXPECT_EQ(m.TopLeft(), (TPoint{50, 60}));
  EXPECT_EQ(m.Paints, 0);
}

// Between BeginLoading and EndLoading, ZoomStateOnStack stores nothing, so entry 0 keeps the
// constructor's view.
TEST_F(ViewTest, NothingIsStoredWhileLoading) {
  ProbeMap m;
  m.BeginLoading();
  m.SetTopLeft({9, 9});
  m.ZoomStateOnStack();
  m.EndLoading();
  EXPECT_EQ(m.ZoomStack(0), (TgmZoomStackEntry{0, 0, 1.0}));
}

}  // namespace
