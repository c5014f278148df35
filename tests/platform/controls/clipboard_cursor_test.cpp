/*
 * Checks four things: the clipboard's bitmap and text storage, cursor images built from character
 * rows or AND/XOR masks, the screen's numbered cursor list, and resource lookup by name.
 */
#include <gtest/gtest.h>

#include "platform/controls/clipboard.h"
#include "platform/controls/cursors.h"
#include "platform/controls/resources.h"
#include "platform/graphics/canvas.h"

using namespace Zop_platform;

TEST(Clipboard, BitmapRoundTrip) {
  Clipboard().Clear();
  TBitmap none;
  EXPECT_FALSE(Clipboard().HasFormat(CF_BITMAP));
  // An empty clipboard reports no bitmap format, and GetBitmap returns false.
  EXPECT_FALSE(Clipboard().GetBitmap(none));

  TBitmap view(5, 4);
  view.SetPixelFormat(pf15bit);
  view.Canvas().SetPixels(1, 2, clNavy);
  const uint32_t before = Clipboard().SequenceNumber();
  Clipboard().Assign(view);
  // Each Assign raises SequenceNumber, so a reader can tell that the content changed.
  EXPECT_GT(Clipboard().SequenceNumber(), before);
  view.Canvas().SetPixels(1, 2, clRed);  // the clipboard holds its own copy

  TBitmap back;
  ASSERT_TRUE(Clipboard().HasFormat(CF_BITMAP));
  ASSERT_TRUE(Clipboard().GetBitmap(back));
  EXPECT_EQ(back.Width(), 5);
  EXPECT_EQ(back.Height(), 4);
  EXPECT_EQ(back.PixelFormat(), pf15bit);
  EXPECT_EQ(back.Canvas().Pixels(1, 2), clNavy);
  // Pixels never set come back as clWhite, just as in the freshly made source bitmap.
  EXPECT_EQ(back.Canvas().Pixels(0, 0), clWhite);

  Clipboard().SetAsText("N 47");  // new content replaces the bitmap
  EXPECT_FALSE(Clipboard().HasFormat(CF_BITMAP));
  EXPECT_EQ(Clipboard().AsText(), "N 47");
}

TEST(Cursors, ImagesFromRowsAndMasks) {
  // The image is as wide as the longest row, 3 here. In the rows, 'X' is black, 'o' white and '~'
  // inverted, and a short row is padded with transparent pixels.
  HCURSOR c = CursorFromRows({"X.o", ".~"}, 1, 1);
  EXPECT_EQ(c->Width, 3);
  EXPECT_EQ(c->Height, 2);
  EXPECT_EQ(c->Pixel(0, 0), cpBlack);
  EXPECT_EQ(c->Pixel(2, 0), cpWhite);
  EXPECT_EQ(c->Pixel(1, 1), cpInverted);
  EXPECT_EQ(c->Pixel(2, 1), cpTransparent);  // padded row
  // An unknown character, or a point outside the image such as x 2 on a two-pixel row, throws
  // invalid_argument.
  EXPECT_THROW(CursorFromRows({"X?"}, 0, 0), std::invalid_argument);
  EXPECT_THROW(CursorFromRows({"XX"}, 2, 0), std::invalid_argument);

  // One 16-pixel row: AND 0x0F.., XOR 0x33.. gives black, black, white,
  // white, transparent, transparent, inverted, inverted.
  HCURSOR m = CursorFromMasks(8, 1, 0, 0, {0x0F, 0x00}, {0x33, 0x00});
  const TCursorPixel expected[] = {cpBlack, cpBlack, cpWhite, cpWhite, cpTransparent, cpTransparent, cpInverted, cpInverted};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(m->Pixel(x, 0), expected[x]) << x;
  // The same call with one-byte masks for a 32 x 32 image is rejected with invalid_argument.
  EXPECT_THROW(CursorFromMasks(32, 32, 6, 6, {0x00}, {0x00}), std::invalid_argument);
}

TEST(Cursors, ScreenListHoldsSystemAndApplicationCursors) {
  EXPECT_EQ(crHandPoint, -21);
  // System cursors carry a name for the host, such as "pointer" and "crosshair".
  EXPECT_EQ(Screen().Cursors(crHandPoint)->SystemName, "pointer");
  EXPECT_EQ(Screen().Cursors(crCross)->SystemName, "crosshair");
  EXPECT_EQ(Screen().Cursors(1000), Screen().Cursors(crDefault));  // nothing there yet

  HCURSOR zoom = CursorFromRows({"XXXX", "X..X", "XXXX"}, 1, 1);
  Screen().SetCursors(1000, zoom);
  EXPECT_EQ(Screen().Cursors(1000), zoom);
  // Setting nullptr removes an application cursor entirely.
  Screen().SetCursors(1000, nullptr);
  EXPECT_FALSE(Screen().HasCursor(1000));
  Screen().SetCursors(crArrow, nullptr);  // system cursors stay
  EXPECT_TRUE(Screen().HasCursor(crArrow));
}

TEST(Resources, RegisteredBitmapsAndCursorsLoadByName) {
  // A bitmap resource is a callback that fills the target bitmap when the resource is loaded.
  RegisterBitmapResource("TESTGLYPH", [](TBitmap& b) {
    b.SetSize(40, 20);
    b.SetPixelFormat(pf8bit);
    b.Canvas().SetPixels(3, 4, clRed);
  });
  TBitmap g;
  // Names match regardless of case: "testglyph" loads what was registered as "TESTGLYPH".
  LoadBitmapResource("testglyph", g);
  EXPECT_EQ(g.Width(), 40);
  EXPECT_EQ(g.PixelFormat(), pf8bit);
  EXPECT_EQ(g.Canvas().Pixels(3, 4), clRed);
  EXPECT_THROW(LoadBitmapResource("NOSUCH", g), EResNotFound);
  // A failed load throws EResNotFound and leaves the bitmap as it was.
  EXPECT_EQ(g.Width(), 40);

  HCURSOR c = CursorFromRows({"X"}, 0, 0);
  RegisterCursorResource("CURTEST", c);
  // Cursor resources hand back the registered handle itself, also matched regardless of case.
  EXPECT_EQ(LoadCursorResource("curtest"), c);
  EXPECT_THROW(LoadCursorResource("CURNONE"), EResNotFound);
}
