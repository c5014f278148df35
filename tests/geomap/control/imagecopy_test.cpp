// Copies of the map image: a window of it into a bitmap, the whole of it
// onto the clipboard.
#include "map_probe.h"
#include "platform/controls/clipboard.h"
#include "platform/graphics/canvas.h"

using namespace map_test;
using Zop_platform::TBitmap;
using Zop_platform::TColor;

namespace {

using ImageCopyTest = MapTest;

TEST_F(ImageCopyTest, AWindowOfTheImageGoesToTheGivenPlace) {
  ProbeMap m;
  TwoColourMap(m);
  m.SetAntiAlias(false);
  TBitmap dest(40, 20);

  // Image window from (45, 10), 20 x 10 at magnification 1, placed at bitmap (5, 5). The red half
  // ends at image column 49, so the row shows five red then fifteen blue, and rows 4 and 15 stay
  // untouched.
  m.CopyToBMP(dest, {45, 10}, 1.0, 5, 5, 20, 10);
  EXPECT_EQ(Row(dest, 4, 0, 40), std::string(40, 'w'));
  EXPECT_EQ(Row(dest, 5, 0, 40), "wwwww" "rrrrr" "bbbbbbbbbbbbbbb" "wwwwwwwwwwwwwww");
  EXPECT_EQ(Row(dest, 14, 0, 40), Row(dest, 5, 0, 40));
  EXPECT_EQ(Row(dest, 15, 0, 40), std::string(40, 'w'));

  // Magnification 2: ten image columns 45..54 fill twenty bitmap columns.
  m.CopyToBMP(dest, {45, 10}, 2.0, 0, 0, 20, 10);
  EXPECT_EQ(Row(dest, 0, 0, 20), "rrrrrrrrrrbbbbbbbbbb");
}

TEST_F(ImageCopyTest, BeyondTheImageTheBackgroundShows) {
  ProbeMap m;
  TwoColourMap(m);
  m.SetColorBackGnd(kGreen);
  TBitmap dest(20, 4);
  // Columns 90..99 are the last blue ones; the ten columns past the image's width of 100 take the
  // background colour.
  m.CopyToBMP(dest, {90, 0}, 1.0, 0, 0, 20, 4);
  EXPECT_EQ(Row(dest, 0, 0, 20), "bbbbbbbbbbgggggggggg");
}

TEST_F(ImageCopyTest, ImpossibleRequestsLeaveTheBitmapAlone) {
  ProbeMap m;
  TwoColourMap(m);
  TBitmap dest(10, 10);
  // A magnification of zero or below, or a zero width, leaves the bitmap as it was.
  m.CopyToBMP(dest, {0, 0}, 0.0, 0, 0, 10, 10);
  m.CopyToBMP(dest, {0, 0}, -1.0, 0, 0, 10, 10);
  m.CopyToBMP(dest, {0, 0}, 1.0, 0, 0, 0, 10);
  EXPECT_EQ(Row(dest, 5, 0, 10), std::string(10, 'w'));
  // Without an image: the background only.
  ProbeMap empty;
  empty.SetColorBackGnd(kGreen);
  // Only the 4 x 4 target gets the background; columns 4 and 5 keep their white.
  empty.CopyToBMP(dest, {0, 0}, 1.0, 0, 0, 4, 4);
  EXPECT_EQ(Row(dest, 0, 0, 6), "ggggww");
}

TEST_F(ImageCopyTest, TheWholeImageGoesToTheClipboard) {
  ProbeMap m;
  TwoColourMap(m);
  m.CopyEntireMapToClipboard();
  TBitmap got;
  ASSERT_TRUE(Zop_platform::Clipboard().GetBitmap(got));
  EXPECT_EQ(got.Width(), 100);
  EXPECT_EQ(got.Height(), 80);
  EXPECT_EQ(Row(got, 40, 48, 52), "rrbb");

  // Cleared first, so the check below sees only what the image-less control put there.
  Zop_platform::Clipboard().Clear();
  ProbeMap empty;
  empty.CopyEntireMapToClipboard();
  EXPECT_FALSE(Zop_platform::Clipboard().HasFormat(Zop_platform::CF_BITMAP));
}

}  // namespace
