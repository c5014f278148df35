// Texts in the root element of calibration files (identifier, map name,
// caption): any text reads back whole through every writer and reader, and
// a text without a character that needs a reference is written as it is.
#include <gtest/gtest.h>

#include <string>

#include "geomap/calibration/calfile.h"
#include "platform/io/streams.h"
#include "tests/common/tempdir.h"

using namespace Zop_geomap;
using zop_test::ReadBytes;
using zop_test::TempDir;

namespace {

// The three texts of one case: the identifier goes to each writer and reader as a separate
// argument, while the map name and caption travel inside the calibration data.
struct TTexts {
  std::string Id, Map, Caption;
};

// The identifier in the TTexts is not stored here, because the writers take it as a parameter.
// CalQuads is filled from index 1, so NumCalQuads = 1 names exactly this one entry, and reading it
// back as 1 shows the reader went past the root line.
TCalibData WithTexts(const TTexts& t) {
  TCalibData d;
  d.MapFName = t.Map;
  d.Caption = t.Caption;
  d.Resolution = 2.5;
  d.NumCalQuads = 1;
  d.CalQuads[1] = {48.0, 16.0, 10, 20};
  return d;
}

// Copies Size() bytes starting at Memory() into a string, so the same RootLine check serves both
// files and streams.
std::string StreamText(Zop_platform::TMemoryStream& s) {
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

// The root line of a file text.
std::string RootLine(const std::string& text) {
  // Returns the text from "<geomap " up to, but not including, the next CR LF. If no CR LF
  // follows, find gives npos and substr takes the rest of the text; if there is no root element,
  // the result is an empty string.
  const size_t at = text.find("<geomap ");
  return at == std::string::npos ? std::string() : text.substr(at, text.find("\r\n", at) - at);
}

// Only the map name and caption are compared. The identifier is checked by the readers finding the
// root element when they are asked for t.Id.
void ExpectTexts(const TCalibData& read, const TTexts& t) {
  EXPECT_EQ(read.MapFName, t.Map);
  EXPECT_EQ(read.Caption, t.Caption);
  EXPECT_EQ(read.NumCalQuads, 1) << "the elements after the root line are read too";
}

// Each row puts characters that need references into all three texts: quotes, ampersands, angle
// brackets, tabs, line breaks, and text that already looks like a reference, with UTF-8 bytes
// alongside.
const TTexts kSpecial[] = {
    {"a\"b", "maps/\"old\" sheet.bmp", "Say \"cheese\""},
    {"R&D", "Tom & Jerry.png", "fish & chips"},
    {"<id>", "a<b>c.jpg", "<geomap sig=\"ZURIDudid\" id=\"x\">"},
    {"tab\there", "line\r\nbreak.bmp", "two\nlines"},
    {"&amp;", "&#34;.bmp", "&quot; is a quote, &lt; a less-than sign"},  // references as plain text
    {"'single'", "caf\xC3\xA9 \xE2\x80\x93 map.bmp", "Gro\xC3\x9Fglockner \"3798 m\" & <Pasterze>"},
};

}  // namespace

TEST(CalFileTexts, AnyTextReadsBackWholeThroughEveryWriterAndReader) {
  for (const TTexts& t : kSpecial) {
    SCOPED_TRACE(t.Caption);
    const TCalibData written = WithTexts(t);
    // A fresh temporary directory for each row, so no row reads back a file left by an earlier
    // one.
    TempDir dir;
    const std::string file = dir.File("cal.xml");
    SaveCalDataToXMLFile(file, t.Id, written, cmEquiRect);
    // RootLine stops at the first CR LF, so a raw tab, a lone CR or a lone LF still found in the
    // line means some text was written without a reference.
    EXPECT_EQ(RootLine(ReadBytes(file)).find_first_of("\r\n\t"), std::string::npos) << "one line";

    TCalFileContent content;
    ASSERT_TRUE(LoadCalDataFromXMLFile(file, t.Id, "Map1", content)) << "found by its identifier";
    EXPECT_EQ(content.Model, cmEquiRect);
    ExpectTexts(content.Data, t);

    TCalibData parsed;
    TCalibModel model = cmUndefined;
    // A second reading path over the same file. The model starts at cmUndefined, so the equality
    // check below shows the parser really set it.
    ASSERT_TRUE(ParseCalibData(file, t.Id, parsed, model));
    EXPECT_EQ(model, cmEquiRect);
    ExpectTexts(parsed, t);

    Zop_platform::TMemoryStream s;
    WriteCalDataToStream(s, t.Id, written, cmEquiRect);
    // Rewinding is needed because writing leaves the position at the end of the stream.
    s.SetPosition(0);
    TCalFileContent fromStream;
    ASSERT_TRUE(ReadCalDataFromStream(s, t.Id, "Map1", fromStream));
    ExpectTexts(fromStream.Data, t);
  }
}

TEST(CalFileTexts, TheCharactersThatWouldEndAValueAreWrittenAsReferences) {
  TempDir dir;
  const std::string file = dir.File("cal.xml");
  // The identifier written is the argument "R&D", not the empty Id of the TTexts. The expected
  // line shows &, ", <, > and tab turned into &amp;, &quot;, &lt;, &gt; and &#9;.
  SaveCalDataToXMLFile(file, "R&D", WithTexts({"", "Tom & \"Jerry\".png", "<a>\tb"}), cmEquiRect);
  EXPECT_EQ(RootLine(ReadBytes(file)),
            "<geomap sig=\"ZURIDudid\" vers=\"1.0\" id=\"R&amp;D\" model=\"equirect\" "
            "map=\"Tom &amp; &quot;Jerry&quot;.png\" caption=\"&lt;a&gt;&#9;b\">");
}

// The whole text of such a file: CalFileWriter.WritesTheLineTableWithCrLf.
TEST(CalFileTexts, TextsWithoutSuchCharactersAreWrittenAsTheyAre) {
  // Blanks, apostrophes, "=", ";", "#", letters beyond ASCII: no reference.
  const TTexts plain[] = {
      {"ID", "Vienna.bmp", "Wien Zentrum"},
      {"peak's id", "maps/Karte 1.BMP", "a=b; #3 'quoted'"},
      {"", "", ""},
      {"Gro\xC3\x9F", "caf\xC3\xA9.jpg", "\xE2\x82\xAC 5"},
  };
  // Each row is written both to a file and to a memory stream, and both root lines must equal the
  // same expected string. The empty row gives id="", map="" and caption="".
  for (const TTexts& t : plain) {
    SCOPED_TRACE(t.Caption);
    TempDir dir;
    const std::string file = dir.File("cal.xml");
    SaveCalDataToXMLFile(file, t.Id, WithTexts(t), cmBiquadraticPn);
    Zop_platform::TMemoryStream s;
    WriteCalDataToStream(s, t.Id, WithTexts(t), cmBiquadraticPn);
    // The texts in the file's code page, as they were always written.
    const auto cp1252 = [](std::string text) {
      // Each of the three UTF-8 sequences the rows use is replaced by its single Windows-1252
      // byte. For example, "Gro\xC3\x9F" (five bytes) becomes "Gro\xDF" (four bytes). The search
      // restarts from the front after each replacement.
      for (const auto& [utf8, byte] : {std::pair<std::string, std::string>{"\xC3\x9F", "\xDF"},
                                       {"\xC3\xA9", "\xE9"},
                                       {"\xE2\x82\xAC", "\x80"}})
        for (size_t at = text.find(utf8); at != std::string::npos; at = text.find(utf8))
          text.replace(at, utf8.size(), byte);
      return text;
    };
    // The attribute order sig, vers, id, model, map, caption is part of what is expected.
    const std::string expected = "<geomap sig=\"ZURIDudid\" vers=\"1.0\" id=\"" + cp1252(t.Id) +
                                 "\" model=\"biquadraticpn\" map=\"" + cp1252(t.Map) + "\" caption=\"" +
                                 cp1252(t.Caption) + "\">";
    EXPECT_EQ(RootLine(ReadBytes(file)), expected);
    EXPECT_EQ(RootLine(StreamText(s)), expected);
  }
}
