/*
 * Checks text drawing and font state on TCanvas and TFont. It covers measurement, the opaque or
 * clear background cell, rotation by escapement, falling back from an unknown face, styles,
 * malformed UTF-8, the bounds of the glyph caches and extreme sizes. It then tests TFont's
 * size-to-height conversion, its style bytes and its round trip through a logical description.
 * Each text test draws onto a new TBitmap, whose pixels the tests expect to be white, and judges
 * the result through Changed and BoundsOf.
 */
#include <gtest/gtest.h>

#include "platform/graphics/canvas.h"
#include "platform/graphics/fonts.h"
#include "test_support.h"

namespace Zop_platform {
namespace {

using testing::BoundsOf;
using testing::Changed;

TEST(Text, MeasuresGrowWithTextAndSize) {
  TBitmap bmp(10, 10);
  TCanvas& c = bmp.Canvas();
  EXPECT_EQ(c.TextWidth(""), 0);
  const int32_t one = c.TextWidth("M");
  EXPECT_GT(one, 0);
  // Widths add up per character here: "MM" measures exactly twice "M", so no spacing is added
  // between the two glyphs.
  EXPECT_EQ(c.TextWidth("MM"), 2 * one);
  const int32_t h8 = c.TextHeight("Hg");
  // The default font height is -11 (see the Font test below), so a line of "Hg" takes at least 11
  // rows.
  EXPECT_GE(h8, 11);
  c.Font().SetSize(24);
  // Size 24 is three times the default 8, so both measures must more than double.
  EXPECT_GT(c.TextHeight("Hg"), 2 * h8);
  EXPECT_GT(c.TextWidth("M"), 2 * one);
}

TEST(Text, OpaqueBackgroundFillsTheCellUnlessTheBrushIsClear) {
  TBitmap bmp(100, 40);
  TCanvas& c = bmp.Canvas();
  c.Brush().SetColor(clYellow);
  c.TextOut(10, 5, "Test");
  // w and h are measured after the draw with the same font, so they describe the cell that TextOut
  // filled.
  const int32_t w = c.TextWidth("Test"), h = c.TextHeight("Test");
  // The corners of the cell are background; glyphs may overhang it sideways only.
  for (auto [x, y] : {std::pair{10, 5}, {10 + w - 1, 5}, {10, 5 + h - 1}, {10 + w - 1, 5 + h - 1}}) {
    EXPECT_EQ(c.Pixels(x, y), clYellow) << x << "," << y;
  }
  // (9,5) lies just left of the cell and (10+w,5) just right of it, and both stay white; the pen
  // ends at 10+w, the first column past the text.
  EXPECT_EQ(c.Pixels(9, 5), clWhite);
  EXPECT_EQ(c.PenPos(), Point(10 + w, 5));
  EXPECT_EQ(c.Pixels(10 + w, 5), clWhite);
  // Vertically the changed pixels must span exactly rows 5 to 5+h-1, so no glyph reaches above or
  // below the cell.
  const auto b = BoundsOf(Changed(bmp));
  EXPECT_EQ(b.top, 5);
  EXPECT_EQ(b.bottom, 5 + h - 1);

  TBitmap clear(100, 40);
  clear.Canvas().Brush().SetStyle(bsClear);
  clear.Canvas().Font().SetColor(clRed);
  clear.Canvas().TextOut(10, 5, "Test");
  const auto s = Changed(clear);
  ASSERT_FALSE(s.empty());
  // With the brush clear only glyph pixels change, fewer than half of the w*h cell, and the cell's
  // top-left corner stays white.
  EXPECT_LT(s.size(), static_cast<size_t>(w * h) / 2);  // only the glyphs
  EXPECT_EQ(clear.Canvas().Pixels(10, 5), clWhite);
}

TEST(Text, RotatedByNinetyDegreesIsTallerThanWide) {
  TBitmap bmp(200, 200);
  TCanvas& c = bmp.Canvas();
  c.Brush().SetStyle(bsClear);
  c.Font().SetSize(12);
  // Escapement is in tenths of a degree, so 900 turns the text a quarter turn counter-clockwise.
  c.Font().SetEscapement(900);
  c.TextOut(100, 150, "Rotated caption");
  const auto b = BoundsOf(Changed(bmp));
  const int32_t wide = b.right - b.left + 1, tall = b.bottom - b.top + 1;
  // A 15-character caption turned upright is far taller than one line is high, hence the factor of
  // three.
  EXPECT_GT(tall, 3 * wide);
  // Counter-clockwise: the text runs upwards from its corner and lies to the right of it.
  EXPECT_LE(b.bottom, 150);
  EXPECT_GE(b.left, 100);
  // The line's height now lies along x, so the ink spans at most TextHeight columns right of
  // x=100, and its length upwards matches TextWidth within 3 pixels.
  EXPECT_LE(b.right, 100 + c.TextHeight("R"));
  EXPECT_NEAR(150 - b.top, c.TextWidth("Rotated caption"), 3);
}

TEST(Text, RotatedOpaqueCellIsTheTurnedRectangle) {
  TBitmap bmp(100, 100);
  TCanvas& c = bmp.Canvas();
  c.Brush().SetColor(clAqua);
  c.Font().SetEscapement(900);
  c.TextOut(20, 80, "abc");
  const int32_t w = c.TextWidth("abc"), h = c.TextHeight("abc");
  const auto b = BoundsOf(Changed(bmp));
  // The turned cell fills columns 20 to 20+h-1 and the w rows just above y=80: for w=18 that is
  // rows 62 to 79.
  EXPECT_EQ(b.left, 20);
  EXPECT_EQ(b.right, 20 + h - 1);
  EXPECT_EQ(b.bottom, 79);
  EXPECT_EQ(b.top, 80 - w);
}

TEST(Text, UnknownFaceResolvesToTheSansFont) {
  const std::string sans = detail::FontFileFor("sans-serif");
  ASSERT_FALSE(sans.empty());
  // Any face that is not found maps to the very file chosen for "sans-serif".
  EXPECT_EQ(detail::FontFileFor("No Such Face 12345"), sans);
  EXPECT_FALSE(detail::FontFileFor("MS Sans Serif").empty());  // an alias, or the sans font
}

TEST(Text, UnknownFaceFallsBackToASansFont) {
  TBitmap bmp(100, 30);
  TCanvas& c = bmp.Canvas();
  c.Font().SetName("No Such Face 12345");
  // Measuring with an unknown face still yields a positive width, so a fallback font is really
  // loaded.
  EXPECT_GT(c.TextWidth("abc"), 0);
  c.Font().SetName("MS Sans Serif");
  EXPECT_GT(c.TextWidth("abc"), 0);
  c.TextOut(0, 0, "abc");
  EXPECT_FALSE(Changed(bmp).empty());
}

TEST(Text, StylesChangeTheGlyphs) {
  auto render = [](TFontStyles style) {
    // Each call renders into its own bitmap and returns it by pointer, so the plain render can be
    // compared with every styled one.
    auto bmp = std::make_unique<TBitmap>(120, 30);
    bmp->Canvas().Font().SetSize(14);
    bmp->Canvas().Font().SetStyle(style);
    bmp->Canvas().TextOut(2, 2, "Style");
    return bmp;
  };
  const auto plain = render({});
  // Each single style must alter at least one pixel of the plain render.
  for (TFontStyle s : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
    EXPECT_FALSE(testing::SamePixels(*plain, *render({s}))) << int(s);
  // Underline adds a row of pixels below the glyphs' baseline.
  EXPECT_GT(Changed(*render({fsUnderline})).size(), Changed(*plain).size());
}

TEST(Text, MalformedUtf8DoesNotBreakOutput) {
  TBitmap bmp(100, 30);
  TCanvas& c = bmp.Canvas();
  const std::string bad = std::string("a\xC3") + "\xFF" + "\xE2\x82" + "b";
  // The invalid bytes still take width, so the bad string measures wider than "ab" alone.
  EXPECT_GT(c.TextWidth(bad), c.TextWidth("ab"));
  // Both draws land far outside the 100 x 30 bitmap, one near the largest coordinates, and must
  // only be clipped; the visible pixels come from the third draw.
  c.TextOut(-5000, 10, bad);
  c.TextOut(INT32_MAX - 5, INT32_MAX - 5, bad);
  c.TextOut(5, 5, "Grüße €");
  EXPECT_FALSE(Changed(bmp).empty());
}

TEST(Text, GlyphCachesStayBounded) {
  // Captions turned to every angle and drawn at every size: the caches
  // restart at their bounds instead of growing with each new variant.
  TBitmap bmp(300, 300);
  TCanvas& c = bmp.Canvas();
  c.Brush().SetStyle(bsClear);
  c.Font().SetHeight(-150);
  // 720 tenths cover two full turns, each a different escapement, at a 150-pixel height.
  for (int32_t tenths = 0; tenths < 720; ++tenths) {
    c.Font().SetEscapement(tenths);
    c.TextOut(150, 150, "W");
  }
  const auto oneSize = detail::CurrentFontCacheUsage();
  // Glyph bytes stay within the per-instance bound times the number of instances in use.
  EXPECT_LE(oneSize.GlyphBytes, oneSize.Instances * detail::kMaxGlyphBytesPerInstance);
  // 3 * kMaxFontInstances distinct heights, starting at 4 pixels, ask for three times as many
  // instances as the cache may hold.
  for (int32_t px = 4; px < 4 + 3 * static_cast<int32_t>(detail::kMaxFontInstances); ++px) {
    c.Font().SetHeight(-px);
    c.TextOut(2, 2, "Ag");
  }
  EXPECT_LE(detail::CurrentFontCacheUsage().Instances, detail::kMaxFontInstances);
  // Text still renders after the instances were dropped.
  c.Font().SetHeight(-150);
  // The bitmap is wiped white first so that Changed sees only the new draw.
  bmp.Canvas().Brush().SetColor(clWhite);
  c.FillRect(Rect(0, 0, 300, 300));
  c.Brush().SetStyle(bsClear);
  c.TextOut(10, 10, "W");
  EXPECT_FALSE(Changed(bmp).empty());
}

TEST(Text, ExtremeFontSizesAreSafe) {
  // Heights and sizes at the ends of the 32-bit range (from a logical
  // description, say) measure and draw without overflow.
  TBitmap bmp(40, 40);
  TCanvas& c = bmp.Canvas();
  // -INT32_MIN has no 32-bit value, which puts these heights at the edge of any sign flip between
  // height and size.
  for (int32_t h : {INT32_MIN, INT32_MIN + 1, INT32_MAX}) {
    c.Font().SetHeight(h);
    EXPECT_GE(c.TextWidth("x"), 0) << h;
    EXPECT_GT(c.TextHeight("x"), 0) << h;
    c.TextOut(-5, -5, "x");
  }
  for (int32_t points : {INT32_MIN, INT32_MAX}) {
    c.Font().SetSize(points);
    // The size keeps its sign: a positive point size reads back positive and a negative one does
    // not.
    EXPECT_EQ(c.Font().Size() > 0, points > 0) << points;
    EXPECT_GE(c.TextWidth("x"), 0) << points;
  }
}

TEST(Font, SizeHeightAndStyleSet) {
  TFont f;
  EXPECT_EQ(f.Name(), "MS Sans Serif");
  EXPECT_EQ(f.Size(), 8);
  EXPECT_EQ(f.Height(), -11);
  f.SetSize(12);
  // The expected heights fit minus the rounded size times 96/72: 12 gives 16, and the default 8
  // gives 10.67, so -11.
  EXPECT_EQ(f.Height(), -16);
  EXPECT_EQ(f.Size(), 12);
  TFontStyles s{fsBold, fsStrikeOut};
  // Removing bold takes 0x09 to 0x08, so bold is bit 0x01 and strike-out bit 0x08; FromByte
  // reverses ToByte.
  EXPECT_EQ(s.ToByte(), 0x09);
  EXPECT_TRUE(s.Contains(fsBold));
  EXPECT_FALSE(s.Contains(fsItalic));
  EXPECT_EQ(TFontStyles::FromByte(0x09), s);
  s.Exclude(fsBold);
  EXPECT_EQ(s.ToByte(), 0x08);
}

TEST(Font, LogicalDescriptionRoundTripAndRotation) {
  TFont f;
  f.SetName("DejaVu Serif");
  f.SetSize(10);
  f.SetStyle({fsBold, fsUnderline});
  TLogFont lf;
  ASSERT_TRUE(GetObject(f.Handle(), lf));
  // Size 10 becomes height -13 by the same rule as above: 10*96/72 = 13.33.
  EXPECT_EQ(lf.lfHeight, -13);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_EQ(lf.lfFaceName, "DejaVu Serif");
  lf.lfEscapement = 450;
  lf.lfOrientation = 450;
  lf.lfQuality = ANTIALIASED_QUALITY;
  // Setting a handle built from the edited description updates the escapement, while name, size
  // and style read back unchanged.
  f.SetHandle(CreateFontIndirect(lf));
  EXPECT_EQ(f.Escapement(), 450);
  EXPECT_EQ(f.Name(), "DejaVu Serif");
  EXPECT_EQ(f.Size(), 10);
  EXPECT_EQ(f.Style(), (TFontStyles{fsBold, fsUnderline}));
  // New plain font settings make the next text level again.
  f.SetSize(8);
  // SetSize resets the escapement to 0.
  EXPECT_EQ(f.Escapement(), 0);
  TLogFont none;
  // A null font handle has no description to fetch.
  EXPECT_FALSE(GetObject(HFONT{}, none));
}

}  // namespace
}  // namespace Zop_platform
