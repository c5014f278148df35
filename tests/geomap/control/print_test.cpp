// Printing of the map control: the size of a print, where its pixels land
// on the page, the view as rendered, documents of one page, and the errors
// of a closed or busy printer.
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "map_probe.h"
#include "platform/controls/printer.h"

using namespace map_test;
using Zop_platform::Printer;
using Zop_platform::Rect;
using Zop_platform::TPoint;
using Zop_platform::TPrinter;

namespace {

// The printer of the process as a test page: Width x Height pixels at
// `dpi`, pages kept by the callback; closed and reset afterwards.
class PrintTest : public MapTest {
 protected:
  void UsePage(int32_t width, int32_t height, int32_t dpi) {
    Printer().SetPageSize(width, height, dpi);
    Printer().OnPage = [this](TPrinter&, const TBitmap& page, int32_t) {
      Pages.emplace_back();
      Pages.back().Assign(page);
    };
  }
  void TearDown() override {
    Printer().Abort();
    Printer().OnPage = nullptr;
    Printer().SetPaperSize(TPrinter::DefaultPaperWidthMm, TPrinter::DefaultPaperHeightMm,
                           TPrinter::DefaultPixelsPerInch);
    MapTest::TearDown();
  }
  std::deque<TBitmap> Pages;  // bitmaps do not move
};

TEST_F(PrintTest, ExtentsScaleTheWindowByPercentAndResolution) {
  ProbeMap m;
  struct Case {
    Zop_platform::TRect window;
    int32_t scale, dpi, width, height;
  };
  const int32_t big = std::numeric_limits<int32_t>::max(), small = std::numeric_limits<int32_t>::min();
  const Case cases[] = {
      {Rect(10, 20, 110, 100), 100, 96, 100, 80},  // screen size at screen resolution
      {Rect(10, 20, 110, 100), 50, 96, 50, 40},
      {Rect(10, 20, 110, 100), 100, 300, 312, 250},  // 312.5 rounds to even
      {Rect(0, 0, 3, 1), 100, 480, 15, 5},
      {Rect(10, 20, 110, 100), 0, 96, 0, 0},
      {Rect(10, 20, 110, 100), -100, 96, 0, 0},
      {Rect(110, 20, 10, 100), 100, 96, 0, 80},  // inverted horizontally
      {Rect(10, 20, 10, 20), 100, 96, 0, 0},
      {Rect(small, small, big, big), 100, 96, big, big},  // saturates
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window.Left << "," << c.window.Top << " " << c.window.Right << ","
                                    << c.window.Bottom << " at " << c.scale << " % and " << c.dpi << " dpi");
    Printer().SetPageSize(10, 10, c.dpi);
    int32_t w = -1, h = -1;
    m.CalcExtentsOfPrint(c.window, c.scale, w, h);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
  }
}

TEST_F(PrintTest, AWindowOfTheImageLandsAtItsPagePosition) {
  ProbeMap m;
  TwoColourMap(m);
  m.SetAntiAlias(false);
  m.SetColorBackGnd(kGreen);
  UsePage(80, 40, 96);
  Printer().BeginDoc();
  TBitmap& page = Printer().Canvas().Bitmap();
  // Columns 45..54 at 200 %: five red and five blue image columns, each two
  // printer pixels wide, from page column 5 on; rows 7..26.
  m.CopyToOpenPrinter(Rect(45, 0, 55, 10), 200, 5, 7);
  EXPECT_EQ(Row(page, 6, 0, 30), std::string(30, 'w'));
  EXPECT_EQ(Row(page, 7, 0, 30), "wwwww" "rrrrrrrrrr" "bbbbbbbbbb" "wwwww");
  EXPECT_EQ(Row(page, 26, 0, 30), Row(page, 7, 0, 30));
  EXPECT_EQ(Row(page, 27, 0, 30), std::string(30, 'w'));
  // A window reaching beyond the image: the background colour there.
  m.CopyToOpenPrinter(Rect(95, 0, 105, 2), 100, 40, 0);
  EXPECT_EQ(Row(page, 0, 38, 52), "ww" "bbbbb" "ggggg" "ww");
  EXPECT_EQ(Row(page, 2, 38, 52), std::string(14, 'w'));
  Printer().EndDoc();
  ASSERT_EQ(Pages.size(), 1u);
  EXPECT_EQ(Row(Pages[0], 7, 0, 30), "wwwww" "rrrrrrrrrr" "bbbbbbbbbb" "wwwww");
}

TEST_F(PrintTest, TheTopLeftFormIsCopyToBMPOntoThePage) {
  ProbeMap m;
  TwoColourMap(m);
  UsePage(60, 30, 300);
  Printer().BeginDoc();
  m.CopyToOpenPrinter(TPoint{40, 5}, 64, 3, 4, 50, 20);  // 64 % at 300 dpi: 2 printer pixels per image pixel
  TBitmap expected(60, 30);
  expected.Canvas().Brush().SetColor(kWhite);
  expected.Canvas().FillRect(Rect(0, 0, 60, 30));
  m.CopyToBMP(expected, {40, 5}, 2.0, 3, 4, 50, 20);
  TBitmap& page = Printer().Canvas().Bitmap();
  for (int32_t y = 0; y < 30; ++y) EXPECT_EQ(Row(page, y, 0, 60), Row(expected, y, 0, 60)) << "row " << y;
  // Averaged, the printer pixel between image columns 49 and 50 takes their mean.
  EXPECT_EQ(Row(page, 4, 0, 60), "www" + std::string(19, 'r') + "?" + std::string(30, 'b') + "wwwwwww");
}

// The control's own rendering of its view, pixel by pixel.
std::vector<TColor> RenderedView(ProbeMap& m) {
  m.Paint();
  std::vector<TColor> px;
  for (int32_t y = 0; y < m.Height(); ++y)
    for (int32_t x = 0; x < m.Width(); ++x) px.push_back(m.Canvas().Pixels(x, y));
  return px;
}

// The print of the view at (x0, y0), `f` printer pixels per control pixel,
// sampled at the top-left printer pixel of each control pixel.
std::vector<TColor> PrintedView(TBitmap& page, const ProbeMap& m, int32_t x0, int32_t y0, int32_t f) {
  std::vector<TColor> px;
  for (int32_t y = 0; y < m.Height(); ++y)
    for (int32_t x = 0; x < m.Width(); ++x) px.push_back(page.Canvas().Pixels(x0 + f * x, y0 + f * y));
  return px;
}

TEST_F(PrintTest, TheViewIsPrintedAsRenderedAndThePositionMovesOn) {
  ProbeMap m;
  m.SetBounds(0, 0, 50, 40);
  m.SetColorBackGnd(kGreen);
  const std::vector<TColor> view = RenderedView(m);
  m.Canvas().SetPixels(20, 20, kRed);  // printing leaves the surface alone

  UsePage(200, 150, 192);  // ScaleF 1 at 192 dpi: 2 printer pixels per control pixel
  Printer().BeginDoc();
  m.SetSuppressPaint(true);  // printed all the same
  int32_t x = 10, y = 20;
  m.CopyToOpenPrinter(x, y, 1.0);
  EXPECT_EQ(x, 110);
  EXPECT_EQ(y, 100);
  TBitmap& page = Printer().Canvas().Bitmap();
  EXPECT_EQ(PrintedView(page, m, 10, 20, 2), view);
  EXPECT_EQ(page.Canvas().Pixels(9, 20), kWhite);
  EXPECT_EQ(page.Canvas().Pixels(110, 99), kWhite);
  EXPECT_EQ(page.Canvas().Pixels(10, 100), kWhite);
  EXPECT_EQ(m.Canvas().Pixels(20, 20), kRed);

  // A second print goes where the first ended.
  m.CopyToOpenPrinter(x, y, 0.5);
  EXPECT_EQ(x, 160);
  EXPECT_EQ(y, 140);
  EXPECT_EQ(page.Canvas().Pixels(135, 120), kGreen);
}

TEST_F(PrintTest, PrintItCentresTheViewOnOnePage) {
  ProbeMap m;
  m.SetBounds(0, 0, 50, 40);
  m.SetColorBackGnd(kGreen);
  const std::vector<TColor> view = RenderedView(m);
  UsePage(300, 200, 96);

  m.PrintIt(2.0);  // 100 x 80 in the middle of 300 x 200
  ASSERT_EQ(Pages.size(), 1u);
  EXPECT_FALSE(Printer().Printing());
  EXPECT_EQ(PrintedView(Pages[0], m, 100, 60, 2), view);
  EXPECT_EQ(Row(Pages[0], 100, 0, 100), std::string(100, 'w'));
  EXPECT_EQ(Pages[0].Canvas().Pixels(200, 139), kWhite);
  EXPECT_EQ(Pages[0].Canvas().Pixels(199, 140), kWhite);

  m.PrintIt(0.0);  // fitted: 5 printer pixels per control pixel, 250 x 200 at (25, 0)
  ASSERT_EQ(Pages.size(), 2u);
  EXPECT_EQ(PrintedView(Pages[1], m, 25, 0, 5), view);
  EXPECT_EQ(Pages[1].Canvas().Pixels(24, 100), kWhite);
  EXPECT_EQ(Pages[1].Canvas().Pixels(275, 100), kWhite);
}

TEST_F(PrintTest, AClosedOrBusyPrinterIsAnError) {
  ProbeMap m;
  m.SetName("GeoMap1");
  TwoColourMap(m);
  UsePage(40, 40, 96);
  const auto expectError = [](const std::function<void()>& f, const std::string& message) {
    try {
      f();
      ADD_FAILURE() << "no error, expected " << message;
    } catch (const EZOPGeoMapError& e) {
      EXPECT_EQ(e.what(), message);
    }
  };
  const std::string closed = "Component \"GeoMap1\": printer is not open";
  int32_t x = 0, y = 0;
  expectError([&] { m.CopyToOpenPrinter(x, y, 1.0); }, closed);
  expectError([&] { m.CopyToOpenPrinter(Rect(0, 0, 10, 10), 100, 0, 0); }, closed);
  expectError([&] { m.CopyToOpenPrinter(TPoint{0, 0}, 100, 0, 0, 10, 10); }, closed);

  Printer().BeginDoc();
  expectError([&] { m.PrintIt(1.0); }, "Component \"GeoMap1\": printer is busy");
  EXPECT_TRUE(Printer().Printing()) << "the open document stays open";
  EXPECT_EQ(Printer().PageNumber(), 1);

  // Scales that are not positive print nothing.
  m.CopyToOpenPrinter(x, y, 0.0);
  m.CopyToOpenPrinter(x, y, -1.0);
  m.CopyToOpenPrinter(x, y, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  m.CopyToOpenPrinter(Rect(0, 0, 10, 10), 0, 0, 0);
  m.CopyToOpenPrinter(TPoint{0, 0}, -50, 0, 0, 10, 10);
  TBitmap& page = Printer().Canvas().Bitmap();
  for (int32_t row = 0; row < 40; ++row) EXPECT_EQ(Row(page, row, 0, 40), std::string(40, 'w'));
  Printer().EndDoc();
  EXPECT_EQ(Pages.size(), 1u);
}

TEST_F(PrintTest, HugeScalesStayOnThePage) {
  ProbeMap m;
  TwoColourMap(m);
  m.SetAntiAlias(false);
  UsePage(30, 20, 96);
  Printer().BeginDoc();
  // Far more printer pixels than the page has: the first image pixel (red)
  // covers the whole page; the size saturates instead of overflowing.
  m.CopyToOpenPrinter(Rect(0, 0, 100, 80), std::numeric_limits<int32_t>::max(), 0, 0);
  EXPECT_EQ(Row(Printer().Canvas().Bitmap(), 19, 0, 30), std::string(30, 'r'));
  int32_t x = std::numeric_limits<int32_t>::max() - 5, y = 0;
  m.CopyToOpenPrinter(x, y, 1.0);  // entirely off the page
  EXPECT_EQ(x, std::numeric_limits<int32_t>::max());
  Printer().EndDoc();
}

}  // namespace
