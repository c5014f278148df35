/*
 * Tests the tag reader for XML-like calibration, landmark and symbol files, run on the same bytes
 * through a memory stream and through a text file on disk, and the line writer for streams.
 * ReadNextTagInStream and ReadNextTagInTextFile return the zero-based index in a name list of the
 * next tag whose name is listed, together with its attributes and the text after it. Names not in
 * the list are skipped, and at end of input the readers return the highest index. The helpers
 * collect tags until that end index, so each file is compared as a whole list.
 */
#include "support/streams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/streams.h"
#include "platform/io/textfile.h"
#include "tests/common/tempdir.h"

using Zop_streams::ReadNextTagInStream;
using Zop_streams::ReadNextTagInTextFile;
using Zop_streams::WriteLnStream;

namespace {

// The index of a name is the value returned for its tag, so "geomap" is 0 and "/geomap" is 1; the
// last entry, index 15, serves as the end mark.
constexpr std::string_view kTags[] = {"geomap",   "/geomap",     "calline",     "corners",  "resolution",
                                      "gmlandmarks", "/gmlandmarks", "landmark", "calquads", "lmsymbols",
                                      "/lmsymbols", "symbol",      "utmzone",     "utmsouth", "ellipsoid",
                                      "invalidtag"};
constexpr int32_t kHigh = 15;

struct Tag {
  int32_t ix;
  std::string attributes;
  std::string content;
  bool operator==(const Tag&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Tag& t) {
  return os << t.ix << " [" << t.attributes << "] [" << t.content << "]";
}

std::vector<Tag> AllTagsOfStream(const std::string& bytes) {
  Zop_platform::TMemoryStream m;
  m.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
  m.SetPosition(0);
  std::vector<Tag> tags;
  // The guard stops after 1000 tags in case the reader never reports the end index.
  for (int guard = 0; guard < 1000; ++guard) {
    Tag t;
    t.ix = ReadNextTagInStream(m, kTags, kHigh, t.attributes, t.content);
    if (t.ix == kHigh) break;
    tags.push_back(t);
  }
  return tags;
}

// The same through a text file on disk.
std::vector<Tag> AllTagsOfTextFile(const std::string& bytes) {
  const zop_test::TempDir dir;
  const std::string name = dir.File("tags.xml");
  if (std::FILE* f = std::fopen(name.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  Zop_platform::TTextFile file;
  file.Reset(name);
  std::vector<Tag> tags;
  for (int guard = 0; guard < 1000; ++guard) {
    Tag t;
    t.ix = ReadNextTagInTextFile(file, kTags, kHigh, t.attributes, t.content);
    if (t.ix == kHigh) break;
    tags.push_back(t);
  }
  file.Close();
  std::filesystem::remove(name);
  return tags;
}

const char kCalibrationFile[] =
    "<?xml version=\"1.0\"?>\r\n"
    "\r\n"
    "<!-- DEreVuv Calibration / Zop Component Suite -->\r\n"
    "<geomap sig=\"ZURIDudid\" vers=\"1.0\" id=\"A\" model=\"utm\" map=\"x.bmp\" caption=\"Wien\">\r\n"
    "<corners>\r\n"
    "[48.50000,16.00000] [48.50000,17.00000] [48.00000,17.00000] [48.00000,16.00000] \r\n"
    "</corners>\r\n"
    "<resolution>1000.500</resolution>\r\n"
    "<utmzone>33</utmzone>\r\n"
    "<utmsouth>FALSE</utmsouth>\r\n"
    "<ellipsoid>WGS84</ellipsoid>\r\n"
    "<calline type=\"parallel\" value=\"48.5\" npoints=\"3\">\r\n"
    "[10,20] [30,40] [50,60] \r\n"
    "</calline>\r\n"
    "<calquads npoints=\"2\">\r\n"
    "[48.00000,16.00000,10,20] [47.00000,17.00000,500,400] \r\n"
    "</calquads>\r\n"
    "</geomap>\r\n";

// "/corners" and the other closing tags are not in the list and are skipped, while "/geomap" is,
// giving 1; content is the text up to the next "<" with its line breaks dropped.
const std::vector<Tag> kCalibrationTags = {
    {0, "sig=\"ZURIDudid\" vers=\"1.0\" id=\"A\" model=\"utm\" map=\"x.bmp\" caption=\"Wien\"", ""},
    {3, "", "[48.50000,16.00000] [48.50000,17.00000] [48.00000,17.00000] [48.00000,16.00000] "},
    {4, "", "1000.500"},
    {12, "", "33"},
    {13, "", "FALSE"},
    {14, "", "WGS84"},
    {2, "type=\"parallel\" value=\"48.5\" npoints=\"3\"", "[10,20] [30,40] [50,60] "},
    {8, "npoints=\"2\"", "[48.00000,16.00000,10,20] [47.00000,17.00000,500,400] "},
    {1, "", ""},
};

}  // namespace

TEST(TagReader, CalibrationFileFromStreamAndTextFile) {
  EXPECT_EQ(AllTagsOfStream(kCalibrationFile), kCalibrationTags);
  EXPECT_EQ(AllTagsOfTextFile(kCalibrationFile), kCalibrationTags);
}

TEST(TagReader, LandmarkAndSymbolFiles) {
  const std::string file =
      "<?xml version=\"1.0\"?>\n\n"
      "<gmlandmarks sig=\"ZURIDudid\" vers=\"1.0\" id=\"marks\">\n"
      "<landmark lat=\"47,5\" long=\"16.25\" captext=\"a > b\" element=\"Spade\" />\n"
      "<LANDMARK lat=\"1\"/>\n"
      "</gmlandmarks>\n"
      "<lmsymbols sig=\"ZURIDudid\" vers=\"1.0\" id=\"s\">\n"
      "<symbol element=\"Plus\" name=\"Z\xFCrich\" category=\"3\" colorfg=\"000000FF\" />\n"
      "</lmsymbols>\n";
  // Tag names match without regard to case, so "LANDMARK" gives 7; a ">" inside quotes stays in
  // its value, and the byte outside ASCII in the symbol name is expected back as two bytes.
  const std::vector<Tag> expected = {
      {5, "sig=\"ZURIDudid\" vers=\"1.0\" id=\"marks\"", ""},
      {7, "lat=\"47,5\" long=\"16.25\" captext=\"a > b\" element=\"Spade\"", ""},
      {7, "lat=\"1\"", ""},
      {6, "", ""},
      {9, "sig=\"ZURIDudid\" vers=\"1.0\" id=\"s\"", ""},
      {11, "element=\"Plus\" name=\"Z\xC3\xBCrich\" category=\"3\" colorfg=\"000000FF\"", ""},
      {10, "", ""},
  };
  EXPECT_EQ(AllTagsOfStream(file), expected);
  EXPECT_EQ(AllTagsOfTextFile(file), expected);
}

TEST(TagReader, ToleratesCommentsStrayQuotesAndSplitTags) {
  const std::string file =
      "<!-- <landmark lat=\"9\"/> inside a comment -->"
      "<unknown>text</unknown>"
      "<landmark captext=\"5\" wide\" dir=\"3\" />   \r\n"  // stray quote: closed at the line end
      "<landmark\r\n   lat=\"2\"\tlong=\"3\"\r\n/>"
      "<utmzone>\r\n33\r\n</utmzone>"
      "<corners>[1,2] <!-- note --> [3,4]</corners>";
  // The commented-out landmark and the unknown tag are skipped; inside a tag, line breaks and tabs
  // become blanks, with leading and trailing ones dropped; the corners content ends at the
  // comment's "<".
  const std::vector<Tag> expected = {
      {7, "captext=\"5\" wide\" dir=\"3\"", "   "},
      {7, "lat=\"2\" long=\"3\"", ""},
      {12, "", "33"},
      {3, "", "[1,2] "},
  };
  EXPECT_EQ(AllTagsOfStream(file), expected);
  EXPECT_EQ(AllTagsOfTextFile(file), expected);
}

TEST(TagReader, AQuotedGreaterThanSignStaysInItsValueWhereverTheBlocksEnd) {
  // Tags that end in the block they start in, and tags cut by the end of a
  // stream's 4096-byte block before, at and after the quoted ">".
  for (const int fill : {1, 4070, 4080, 4083, 4084, 4090, 5000}) {
    // The 13-byte opening "<landmark a=\"" puts the ">" at byte offset 13 + fill, so 4083 places
    // it on the first byte of the second block.
    const std::string value = std::string(static_cast<size_t>(fill), 'x') + "> y";
    const std::string file = "<landmark a=\"" + value + "\" b=\"2\" />\r\n<landmark c=\"3\"/>";
    const std::vector<Tag> expected = {{7, "a=\"" + value + "\" b=\"2\"", ""}, {7, "c=\"3\"", ""}};
    EXPECT_EQ(AllTagsOfStream(file), expected) << fill;
    EXPECT_EQ(AllTagsOfTextFile(file), expected) << fill;
  }
}

TEST(TagReader, LineEndsAndNamesCutByTheEndOfABlock) {
  // The end of a stream's 4096-byte block at every byte of a tag whose line
  // ends and tab lie before the cut, after it, or on both sides.
  const std::string tag = "<landmark a=\"1\"\r\n\tb=\"2\"\tc=\"3\"/>";
  // The \r, \n and \t after a="1" each become one blank, hence three.
  const std::vector<Tag> expected = {{7, "a=\"1\"   b=\"2\" c=\"3\"", ""}, {7, "d=\"4\"", ""}};
  for (size_t cut = 0; cut <= tag.size(); ++cut) {
    // 4096 - cut filler bytes make the first block end cut bytes into the tag, for every cut from
    // just before its "<" to just after its "/>".
    const std::string file = std::string(4096 - cut, 'x') + tag + "\r\n<landmark d=\"4\"/>";
    EXPECT_EQ(AllTagsOfStream(file), expected) << cut;
    EXPECT_EQ(AllTagsOfTextFile(file), expected) << cut;
  }
}

TEST(TagReader, ContinuesAfterLinesReadToFindTheSection) {
  // Readers find their section header line by line, then read tags on.
  const zop_test::TempDir dir;
  const std::string name = dir.File("sections.xml");
  {
    Zop_platform::TTextFile out;
    out.Rewrite(name);
    out.WriteLn("<gmlandmarks sig=\"ZURIDudid\" vers=\"1.0\" id=\"one\">");
    out.WriteLn("<landmark lat=\"1\" />");
    out.WriteLn("</gmlandmarks>");
    out.WriteLn("<gmlandmarks sig=\"ZURIDudid\" vers=\"1.0\" id=\"two\">");
    out.WriteLn("<landmark lat=\"2\" captext=\"M\xC3\xBChle\" />");
    out.Close();
  }
  Zop_platform::TTextFile in;
  in.Reset(name);
  // ReadLn consumes lines up to and including the second section header, and the tag reader goes
  // on from the line after it.
  while (!in.Eof() && in.ReadLn().find("id=\"two\"") == std::string::npos) {
  }
  std::string a, c;
  EXPECT_EQ(ReadNextTagInTextFile(in, kTags, kHigh, a, c), 7);
  EXPECT_EQ(a, "lat=\"2\" captext=\"M\xC3\xBChle\"");
  // Only one landmark follows and no closing tag, so the next call reports the end index.
  EXPECT_EQ(ReadNextTagInTextFile(in, kTags, kHigh, a, c), kHigh);
  in.Close();
  std::filesystem::remove(name);
}

TEST(TagReader, EndOfInputGivesTheHighestIndexAgainAndAgain) {
  for (const char* text : {"", "no tags at all", "<landmark lat=\"1\"", "<!-- open comment <landmark/>"}) {
    Zop_platform::TMemoryStream m;
    m.Write(text, static_cast<int64_t>(std::char_traits<char>::length(text)));
    m.SetPosition(0);
    std::string a = "x", c = "y";
    // An unfinished tag or an open comment counts as end of input, and both outputs are cleared
    // even though they held text.
    EXPECT_EQ(ReadNextTagInStream(m, kTags, kHigh, a, c), kHigh) << text;
    EXPECT_EQ(a, "");
    EXPECT_EQ(c, "");
    EXPECT_EQ(ReadNextTagInStream(m, kTags, kHigh, a, c), kHigh) << text;
  }
}

TEST(TagReader, StreamIsLeftBeforeTheNextTag) {
  Zop_platform::TMemoryStream m;
  const std::string text = "<resolution>12.5</resolution>\r\n<geomap a=\"1\">";
  m.Write(text.data(), static_cast<int64_t>(text.size()));
  m.SetPosition(0);
  std::string a, c;
  EXPECT_EQ(ReadNextTagInStream(m, kTags, kHigh, a, c), 4);
  EXPECT_EQ(c, "12.5");
  // Position is zero-based: "<resolution>" takes 12 bytes and "12.5" takes 4, so the reader stops
  // on byte 16 without consuming the "<" there.
  EXPECT_EQ(m.Position(), 16);  // on the "<" of "</resolution>"
}

TEST(TagReader, OtherListTypes) {
  const std::string names[] = {"corners", "end"};
  const char* const cnames[] = {"corners", "end"};
  Zop_platform::TMemoryStream m;
  const std::string text = "<Corners>[1,2]</Corners>";
  m.Write(text.data(), static_cast<int64_t>(text.size()));
  std::string a, c;
  m.SetPosition(0);
  // With a two-entry list, highest index 1 marks the end, and "Corners" matches entry 0 regardless
  // of case.
  EXPECT_EQ(ReadNextTagInStream(m, names, 1, a, c), 0);
  EXPECT_EQ(c, "[1,2]");
  m.SetPosition(0);
  EXPECT_EQ(ReadNextTagInStream(m, cnames, 1, a, c), 0);
  // The stream was not rewound, so only the closing tag remains; it is not in the list, and end
  // index 1 comes back.
  EXPECT_EQ(ReadNextTagInStream(m, cnames, 1, a, c), 1);  // end of input
}

TEST(WriteLnStream, AppendsCrLfAndWritesWindows1252) {
  Zop_platform::TMemoryStream m;
  WriteLnStream(m, "<geomap>");
  WriteLnStream(m, "");
  WriteLnStream(m, "Z\xC3\xBCrich \xE2\x82\xAC \xE4\xB8\x80");
  const std::string bytes(reinterpret_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
  // Each line gets CR LF, an empty line is just CR LF, and characters are written as single bytes,
  // with one that has no single-byte form written as "?".
  EXPECT_EQ(bytes, "<geomap>\r\n\r\nZ\xFCrich \x80 ?\r\n");
}
