// Painting of the view without a map image: background, the empty-map
// message, the frame, and the off-screen buffer.
#include <algorithm>
#include <cstdint>

#include "map_probe.h"
#include "platform/graphics/canvas.h"

using namespace map_test;
using Zop_platform::TCanvas;
using Zop_platform::TColor;

namespace {

using PaintTest = MapTest;

constexpr TColor kBackground = 0xC0C0C0;

// Pixels of the control's interior (inside the two-pixel frame) that differ
// from `background`, and their bounding box.
struct Marks {
  int count = 0;
  int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
};

Marks InteriorMarks(DEreVuv& m, TColor background) {
  Marks r;
  TCanvas& c = m.Canvas();
  for (int32_t y = 2; y < m.Height() - 2; ++y)
    for (int32_t x = 2; x < m.Width() - 2; ++x)
      if (c.Pixels(x, y) != background) {
        ++r.count;
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x);
        r.bottom = std::max(r.bottom, y);
      }
  return r;
}

TEST_F(PaintTest, EmptyViewShowsBackgroundMessageAndFrame) {
  ProbeMap m;
  m.Paint();
  TCanvas& c = m.Canvas();
  // The lowered frame: grey and black at the top left, white and light grey
  // at the bottom right.
  EXPECT_EQ(c.Pixels(100, 0), 0x808080u);
  EXPECT_EQ(c.Pixels(0, 100), 0x808080u);
  EXPECT_EQ(c.Pixels(100, 1), 0x000000u);
  EXPECT_EQ(c.Pixels(1, 100), 0x000000u);
  EXPECT_EQ(c.Pixels(100, 399), 0xFFFFFFu);
  EXPECT_EQ(c.Pixels(499, 100), 0xFFFFFFu);
  EXPECT_EQ(c.Pixels(100, 398), 0xC0C0C0u);
  EXPECT_EQ(c.Pixels(498, 100), 0xC0C0C0u);
  EXPECT_EQ(c.Pixels(250, 200), kBackground);

  // The message, in ColorFrame, with its top-left at (10, 10).
  const Marks text = InteriorMarks(m, kBackground);
  ASSERT_GT(text.count, 20);
  EXPECT_GE(text.left, 10);
  EXPECT_GE(text.top, 10);
  EXPECT_LE(text.right, 10 + c.TextWidth("GeoMap: empty"));
  EXPECT_LE(text.bottom, 10 + c.TextHeight("GeoMap: empty"));
  EXPECT_LT(text.left, 14);
}

TEST_F(PaintTest, MessageTakesTheFrameColourAndBackgroundItsColour) {
  ProbeMap m;
  m.SetColorBackGnd(0x00FF00);
  m.SetColorFrame(0x0000FF);
  TCanvas& c = m.Canvas();
  EXPECT_EQ(c.Pixels(250, 200), 0x00FF00u);
  bool red = false;
  for (int32_t y = 10; y < 30; ++y)
    for (int32_t x = 10; x < 80; ++x) red = red || c.Pixels(x, y) == 0x0000FFu;
  EXPECT_TRUE(red) << "no pixel of the message in ColorFrame";
}

TEST_F(PaintTest, ALoadedMapShowsNoMessage) {
  ProbeMap m;
  m.FImage.SetName("map.bmp");
  m.Paint();
  EXPECT_EQ(InteriorMarks(m, kBackground).count, 0);
  EXPECT_EQ(m.Canvas().Pixels(100, 0), 0x808080u) << "the frame is drawn";
}

TEST_F(PaintTest, TheDesignerAlwaysShowsTheMessage) {
  ProbeMap m;
  m.FImage.SetName("map.bmp");
  m.SetDesigning(true);
  m.Paint();
  EXPECT_GT(InteriorMarks(m, kBackground).count, 20);
}

TEST_F(PaintTest, AHiddenViewKeepsItsPictureButGetsTheFrame) {
  ProbeMap m;
  m.FImage.SetName("map.bmp");
  m.SetColorBackGnd(0x00FF00);
  m.Hide();
  m.SetFrameStyle(Zop_zopbase::fsSimple);
  m.SetColorBackGnd(0x0000FF);
  TCanvas& c = m.Canvas();
  EXPECT_EQ(c.Pixels(250, 200), 0x00FF00u) << "the hidden view is not filled";
  EXPECT_EQ(c.Pixels(250, 0), 0x000000u) << "the simple frame";
}

TEST_F(PaintTest, EveryFrameStyleFramesTheView) {
  for (auto style : {Zop_zopbase::fsRaised, Zop_zopbase::fsSimple, Zop_zopbase::fsDouble}) {
    ProbeMap m;
    m.SetFrameStyle(style);
    EXPECT_EQ(m.Canvas().Pixels(250, 399), 0x000000u) << static_cast<int>(style);
  }
  ProbeMap none;
  none.SetFrameStyle(Zop_zopbase::fsNone);
  EXPECT_EQ(none.Canvas().Pixels(250, 399), kBackground);
}

TEST_F(PaintTest, TheBufferGrowsWithTheControlAndNeverShrinks) {
  ProbeMap m;
  m.SetBounds(0, 0, 800, 600);
  m.Paint();
  EXPECT_EQ(m.AuxBmp->Width(), 800);
  EXPECT_EQ(m.AuxBmp->Height(), 600);
  m.SetBounds(0, 0, 300, 200);
  m.Paint();
  EXPECT_EQ(m.AuxBmp->Width(), 800);
  EXPECT_EQ(m.AuxBmp->Height(), 600);
  EXPECT_EQ(m.Canvas().Bitmap().Width(), 300);
  EXPECT_EQ(m.Canvas().Pixels(299, 100), 0xFFFFFFu) << "the frame follows the control";
}

// The surface and the buffer show the same render; what is drawn on the
// surface afterwards stays out of the buffer, and a smaller control keeps
// the render beyond its new edges in the buffer.
TEST_F(PaintTest, TheBufferKeepsTheLastRenderWhateverTheSurfaceGetsAfterIt) {
  ProbeMap m;
  m.FImage.SetBitmap(Zop_platform::TBitmap(1000, 800));
  m.FImage.SetName("plain.bmp");
  m.SetColorBackGnd(0x3366CC);
  m.SetConfinePanToMapImage(false);
  m.SetTopLeft(Zop_platform::Point(800, 600));  // the image covers the view's top-left part only
  m.Paint();
  const auto differing = [&] {
    int n = 0;
    for (int32_t y = 0; y < m.Height(); ++y)
      for (int32_t x = 0; x < m.Width(); ++x) n += m.Canvas().Pixels(x, y) != m.AuxBmp->Canvas().Pixels(x, y);
    return n;
  };
  EXPECT_EQ(differing(), 0);
  EXPECT_EQ(m.Canvas().Pixels(100, 100), 0xFFFFFFu) << "the image";
  EXPECT_EQ(m.Canvas().Pixels(400, 300), 0x3366CCu) << "the background";
  m.Canvas().SetPixels(100, 100, 0x0000FF);
  m.Canvas().SetPixels(400, 300, 0x0000FF);
  EXPECT_EQ(m.AuxBmp->Canvas().Pixels(100, 100), 0xFFFFFFu);
  EXPECT_EQ(m.AuxBmp->Canvas().Pixels(400, 300), 0x3366CCu);
  m.Paint();
  EXPECT_EQ(differing(), 0);
  m.SetSuppressPaint(true);
  m.SetBounds(0, 0, 300, 200);
  EXPECT_EQ(m.AuxBmp->Canvas().Pixels(400, 300), 0x3366CCu);
  EXPECT_EQ(m.AuxBmp->Canvas().Pixels(150, 150), 0xFFFFFFu);
}

TEST_F(PaintTest, ThePaintRequestOfTheMessageLoopRendersTheView) {
  ProbeMap m;
  Zop_platform::Application().ProcessMessages();
  EXPECT_EQ(m.Paints, 1);
  EXPECT_EQ(m.Canvas().Pixels(250, 200), kBackground);
}

}  // namespace
