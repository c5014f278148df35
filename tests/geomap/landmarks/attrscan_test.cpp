// Values of the landmark and symbol files: checked integers, ordinals,
// Booleans, kinds, encoded texts and section header lines.
#include "geomap/landmarks/attrscan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

using namespace Zop_geomap;

namespace {

// These are the bounds that the scanners saturate to.
constexpr int64_t kI64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kI64Min = std::numeric_limits<int64_t>::min();
constexpr int32_t kI32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kI32Min = std::numeric_limits<int32_t>::min();

// Positions are 1-based and are left on the first character not read. In " -12,5" the space is
// skipped and the comma at 5 ends the number. An overflowing run is read to its end and gives the
// int64 bound of its sign. "abc" reads nothing and leaves 1, while "-" consumes its sign and
// leaves 2.
TEST(AttrScan, ScanInteger64SaturatesInsteadOfWrapping) {
  struct Case {
    const char* text;
    int64_t value;
    int32_t endPos;
  };
  const Case cases[] = {
      {" -12,5", -12, 5},
      {"+7x", 7, 3},
      {"4294967296", 4294967296, 11},                       // would wrap to 0 in 32 bits
      {"9223372036854775807", kI64Max, 20},
      {"9223372036854775808", kI64Max, 20},
      {"-9223372036854775808", kI64Min, 21},
      {"-99999999999999999999999", kI64Min, 25},
      {"abc", 0, 1},
      {"-", 0, 2},
  };
  for (const Case& c : cases) {
    int32_t pos = 1;
    EXPECT_EQ(ScanInteger64(c.text, pos), c.value) << c.text;
    EXPECT_EQ(pos, c.endPos) << c.text;
  }
  int32_t pos = 1;
  EXPECT_EQ(ScanInteger64("", pos), 0);
  EXPECT_EQ(pos, 1);
}

// The attribute name matches in any case, a leading space is skipped and a trailing "px" ends the
// number. Values beyond int32 saturate, clamping to 0..100 then applies, and a missing attribute
// gives 0 to both.
TEST(AttrScan, IntegerAttributesSaturateAndClamp) {
  struct Case {
    const char* attributes;
    int32_t whole, clamped;  // IntAttribute; ClampedIntAttribute to 0..100
  };
  const Case cases[] = {
      {R"(v="42")", 42, 42},
      {R"(v="-5")", -5, 0},
      {R"(v="2147483647")", kI32Max, 100},
      {R"(v="2147483648")", kI32Max, 100},     // would wrap to the most negative
      {R"(v="4294967297")", kI32Max, 100},     // would wrap to 1
      {R"(v="-2147483649")", kI32Min, 0},
      {R"(other="3")", 0, 0},
      {R"(V=" 12px")", 12, 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IntAttribute(c.attributes, "v"), c.whole) << c.attributes;
    EXPECT_EQ(ClampedIntAttribute(c.attributes, "v", 0, 100), c.clamped) << c.attributes;
  }
}

// With a count of 3, only 0, 1 and 2 survive; 4294967298 gives 0, not the 2 it would wrap to in 32
// bits.
TEST(AttrScan, OrdinalsOutsideTheirEnumerationBecomeZero) {
  struct Case {
    const char* value;
    int32_t ordinal;
  };
  const Case cases[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 0}, {"7", 0}, {"-1", 0}, {"4294967298", 0}, {"", 0}};
  for (const Case& c : cases)
    EXPECT_EQ(OrdinalAttribute(std::string("caphal=\"") + c.value + "\"", "caphal", 3), c.ordinal) << c.value;
}

// The cases show a match of "true" anywhere in the value, in any case: "untrue" counts, while "1"
// and "tru e" do not. The name "TRANSP" finds "transp".
TEST(AttrScan, TrueWhereverTheValueSaysTrue) {
  struct Case {
    const char* value;
    bool result;
  };
  const Case cases[] = {{"TRUE", true}, {"true", true}, {"True", true}, {"untrue", true},
                        {"1", false},   {"FALSE", false}, {"", false},  {"tru e", false}};
  for (const Case& c : cases) EXPECT_EQ(TrueAttribute(std::string("transp=\"") + c.value + "\"", "TRANSP"), c.result) << c.value;
}

// Display names match in any case; an unknown, empty, missing or space-led name gives lmCross.
TEST(AttrScan, KindsByDisplayNameInAnyCase) {
  struct Case {
    const char* attributes;
    TLandMarkElement kind;
  };
  const Case cases[] = {
      {R"(element="Plus")", lmPlus},           {R"(element="PLUS")", lmPlus},
      {R"(element="spade")", lmSpade},         {R"(element="User-Defined")", lmUserDef},
      {R"(element="user-defined")", lmUserDef}, {R"(element="ArrowTo")", lmArrowTo},
      {R"(element="star")", lmCross},          {R"(element="")", lmCross},
      {R"(size="3")", lmCross},                {R"(element=" Plus")", lmCross},
  };
  for (const Case& c : cases) EXPECT_EQ(ElementAttribute(c.attributes), c.kind) << c.attributes;
}

// An optional $ and digits in either case are read; digits above the low 32 bits are dropped, and
// a missing attribute gives 0.
TEST(AttrScan, HexColoursKeepTheirLow32Bits) {
  EXPECT_EQ(HexAttribute(R"(colorfg="000000FF")", "colorfg"), 0xFFu);
  EXPECT_EQ(HexAttribute(R"(colorfg="$00ff8000")", "colorfg"), 0xFF8000u);
  EXPECT_EQ(HexAttribute(R"(colorfg="1FFFFFFFF")", "colorfg"), 0xFFFFFFFFu);
  EXPECT_EQ(HexAttribute(R"(x="1")", "colorfg"), 0u);
}

TEST(AttrScan, EncodedTextsReadBackAndKeepTheLineWhole) {
  const std::string texts[] = {
      "plain", R"(a "quoted" name)", "<tag> & more", "two\r\nlines\tand tab", "&amp; literally", "", "Zürich", std::string("nul\0bell" "\x07" "del" "\x7F", 13)};
  // The last text is built with an explicit length of 13 so that its NUL, BEL and DEL are kept.
  // "&amp;" must come back literally, so its own ampersand is encoded too.
  for (const std::string& t : texts) {
    const std::string encoded = EncodeAttributeText(t);
    // Encoded text may hold no quote, angle bracket, control character or DEL, so it fits in one
    // quoted attribute on one line.
    for (const char c : encoded)
      EXPECT_TRUE(c != '"' && c != '<' && c != '>' && (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)) << encoded;
    EXPECT_EQ(DecodeAttributeText(encoded), t);
    // Through an attribute text as the tag reader gives it.
    EXPECT_EQ(TextAttribute("name=\"" + encoded + "\" size=\"3\"", "name"), t);
  }
  EXPECT_EQ(EncodeAttributeText("a\"b<c>d&e"), "a&quot;b&lt;c&gt;d&amp;e");
}

// Only well-formed references are replaced: numeric ones in decimal, or in hex with x or X, are
// written as UTF-8 (233 as two bytes, 0x1F600 as four). A bare ampersand, an unknown name, an
// empty number, a surrogate or a code point above 0x10FFFF stays as written.
TEST(AttrScan, DecodingLeavesWhatIsNoReference) {
  struct Case {
    const char* text;
    const char* decoded;
  };
  const Case cases[] = {
      {"Tom & Jerry", "Tom & Jerry"},  {"&unknown;", "&unknown;"}, {"&#65;&#x42;&#X43;", "ABC"},
      {"&#1;", "\x01"},                {"&#xD800;", "&#xD800;"},   {"&#x110000;", "&#x110000;"},
      {"&#233;", "\xC3\xA9"},          {"&apos;&lt;", "'<"},       {"&", "&"},
      {"& far away;", "& far away;"},  {"&#;", "&#;"},             {"&#x1F600;", "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeAttributeText(c.text), c.decoded) << c.text;
}

// Tag names, attribute names and the signature compare in any case. The identifier is trimmed and
// decoded, and is empty when absent; "myid" is not taken for "id".
TEST(AttrScan, SectionHeaderLines) {
  struct Case {
    const char* line;
    bool header;
    const char* identifier;
  };
  const Case cases[] = {
      {R"(<lmsymbols sig="ZURIDudid" vers="1.0" id="Palette">)", true, "Palette"},
      {R"(<LMSYMBOLS SIG="zuridudid" ID="  Two Words ">)", true, "Two Words"},
      {R"(<lmsymbols sig="ZURIDudid">)", true, ""},
      {R"(<lmsymbols sig="other" id="x">)", false, ""},
      {R"(<gmlandmarks sig="ZURIDudid" id="x">)", false, ""},
      {R"(<lmsymbols sig="ZURIDudid" myid="no" id="yes">)", true, "yes"},
      {R"(<lmsymbols sig="ZURIDudid" id="a&quot;b">)", true, "a\"b"},
  };
  for (const Case& c : cases) {
    // The identifier is checked only when the line is a header.
    std::string id = "unchanged";
    EXPECT_EQ(SectionHeaderIdentifier(c.line, "lmsymbols", id), c.header) << c.line;
    if (c.header) {
      EXPECT_EQ(id, c.identifier) << c.line;
    }
  }
  // Writing puts the signature and version before the encoded identifier.
  EXPECT_EQ(SectionHeaderLine("lmsymbols", "My \"set\""),
            R"(<lmsymbols sig="ZURIDudid" vers="1.0" id="My &quot;set&quot;">)");
}

}  // namespace
