// Landmark and symbol files in every script: round trips under UTF-8, the
// declaration the writers give, files in another page than the system's,
// and losses reported under a Windows page.
#include <gtest/gtest.h>

#include <string>

#include "geomap/landmarks/lmfile.h"
#include "geomap/landmarks/symbolrepository.h"
#include "platform/io/codepage.h"
#include "tests/common/codepage_scope.h"
#include "tests/common/tempdir.h"

using namespace Zop_geomap;
using Zop_platform::TCodePage;

namespace {

// Captions in Cyrillic, Greek, Arabic, Hebrew, Devanagari, CJK and Latin with
// marks, an emoji, and characters the file escapes.
const std::string kTexts[] = {
    "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",                      // Moskva
    "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1",                              // Athina
    "\xD8\xA7\xD9\x84\xD9\x82\xD8\xA7\xD9\x87\xD8\xB1\xD8\xA9",              // al-Qahira
    "\xD7\x99\xD7\xA8\xD7\x95\xD7\xA9\xD7\x9C\xD7\x99\xD7\x9D",              // Yerushalayim
    "\xE0\xA4\xA6\xE0\xA4\xBF\xE0\xA4\xB2\xE0\xA5\x8D\xE0\xA4\xB2\xE0\xA5\x80",  // Dilli
    "\xE6\x9D\xB1\xE4\xBA\xAC \"&<>",                                        // Tokyo, escaped characters
    "War\xC4\xAB" "s\xC4\x81n \xF0\x9F\x98\x80",                             // Warisan, an emoji
};

// Each caption goes into three fields that are handled differently: the caption text and the font
// name come back whole, while the identifier is stored shortened, so the reloaded identifier is
// compared with the stored one and not with the source text.
TEST(LandmarkTextEncoding, EveryScriptRoundTripsUnderUtf8) {
  zop_test::CodePageScope scope(TCodePage::cpUtf8);
  zop_test::TempDir dir;
  TLandMarkList list;
  list.ResizeStorage(0);
  // Clears the loss counter so that the check after saving counts only what this save fails to
  // encode; under UTF-8 nothing should be lost.
  Zop_platform::ResetTextLosses();
  for (const std::string& text : kTexts) {
    TLandMark lm = InitialDefaultLandMark();
    lm.Caption.Text = text;
    lm.Identifier = text;  // cut to 15 bytes at a character boundary
    lm.Caption.FontName = text;
    list.AddLandMark(lm);
  }
  const std::string path = dir.File("world.xml");
  SaveLandMarksToFile(path, "\xD0\x9C\xD0\xB8\xD1\x80", list);
  EXPECT_EQ(Zop_platform::TextLosses().Texts, 0);
  // rfind at position 0 tests that the file begins with the declaration, CRLF included; the writer
  // names UTF-8 because that is the system page in force.
  EXPECT_EQ(zop_test::ReadBytes(path).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u);

  TLandMarkList back;
  back.ResizeStorage(0);
  ASSERT_TRUE(LoadLandMarksFromFile(path, "\xD0\x9C\xD0\xB8\xD1\x80", back));
  ASSERT_EQ(back.NumLandMarks(), static_cast<int32_t>(std::size(kTexts)));
  for (size_t i = 0; i < std::size(kTexts); ++i) {
    const TLandMark& lm = back.Entries()[i];
    EXPECT_EQ(lm.Caption.Text.Str(), kTexts[i]);
    // kTexts holds the full text, so this compares with the source list's stored identifier; the
    // next two checks confirm that the stored identifier keeps at most 15 bytes and is a
    // whole-character prefix of the text.
    EXPECT_EQ(lm.Identifier, list.Entries()[i].Identifier);
    EXPECT_LE(lm.Identifier.Length, 15);
    EXPECT_EQ(kTexts[i].rfind(lm.Identifier.Str(), 0), 0u) << "a prefix of whole characters";
    EXPECT_EQ(lm.Caption.FontName, kTexts[i]);
  }
}

// A file declares its page; read under another system page, its letters
// arrive as the system page holds them, and those it cannot hold are
// reported.
TEST(LandmarkTextEncoding, ADeclaredPageIsHonouredOnReading) {
  zop_test::TempDir dir;
  const std::string path = dir.File("kyiv.xml");
  TLandMarkList list;
  list.ResizeStorage(0);
  {
    // The save happens inside this scope, so the writer declares Windows-1251 and stores each
    // letter of the caption in one byte: the eight UTF-8 bytes assigned here become four in the
    // file.
    zop_test::CodePageScope scope(TCodePage::cp1251);
    TLandMark lm = InitialDefaultLandMark();
    lm.Caption.Text = "\xD0\x9A\xD0\xB8\xD1\x97\xD0\xB2";  // Kyiv
    list.AddLandMark(lm);
    SaveLandMarksToFile(path, "", list);
  }
  const std::string bytes = zop_test::ReadBytes(path);
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n", 0), 0u);
  EXPECT_NE(bytes.find("captext=\"\xCA\xE8\xBF\xE2\""), std::string::npos) << "one byte a letter";
  {
    // Under UTF-8 the loader uses the declared page to turn the single-byte letters back into the
    // caption's UTF-8 form.
    zop_test::CodePageScope scope(TCodePage::cpUtf8);
    TLandMarkList back;
    back.ResizeStorage(0);
    ASSERT_TRUE(LoadLandMarksFromFile(path, "", back));
    EXPECT_EQ(back.Entries()[0].Caption.Text.Str(), "\xD0\x9A\xD0\xB8\xD1\x97\xD0\xB2");
  }
  // Outside both scopes the system page is Windows-1252, which cannot hold these letters: each
  // becomes '?', one text is counted as lost, and the first lost text is kept in its UTF-8 form.
  Zop_platform::ResetTextLosses();
  TLandMarkList back;
  back.ResizeStorage(0);
  ASSERT_TRUE(LoadLandMarksFromFile(path, "", back));  // under Windows-1252
  EXPECT_EQ(back.Entries()[0].Caption.Text.Str(), "????");
  EXPECT_EQ(Zop_platform::TextLosses().Texts, 1);
  EXPECT_EQ(Zop_platform::TextLosses().FirstExample, "\xD0\x9A\xD0\xB8\xD1\x97\xD0\xB2");
  // Reset again so that the recorded loss does not carry into later tests.
  Zop_platform::ResetTextLosses();
}

// The file opens with the UTF-8 byte order mark and has no XML declaration; the loader must get
// past the mark and read the two-byte sequence in the caption as UTF-8.
TEST(LandmarkTextEncoding, AByteOrderMarkIsAccepted) {
  zop_test::TempDir dir;
  const std::string path = dir.File("bom.xml");
  zop_test::WriteBytes(path,
                       "\xEF\xBB\xBF<gmlandmarks sig=\"ZURIDudid\" vers=\"1.0\" id=\"x\">\r\n"
                       "<landmark lat=\"1\" long=\"2\" captext=\"M\xC3\xBCnchen\"/>\r\n</gmlandmarks>\r\n");
  TLandMarkList back;
  back.ResizeStorage(0);
  ASSERT_TRUE(LoadLandMarksFromFile(path, "x", back));
  EXPECT_EQ(back.Entries()[0].Caption.Text.Str(), "M\xC3\xBCnchen");
  // Raw gives the bytes held in the system page, one byte for that letter, while Str converts them
  // back to UTF-8.
  EXPECT_EQ(back.Entries()[0].Caption.Text.Raw(), "M\xFCnchen") << "held in Windows-1252";
}

TEST(SymbolTextEncoding, NamesRoundTripUnderUtf8) {
  zop_test::CodePageScope scope(TCodePage::cpUtf8);
  zop_test::TempDir dir;
  TSymbolRepository table(nullptr);
  // The table is sized first and then filled through 1-based indices, so entry i+1 holds
  // kTexts[i].
  table.SetNumEntries(static_cast<int32_t>(std::size(kTexts)));
  for (size_t i = 0; i < std::size(kTexts); ++i) {
    TSymbol s = DefaultSymbolRecord();
    s.Name = kTexts[i];
    table.SetValues(static_cast<int32_t>(i) + 1, s);
  }
  const std::string path = dir.File("symbols.xml");
  table.StoreOnFile(path, "\xE6\x9D\xB1");
  // Symbol files also declare UTF-8 when that is the system page.
  EXPECT_EQ(zop_test::ReadBytes(path).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u);
  TSymbolRepository back(nullptr);
  ASSERT_TRUE(back.LoadFromFile(path, "\xE6\x9D\xB1"));
  ASSERT_EQ(back.NumEntries(), static_cast<int32_t>(std::size(kTexts)));
  for (size_t i = 0; i < std::size(kTexts); ++i)
    EXPECT_EQ(back.GetValues(static_cast<int32_t>(i) + 1).Name.Str(), kTexts[i]);
}

}  // namespace
