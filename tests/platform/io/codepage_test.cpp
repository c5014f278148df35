#include "platform/io/codepage.h"
#include "platform/io/shortstring.h"

#include <gtest/gtest.h>

using namespace Zop_platform;

TEST(CodePage, RoundTripsEveryDefinedByte) {
  for (int b = 1; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(one)), one) << "byte " << b;
  }
}

TEST(CodePage, MapsKnownCharacters) {
  struct Case { const char* utf8; const char* cp1252; } cases[] = {
      {"Wien", "Wien"},
      {"M\xC3\xBC" "nchen", "M\xFC" "nchen"},      // u umlaut
      {"\xE2\x82\xAC", "\x80"},                    // euro sign
      {"\xE2\x80\x94", "\x97"},                    // em dash
      {"\xE4\xB8\xAD", "?"},                       // CJK: not in the page
      {"\xF0\x9F\x98\x80", "?"},                   // emoji: not in the page
      {"a\xC3", "a?"},                             // cut sequence
      {"\x80z", "?z"},                             // stray continuation byte
      {"\xC0\xAF..\xE0\x80\xAE", "??..???"},      // overlong forms of '/' and '.'
      {"\xC2\xA0", "\xA0"},                          // shortest form of U+00A0 still accepted
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
}

TEST(ShortString, CutsOnAssignmentAndKeepsLayout) {
  static_assert(sizeof(ShortString<15>) == 16);
  ShortString<3> s = "Linz an der Donau";
  EXPECT_EQ(s.Length, 3);
  EXPECT_EQ(s.Str(), "Lin");
  s = "\xC3\x96l";  // O umlaut counts as one character
  EXPECT_EQ(s.Length, 2);
  EXPECT_EQ(s.Str(), "\xC3\x96l");
  EXPECT_EQ(s.Chars[2], 0);
}

TEST(ShortString, ForeignLengthByteNeverReadsPastTheEnd) {
  ShortString<4> s;
  s.Length = 200;
  EXPECT_EQ(s.Raw().size(), 4u);
}

TEST(ShortString, EmptyRawTextEmptiesIt) {
  ShortString<4> s = "abcd";
  s.AssignRaw(std::string_view());  // a view without data
  EXPECT_TRUE(s.Empty());
  EXPECT_EQ(s.Chars[0], 0);
}
