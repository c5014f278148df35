/*
 * Checks small helpers from the support library against tables of inputs and expected outputs.
 * They cover clipping a line segment to a rectangle, a one-based bit field, searching a name list,
 * reducing a name to the characters short file names can hold, stripping extensions and paths, and
 * ASCII-only case handling. Each failure prints the input that produced it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/dstruct.h"
#include "support/filesys.h"
#include "support/sline.h"
#include "support/stringl.h"

using Zop_sline::TRectDouble;
using Zop_sline::TSLine;

TEST(TSLine, ClipBoxCases) {
  const TRectDouble box{0, 0, 100, 50};
  // When inside is false, the endpoints are expected back unchanged, as the two points given to
  // LineFrom2Points.
  struct Case {
    double x1, y1, x2, y2;
    bool inside;
    double cx1, cy1, cx2, cy2;
  } cases[] = {
      {10, 10, 90, 40, true, 10, 10, 90, 40},       // wholly inside: unchanged
      {-50, 25, 150, 25, true, 0, 25, 100, 25},     // horizontal across
      {50, -10, 50, 60, true, 50, 0, 50, 50},       // vertical across
      {-10, -10, 110, 50, true, 10, 0, 100, 45},    // diagonal, cut at top and right
      {150, 25, -50, 25, true, 100, 25, 0, 25},     // direction kept
      {-10, 60, 110, 60, false, -10, 60, 110, 60},  // below the box
      {-10, 5, 5, -10, false, -10, 5, 5, -10},      // passes the corner outside
      {-10, 10, 10, -10, true, 0, 0, 0, 0},         // touches the corner
      {20, 20, 20, 20, true, 20, 20, 20, 20},       // a point inside
      {200, 20, 200, 20, false, 200, 20, 200, 20},  // a point outside
  };
  TSLine line;
  for (const Case& c : cases) {
    // In the diagonal case, the segment from (-10,-10) to (110,50) has slope 0.5, so it meets y =
    // 0 at x = 10 and x = 100 at y = 45, which are the expected endpoints.
    line.LineFrom2Points(c.x1, c.y1, c.x2, c.y2);
    double x1, y1, x2, y2;
    ASSERT_EQ(line.ClipBox(box, x1, y1, x2, y2), c.inside) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    EXPECT_NEAR(x1, c.cx1, 1e-12);
    EXPECT_NEAR(y1, c.cy1, 1e-12);
    EXPECT_NEAR(x2, c.cx2, 1e-12);
    EXPECT_NEAR(y2, c.cy2, 1e-12);
  }
}

TEST(TSLine, ReversedBoxAndNaN) {
  TSLine line;
  line.LineFrom2Points(-5, 5, 15, 5);
  double x1, y1, x2, y2;
  // A box given with its corners swapped clips as the box from 0 to 10, so the segment along y = 5
  // is cut to x from 0 to 10.
  EXPECT_TRUE(line.ClipBox(TRectDouble{10, 10, 0, 0}, x1, y1, x2, y2));
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(x2, 10);
  line.LineFrom2Points(std::numeric_limits<double>::quiet_NaN(), 5, 15, 5);
  // A NaN coordinate makes the clip report the line as outside.
  EXPECT_FALSE(line.ClipBox(TRectDouble{0, 0, 10, 10}, x1, y1, x2, y2));
}

TEST(TBitFld, OneBasedFlags) {
  Zop_dstruct::TBitFld f;
  // Valid indices run from 1 to the size; 0 and 11 lie outside, so setting them changes nothing
  // and reading them gives false.
  f.SetSize(10);
  for (int i = 1; i <= 10; ++i) EXPECT_FALSE(f.GetBit(i));
  f.SetBit(1, true);
  f.SetBit(10, true);
  f.SetBit(11, true);  // ignored
  f.SetBit(0, true);   // ignored
  EXPECT_TRUE(f.GetBit(1));
  EXPECT_TRUE(f.GetBit(10));
  EXPECT_FALSE(f.GetBit(11));
  EXPECT_FALSE(f.GetBit(0));
  EXPECT_EQ(f.CountSet(), 2);
  f.SetBit(10, false);
  EXPECT_FALSE(f.GetBit(10));
  // Growing the field keeps the bits already set.
  f.SetSize(12);
  EXPECT_TRUE(f.GetBit(1));
  f.Clear();
  EXPECT_EQ(f.CountSet(), 0);
  // Clear resets every bit but keeps the size of 12.
  EXPECT_EQ(f.Size(), 12);
}

TEST(StringIx, FirstEqualEntryOneBased) {
  const char* const names[] = {"parabolicip", "biquadraticpn", "conicconformal", "utm", "utm"};
  // The third argument is the highest zero-based index searched, and the result is the one-based
  // position of the first exact match, or 0 when there is none: "utm" first sits at index 3, so 4
  // comes back, not 5.
  EXPECT_EQ(Zop_stringl::StringIx("parabolicip", names, 4), 1);
  EXPECT_EQ(Zop_stringl::StringIx("utm", names, 4), 4);
  EXPECT_EQ(Zop_stringl::StringIx("utm", names, 2), 0);  // beyond the highest index
  EXPECT_EQ(Zop_stringl::StringIx("UTM", names, 4), 0);  // case matters
  EXPECT_EQ(Zop_stringl::StringIx("", names, 4), 0);
  // A negative highest index searches nothing.
  EXPECT_EQ(Zop_stringl::StringIx("utm", names, -1), 0);
  const std::string strs[] = {"WGS84", "GRS80"};
  // The std::string overload follows the same rules: index 1 holds the match, so the result is
  // position 2.
  EXPECT_EQ(Zop_stringl::StringIx("GRS80", strs, 1), 2);
}

TEST(ReduceStringToFN83CompliantChars, RemovesWhatShortNamesCannotHold) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Vienna map.jpg", "Viennamap.jpg"},
      {"a+b,c;d=e[f]g*h?i\"j<k>l|m", "abcdefghijklm"},
      {"..\\..\\etc/passwd", "etcpasswd"},
      {"C:\\maps\\x.bmp", "Cmapsx.bmp"},
      {"$%'-_@~`!(){}^#&.txt", "$%'-_@~`!(){}^#&.txt"},
      {"Z\xC3\xBCrich", "Zrich"},
      {"...", ""},
      {"\t\r\nname", "name"},
  };
  // Blanks, path separators, colons, the listed punctuation, control characters and bytes outside
  // ASCII are dropped, while the other punctuation survives; a dot before an extension stays, but
  // "..." and the ".." steps of a path vanish.
  for (const Case& c : cases) EXPECT_EQ(Zop_stringl::ReduceStringToFN83CompliantChars(c.in), c.out) << c.in;
}

TEST(FilePieces, StripExtensionAndPath) {
  struct Case {
    const char* in;
    const char* noExt;
    const char* noPath;
  } cases[] = {
      {"maps/vienna.bmp", "maps/vienna", "vienna.bmp"},
      {"C:\\maps\\vienna.jpeg", "C:\\maps\\vienna", "vienna.jpeg"},
      {"db.v2/world", "db.v2/world", "world"},
      {"a.tar.gz", "a.tar", "a.tar.gz"},
      {"noext", "noext", "noext"},
      {"dir\\", "dir\\", ""},
      {"", "", ""},
      {"mixed/dir\\file.xml", "mixed/dir\\file", "file.xml"},
  };
  // StripExtension cuts only at the last dot and only within the last path component, with slash
  // or backslash as the separator; StripPath keeps what follows the last separator of either kind,
  // which is empty for "dir\\".
  for (const Case& c : cases) {
    EXPECT_EQ(Zop_filesys::StripExtension(c.in), c.noExt) << c.in;
    EXPECT_EQ(Zop_filesys::StripPath(c.in), c.noPath) << c.in;
  }
}

TEST(CaseHelpers, AsciiOnly) {
  // Only ASCII letters change case; bytes outside ASCII pass through as they are, so SameTextAscii
  // tells apart strings that differ only there.
  EXPECT_EQ(Zop_stringl::LowerCaseAscii("GeoMap \xC3\x84Z"), "geomap \xC3\x84z");
  EXPECT_TRUE(Zop_stringl::SameTextAscii("/GEOMAP", "/geomap"));
  EXPECT_FALSE(Zop_stringl::SameTextAscii("geomap", "geomaps"));
  EXPECT_FALSE(Zop_stringl::SameTextAscii("\xC3\x84", "\xC3\xA4"));
}
