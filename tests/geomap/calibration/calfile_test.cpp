// Calibration files: the exact text of the writers, round trips for every
// model, the root-element search, and the readers' errors and capacities.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>

#include "geomap/calibration/calfile.h"
#include "geomap/calibration/calibration.h"
#include "geomap/calibration/geomaperror.h"
#include "platform/io/errors.h"
#include "platform/io/streams.h"
#include "platform/io/textfile.h"
#include "tests/common/tempdir.h"

using namespace Zop_geomap;
using zop_test::ReadBytes;
using zop_test::TempDir;
using zop_test::WriteBytes;

namespace {

// A calibration with every kind of content.
TCalibData SampleData() {
  // The reference calibration: later tests compare against it with == to prove that a reader left
  // it untouched; Resolution 1000.5 shows up in the written text as "1000.500".
  TCalibData d;
  d.MapFName = "Vienna.bmp";
  d.Caption = "Wien Zentrum";
  d.Corners = {TCoords{48.3, 16.2}, TCoords{48.1, 16.2}, TCoords{48.1, 16.5}, TCoords{48.3, 16.5}};
  d.Resolution = 1000.5;
  d.NumCalQuads = 2;
  d.CalQuads[1] = {48.0, 16.0, 10, 20};
  d.CalQuads[2] = {47.0, 17.0, 500, 400};
  return d;
}

// Always writes to cal.xml in `dir`, so a second call in the same test overwrites the first file;
// with `header` false the XML declaration is left out and the file begins with the empty line.
std::string WriteToFile(const TempDir& dir, const TCalibData& d, TCalibModel model, bool header = true) {
  const std::string name = dir.File("cal.xml");
  Zop_platform::TTextFile f;
  f.Rewrite(name);
  WriteRawCalDataToOpenXMLFile(f, header, "ID", d, model);
  f.Close();
  return name;
}

// Takes the whole content of the stream as bytes, whatever its current position.
std::string StreamText(Zop_platform::TMemoryStream& s) {
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

// Clear, write, then rewind: the readers start at the current position, so without SetPosition(0)
// they would see nothing. Returns the same stream so it can be passed inline.
Zop_platform::TMemoryStream& Load(Zop_platform::TMemoryStream& s, const std::string& text) {
  s.Clear();
  s.Write(text.data(), static_cast<int64_t>(text.size()));
  s.SetPosition(0);
  return s;
}

// Only the attributes vary between tests; callers append the body and, where they want one, the
// closing tag.
std::string Root(const std::string& attributes) {
  return "<geomap sig=\"ZURIDudid\" vers=\"1.0\" " + attributes + ">\r\n";
}

// Reads `text` with the control reader; the error message, if any, in `error`.
bool ControlRead(const std::string& text, TCalFileContent& content, std::string& error, const std::string& id = "") {
  // An EZOPGeoMapError is turned into a true return with its message, so a case can check both the
  // message and what was stored before the throw; false therefore only means no matching root
  // element. `error` is left untouched when nothing is thrown.
  Zop_platform::TMemoryStream s;
  try {
    return ReadCalDataFromStream(Load(s, text), id, "Map1", content);
  } catch (const EZOPGeoMapError& e) {
    error = e.what();
    return true;
  }
}

// The same wrapper for ParseCalibData; its messages carry the prefix "ParseCalibData: " where the
// control reader's name the component.
bool ParseRead(const std::string& text, TCalibData& data, TCalibModel& model, std::string& error,
               const std::string& id = "") {
  Zop_platform::TMemoryStream s;
  try {
    return ParseCalibData(Load(s, text), id, data, model);
  } catch (const EZOPGeoMapError& e) {
    error = e.what();
    return true;
  }
}

}  // namespace

// Fixes the exact bytes: quad coordinates with five decimals, resolution with three, graticule
// points as integers, a blank after every bracketed point before the CRLF, and the default
// ellipsoid written by name.
TEST(CalFileWriter, WritesTheLineTableWithCrLf) {
  TempDir dir;
  TCalibData d = SampleData();
  d.NumCalLines = 1;
  d.CalLines[1].LineType = gtlParallel;
  d.CalLines[1].LineValue = 48.25;
  d.CalLines[1].NumPoints = 2;
  d.CalLines[1].CalPoints[1] = {1, 2};
  d.CalLines[1].CalPoints[2] = {-3, 4};
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
      "\r\n"
      "<!-- DEreVuv Calibration / Zop Component Suite -->\r\n"
      "<geomap sig=\"ZURIDudid\" vers=\"1.0\" id=\"ID\" model=\"biquadraticpn\" map=\"Vienna.bmp\" "
      "caption=\"Wien Zentrum\">\r\n"
      "<corners>\r\n"
      "[48.30000,16.20000] [48.10000,16.20000] [48.10000,16.50000] [48.30000,16.50000] \r\n"
      "</corners>\r\n"
      "<resolution>1000.500</resolution>\r\n"
      "<ellipsoid>gelWGS84</ellipsoid>\r\n"
      "<calline type=\"parallel\" value=\"48.25\" npoints=\"2\">\r\n"
      "[1,2] [-3,4] \r\n"
      "</calline>\r\n"
      "<calquads npoints=\"2\">\r\n"
      "[48.00000,16.00000,10,20] [47.00000,17.00000,500,400] \r\n"
      "</calquads>\r\n"
      "</geomap>\r\n";
  EXPECT_EQ(ReadBytes(WriteToFile(dir, d, cmBiquadraticPn)), expected);
}

// Without the header the text starts with the empty line before the comment. Zone 60 is written
// together with the south flag; with zone -1 neither element appears. For this UTM output with
// default data, no resolution or calquads element is written.
TEST(CalFileWriter, OptionalLinesFollowTheirConditions) {
  TempDir dir;
  TCalibData d;
  d.UTMZone = 60;
  d.UTMSouth = true;
  d.Ellipsoid = Zop_geobasics::gelBess41;
  const std::string text = ReadBytes(WriteToFile(dir, d, cmUTM, false));
  EXPECT_EQ(text.rfind("\r\n<!--", 0), 0u) << "no header, the empty line first";
  EXPECT_NE(text.find("<utmzone>60</utmzone>\r\n<utmsouth>TRUE</utmsouth>\r\n<ellipsoid>gelBess41</ellipsoid>"),
            std::string::npos);
  EXPECT_EQ(text.find("<resolution>"), std::string::npos);
  EXPECT_EQ(text.find("<calquads"), std::string::npos);

  d.UTMZone = -1;
  const std::string noZone = ReadBytes(WriteToFile(dir, d, cmUTM));
  EXPECT_EQ(noZone.find("utmzone"), std::string::npos);
  EXPECT_EQ(noZone.find("utmsouth"), std::string::npos);
}

// The stream form always writes the declaration; default data gives "0.000" for the resolution and
// an empty line between the calquads tags when there are no points.
TEST(CalFileWriter, StreamFormWritesHeaderResolutionAndEmptyPoints) {
  TCalibData d;
  Zop_platform::TMemoryStream s;
  WriteCalDataToStream(s, "X", d, cmEquiRect);
  const std::string text = StreamText(s);
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n\r\n<!--", 0), 0u);
  EXPECT_NE(text.find("<resolution>0.000</resolution>"), std::string::npos);
  EXPECT_NE(text.find("<calquads npoints=\"0\">\r\n\r\n</calquads>\r\n</geomap>\r\n"), std::string::npos);
}

// Each multi-byte UTF-8 character of the caption becomes a single byte in the file, and loading
// converts it back to the same UTF-8 string.
TEST(CalFileWriter, TextIsWindows1252) {
  TempDir dir;
  TCalibData d;
  d.Caption = "Gm\xC3\xBCnd \xE2\x82\xAC";  // "Gmünd €" in UTF-8
  const std::string text = ReadBytes(WriteToFile(dir, d, cmEquiRect));
  EXPECT_NE(text.find("caption=\"Gm\xFCnd \x80\""), std::string::npos);
  TCalFileContent content;
  std::string error;
  ASSERT_TRUE(LoadCalDataFromXMLFile(dir.File("cal.xml"), "", "Map1", content));
  EXPECT_EQ(content.Data.Caption, d.Caption);
}

// The locale is saved, switched to German if one is installed, and restored before the checks, so
// a failing expectation cannot leave later tests in the German locale.
TEST(CalFileWriter, LineValueHasAFullStopInAnyLocale) {
  TempDir dir;
  const char* old = std::setlocale(LC_ALL, nullptr);
  const std::string saved = old ? old : "C";
  // Tries the Austrian locale only when the German one fails; `german` only affects the log line
  // at the end.
  const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "de_AT.UTF-8");
  TCalibData d;
  d.NumCalLines = 1;
  d.CalLines[1].LineValue = 16.123456789012345;
  d.Resolution = 2.5;
  const std::string text = ReadBytes(WriteToFile(dir, d, cmParabolicIp));
  std::setlocale(LC_ALL, saved.c_str());
  // 16.123456789012345 is written with 15 significant digits, giving 16.1234567890123, with a full
  // stop and not a comma.
  EXPECT_NE(text.find("value=\"16.1234567890123\""), std::string::npos) << text;
  EXPECT_NE(text.find("<resolution>2.500</resolution>"), std::string::npos);
  if (!german) GTEST_LOG_(INFO) << "no German locale installed; checked in the current locale only";
}

// ---- Round trips ------------------------------------------------------------

namespace {

// A calibration typical of `model`, with values that are not round.
TCalibData RoundTripData(TCalibModel model) {
  // Values carry more digits than the file keeps, so the round trips test the rounding. For
  // parabolicip, line k is a parallel for k ≤ 2 and a meridian after that, with 3 + k points. For
  // k = 1 that is 4 points, the first at (1·97 − 50, −13 + 1) = (47, −12). Every other model gets
  // 12 quads, in metres around 5.32e6 for UTM, in degrees otherwise.
  TCalibData d;
  d.MapFName = "maps/Karte 1.BMP";
  d.Caption = "Caption of " + std::string(CalibModelNames[model]);
  // Negative values and values just off whole numbers check the sign and the five-decimal rounding
  // of the corners.
  d.Corners = {TCoords{48.123456789, -16.987654321}, TCoords{47.5, -16.25}, TCoords{-47.000004, 17.000006},
               TCoords{48.1, 17.1}};
  d.Resolution = 12.34567;
  if (model == cmParabolicIp) {
    d.NumCalLines = 4;
    for (int32_t k = 1; k <= 4; ++k) {
      TCalibLine& l = d.CalLines[k];
      l.LineType = k <= 2 ? gtlParallel : gtlMeridian;
      l.LineValue = 10.0 / 3.0 * k - 7.123456789012345e-3;
      l.NumPoints = 3 + k;
      for (int32_t p = 1; p <= l.NumPoints; ++p) l.CalPoints[p] = {p * 97 - 50 * k, -p * 13 + k};
    }
  } else {
    d.NumCalQuads = 12;
    for (int32_t i = 1; i <= d.NumCalQuads; ++i) {
      TCalQuad& q = d.CalQuads[i];
      q.Latitude = model == cmUTM ? 5320000.0 + i * 1234.567891 : 47.0 + i / 7.0;
      q.Longitude = model == cmUTM ? 400000.0 - i * 987.654321 : -16.0 - i / 9.0;
      q.MapX = i * 83 % 1000;
      q.MapY = i * 61 % 800;
    }
  }
  if (model == cmUTM) {
    d.UTMZone = 33;
    d.UTMSouth = true;
    d.Ellipsoid = Zop_geobasics::gelInt24;
  }
  return d;
}

// The bounds follow the writer's decimals: for a corner near 48 with 5 decimals, within gives
// 0.5e-5 + 48e-15 ≈ 5e-6. Map pixels and graticule points are integers and must match exactly.
void ExpectWithinFileRounding(const TCalibData& read, const TCalibData& written) {
  // Half a unit of the last written decimal, and the representation error of
  // the decimal text (large for UTM metres).
  const auto within = [](double decimals, double v) { return 0.5 * std::pow(10.0, -decimals) + std::abs(v) * 1e-15; };
  EXPECT_EQ(read.MapFName, written.MapFName);
  EXPECT_EQ(read.Caption, written.Caption);
  for (size_t c = 0; c < 4; ++c) {
    EXPECT_NEAR(read.Corners[c].Latit, written.Corners[c].Latit, within(5, written.Corners[c].Latit));
    EXPECT_NEAR(read.Corners[c].Longit, written.Corners[c].Longit, within(5, written.Corners[c].Longit));
  }
  EXPECT_NEAR(read.Resolution, written.Resolution, within(3, written.Resolution));
  // ASSERT_EQ leaves the helper on a count mismatch, so the loops never compare entries that were
  // not read.
  ASSERT_EQ(read.NumCalLines, written.NumCalLines);
  for (int32_t k = 1; k <= written.NumCalLines; ++k) {
    const TCalibLine &a = read.CalLines[k], &b = written.CalLines[k];
    EXPECT_EQ(a.LineType, b.LineType);
    // Line values are written with 15 significant digits, so a relative bound of 1e-14 covers
    // their rounding.
    EXPECT_NEAR(a.LineValue, b.LineValue, std::abs(b.LineValue) * 1e-14);
    ASSERT_EQ(a.NumPoints, b.NumPoints);
    for (int32_t p = 1; p <= b.NumPoints; ++p) EXPECT_EQ(a.CalPoints[p], b.CalPoints[p]);
  }
  ASSERT_EQ(read.NumCalQuads, written.NumCalQuads);
  for (int32_t i = 1; i <= written.NumCalQuads; ++i) {
    EXPECT_NEAR(read.CalQuads[i].Latitude, written.CalQuads[i].Latitude, within(5, written.CalQuads[i].Latitude));
    EXPECT_NEAR(read.CalQuads[i].Longitude, written.CalQuads[i].Longitude, within(5, written.CalQuads[i].Longitude));
    EXPECT_EQ(read.CalQuads[i].MapX, written.CalQuads[i].MapX);
    EXPECT_EQ(read.CalQuads[i].MapY, written.CalQuads[i].MapY);
  }
  EXPECT_EQ(read.UTMZone, written.UTMZone);
  EXPECT_EQ(read.UTMSouth, written.UTMSouth);
  EXPECT_EQ(read.Ellipsoid, written.Ellipsoid);
}

class CalFileRoundTrip : public ::testing::TestWithParam<TCalibModel> {};

}  // namespace

// The file is written with id "ID" and read with "id" by the control reader and with "ID" by
// ParseCalibData, so both readers are checked on the same bytes and the control reader's match
// ignores case.
TEST_P(CalFileRoundTrip, FileControlReaderAndParseCalibData) {
  const TCalibModel model = GetParam();
  const TCalibData written = RoundTripData(model);
  TempDir dir;
  const std::string name = WriteToFile(dir, written, model);

  TCalFileContent content;
  ASSERT_TRUE(LoadCalDataFromXMLFile(name, "id", "Map1", content));
  EXPECT_TRUE(content.Found);
  EXPECT_EQ(content.Model, model);
  ExpectWithinFileRounding(content.Data, written);

  TCalibData parsed;
  TCalibModel parsedModel = cmUndefined;
  ASSERT_TRUE(ParseCalibData(name, "ID", parsed, parsedModel));
  EXPECT_EQ(parsedModel, model);
  ExpectWithinFileRounding(parsed, written);
}

// Written as "S" and read as "s", through memory only.
TEST_P(CalFileRoundTrip, Stream) {
  const TCalibModel model = GetParam();
  const TCalibData written = RoundTripData(model);
  Zop_platform::TMemoryStream s;
  WriteCalDataToStream(s, "S", written, model);
  s.SetPosition(0);
  TCalFileContent content;
  ASSERT_TRUE(ReadCalDataFromStream(s, "s", "Map1", content));
  EXPECT_EQ(content.Model, model);
  ExpectWithinFileRounding(content.Data, written);
}

// cmUndefined is included as well; the test names are taken from CalibModelNames indexed by the
// model, so each listed model needs a name that is valid as a test name.
INSTANTIATE_TEST_SUITE_P(AllModels, CalFileRoundTrip,
                         ::testing::Values(cmParabolicIp, cmBiquadraticPn, cmConicConformal, cmMillerCylindrical,
                                           cmEquiRect, cmUTM, cmUndefined),
                         [](const auto& info) { return std::string(CalibModelNames[info.param]); });

// Saved under "A", loaded under "a" and taken over into a fresh calibration of the same image
// size; the latitude computed at pixel (321, 123) must agree within 1e-4 despite the five-decimal
// rounding in the file.
TEST(CalFileTakeOver, SavedFileRefitsTheSameTransform) {
  TempDir dir;
  TMapCalibration calib;
  calib.SetMapImageSize(1000, 800);
  calib.CalibData() = RoundTripData(cmEquiRect);
  calib.SetCalibModel(cmEquiRect);
  SaveCalDataToXMLFile(dir.File("Saved.XML"), "A", calib.CalibData(), calib.CalibModel());

  TCalFileContent content;
  ASSERT_TRUE(LoadCalDataFromXMLFile(dir.File("Saved.XML"), "a", "Map1", content));
  TMapCalibration again;
  again.SetMapImageSize(1000, 800);
  TakeOverCalibration(again, content);
  bool v1 = false, v2 = false;
  EXPECT_NEAR(again.CalcLatitude(321, 123, v1), calib.CalcLatitude(321, 123, v2), 1e-4);
  EXPECT_TRUE(v1);
}

// ---- Root element -------------------------------------------------------------

TEST(CalFileRoot, IdentifierChoosesTheElementAndNoMatchChangesNothing) {
  // Two root elements in one text: "b" selects the second, ignoring case; "C" matches neither.
  const std::string text = Root("id=\"A\" model=\"equirect\" map=\"a.bmp\" caption=\"First\"") +
                           "<resolution>1</resolution>\r\n</geomap>\r\n" +
                           Root("id=\"B\" model=\"conicconformal\" map=\"b.bmp\" caption=\"Second\"") +
                           "<resolution>2</resolution>\r\n</geomap>\r\n";
  TCalFileContent content;
  std::string error;
  ASSERT_TRUE(ControlRead(text, content, error, "b"));
  EXPECT_EQ(content.Model, cmConicConformal);
  EXPECT_EQ(content.Data.Caption, "Second");
  EXPECT_EQ(content.Data.Resolution, 2.0);

  // After a failed search, everything stored by the earlier successful read must still be there.
  const TCalFileContent before = content;
  EXPECT_FALSE(ControlRead(text, content, error, "C"));
  EXPECT_EQ(content.Model, before.Model);
  EXPECT_EQ(content.Data, before.Data);
  EXPECT_EQ(content.MapFileName, before.MapFileName);

  TCalibData data = SampleData();
  TCalibModel model = cmMillerCylindrical;
  EXPECT_FALSE(ParseRead(text, data, model, error, "C"));
  EXPECT_EQ(data, SampleData());
  EXPECT_EQ(model, cmMillerCylindrical);
  // An empty identifier takes the first root element, and no error is raised.
  EXPECT_TRUE(ParseRead(text, data, model, error, ""));
  EXPECT_EQ(data.Caption, "First");
  EXPECT_EQ(error, "");
}

// The requested identifier is trimmed of blanks as the file's is.
TEST(CalFileRoot, RequestedIdentifierIsTrimmedAsTheFilesIs) {
  // The second element's id has blanks around it; each of the requested forms, with blanks and in
  // either case, must find it in both readers.
  const std::string text = Root("id=\"A\" caption=\"First\"") + "</geomap>\r\n" +
                           Root("id=\" B \" caption=\"Second\"") + "</geomap>\r\n";
  for (const char* id : {"b", "  B ", " b"}) {
    TCalFileContent content;
    std::string error;
    ASSERT_TRUE(ControlRead(text, content, error, id)) << id;
    EXPECT_EQ(content.Data.Caption, "Second") << id;
    TCalibData data;
    TCalibModel model = cmUndefined;
    ASSERT_TRUE(ParseRead(text, data, model, error, id)) << id;
    EXPECT_EQ(data.Caption, "Second") << id;
  }
}

// The readers differ only when the model attribute is missing: the control reader gives
// cmUndefined and ParseCalibData cmBiquadraticPn. An unknown model name gives cmUndefined in both.
TEST(CalFileRoot, ModelAttribute) {
  struct Case {
    const char* attributes;
    TCalibModel control, parse;
  };
  const Case cases[] = {
      {"model=\"parabolicip\"", cmParabolicIp, cmParabolicIp},
      {"model=\"UTM\"", cmUTM, cmUTM},
      {"", cmUndefined, cmBiquadraticPn},
      {"model=\"mercator\"", cmUndefined, cmUndefined},
  };
  for (const Case& c : cases) {
    const std::string text = Root(std::string("id=\"x\" ") + c.attributes) + "</geomap>\r\n";
    TCalFileContent content;
    TCalibData data;
    // The model starts as cmEquiRect so that a reader which left it unchanged would be noticed.
    TCalibModel model = cmEquiRect;
    std::string error;
    EXPECT_TRUE(ControlRead(text, content, error));
    EXPECT_EQ(content.Model, c.control) << c.attributes;
    EXPECT_TRUE(ParseRead(text, data, model, error));
    EXPECT_EQ(model, c.parse) << c.attributes;
  }
}

// Attribute names are matched whatever their case (ID, MAP), while the values keep theirs.
TEST(CalFileRoot, MapNameAndCaptionKeepTheirCase) {
  TCalFileContent content;
  std::string error;
  ASSERT_TRUE(ControlRead(Root("ID=\"x\" MAP=\"Maps/Vienna.BMP\" caption=\"Wien Mitte\"") + "</geomap>", content,
                          error, "X"));
  EXPECT_EQ(content.Data.MapFName, "Maps/Vienna.BMP");
  EXPECT_EQ(content.Data.Caption, "Wien Mitte");
}

// The attribute name must match whole: "grid" ends in "id" and does not count, and an id that
// follows another attribute is still found.
TEST(CalFileRoot, AnIdInsideAnotherAttributeIsNoIdentifier) {
  TCalFileContent content;
  std::string error;
  EXPECT_FALSE(ControlRead(Root("grid=\"A\"") + "</geomap>", content, error, "A"));
  EXPECT_TRUE(ControlRead(Root("caption=\"x\" id=\"A\"") + "</geomap>", content, error, "A"));
}

// ---- Errors and capacities ------------------------------------------------------

namespace {

// `npoints` is the declared count and `points` the number actually written, so the two can differ;
// point p is [p,2p]. CalLine("parallel", 3, 2) declares 3 points and writes "[0,0] [1,2] ".
std::string CalLine(const char* type, int npoints, int points) {
  std::string s = std::string("<calline type=\"") + type + "\" value=\"10\" npoints=\"" + std::to_string(npoints) +
                  "\">\r\n";
  for (int p = 0; p < points; ++p) s.append("[").append(std::to_string(p)).append(",").append(std::to_string(2 * p)).append("] ");
  return s + "\r\n</calline>\r\n";
}

// Each quad is [1.0,2.0,p,3], so only the map X differs between them.
std::string CalQuads(int npoints, int points) {
  std::string s = "<calquads npoints=\"" + std::to_string(npoints) + "\">\r\n";
  for (int p = 0; p < points; ++p) s.append("[1.0,2.0,").append(std::to_string(p)).append(",3] ");
  return s + "\r\n</calquads>\r\n";
}

}  // namespace

// controlLines and parseLines are the line counts stored by each reader, quads is the quad count
// for both, and lastLinePoints is NumPoints of the control reader's last line. The table shows
// that data is kept up to the error: 11 points keep 10, 26 lines keep 25, 201 quads keep 200, and
// a mismatched count keeps what was actually listed.
TEST(CalFileErrors, MessagesAndCountsOfWhatWasStored) {
  const std::string kMismatch = "specified number of calibration points and actual number does not match";
  struct Case {
    std::string body;
    std::string message;  // after the prefix; empty: no error
    int32_t controlLines, parseLines, quads, lastLinePoints;
  };
  // 26 lines of three points each, one more than the 25 a reader accepts.
  std::string manyLines, manyQuads = CalQuads(201, 201);
  for (int k = 0; k < 26; ++k) manyLines += CalLine("parallel", 3, 3);
  const Case cases[] = {
      {CalLine("parallel", 3, 2), kMismatch, 1, 1, 0, 2},
      {CalLine("meridian", 2, 2), "", 0, 1, 0, 2},
      {CalLine("Parallel", 3, 3), "", 1, 1, 0, 3},
      {CalLine("diagonal", 3, 3), "invalid type of graticule line: type=\"diagonal\"", 1, 1, 0, 0},
      {CalLine("parallel", 11, 11), "more than 10 points in a graticule line", 1, 1, 0, 10},
      {CalLine("parallel", -3, 0), kMismatch, 1, 1, 0, 0},
      {manyLines, "more than 25 graticule lines", 25, 25, 0, 3},
      {CalQuads(100000, 1), kMismatch, 0, 0, 1, 0},
      {CalQuads(-3, 0), kMismatch, 0, 0, 0, 0},
      {CalQuads(2, 2), "", 0, 0, 2, 0},
      {manyQuads, "more than 200 calibration points", 0, 0, 200, 0},
      {"<corners>[1,2] [3,4] [5,6] [7,8] [9,10]</corners>", "more than 4 corners", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const std::string text = Root("id=\"x\" model=\"parabolicip\"") + c.body + "</geomap>\r\n";
    TCalFileContent content;
    std::string error;
    // ASSERT_TRUE holds even when an error is thrown, because the wrapper reports errors as true;
    // no id is requested, so root "x" is always found.
    ASSERT_TRUE(ControlRead(text, content, error)) << c.body;
    // The control reader's messages name the component, "Map1", which ControlRead passes in.
    EXPECT_EQ(error, c.message.empty() ? "" : "Component \"Map1\": " + c.message) << c.body;
    EXPECT_TRUE(content.Found);
    EXPECT_EQ(content.Data.NumCalLines, c.controlLines) << c.body;
    EXPECT_EQ(content.Data.NumCalQuads, c.quads) << c.body;
    // Only checked when the control reader stored a line; otherwise index 0 would be read.
    if (c.controlLines > 0) {
      EXPECT_EQ(content.Data.CalLines[c.controlLines].NumPoints, c.lastLinePoints) << c.body;
    }

    TCalibData data;
    TCalibModel model = cmUndefined;
    // Cleared because the control reader may have set a message, which would otherwise carry over
    // to this check.
    error.clear();
    ASSERT_TRUE(ParseRead(text, data, model, error)) << c.body;
    EXPECT_EQ(error, c.message.empty() ? "" : "ParseCalibData: " + c.message) << c.body;
    EXPECT_EQ(data.NumCalLines, c.parseLines) << c.body;
    EXPECT_EQ(data.NumCalQuads, c.quads) << c.body;
  }
}

// Zone 61 lies outside the accepted range and leaves -1 (60 was accepted above); " TRUE " is
// accepted despite its blanks; an unknown ellipsoid name leaves gelWGS84.
TEST(CalFileErrors, ElementValuesOutsideTheirTables) {
  const std::string text = Root("id=\"x\"") +
                           "<utmzone>61</utmzone><utmsouth> TRUE </utmsouth><ellipsoid>gelNoSuch</ellipsoid>"
                           "</geomap>";
  TCalFileContent content;
  std::string error;
  ASSERT_TRUE(ControlRead(text, content, error));
  EXPECT_EQ(content.Data.UTMZone, -1);
  EXPECT_TRUE(content.Data.UTMSouth);
  EXPECT_EQ(content.Data.Ellipsoid, Zop_geobasics::gelWGS84);
}

// Even with no calline elements, ParseCalibData sets NumCalLines to 0, while the quads and
// resolution from the caller's data stay as they were and the map name is taken from the
// attribute.
TEST(CalFileErrors, ParseCalibDataResetsOnlyTheLines) {
  TCalibData data = SampleData();
  data.NumCalLines = 3;
  TCalibModel model = cmUndefined;
  std::string error;
  ASSERT_TRUE(ParseRead(Root("id=\"x\" map=\"m.jpg\"") + "</geomap>", data, model, error));
  EXPECT_EQ(data.NumCalLines, 0);
  EXPECT_EQ(data.NumCalQuads, 2);
  EXPECT_EQ(data.Resolution, 1000.5);
  EXPECT_EQ(data.MapFName, "m.jpg");
}

// ---- Files --------------------------------------------------------------------

TEST(CalFileFiles, MissingFilesReadAsFalseAndChangeNothing) {
  // A missing file and a directory both read as false, and neither reader changes the model it was
  // given.
  TempDir dir;
  TCalFileContent content;
  content.Model = cmEquiRect;
  EXPECT_FALSE(LoadCalDataFromXMLFile(dir.File("none.xml"), "", "Map1", content));
  EXPECT_FALSE(LoadCalDataFromXMLFile(dir.Path().string(), "", "Map1", content));
  EXPECT_EQ(content.Model, cmEquiRect);
  TCalibData data;
  TCalibModel model = cmUTM;
  EXPECT_FALSE(ParseCalibData(dir.File("none.xml"), "", data, model));
  EXPECT_EQ(model, cmUTM);
}

// The existing "old" file is overwritten by a complete save; a save into a missing directory
// throws EInOutError. Afterwards Map.xml is the only entry in the directory, so no save left a
// temporary file behind.
TEST(CalFileFiles, SaveReplacesTheOldFileOnlyWhenComplete) {
  TempDir dir;
  const std::string name = dir.File("Map.xml");
  WriteBytes(name, "old");
  SaveCalDataToXMLFile(name, "A", SampleData(), cmEquiRect);
  EXPECT_NE(ReadBytes(name).find("<geomap"), std::string::npos);
  EXPECT_THROW(SaveCalDataToXMLFile(dir.File("missing/Map.xml"), "A", SampleData(), cmEquiRect),
               Zop_platform::EInOutError);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

// Relative names are looked up beside the calibration file, ignoring case; a full path in other
// case leads to the same file; a name with no matching file comes back joined to that directory;
// an empty name stays empty; a calibration path without a directory returns the name unchanged.
TEST(CalFileFiles, MapNameIsFoundBesideTheCalibrationFileIgnoringCase) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path() / "Sub");
  WriteBytes(dir.File("Sub/Vienna.BMP"), "x");
  WriteBytes(dir.File("Sub/exact.bmp"), "x");
  const std::string cal = dir.File("Sub/Vienna.xml");
  struct Case {
    std::string mapName, expected;
  };
  const Case cases[] = {
      {"Vienna.BMP", dir.File("Sub/Vienna.BMP")},
      {"vienna.bmp", dir.File("Sub/Vienna.BMP")},
      {"exact.bmp", dir.File("Sub/exact.bmp")},
      {dir.File("sub/VIENNA.bmp"), dir.File("Sub/Vienna.BMP")},
      {"absent.bmp", dir.File("Sub/absent.bmp")},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveMapFileName(c.mapName, cal), c.expected) << c.mapName;
  EXPECT_EQ(ResolveMapFileName("absent.bmp", "bare.xml"), "absent.bmp");
}

// The control reader stores the resolved path in MapFileName and keeps the name as written in
// Data.MapFName.
TEST(CalFileFiles, ControlReaderResolvesTheMapName) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path() / "Maps");
  WriteBytes(dir.File("Maps/Karte.JPG"), "x");
  WriteBytes(dir.File("Maps/Karte.xml"), Root("id=\"k\" map=\"karte.jpg\"") + "</geomap>\r\n");
  TCalFileContent content;
  ASSERT_TRUE(LoadCalDataFromXMLFile(dir.File("Maps/Karte.xml"), "K", "Map1", content));
  EXPECT_EQ(content.MapFileName, dir.File("Maps/Karte.JPG"));
  EXPECT_EQ(content.Data.MapFName, "karte.jpg");
}

// The seed files are read from the source tree named by ZOP_SOURCE_DIR; for each one the
// identifier, model and counts of lines and quads are fixed, and tworoots.xml must give the
// element chosen by "a".
TEST(CalFileFiles, TheFuzzSeedsAreValidCalibrationFiles) {
  struct Case {
    const char* file;
    const char* id;
    TCalibModel model;
    int32_t lines, quads;
  };
  const Case cases[] = {
      {"parabolicip.xml", "A", cmParabolicIp, 4, 0},
      {"biquadraticpn.xml", GeneratedMapDataID, cmBiquadraticPn, 0, 4},
      {"utm.xml", "", cmUTM, 0, 3},
      {"tworoots.xml", "a", cmConicConformal, 0, 2},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(ZOP_SOURCE_DIR) + "/fuzz/corpus/calfile/" + c.file;
    TCalFileContent content;
    ASSERT_TRUE(LoadCalDataFromXMLFile(name, c.id, "Map1", content)) << c.file;
    EXPECT_EQ(content.Model, c.model) << c.file;
    EXPECT_EQ(content.Data.NumCalLines, c.lines) << c.file;
    EXPECT_EQ(content.Data.NumCalQuads, c.quads) << c.file;
  }
}
