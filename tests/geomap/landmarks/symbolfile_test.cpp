// The symbol file: the text the writer produces, round trips through the
// repository, and what the reader makes of sections, identifiers, names
// and values it did not write.
#include "geomap/landmarks/symbolfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "geomap/landmarks/attrscan.h"
#include "geomap/landmarks/symbolrepository.h"
#include "platform/io/errors.h"
#include "platform/io/textfile.h"
#include "tests/common/tempdir.h"

using namespace Zop_geomap;
using zop_test::ReadBytes;
using zop_test::TempDir;
using zop_test::WriteBytes;

namespace {

// Every property except the kind differs from DefaultSymbolRecord (size 6 against 8, both colours,
// transparent, direction -45 against 90, length 30 against 40), so a written line or a round trip
// shows that each field came from the symbol and not from the default.
TSymbol MakeSymbol(TLandMarkElement kind, const std::string& name, int32_t category) {
  TSymbol s;
  s.Properties = TSymbolProperties{kind, 6, 0xFF8000, 0x00FFFF, true, -45, 30};
  s.Name = name;
  s.Category = category;
  return s;
}

// A symbol file of the given body lines (CR LF ends), as another writer
// might have made it.
std::string FileText(const std::vector<std::string>& lines) {
  std::string text;
  // Every line ends in CR LF, the last one included; an empty list gives an empty text.
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// Empty attributes still give a well-formed tag, "<symbol  />", which the growth test relies on
// only for its category.
std::string SymbolLine(const std::string& attributes) { return "<symbol " + attributes + " />"; }

// The expected text fixes the byte layout: declaration, blank line, comment, the header carrying
// signature, version and the id passed to StoreOnFile, then one line per entry in index order with
// attributes in a fixed order, colours as eight uppercase hex digits, booleans as TRUE or FALSE,
// and quotes, ampersand and angle brackets in the name written as entities.
TEST(SymbolFile, WritesTheDocumentedText) {
  TempDir dir;
  TSymbolRepository r(nullptr);
  // Indices are 1-based, so the count must be set before SetValues(1) and SetValues(2) take
  // effect.
  r.SetNumEntries(2);
  TSymbol summit = DefaultSymbolRecord();
  summit.Name = "Summit";
  summit.Category = 2;
  r.SetValues(1, summit);
  r.SetValues(2, MakeSymbol(lmUserDef, "Hut \"Alpina\" & <bar>", -3));
  r.StoreOnFile(dir.File("palette.xml"), "Palette");
  EXPECT_EQ(ReadBytes(dir.File("palette.xml")),
            "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
            "\r\n"
            "<!-- DEreVuv Landmark Repository / Zop Component Suite -->\r\n"
            "<lmsymbols sig=\"ZURIDudid\" vers=\"1.0\" id=\"Palette\">\r\n"
            "<symbol element=\"Cross\" name=\"Summit\" category=\"2\" colorfg=\"00000000\" colorbg=\"000000FF\" "
            "size=\"8\" transp=\"FALSE\" dir=\"90\" leng=\"40\" />\r\n"
            "<symbol element=\"User-Defined\" name=\"Hut &quot;Alpina&quot; &amp; &lt;bar&gt;\" category=\"-3\" "
            "colorfg=\"00FF8000\" colorbg=\"0000FFFF\" size=\"6\" transp=\"TRUE\" dir=\"-45\" leng=\"30\" />\r\n"
            "</lmsymbols>\r\n");
}

TEST(SymbolFile, StoredTablesReadBackEqual) {
  TempDir dir;
  TSymbolRepository r(nullptr);
  const std::vector<TSymbol> symbols = {
      MakeSymbol(lmPlus, "Plus sign", 1),
      MakeSymbol(lmUserDef, "A name of exactly forty-three characters ..", 2),
      MakeSymbol(lmSpade, "Quote \" and line\r\nend\tand Zürich", -7),
  };
  // 43 characters is the most a name keeps on reading, so this entry checks that the longest name
  // comes back whole.
  ASSERT_EQ(symbols[1].Name.Len(), 43);
  r.SetNumEntries(3);
  for (int32_t ix = 1; ix <= 3; ++ix) r.SetValues(ix, symbols[static_cast<size_t>(ix) - 1]);
  r.StoreOnFile(dir.File("Palette.XML"), "Alpine Set");
  // Ids match regardless of case and of surrounding spaces; the empty id takes the first section
  // of the file.
  for (const char* id : {"Alpine Set", "ALPINE SET", "alpine set", "  Alpine Set ", ""}) {
    TSymbolRepository back(nullptr);
    ASSERT_TRUE(back.LoadFromFile(dir.File("Palette.XML"), id)) << id;
    ASSERT_EQ(back.NumEntries(), 3) << id;
    // Loading three entries still leaves room for 1000, the smallest capacity the growth test
    // shows after a load.
    EXPECT_EQ(back.Capacity(), 1000);
    for (int32_t ix = 1; ix <= 3; ++ix) EXPECT_EQ(back.GetValues(ix), symbols[static_cast<size_t>(ix) - 1]) << ix;
  }
}

TEST(SymbolFile, FileNamesAreOpenedAsGiven) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path() / "Maps");
  TSymbolRepository r(nullptr);
  r.SetNumEntries(1);
  r.StoreOnFile(dir.File("Maps/Wien.xml"), "");
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Maps" / "Wien.xml"));
  EXPECT_TRUE(r.LoadFromFile(dir.File("Maps/Wien.xml"), ""));
  // The path is used as spelled, so the lower-case spelling of the stored file fails to load here.
  EXPECT_FALSE(r.LoadFromFile(dir.File("maps/wien.xml"), ""));
}

TEST(SymbolFile, MissingSectionsAndFilesKeepTheTable) {
  TempDir dir;
  // Section A carries the signature; section B has a header without it and one symbol.
  WriteBytes(dir.File("s.xml"), FileText({R"(<lmsymbols sig="ZURIDudid" vers="1.0" id="A">)",
                                          SymbolLine(R"(element="Plus" name="a")"), "</lmsymbols>",
                                          R"(<lmsymbols vers="1.0" id="B">)", SymbolLine(R"(name="unsigned")"),
                                          "</lmsymbols>"}));
  TSymbolRepository r(nullptr);
  r.SetNumEntries(1);
  r.SetValues(1, MakeSymbol(lmCircle, "kept", 4));
  // An id that no header carries fails to load.
  EXPECT_FALSE(r.LoadFromFile(dir.File("s.xml"), "C"));
  EXPECT_FALSE(r.LoadFromFile(dir.File("s.xml"), "B"));  // a header without the signature
  EXPECT_FALSE(r.LoadFromFile(dir.File("absent.xml"), ""));
  // Three failed loads leave both the count and the entry untouched, so a load only replaces the
  // table once a section is found.
  EXPECT_EQ(r.NumEntries(), 1);
  EXPECT_EQ(r.GetValues(1), MakeSymbol(lmCircle, "kept", 4));
}

TEST(SymbolFile, ReadingStopsAtTheSectionsEnd) {
  TempDir dir;
  // The declaration line before the first header is skipped; "Open" and "Last" have no version
  // attribute yet load, so only the signature is required of a header.
  WriteBytes(dir.File("s.xml"),
             FileText({"<?xml version=\"1.0\"?>", R"(<lmsymbols sig="ZURIDudid" vers="1.0" id="First">)",
                       SymbolLine(R"(element="Plus" name="one")"), SymbolLine(R"(element="Square" name="two")"),
                       "</lmsymbols>", R"(<lmsymbols sig="ZURIDudid" vers="1.0" id="Second">)",
                       SymbolLine(R"(element="Circle" name="three")"), "</lmsymbols>",
                       // A section that never closes ends at the next header.
                       R"(<lmsymbols sig="ZURIDudid" id="Open">)", SymbolLine(R"(name="four")"),
                       R"(<lmsymbols sig="ZURIDudid" id="Last">)", SymbolLine(R"(name="five")")}));
  struct Case {
    const char* id;
    std::vector<std::string> names;
  };
  // The empty id reads only the first section, not every section of the file.
  const Case cases[] = {{"first", {"one", "two"}}, {"", {"one", "two"}}, {"SECOND", {"three"}},
                        {"open", {"four"}},        {"Last", {"five"}}};
  for (const Case& c : cases) {
    TSymbolRepository r(nullptr);
    ASSERT_TRUE(r.LoadFromFile(dir.File("s.xml"), c.id)) << c.id;
    ASSERT_EQ(r.NumEntries(), static_cast<int32_t>(c.names.size())) << c.id;
    for (size_t k = 0; k < c.names.size(); ++k) EXPECT_EQ(r.GetValues(static_cast<int32_t>(k) + 1).Name.Str(), c.names[k]);
  }
}

TEST(SymbolFile, AttributeValuesAreCheckedOnReading) {
  struct Case {
    const char* attributes;
    TSymbolProperties properties;
    const char* name;
    int32_t category;
  };
  // Attribute and element names match regardless of case; an unknown element ("star") falls back
  // to the cross, and colours accept both "$FF" and "0x10" as hex. "untrue" reads as transparent
  // while "1" does not. A size of -4 becomes 0 while a length may be negative down to
  // -MaxSymbolExtent; "12abc" keeps its leading digits and " -90" its leading space. After a raw
  // quote ends the name, the rest of the tag yields no category.
  const Case cases[] = {
      // Missing values give 0, the empty name and the cross.
      {"", {lmCross, 0, 0, 0, false, 0, 0}, "", 0},
      {R"(element="arrowfrom" transp="untrue" colorfg="$FF" colorbg="0x10")",
       {lmArrowFrom, 0, 0xFF, 0x10, true, 0, 0}, "", 0},
      {R"(transp="1" element="star")", {lmCross, 0, 0, 0, false, 0, 0}, "", 0},
      // Sizes and lengths are held to what a screen can show; other
      // integers saturate instead of wrapping.
      {R"(size="2147483647" leng="-99999999999" dir="4294967296" category="-2147483649")",
       {lmCross, MaxSymbolExtent, 0, 0, false, 2147483647, -MaxSymbolExtent}, "", -2147483647 - 1},
      {R"(size="-4" leng="12abc" dir=" -90")", {lmCross, 0, 0, 0, false, -90, 12}, "", 0},
      // Names keep 43 characters.
      {R"(NAME="0123456789012345678901234567890123456789ABCDEFGH" CATEGORY="5")",
       {lmCross, 0, 0, 0, false, 0, 0}, "0123456789012345678901234567890123456789ABC", 5},
      // A raw double quote (not written by this library) ends the name.
      {R"(name="cut "here" category="1")", {lmCross, 0, 0, 0, false, 0, 0}, "cut ", 0},
  };
  for (const Case& c : cases) {
    // SymbolFromAttributes takes the attribute text of one tag, without the file around it.
    const TSymbol s = SymbolFromAttributes(c.attributes);
    EXPECT_EQ(s.Properties, c.properties) << c.attributes;
    EXPECT_EQ(s.Name.Str(), c.name) << c.attributes;
    EXPECT_EQ(s.Category, c.category) << c.attributes;
  }
}

TEST(SymbolFile, LargeTablesGrowTheStorageInSteps) {
  TempDir dir;
  struct Case {
    int32_t count, capacity;
  };
  // Capacity stays 1000 up to 1000 entries; 1001 entries give 2001 and 2500 give 3001.
  const Case cases[] = {{0, 1000}, {1000, 1000}, {1001, 2001}, {2500, 3001}};
  for (const Case& c : cases) {
    std::vector<std::string> lines = {R"(<lmsymbols sig="ZURIDudid" vers="1.0" id="big">)"};
    // Each line holds only a category equal to its position, so the last entry's category equals
    // the count.
    for (int32_t k = 1; k <= c.count; ++k) lines.push_back(SymbolLine("category=\"" + std::to_string(k) + "\""));
    lines.push_back("</lmsymbols>");
    WriteBytes(dir.File("big.xml"), FileText(lines));
    TSymbolRepository r(nullptr);
    ASSERT_TRUE(r.LoadFromFile(dir.File("big.xml"), "big"));
    EXPECT_EQ(r.NumEntries(), c.count);
    EXPECT_EQ(r.Capacity(), c.capacity) << c.count;
    // With 0 entries GetValues(0) is out of range and returns the default record, whose category 0
    // still equals the count.
    EXPECT_EQ(r.GetValues(c.count).Category, c.count);
  }
}

// The reader skips the map section, joins a symbol tag spread over two lines, ignores the landmark
// tag, and treats "</geomap>" as the end of the open section, so "after" is never read and one
// entry remains.
TEST(SymbolFile, SectionsAmongOtherSectionsOfAnOpenFile) {
  TempDir dir;
  // A calibration, a symbol table with a tag spread over two lines, and a
  // calibration end that also ends a section left open.
  WriteBytes(dir.File("mixed.xml"),
             FileText({R"(<geomap sig="ZURIDudid" vers="1.0" id="map">)", "<corners>", "[1,2] [3,4]", "</corners>",
                       "</geomap>", R"(<lmsymbols sig="ZURIDudid" vers="1.0" id="in">)",
                       R"(<symbol element="Circle")", R"(   name="spread" />)", "<landmark lat=\"1\" />",
                       "</geomap>", SymbolLine(R"(name="after")")}));
  Zop_platform::TTextFile file;
  file.Reset(dir.File("mixed.xml"));
  TSymbolRepository r(nullptr);
  // "IN" finds the section with id "in" in the file opened by Reset.
  ASSERT_TRUE(r.ReadFromOpenXMLFile(file, "IN"));
  ASSERT_EQ(r.NumEntries(), 1);
  EXPECT_EQ(r.GetValues(1).Properties.Kind, lmCircle);
  EXPECT_EQ(r.GetValues(1).Name.Str(), "spread");
}

TEST(SymbolFile, UnwritableFilesRaiseAndWrittenOnesAreReplaced) {
  TempDir dir;
  TSymbolRepository r(nullptr);
  // A path whose directory does not exist throws EInOutError instead of returning a status.
  EXPECT_THROW(r.StoreOnFile(dir.File("no/such/dir/s.xml"), "x"), Zop_platform::EInOutError);
  WriteBytes(dir.File("old.xml"), "old");
  r.SetNumEntries(1);
  // The one default entry gives the file content that replaces "old".
  r.StoreOnFile(dir.File("old.xml"), "x");
  EXPECT_NE(ReadBytes(dir.File("old.xml")), "old");
}

}  // namespace
