// The Windows pages 1250..1258 and UTF-8 as system code page: each page
// against glibc's iconv, what fits and what is lost (and reported), and
// short strings under UTF-8.
#include <iconv.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/io/codepage.h"
#include "platform/io/shortstring.h"
#include "tests/common/codepage_scope.h"

using namespace Zop_platform;

namespace {

// glibc's conversion of `in` from `from` to `to`; nullopt when it fails.
std::optional<std::string> Iconv(const std::string& in, const char* from, const char* to) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string src = in, out(in.size() * 4 + 16, '\0');
  char* ip = src.data();
  char* op = out.data();
  size_t il = src.size(), ol = out.size();
  const size_t r = iconv(cd, &ip, &il, &op, &ol);
  const size_t flushed = r == static_cast<size_t>(-1) ? r : iconv(cd, nullptr, nullptr, &op, &ol);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || flushed == static_cast<size_t>(-1)) return std::nullopt;
  out.resize(out.size() - ol);
  return out;
}

std::string IconvName(TCodePage page) { return "CP" + std::to_string(static_cast<int>(page)); }

}  // namespace

TEST(CodePages, EveryByteDecodesAsIconvDecodesIt) {
  for (TCodePage page : AllCodePages) {
    if (page == TCodePage::cpUtf8) continue;
    int defined = 0;
    for (int b = 0x80; b < 0x100; ++b) {
      const std::string one(1, static_cast<char>(b));
      const auto expected = Iconv(one, IconvName(page).c_str(), "UTF-8");
      const std::string got = CodePageToUtf8(one, page);
      if (expected) {
        ++defined;
        EXPECT_EQ(got, *expected) << IconvName(page) << " byte " << b;
      }
      // Every byte, defined or not, comes back from its UTF-8 form.
      int32_t lost = 0;
      EXPECT_EQ(Utf8ToCodePage(got, page, &lost), one) << IconvName(page) << " byte " << b;
      EXPECT_EQ(lost, 0);
    }
    EXPECT_GE(defined, 100) << IconvName(page);
  }
}

TEST(CodePages, VietnameseLettersAreWrittenAsIconvWritesThem) {
  // Precomposed letters with one and with two marks.
  for (const char* text : {"H\xC3\xA0 N\xE1\xBB\x99i", "Hu\xE1\xBA\xBF", "\xC4\x90\xC3\xA0 N\xE1\xBA\xB5ng"}) {
    int32_t lost = 0;
    EXPECT_EQ(Utf8ToCodePage(text, TCodePage::cp1258, &lost), Iconv(text, "UTF-8", "CP1258").value()) << text;
    EXPECT_EQ(lost, 0) << text;
  }
}

// Under each Windows page: texts it holds whole, and texts it cannot hold
// with the number of letters lost.
TEST(CodePages, WhatFitsAndWhatIsLostIsReported) {
  struct Case {
    TCodePage page;
    const char* fits;
    const char* lost;
    int32_t lostLetters;
  } cases[] = {
      {TCodePage::cp1250, "\xC5\x81\xC3\xB3" "d\xC5\xBA P\xC5\x99\xC3\xAD" "bram", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", 6},
      {TCodePage::cp1251, "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \xD0\x9A\xD0\xB8\xD1\x97\xD0\xB2", "\xC5\x81\xC3\xB3" "d\xC5\xBA", 3},
      {TCodePage::cp1252, "M\xC3\xBCnchen \xC5\x92uvre \xE2\x82\xAC", "War\xC4\xAB" "s\xC4\x81n", 2},
      {TCodePage::cp1253, "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1", "\xE6\x9D\xB1\xE4\xBA\xAC", 2},
      {TCodePage::cp1254, "\xC4\xB0stanbul \xC5\x9E" "anl\xC4\xB1urfa", "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1", 5},
      {TCodePage::cp1255, "\xD7\x99\xD7\xA8\xD7\x95\xD7\xA9\xD7\x9C\xD7\x99\xD7\x9D", "\xD0\x9A\xD0\xB8\xD1\x97\xD0\xB2", 4},
      {TCodePage::cp1256, "\xD8\xA7\xD9\x84\xD9\x82\xD8\xA7\xD9\x87\xD8\xB1\xD8\xA9", "\xD7\x99\xD7\xA8\xD7\x95", 3},
      {TCodePage::cp1257, "R\xC4\xAB" "ga \xC5\xA0iauliai", "\xC3\xA0 \xC3\xA8", 2},
      {TCodePage::cp1258, "\xC4\x90\xC3\xA0 L\xE1\xBA\xA1t", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", 6},
  };
  for (const Case& c : cases) {
    const std::string name = CodePageName(c.page);
    EXPECT_TRUE(CodePageHolds(c.fits, c.page)) << name << " " << c.fits;
    int32_t lost = 0;
    const std::string bytes = Utf8ToCodePage(c.fits, c.page, &lost);
    EXPECT_EQ(lost, 0) << name;
    EXPECT_EQ(bytes, Iconv(c.fits, "UTF-8", IconvName(c.page).c_str()).value()) << name;
    if (c.page != TCodePage::cp1258) {
      EXPECT_EQ(CodePageToUtf8(bytes, c.page), c.fits) << name;
    }

    EXPECT_FALSE(CodePageHolds(c.lost, c.page)) << name << " " << c.lost;
    lost = 0;
    const std::string kept = Utf8ToCodePage(c.lost, c.page, &lost);
    EXPECT_EQ(lost, c.lostLetters) << name << " " << c.lost;
    EXPECT_NE(kept.find('?'), std::string::npos) << name;
    EXPECT_FALSE(Iconv(c.lost, "UTF-8", IconvName(c.page).c_str())) << name << ": iconv too finds no form";

    // A short string that loses letters is logged, with the text as given.
    zop_test::CodePageScope scope(c.page);
    ResetTextLosses();
    ShortString<80> s = c.fits;
    EXPECT_EQ(TextLosses().Texts, 0) << name;
    s = c.lost;
    s = c.lost;
    EXPECT_EQ(TextLosses().Texts, 2) << name;
    EXPECT_EQ(TextLosses().FirstExample, c.lost) << name;
    ResetTextLosses();
  }
}

TEST(CodePages, NamesOfTheChoice) {
  struct Case { const char* name; std::optional<TCodePage> page; } cases[] = {
      {"1250", TCodePage::cp1250}, {"windows-1251", TCodePage::cp1251}, {"CP1258", TCodePage::cp1258},
      {"Windows-1253", TCodePage::cp1253}, {"utf-8", TCodePage::cpUtf8}, {"UTF8", TCodePage::cpUtf8},
      {"1259", std::nullopt}, {"latin1", std::nullopt}, {"", std::nullopt}, {"125", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CodePageByName(c.name), c.page) << c.name;
  EXPECT_EQ(CodePageName(TCodePage::cp1257), "windows-1257");
  EXPECT_EQ(XmlDeclaration(TCodePage::cpUtf8), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

TEST(CodePages, TheDefaultIsWindows1252) {
  // The test runs without ZOPGEO_CODEPAGE, as every test of this suite.
  EXPECT_EQ(SystemCodePage(), TCodePage::cp1252);
}

TEST(CodePages, Windows1252LowerCaseIsTheFormerOne) {
  // The letters the database compared without case before the pages came.
  const auto former = [](unsigned char c) -> unsigned char {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<unsigned char>(c + 0x20);
    switch (c) {
      case 0x8A: return 0x9A;
      case 0x8C: return 0x9C;
      case 0x8E: return 0x9E;
      case 0x9F: return 0xFF;
      default: return c;
    }
  };
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(LowerCaseByte(static_cast<unsigned char>(c), TCodePage::cp1252), former(static_cast<unsigned char>(c)))
        << c;
  EXPECT_EQ(LowerCaseByte(0xC0, TCodePage::cp1251), 0xE0);  // Cyrillic A
}

TEST(ShortStringUtf8, HoldsBytesAndCutsAtACharacterBoundary) {
  zop_test::CodePageScope scope(TCodePage::cpUtf8);
  // Capacities of the records: 15, 43, 59 and 80 bytes.
  const std::string moskva = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0";  // 6 letters, 12 bytes
  ShortString<15> id = moskva + moskva;  // 24 bytes: 15 would split the 8th letter
  EXPECT_EQ(id.Length, 14);
  EXPECT_EQ(id.Str(), moskva + "\xD0\x9C");
  EXPECT_EQ(id.Chars[14], 0);
  const std::string tokyo = "\xE6\x9D\xB1\xE4\xBA\xAC";  // 2 letters, 6 bytes
  ShortString<43> symbol;
  std::string many;
  for (int i = 0; i < 8; ++i) many += tokyo;  // 48 bytes
  symbol = many;
  EXPECT_EQ(symbol.Length, 42);  // 14 whole letters
  ShortString<59> name = "\xF0\x9F\x98\x80" + std::string(56, 'a');  // 60 bytes, a four-byte letter first
  EXPECT_EQ(name.Length, 59);
  ShortString<80> caption = "War\xC4\xAB" "s\xC4\x81n";
  EXPECT_EQ(caption.Str(), "War\xC4\xAB" "s\xC4\x81n");
  EXPECT_EQ(caption.Length, 9);
  for (size_t max = 0; max <= many.size(); ++max) {
    const size_t cut = Utf8CutPoint(many, max);
    EXPECT_LE(cut, max);
    EXPECT_EQ(cut % 3, 0u) << max;
  }
}

TEST(ShortStringUtf8, MalformedBytesAreLostAndReported) {
  zop_test::CodePageScope scope(TCodePage::cpUtf8);
  ResetTextLosses();
  ShortString<15> s = std::string("a\xC3(b");
  EXPECT_EQ(s.Str(), "a?(b");
  EXPECT_EQ(TextLosses().Texts, 1);
  ResetTextLosses();
  // Bytes of another page read under UTF-8 show as replacement characters.
  EXPECT_EQ(CodePageToUtf8("M\xFCnchen", TCodePage::cpUtf8), "M\xEF\xBF\xBDnchen");
}
