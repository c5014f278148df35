// The landmark file: every attribute read as tabulated, round trips of
// whole records, escaped texts, section selection and where a section ends.
#include "geomap/landmarks/lmfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/io/textfile.h"
#include "support/math1.h"
#include "tests/common/tempdir.h"

using namespace Zop_geomap;
using Zop_platform::TFontStyles;

namespace {

// The id is inserted as given, without escaping, so callers pass text that is already escaped.
// WriterLayout compares against "a&quot;b" this way.
std::string Header(const std::string& id) { return "<gmlandmarks sig=\"ZURIDudid\" vers=\"1.0\" id=\"" + id + "\">"; }

// Each test gets its own temporary directory and a list whose storage is reset in SetUp.
class LMFileTest : public ::testing::Test {
 protected:
  zop_test::TempDir dir;
  TLandMarkList list;

  void SetUp() override { list.ResizeStorage(0); }

  std::string Write(const std::string& text, const std::string& name = "lm.xml") {
    const std::string path = dir.File(name);
    // Binary mode keeps CR and LF exactly as they appear in the text. The temporary stream is
    // flushed and closed when the statement ends, before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Writes the text to lm.xml and loads the section named id into the fixture's list.
  bool Load(const std::string& text, const std::string& id) { return LoadLandMarksFromFile(Write(text), id, list); }
};

// A landmark with every field away from its default.
TLandMark FullLandMark(int i) {
  TLandMark lm;
  // Adding i*1e-9 makes each latitude differ only in its last digits, so the round trip must keep
  // full precision.
  lm.Latitude = 47.074999999999996 + i * 1e-9;
  // The division yields a value with many significant digits. WriterLayout expects it written as
  // -4.2313333333333336.
  lm.Longitude = -12.694000000000001 / 3.0;
  lm.Altitude = 3798.123456789;
  lm.ClassFlag = static_cast<uint8_t>(200 + i);
  // Written as -2147483647 - 1 because the literal 2147483648 does not fit in an int, so negating
  // it would not give an int32 minimum.
  lm.Tag = -2147483647 - 1;
  lm.SymbolProps = TSymbolProperties{lmArrowTo, 12, 0x00ABCDEF, 0xFF000001, true, -45, 2147483647};
  // The caption mixes a quote, angle brackets, an ampersand, CR LF and a tab, and the writer must
  // escape every one of them.
  lm.Caption.Text = "Gro\xC3\x9F" "glockner \"peak\" <3798 m> & more\r\nsecond\tline";
  lm.Caption.Size = 11;
  lm.Caption.FontName = "DejaVu <Sans>";
  // The writer encodes these styles as capfst="0101", with one digit per style ordinal 0 to 3, so
  // italic and strikeout sit in positions 1 and 3.
  lm.Caption.FontStyles = TFontStyles{Zop_platform::fsItalic, Zop_platform::fsStrikeOut};
  lm.Caption.FGColor = 0x123456;
  lm.Caption.BGColor = 0xFEDCBA98;
  lm.Caption.Transparent = true;
  lm.Caption.dx = -7;
  lm.Caption.dy = 9;
  lm.Caption.Direction = 30;
  lm.Caption.HAlignment = Zop_platform::taRightJustify;
  lm.Caption.VAlignment = Zop_zopbase::vaBottom;
  // The identifier carries a quote and an angle bracket to exercise escaping in the id attribute,
  // and it stays within the 15-byte limit.
  lm.Identifier = "id\"<" + std::to_string(i) + ">";
  // 17/86400 adds 17 seconds as a fraction of a day.
  lm.Time = 45000.5 + 1.0 / 86400.0 * 17;  // 2023-03-15 12:00:17
  return lm;
}

TEST_F(LMFileTest, SavedLandMarksReadBackEqual) {
  std::vector<TLandMark> saved;
  for (int i = 0; i < 5; ++i) {
    saved.push_back(FullLandMark(i));
    list.AddLandMark(saved.back());
  }
  // A default-constructed record checks that defaults, including time 0, survive the round trip
  // too.
  saved.push_back(TLandMark{});  // every field at its default, date 0
  list.AddLandMark(saved.back());
  const std::string path = dir.File("round.xml");
  // The section is saved as "Peaks" and loaded as "peaks", so the loader matches section ids
  // without regard to case.
  SaveLandMarksToFile(path, "Peaks", list);

  TLandMarkList back;
  back.ResizeStorage(0);
  ASSERT_TRUE(LoadLandMarksFromFile(path, "peaks", back));
  ASSERT_EQ(back.NumLandMarks(), static_cast<int32_t>(saved.size()));
  for (size_t i = 0; i < saved.size(); ++i) {
    TLandMark got = back.GetLandMarkData(static_cast<int32_t>(i + 1));
    // The time is stored to the second; everything else exactly.
    EXPECT_NEAR(got.Time, saved[i].Time, 0.5 / 86400.0) << i;
    // After the tolerance check the exact time is copied over, so the comparison below checks
    // every other field exactly.
    got.Time = saved[i].Time;
    EXPECT_EQ(got, saved[i]) << i;
  }
}

// Every line must end in CR LF. std::getline splits on LF only, so each line keeps its trailing
// CR.
TEST_F(LMFileTest, WriterLayout) {
  list.AddLandMark(FullLandMark(0));
  for (const bool header : {true, false}) {
    const std::string path = dir.File(header ? "h.xml" : "n.xml");
    Zop_platform::TTextFile f;
    f.Rewrite(path);
    WriteLandMarksToOpenXMLFile(f, header, "a\"b", list);
    f.Close();
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
      // An empty line here would mean a bare LF. The assertion also keeps back() off an empty
      // string.
      ASSERT_FALSE(l.empty());
      EXPECT_EQ(l.back(), '\r');
      lines.push_back(l.substr(0, l.size() - 1));
    }
    // With the header, the XML declaration adds one line, so every expected index shifts by o.
    const size_t o = header ? 1 : 0;
    // There are five lines without the declaration: a blank line, the comment, the section
    // opening, the single landmark and the section closing.
    ASSERT_EQ(lines.size(), 5 + o);
    if (header) {
      EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"windows-1252\"?>");
    }
    EXPECT_EQ(lines[o], "");
    EXPECT_EQ(lines[o + 1], "<!-- DEreVuv Landmarks / Zop Component Suite -->");
    EXPECT_EQ(lines[o + 2], Header("a&quot;b"));
    // rfind with start position 0 tests whether the line begins with this prefix.
    EXPECT_EQ(lines[o + 3].rfind("<landmark lat=\"47.074999999999996\" long=\"-4.2313333333333336\" alti=", 0), 0u)
        << lines[o + 3];
    // The caption's CR, LF and tab appear as numeric character references, 13, 10 and 9.
    for (const char* part : {" colorfg=\"00ABCDEF\"", " colorbg=\"FF000001\"", " date=\"20230315120017\"",
                             " transp=\"TRUE\"", " capfst=\"0101\"/>", " caphal=\"1\" capval=\"2\"",
                             "&quot;peak&quot; &lt;3798 m&gt; &amp; more&#13;&#10;second&#9;line"}) {
      EXPECT_NE(lines[o + 3].find(part), std::string::npos) << part;
    }
    EXPECT_EQ(lines[o + 4], "</gmlandmarks>");
  }
}

// Each case pairs an attribute text with a label for failure messages and a predicate over the
// parsed landmark.
struct AttributeCase {
  const char* attributes;
  const char* what;
  std::function<bool(const TLandMark&)> holds;
};

TEST(LandMarkAttributes, EachAttributeAsTabulated) {
  // An empty text equals a default record with kind cross. Other traces: class 300 keeps its low
  // byte (300-256 = 44) and -1 gives 255, usertag saturates instead of wrapping, a comma ends an
  // integer but serves as the decimal point in lat, element names match without regard to case
  // with unknown names giving cross, and capfst "1" sets only the first style.
  const std::vector<AttributeCase> cases = {
      {"", "defaults", [](const TLandMark& l) {
         TLandMark d;
         d.SymbolProps.Kind = lmCross;
         return l == d;
       }},
      {"lat=\"47,5\" long=\"-1.25e1\" alti=\" 3e2\"", "decimals",
       [](const TLandMark& l) { return l.Latitude == 47.5 && l.Longitude == -12.5 && l.Altitude == 300; }},
      {"lat=\"47.5\"", "point", [](const TLandMark& l) { return l.Latitude == 47.5; }},
      {"class=\"300\"", "class low byte", [](const TLandMark& l) { return l.ClassFlag == 44; }},
      {"class=\"-1\"", "class -1", [](const TLandMark& l) { return l.ClassFlag == 255; }},
      {"usertag=\"4294967297\"", "tag saturates", [](const TLandMark& l) { return l.Tag == 2147483647; }},
      {"usertag=\"-99999999999999999999999\"", "tag saturates low",
       [](const TLandMark& l) { return l.Tag == std::numeric_limits<int32_t>::min(); }},
      {"usertag=\" -12,5\"", "tag stops", [](const TLandMark& l) { return l.Tag == -12; }},
      {"element=\"Spade\"", "Spade", [](const TLandMark& l) { return l.SymbolProps.Kind == lmSpade; }},
      {"element=\"PLUS\"", "PLUS", [](const TLandMark& l) { return l.SymbolProps.Kind == lmPlus; }},
      {"element=\"user-defined\"", "user", [](const TLandMark& l) { return l.SymbolProps.Kind == lmUserDef; }},
      {"element=\"star\"", "star", [](const TLandMark& l) { return l.SymbolProps.Kind == lmCross; }},
      {"colorfg=\"00ff00ff\" colorbg=\"$1A\"", "hex",
       [](const TLandMark& l) { return l.SymbolProps.FGColor == 0xFF00FF && l.SymbolProps.BGColor == 0x1A; }},
      {"transp=\"TRUE\"", "TRUE", [](const TLandMark& l) { return l.SymbolProps.Transparent; }},
      {"transp=\"untrue\"", "untrue", [](const TLandMark& l) { return l.SymbolProps.Transparent; }},
      {"transp=\"1\"", "1", [](const TLandMark& l) { return !l.SymbolProps.Transparent; }},
      {"captransp=\"True\"", "caption", [](const TLandMark& l) { return l.Caption.Transparent; }},
      {"size=\"2147483648\" leng=\"-2147483649\" dir=\"90\"", "symbol integers",
       [](const TLandMark& l) {
         // size 2147483648 saturates to the int32 maximum and leng -2147483649 to the int32
         // minimum, while dir 90 passes unchanged.
         return l.SymbolProps.Size == 2147483647 && l.SymbolProps.Length == std::numeric_limits<int32_t>::min() &&
                l.SymbolProps.Direction == 90;
       }},
      {"id=\"0123456789abcdefghij\"", "id cut", [](const TLandMark& l) { return l.Identifier.Str() == "0123456789abcde"; }},
      {"captext=\"a &amp;&amp; b &#x41;&#66; &foo; & c\"", "unescaped",
       [](const TLandMark& l) { return l.Caption.Text.Str() == "a && b AB &foo; & c"; }},
      {"date=\"20240131235959\"", "date",
       [](const TLandMark& l) {
         // Scan positions here are one-based, so 1 is the first character.
         int32_t pos = 1;
         return l.Time == Zop_math1::ScanDateTime("20240131235959", "yyyymmddHHMMSS", Zop_zopbase::lgEnglish, pos);
       }},
      {"date=\"20241331235959\"", "bad date", [](const TLandMark& l) { return l.Time == 0.0; }},
      {"caphal=\"7\" capval=\"-1\"", "ordinals out of range",
       [](const TLandMark& l) {
         // Out-of-range ordinals, 7 for horizontal and -1 for vertical, fall back to the first
         // value of each alignment.
         return l.Caption.HAlignment == Zop_platform::taLeftJustify && l.Caption.VAlignment == Zop_zopbase::vaTop;
       }},
      {"caphal=\"2\" capval=\"1\"", "ordinals",
       [](const TLandMark& l) {
         return l.Caption.HAlignment == Zop_platform::taCenter && l.Caption.VAlignment == Zop_zopbase::vaCenter;
       }},
      {"capfst=\"0101\"", "0101",
       [](const TLandMark& l) {
         return l.Caption.FontStyles == TFontStyles{Zop_platform::fsItalic, Zop_platform::fsStrikeOut};
       }},
      {"capfst=\"1\"", "short", [](const TLandMark& l) { return l.Caption.FontStyles == TFontStyles{Zop_platform::fsBold}; }},
      {"CAPSIZE=\"14\" capdx=\"-3\" capdy=\"4\" capdir=\"-30\" capfnm=\"Arial\" capfgcol=\"ff\" capbgcol=\"0\"",
       "caption fields",
       [](const TLandMark& l) {
         // The upper-case CAPSIZE still sets the size, so attribute names match without regard to
         // case. Colours are read as hex, so "ff" gives 0xFF.
         const TLMTextProperties& c = l.Caption;
         return c.Size == 14 && c.dx == -3 && c.dy == 4 && c.Direction == -30 && c.FontName == "Arial" &&
                c.FGColor == 0xFF && c.BGColor == 0;
       }},
  };
  for (const AttributeCase& c : cases) {
    EXPECT_TRUE(c.holds(LandMarkFromAttributes(c.attributes))) << c.what;
  }
}

TEST(LandMarkAttributes, ScanInteger64Table) {
  struct Case {
    const char* text;
    int32_t from;
    int64_t value;
    int32_t posAfter;
  };
  // pos is one-based, and on return it points just past the last character consumed. For " -12,5"
  // the blank is skipped, -12 is read and pos stops at the comma (5). "9223372036854775808"
  // saturates to the int64 maximum with pos after all 19 digits (20). "  x" gives 0 with pos at
  // 'x' (3). "ab42" read from 3 starts at the '4'.
  const Case cases[] = {
      {" -12,5", 1, -12, 5},
      {"9223372036854775807", 1, std::numeric_limits<int64_t>::max(), 20},
      {"9223372036854775808", 1, std::numeric_limits<int64_t>::max(), 20},
      {"-9223372036854775808", 1, std::numeric_limits<int64_t>::min(), 21},
      {"-99999999999999999999", 1, std::numeric_limits<int64_t>::min(), 22},
      {"  x", 1, 0, 3},
      {"+7", 1, 7, 3},
      {"ab42", 3, 42, 5},
  };
  for (const Case& c : cases) {
    int32_t pos = c.from;
    EXPECT_EQ(ScanInteger64(c.text, pos), c.value) << c.text;
    EXPECT_EQ(pos, c.posAfter) << c.text;
  }
}

TEST(LandMarkAttributes, EscapingRoundTripsEveryByte) {
  std::string all;
  // The loop starts at 1, so NUL is not part of the input.
  for (int c = 1; c < 128; ++c) all += static_cast<char>(c);
  all += "\xC3\xA9";  // é
  const std::string escaped = EncodeAttributeText(all);
  for (const char bad : {'"', '<', '>', '\r', '\n', '\t'}) {
    EXPECT_EQ(escaped.find(bad), std::string::npos) << int(bad);
  }
  // The escaped text lacks the quote, angle brackets, CR, LF and tab, yet it decodes back to every
  // original byte.
  EXPECT_EQ(DecodeAttributeText(escaped), all);
}

TEST_F(LMFileTest, SectionSelectionAndEnd) {
  // The middle section has no sig attribute and the last section ends with LF-only line breaks.
  const std::string text = "<?xml version=\"1.0\"?>\r\n" + Header("  Alpha ") +
                           "\r\n<landmark lat=\"1\"/>\r\n<landmark lat=\"2\"/>\r\n</gmlandmarks>\r\n"
                           "<gmlandmarks id=\"nosig\">\r\n<landmark lat=\"9\"/>\r\n</gmlandmarks>\r\n" +
                           Header("beta") + "\r\n<landmark lat=\"3\"/>\r\n</gmlandmarks>\r\n";
  struct Case {
    const char* id;
    bool found;
    std::vector<double> lats;
  };
  // An empty id picks the first section. Ids match without regard to case or surrounding blanks,
  // so "ALPHA" and " alpha  " both find "  Alpha ". The section without a signature is not found
  // even by its own id.
  const Case cases[] = {{"", true, {1, 2}},       {"ALPHA", true, {1, 2}}, {" alpha  ", true, {1, 2}},
                        {"Beta", true, {3}},       {"nosig", false, {}},    {"gamma", false, {}}};
  for (const Case& c : cases) {
    list.RemoveAllLandMarks();
    // The list holds two landmarks and a highlight before each load, to show what a load replaces
    // and what a failed lookup keeps.
    list.AddLandMark(0, 0, 0);
    list.AddLandMark(5, 5, 5);
    list.SetHighLightLandMark(2);
    ASSERT_EQ(Load(text, c.id), c.found) << c.id;
    if (!c.found) {
      EXPECT_EQ(list.NumLandMarks(), 2) << "a missing section keeps the landmarks";
      EXPECT_EQ(list.HighLightLandMark(), 2);
      continue;
    }
    // A found section replaces the list's contents and clears the highlight.
    EXPECT_EQ(list.HighLightLandMark(), 0) << "a new list has no highlight";
    ASSERT_EQ(list.NumLandMarks(), static_cast<int32_t>(c.lats.size())) << c.id;
    for (size_t i = 0; i < c.lats.size(); ++i) {
      EXPECT_EQ(list.Entries()[i].Latitude, c.lats[i]);
    }
  }
}

// Each record sits on an LF-only line. The loader appends without consulting OnAction and grows
// storage in the same 1000-entry steps, so 2500 landmarks give 3000.
TEST_F(LMFileTest, ReadingAppendsWithoutTheVetoAndGrowsInSteps) {
  std::string text = Header("x") + "\n";
  for (int i = 0; i < 2500; ++i) text += "<landmark usertag=\"" + std::to_string(i) + "\"/>\n";
  int asked = 0;
  list.OnAction = [&](TLandMarkAction, const TLandMark&) {
    ++asked;
    return false;
  };
  ASSERT_TRUE(Load(text, "x"));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(list.NumLandMarks(), 2500);
  EXPECT_EQ(list.Capacity(), 3000);
  EXPECT_EQ(list.Entries()[2499].Tag, 2499);
}

TEST_F(LMFileTest, MissingFileIsFalseAndChangesNothing) {
  list.AddLandMark(1, 2, 3);
  // A path that does not exist returns false and leaves the one existing landmark in place.
  EXPECT_FALSE(LoadLandMarksFromFile(dir.File("absent.xml"), "", list));
  EXPECT_EQ(list.NumLandMarks(), 1);
}

TEST_F(LMFileTest, FileNameKeepsItsCase) {
  list.AddLandMark(1, 2, 3);
  const std::string path = dir.File("Mixed/Case.XML");
  // The save goes into a subdirectory created here, and the same mixed-case path loads the
  // landmark back.
  std::filesystem::create_directories(dir.File("Mixed"));
  SaveLandMarksToFile(path, "", list);
  TLandMarkList back;
  EXPECT_TRUE(LoadLandMarksFromFile(path, "", back));
  EXPECT_EQ(back.NumLandMarks(), 1);
}

}  // namespace

// The attribute text of a written landmark line, without "<landmark " and "/>".
static std::string WrittenAttributes(const TLandMark& lm) {
  const std::string line = LandMarkLine(lm);
  // Drops "<landmark " (10 characters) from the front and "/>" (2) from the back, which is why 12
  // is subtracted from the size.
  return line.substr(10, line.size() - 12);
}

// The two attribute readers must give identical records for written lines and for many variants of
// them: reordered, repeated, missing, spaced, unquoted or cut short.
TEST(LandMarkAttributes, WriterOrderPassEqualsTheGeneralScan) {
  TLandMark odd = FullLandMark(3);
  odd.Caption.Text = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \xE6\x9D\xB1\xE4\xBA\xAC a=\"b\" &amp;";
  odd.Identifier = "=\"";
  odd.Caption.FontName = "";
  odd.Latitude = -0.0;
  odd.Longitude = 1e-300;
  odd.Altitude = -1.7976931348623157e308;
  odd.Time = -693593.0;  // 1 January 1
  std::vector<std::string> bases;
  for (const TLandMark& lm : {FullLandMark(0), TLandMark{}, odd}) bases.push_back(WrittenAttributes(lm));
  // The fourth base puts a plus sign before the latitude's value.
  bases.push_back(std::string(bases[0]).replace(bases[0].find("lat=\""), 5, "lat=\"+"));

  std::vector<std::string> lines;
  for (const std::string& b : bases) {
    lines.push_back(b);
    lines.push_back(b + " ");
    lines.push_back(b + " extra=\"1\"");
    // This replaces the first name with upper case. It works because every base begins with "lat".
    lines.push_back("LAT" + b.substr(3));
    lines.push_back(" " + b);
    lines.push_back("x=\"1\" " + b);
    std::vector<size_t> starts;  // where each attribute starts
    // Attributes are separated by a quote followed by a blank, and a name starts two characters
    // after that quote. The sentinel b.size()+1 lets the last length be computed like the others.
    // For lat="1" long="2", the starts are 0 and 8 with the sentinel at 17, giving lat="1" and
    // long="2".
    for (size_t at = 0; at != std::string::npos; at = b.find("\" ", at + 1)) starts.push_back(at == 0 ? 0 : at + 2);
    starts.push_back(b.size() + 1);
    for (size_t k = 0; k + 1 < starts.size(); ++k) {
      const std::string attr = b.substr(starts[k], starts[k + 1] - starts[k] - 1);
      std::string without = b;
      // std::min stops the erase at the string's end for the last attribute, which has no trailing
      // blank.
      without.erase(starts[k], std::min(attr.size() + 1, without.size() - starts[k]));
      lines.push_back(without);                  // one attribute missing
      lines.push_back(without + " " + attr);     // one moved to the end
      lines.push_back(b + " " + attr);           // one twice
      std::string spaced = b;
      spaced.insert(starts[k] + attr.find('='), " ");
      lines.push_back(spaced);                   // a blank before "="
      std::string unquoted = b;
      // Erases the character after "=", which is the opening quote.
      unquoted.erase(starts[k] + attr.find('=') + 1, 1);
      lines.push_back(unquoted);                 // a value without its opening quote
    }
    // Adds a prefix at every third length, starting with the empty line.
    for (size_t cut = 0; cut < b.size(); cut += 3) lines.push_back(b.substr(0, cut));  // damaged lines
  }
  for (const std::string& line : lines) {
    const TLandMark fast = LandMarkFromAttributes(line);
    const TLandMark scanned = LandMarkFromScannedAttributes(line);
    EXPECT_EQ(fast, scanned) << line;
    // The sign bit is compared separately because -0.0 == 0.0 compares equal.
    EXPECT_EQ(std::signbit(fast.Latitude), std::signbit(scanned.Latitude)) << line;
  }
}

// The values the writer writes convert at once; every value converts as
// the general scanners convert it.
TEST(LandMarkAttributes, ValuesConvertAsTheScannersConvertThem) {
  for (const char* v : {"47.074999999999996", "-12.5", "0", "-0", "1e5", "1.5e-05", "1.5E+05", "+3", " 3", "3.",
                        ".5", "-.5", "1,5", "1e400", "1e-400", "1e4201", "1.5e", "1.5e+", "12abc", "", "-", "1e0005",
                        "179769313486231570000000000000000000000000000000000000000000000000000000000000000000000000000000"
                        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                        "00000000000000000000000000000000000000000000000000000000000000000000000000000000"}) {
    int32_t pos = 1;
    // Each text is compared with ScanReal from position 1, and so is its sign, so -0 must stay
    // negative.
    const double expected = ScanReal(v, true, 3, pos);
    const double got = LandMarkFromAttributes(std::string("lat=\"") + v + "\"").Latitude;
    EXPECT_EQ(got, expected) << v;
    EXPECT_EQ(std::signbit(got), std::signbit(expected)) << v;
  }
  for (const char* v : {"00ABCDEF", "00abcdef", "FFFFFFFF", "0x1F", "$1F", " 1F", "1234567G", "123456789", "1F", ""}) {
    int32_t pos = 1;
    // A colour value must read exactly as ScanHex reads it from position 1.
    EXPECT_EQ(LandMarkFromAttributes(std::string("colorfg=\"") + v + "\"").SymbolProps.FGColor,
              Zop_math1::ScanHex(v, pos))
        << v;
  }
  for (const char* v : {"20230315120017", "00010101000000", "99991231235959", "20231315120017", "20230230120000",
                        "20230315126017", "2023031512001", "20230315120017x", "2023-03-15", " 20230315120017", ""}) {
    int32_t pos = 1;
    // A date must read exactly as ScanDateTime reads it with the same pattern and language 0,
    // including invalid and partial dates.
    EXPECT_EQ(LandMarkFromAttributes(std::string("date=\"") + v + "\"").Time,
              Zop_math1::ScanDateTime(v, "yyyymmddHHMMSS", static_cast<Zop_zopbase::TLanguage>(0), pos))
        << v;
  }
  for (const char* v : {"0", "-0", "123456789", "-123456789", "1234567890", "-2147483648", "-2147483649",
                        "99999999999", "+5", " 5", "5x", "", "-", "--5", "000000001", "0000000001"}) {
    int32_t pos = 1;
    // ScanInt32Value must equal the 64-bit scan clamped to the int32 range. For example,
    // "-2147483649" gives -2147483648 and "99999999999" gives 2147483647.
    EXPECT_EQ(ScanInt32Value(v), std::clamp<int64_t>(ScanInteger64(v, pos), std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()))
        << v;
  }
  for (const char* v : {"plain", "a &amp; b", "&#x41;&#66;", "bare & sign", "\xC3\x9F"}) {
    // A caption must decode exactly as DecodeAttributeText decodes it, including a bare ampersand.
    EXPECT_EQ(LandMarkFromAttributes(std::string("captext=\"") + v + "\"").Caption.Text.Str(), DecodeAttributeText(v))
        << v;
  }
}

// The line as the general formatters write it, value by value: the writer
// must give the same bytes.
static std::string LineByGeneralFormatters(const TLandMark& lm) {
  const auto real = [](double v) {
    char buf[64];
    // Formats with 17 significant digits in general notation. The returned pointer marks the end
    // of the written characters.
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17).ptr);
  };
  const TSymbolProperties& s = lm.SymbolProps;
  const TLMTextProperties& c = lm.Caption;
  std::string styles;
  // Digit i is '1' when the style with ordinal i is present, for four styles in all.
  for (int i = 0; i < 4; ++i) styles += c.FontStyles.Contains(static_cast<Zop_platform::TFontStyle>(i)) ? '1' : '0';
  // Kinds beyond the name table are written with the cross's name.
  const size_t kind = s.Kind < LMTypeNames.size() ? static_cast<size_t>(s.Kind) : static_cast<size_t>(lmCross);
  // The attribute order here is the exact order the writer must produce.
  const std::vector<std::pair<const char*, std::string>> attrs = {
      {"lat", real(lm.Latitude)}, {"long", real(lm.Longitude)}, {"alti", real(lm.Altitude)},
      {"class", std::to_string(lm.ClassFlag)}, {"usertag", std::to_string(lm.Tag)},
      {"element", std::string(LMTypeNames[kind])}, {"colorfg", Zop_math1::Hex(s.FGColor, 8)},
      {"colorbg", Zop_math1::Hex(s.BGColor, 8)}, {"size", std::to_string(s.Size)},
      {"transp", BoolToKeyword(s.Transparent, 0)}, {"dir", std::to_string(s.Direction)},
      {"leng", std::to_string(s.Length)}, {"id", EncodeAttributeText(lm.Identifier.Str())},
      {"date", Zop_math1::FormatDateTime("yyyymmddHHMMSS", lm.Time)}, {"captext", EncodeAttributeText(c.Text.Str())},
      {"capsize", std::to_string(c.Size)}, {"capfnm", EncodeAttributeText(c.FontName)},
      {"capfgcol", Zop_math1::Hex(c.FGColor, 8)}, {"capbgcol", Zop_math1::Hex(c.BGColor, 8)},
      {"captransp", BoolToKeyword(c.Transparent, 0)}, {"capdir", std::to_string(c.Direction)},
      {"capdx", std::to_string(c.dx)}, {"capdy", std::to_string(c.dy)},
      {"caphal", std::to_string(static_cast<int>(c.HAlignment))},
      {"capval", std::to_string(static_cast<int>(c.VAlignment))}, {"capfst", styles}};
  std::string line = "<landmark";
  // Each attribute is preceded by one blank and its value is enclosed in double quotes.
  for (const auto& [name, value] : attrs) line.append(" ").append(name).append("=\"").append(value).append("\"");
  return line + "/>";
}

TEST(LandMarkAttributes, WriterGivesTheBytesOfTheGeneralFormatters) {
  std::vector<TLandMark> cases = {TLandMark{}, FullLandMark(0), FullLandMark(7)};
  std::string every;
  for (int c = 1; c < 256; ++c) every += static_cast<char>(c);
  // Reals and times are paired by index, covering negative zero, subnormals, infinity, NaN and
  // times at and beyond the usual date range.
  const double reals[] = {-0.0, 1e-300, 5e-324, -1.7976931348623157e308, 1e21, 123456789012345678.0,
                          std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  const double times[] = {-693593.0, -693594.5, 2958465.99999, 2958466.0, 0.99999999, -1.5, 45000.5 + 0.4999 / 86400.0,
                          std::numeric_limits<double>::quiet_NaN()};
  for (size_t i = 0; i < std::size(reals); ++i) {
    TLandMark lm = FullLandMark(static_cast<int>(i));
    lm.Latitude = lm.Longitude = lm.Altitude = reals[i];
    lm.Time = times[i];
    // Even indices use the int32 maximum and odd indices the minimum.
    lm.Tag = i % 2 ? -2147483647 - 1 : 2147483647;
    lm.SymbolProps.Kind = static_cast<TLandMarkElement>(200 + i);  // outside the names: a cross
    // FontName takes a 64-byte window of the bytes 1 to 255 at offset i*32. At i = 7 the window
    // starts at offset 224 and substr clips it to the last 31 bytes.
    lm.Caption.FontName = every.substr(i * 32, 64);
    lm.Caption.Text = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \x7F\x1F";
    // i % 3 cycles through the first three alignment ordinals.
    lm.Caption.HAlignment = static_cast<Zop_platform::TAlignment>(i % 3);
    cases.push_back(lm);
  }
  // The writer's line must match the general formatters byte for byte.
  for (const TLandMark& lm : cases) EXPECT_EQ(LandMarkLine(lm), LineByGeneralFormatters(lm));
}
