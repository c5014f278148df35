#include "geomap/calibration/tagscan.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/io/streams.h"
#include "support/univconst.h"

using namespace Zop_geomap;

TEST(RealToFixedStr, FixedPoint) {
  struct Case {
    double x;
    int32_t w, d;
    const char* text;
  } cases[] = {
      {48.5, 1, 5, "48.50000"},
      {-16.5, 1, 5, "-16.50000"},
      {1000.5, 1, 3, "1000.500"},
      {3, -6, 1, "0003.0"},
      {-3, -6, 1, "-003.0"},
      {3, 6, 1, "   3.0"},
      {-3, 6, 1, "  -3.0"},
      {123456.25, 4, 1, "123456.2"},  // longer than the field: not cut (exact binary half to even)
      {0.000004, 1, 5, "0.00000"},
      {2.5, 1, 0, "2"},
      {-0.0, 1, 2, "-0.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(RealToFixedStr(c.x, c.w, c.d), c.text) << c.x << " " << c.w << " " << c.d;
}

TEST(RealToFixedStr, Scientific) {
  EXPECT_EQ(RealToFixedStr(12345.678, 12, -2), " 1.2345678E+04");  // fills the field of 12 + 2
  const std::string big = RealToFixedStr(1e150, 12, -2);
  EXPECT_EQ(big, std::string(big.size(), '*'));
  EXPECT_EQ(RealToFixedStr(-2.5e-7, 8, -2), "-2.500E-07");
  // A wide field gets at most 60 decimals and is filled with blanks.
  const std::string wide = RealToFixedStr(1.5, 100, -2);
  EXPECT_EQ(wide, std::string(102 - 66, ' ') + "1.5" + std::string(59, '0') + "E+00");
}

TEST(BoolToKeyword, AllStyles) {
  const char* falses[] = {"FALSE", "F", ".F.", "0", "0", "00", "NO", "BAD"};
  const char* trues[] = {"TRUE", "T", ".T.", "1", "-1", "FF", "YES", "GOOD"};
  for (int s = 0; s < 8; ++s) {
    EXPECT_EQ(BoolToKeyword(false, s), falses[s]);
    EXPECT_EQ(BoolToKeyword(true, s), trues[s]);
  }
  EXPECT_EQ(BoolToKeyword(true, 8), "TRUE");
  EXPECT_EQ(BoolToKeyword(false, -1), "FALSE");
}

TEST(NthPosOf, Cases) {
  struct Case {
    const char* sub;
    const char* s;
    int32_t start, n;
    bool ignoreCase;
    int32_t pos;
  } cases[] = {
      {"\"", "a=\"xy\" b", 1, 2, false, 6},
      {"\"", "a=\"xy\" b", 1, 1, false, 3},
      {"\"", "a=\"xy\" b", 4, 1, false, 6},
      {"\"", "a=\"xy\" b", 1, 3, false, 0},
      {"aa", "aaaa", 1, 2, false, 3},  // no overlap
      {"aa", "aaaa", 1, 3, false, 0},
      {"GEOMAP", "<geomap sig", 1, 1, true, 2},
      {"GEOMAP", "<geomap sig", 1, 1, false, 0},
      {"x", "x", -5, 1, false, 1},     // start below 1 counts as 1
      {"x", "xx", 1, 0, false, 0},     // n < 1
      {"", "xx", 1, 1, false, 0},
      {"x", "xx", 9, 1, false, 0},     // start beyond the end
  };
  for (const Case& c : cases)
    EXPECT_EQ(NthPosOf(c.sub, c.s, c.start, c.n, c.ignoreCase), c.pos) << c.sub << " in " << c.s;
}

TEST(TrimBlanks, OnlyBlanks) {
  EXPECT_EQ(TrimBlanks("   "), "");
  EXPECT_EQ(TrimBlanks(" a b "), "a b");
  EXPECT_EQ(TrimBlanks("\ta\r\n"), "\ta\r\n");
  EXPECT_EQ(TrimBlanks(""), "");
}

namespace {
void Put(Zop_platform::TMemoryStream& m, const std::string& bytes) {
  m.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
  m.SetPosition(0);
}
}  // namespace

TEST(ReadLineFromStream, StyleZeroAcceptsLfAndCrLf) {
  Zop_platform::TMemoryStream m;
  Put(m, "ab\r\ncd");
  bool eof = true;
  EXPECT_EQ(ReadLineFromStream(m, eof, 0), "ab");
  EXPECT_FALSE(eof);
  EXPECT_EQ(ReadLineFromStream(m, eof, 0), "cd");
  EXPECT_TRUE(eof);
}

TEST(ReadLineFromStream, Styles) {
  struct Case {
    int32_t style;
    const char* bytes;
    const char* first;
    const char* second;
  } cases[] = {
      {0, "a\nb\n", "a", "b"},     {0, "a\rb\n", "a\rb", ""},     {1, "a\rb\r", "a", "b"},
      {1, "a\nb\r", "a\nb", ""},   {2, "a\nb\rc", "a", "b"},      {3, "a\n\rb", "a", "b"},
      {3, "a\r\nb", "a\r\nb", ""}, {4, "a\r\nb", "a", "b"},       {4, "a\n\rb", "a\n\rb", ""},
      {0, "a\r\r\n", "a\r", ""},   // two trailing line-end characters at most
  };
  for (const Case& c : cases) {
    Zop_platform::TMemoryStream m;
    Put(m, c.bytes);
    bool eof = false;
    EXPECT_EQ(ReadLineFromStream(m, eof, c.style), c.first) << c.style << " " << c.bytes;
    EXPECT_EQ(ReadLineFromStream(m, eof, c.style), c.second) << c.style << " " << c.bytes;
  }
}

TEST(ReadLineFromStream, BytesAreWindows1252) {
  Zop_platform::TMemoryStream m;
  Put(m, "Z\xFCrich \x80\n");
  bool eof = false;
  EXPECT_EQ(ReadLineFromStream(m, eof, 0), "Z\xC3\xBCrich \xE2\x82\xAC");
}

TEST(NextAttribute, StateMachine) {
  struct Case {
    const char* text;
    int32_t start;
    int32_t status;
    const char* name;
    const char* value;
    int32_t end;
  } cases[] = {
      {" lat=\"47.5\" long=\"16\"", 1, 0, "lat", "47.5", 12},
      {" lat=\"47.5\" long=\"16\"", 12, 0, "long", "16", 22},
      {" lat=\"47.5\" long=\"16\"", 22, 4, "", "", 22},
      {"a=\"x y=z\"", 1, 0, "a", "x y=z", 10},     // quoted: blanks and = kept
      {"a=  b c", 1, 0, "a", "b", 7},              // unquoted ends at a blank
      {"a=b\"c", 1, 0, "a", "b", 5},               // ... or at a double quote
      {"a=b=c", 1, 3, "a", "b", 5},                // = in an unquoted value
      {"a==b", 1, 2, "a", "", 4},                  // second = before the value
      {"na\"me=1", 1, 1, "na", "", 4},             // double quote in a name
      {"a=\"open", 1, 0, "a", "open", 8},          // cut off by the end
      {" /", 1, 0, "/", "", 3},                    // a name without value
  };
  for (const Case& c : cases) {
    int32_t pos = c.start;
    std::string name = "junk", value = "junk";
    EXPECT_EQ(NextAttribute(c.text, pos, name, value), c.status) << c.text << " @" << c.start;
    EXPECT_EQ(name, c.name) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(pos, c.end) << c.text;
  }
}

TEST(AttributeValue, LooksUpWithoutCase) {
  const std::string attrs = "name=\"Big Tree\" size=12 Transp=\"True\" /";
  EXPECT_EQ(AttributeValue(attrs, "NAME"), "Big Tree");
  EXPECT_EQ(AttributeValue(attrs, "size"), "12");
  EXPECT_EQ(AttributeValue(attrs, "transp"), "True");
  EXPECT_EQ(AttributeValue(attrs, "colorfg"), "");
  EXPECT_EQ(AttributeValue("a=b=c d=\"1\"", "d"), "");  // malformed before it
  EXPECT_EQ(AttributeValue("", "d"), "");
}

TEST(ScanInteger, Cases) {
  struct Case {
    const char* s;
    int32_t start;
    int32_t value;
    int32_t end;
  } cases[] = {
      {" -12,5", 1, -12, 5}, {"+7", 1, 7, 3},       {"42", 1, 42, 3},     {"abc", 1, 0, 1},
      {"", 1, 0, 1},         {"   ", 1, 0, 3},      {"-", 1, 0, 2},       {"[10,20]", 2, 10, 4},
      {"[10,20]", 5, 20, 7}, {"12", 5, 0, 5},       {"4294967297", 1, 1, 11},  // wraps, no overflow trap
      {"-2147483648", 1, std::numeric_limits<int32_t>::min(), 12},
  };
  for (const Case& c : cases) {
    int32_t pos = c.start;
    EXPECT_EQ(ScanInteger(c.s, pos), c.value) << c.s;
    EXPECT_EQ(pos, c.end) << c.s;
  }
}

TEST(ScanReal, StateTable) {
  struct Case {
    const char* s;
    bool allowExp;
    int32_t mode;
    double value;
    int32_t end;  // position of the character that ended the number
  } cases[] = {
      // state 1: blanks, sign, separator, digit, anything else
      {"48.5,", false, 1, 48.5, 5},
      {"  48.5", false, 1, 48.5, 7},
      {"+3", false, 1, 3.0, 3},
      {"-3", false, 1, -3.0, 3},
      {".5", false, 1, 0.5, 3},
      {"x", false, 1, 0.0, 1},          // fail at once
      {"", false, 1, 0.0, 1},           // "Z" past the end fails state 1
      // state 2: after a sign
      {"- 5", false, 1, 0.0, 2},        // blank after the sign fails
      {"-.5", false, 1, -0.5, 4},
      {"--5", false, 1, 0.0, 2},
      // state 3: integer digits
      {"7.", false, 1, 7.0, 3},         // "7." becomes 7.0
      {"7", false, 1, 7.0, 2},
      {"12a", false, 1, 12.0, 3},
      {"1e5", true, 1, 100000.0, 4},
      {"1e5", false, 1, 1.0, 2},        // no exponent: ends on the e
      // state 4: after the separator
      {"1..5", false, 1, 0.0, 3},       // second separator fails
      {"1.e2", true, 1, 100.0, 5},
      {"1.x", false, 1, 1.0, 3},
      // state 5: fraction digits
      {"1.25.", false, 1, 0.0, 5},
      {"1.25E1", false, 1, 1.25, 5},
      {"1.25E1", true, 1, 12.5, 7},
      // state 6: after E
      {"2E+3", true, 1, 2000.0, 5},
      {"2E-3", true, 1, 0.002, 5},
      {"2E 3", true, 1, 0.0, 3},        // blank fails
      {"2EE3", true, 1, 0.0, 3},        // second E fails
      {"2E.3", true, 1, 0.0, 3},        // separator fails
      {"2Ex", true, 1, 2.0, 3},         // exponent letter alone is ignored
      // state 7: after the exponent sign
      {"2E-+3", true, 1, 0.0, 4},
      {"2E- 3", true, 1, 0.0, 4},
      {"2E-x", true, 1, 2.0, 4},
      // state 8: exponent digits
      {"2E3.5", true, 1, 2000.0, 4},    // separator ends the number
      {"2E3,5", true, 3, 2000.0, 4},
      {"2E99999", true, 1, Zop_univconst::uc_MaxDouble, 8},  // clamped
      {"2E-99999", true, 1, 0.0, 9},
      // decimal-separator modes
      {"47,5", false, 1, 47.0, 3},
      {"47,5", false, 2, 47.5, 5},
      {"47.5", false, 2, 47.0, 3},
      {"47,5", true, 3, 47.5, 5},
      {"47.5", true, 3, 47.5, 5},
      {"1.5,2", true, 3, 0.0, 4},       // a pair must be cut at its comma first
  };
  for (const Case& c : cases) {
    int32_t pos = 1;
    EXPECT_DOUBLE_EQ(ScanReal(c.s, c.allowExp, c.mode, pos), c.value) << c.s << " mode " << c.mode;
    EXPECT_EQ(pos, c.end) << c.s << " mode " << c.mode;
  }
}

TEST(ScanReal, StartsAtThePosition) {
  int32_t pos = 7;
  EXPECT_DOUBLE_EQ(ScanReal("[48.0,16.25]", true, 3, pos), 16.25);
  EXPECT_EQ(pos, 12);
}
