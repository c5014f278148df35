// Calibration captions and map names in every script: round trips under
// UTF-8 through a file and a stream, the declaration written, and a file
// in another page than the system's.
#include <gtest/gtest.h>

#include <string>

#include "geomap/calibration/calfile.h"
#include "platform/io/streams.h"
#include "tests/common/codepage_scope.h"
#include "tests/common/tempdir.h"

using namespace Zop_geomap;
using Zop_platform::TCodePage;

namespace {

// Fills calibration quads at indexes 1 and 2 with NumCalQuads set to 2, so every call yields the
// same numbers and only the caption and map name vary between the tests below.
TCalibData Sample(const std::string& caption, const std::string& map) {
  TCalibData d;
  d.MapFName = map;
  d.Caption = caption;
  d.Corners = {TCoords{48.3, 16.2}, TCoords{48.1, 16.2}, TCoords{48.1, 16.5}, TCoords{48.3, 16.5}};
  d.NumCalQuads = 2;
  d.CalQuads[1] = {48.0, 16.0, 10, 20};
  d.CalQuads[2] = {47.0, 17.0, 500, 400};
  return d;
}

const std::string kCaption =
    "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 \xE6\x9D\xB1\xE4\xBA\xAC "
    "\xD7\x99\xD7\xA8\xD7\x95 \xD8\xA7\xD9\x84\xD9\x82 War\xC4\xAB" "s\xC4\x81n";
const std::string kMap = "\xD0\xBA\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0-\xE5\x9C\xB0\xE5\x9B\xBE.jpg";  // lower case: read so

TEST(CalFileEncoding, CaptionsAndMapNamesRoundTripUnderUtf8) {
  // The scope makes UTF-8 the system page for this test, so every caption character has a place
  // and the loss counter, reset just before the save, must stay at 0.
  zop_test::CodePageScope scope(TCodePage::cpUtf8);
  zop_test::TempDir dir;
  const std::string path = dir.File("cal.xml");
  Zop_platform::ResetTextLosses();
  SaveCalDataToXMLFile(path, "\xE5\x9C\xB0", Sample(kCaption, kMap), cmEquiRect);
  EXPECT_EQ(Zop_platform::TextLosses().Texts, 0);
  // rfind(…, 0) == 0 holds only when the file begins with this declaration, CRLF included.
  EXPECT_EQ(zop_test::ReadBytes(path).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u);
  TCalibData back;
  TCalibModel model = cmUndefined;
  ASSERT_TRUE(ParseCalibData(path, "\xE5\x9C\xB0", back, model));
  EXPECT_EQ(back.Caption, kCaption);
  EXPECT_EQ(back.MapFName, kMap);
  EXPECT_EQ(model, cmEquiRect);

  Zop_platform::TMemoryStream stream;
  // The stream writer and reader are checked apart from the file pair; the rewind to 0 is needed
  // because the write leaves the position at the end.
  WriteCalDataToStream(stream, "S", Sample(kCaption, kMap), cmEquiRect);
  stream.SetPosition(0);
  TCalibData fromStream;
  ASSERT_TRUE(ParseCalibData(stream, "S", fromStream, model));
  EXPECT_EQ(fromStream.Caption, kCaption);
  EXPECT_EQ(fromStream.MapFName, kMap);
}

TEST(CalFileEncoding, AFileInAnotherPageReadsInItsOwn) {
  zop_test::TempDir dir;
  const std::string path = dir.File("athina.xml");
  const std::string athina = "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1";
  {
    // Saved while cp1253 is the system page and read after that scope has ended, under UTF-8; the
    // caption only comes back equal if the reader goes by the page declared in the file.
    zop_test::CodePageScope scope(TCodePage::cp1253);
    SaveCalDataToXMLFile(path, "", Sample(athina, "athina.jpg"), cmEquiRect);
  }
  EXPECT_EQ(zop_test::ReadBytes(path).rfind("<?xml version=\"1.0\" encoding=\"windows-1253\"?>\r\n", 0), 0u);
  zop_test::CodePageScope scope(TCodePage::cpUtf8);
  TCalibData back;
  TCalibModel model = cmUndefined;
  ASSERT_TRUE(ParseCalibData(path, "", back, model));
  EXPECT_EQ(back.Caption, athina);
}

}  // namespace
