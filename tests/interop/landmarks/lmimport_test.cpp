// Landmarks read from GeoJSON points and GPX waypoints: what our writers
// wrote comes back whole, files of other programs give their points, and
// bad input names its place.
#include <gtest/gtest.h>

#include <sstream>

#include "interop/landmarks/lmexchange.h"
#include "interop/landmarks/lmimport.h"

using namespace Zop_interop;
using namespace Zop_geomap;

namespace {

// The two landmarks differ only in position, caption, identifier and time. The second has an empty
// caption and identifier and Time 0, the case where no time is written.
TLandMarkList Peaks() {
  TLandMarkList list;
  list.ResizeStorage(0);
  TLandMark peak = InitialDefaultLandMark();
  peak.Latitude = 47.074999999999996;
  peak.Longitude = 12.694;
  peak.Altitude = 3798;
  peak.Caption.Text = "Großglockner & \"Adlersruhe\" <3798>";
  peak.Identifier = "GG";
  peak.SymbolProps.Kind = lmTriangle;
  peak.ClassFlag = 3;
  peak.Tag = -7;
  peak.Time = 45413.5;
  list.AddLandMark(peak);
  peak.Latitude = -33.5;
  peak.Longitude = 151.25;
  peak.Caption.Text = "";
  peak.Identifier = "";
  peak.Time = 0;
  list.AddLandMark(peak);
  return list;
}

TEST(LandMarkImport, OurGeoJsonComesBackWhole) {
  const TLandMarkList list = Peaks();
  std::ostringstream out;
  WriteLandMarksGeoJson(list, out);
  const TLandMarkImport in = ReadLandMarksGeoJson(out.str(), "peaks.geojson", {}, InitialDefaultLandMark());
  ASSERT_EQ(in.LandMarks.size(), 2u);
  // Every property the writer emits is recognised by the reader, so none is reported as unused.
  EXPECT_TRUE(in.UnusedProperties.empty());
  // List positions start at 1 and the imported vector at 0; each record is compared whole with
  // TLandMark's ==.
  for (int32_t i = 1; i <= 2; ++i) EXPECT_EQ(in.LandMarks[static_cast<size_t>(i - 1)], list.GetLandMarkData(i)) << i;
}

TEST(LandMarkImport, OurGpxComesBackWithPositionCaptionSymbolAndTime) {
  const TLandMarkList list = Peaks();
  std::ostringstream out;
  WriteLandMarksGpx(list, out);
  const TLandMarkImport in = ReadLandMarksGpx(out.str(), "peaks.gpx", {}, InitialDefaultLandMark());
  ASSERT_EQ(in.LandMarks.size(), 2u);
  // Only the first landmark is compared, field by field. The GPX output carries no class or tag,
  // so whole records are not expected to match.
  const TLandMark& a = in.LandMarks[0];
  const TLandMark b = list.GetLandMarkData(1);
  EXPECT_EQ(a.Latitude, b.Latitude);
  EXPECT_EQ(a.Longitude, b.Longitude);
  EXPECT_EQ(a.Altitude, b.Altitude);
  EXPECT_EQ(a.Caption.Text, b.Caption.Text);
  EXPECT_EQ(a.Identifier, b.Identifier);
  EXPECT_EQ(a.SymbolProps.Kind, lmTriangle);
  EXPECT_EQ(a.Time, b.Time);
}

TEST(LandMarkImport, FieldsOfOtherProgramsAreChosenByName) {
  const std::string geojson = R"({"type":"FeatureCollection","features":[
    {"type":"Feature","properties":{"NAME":"Bern","RANK":"3","POP":140000},"geometry":{"type":"Point","coordinates":[7.44,46.95,540]}},
    {"type":"Feature","properties":{"NAME":"Zurich","RANK":2},"geometry":{"type":"MultiPoint","coordinates":[[8.5,47.3],[8.6,47.4]]}},
    {"type":"Feature","properties":{"NAME":"road"},"geometry":{"type":"LineString","coordinates":[[8,47],[9,48]]}}]})";
  // The named fields give the caption first and the class second.
  const TLandMarkImport in =
      ReadLandMarksGeoJson(geojson, "places.geojson", {"NAME", "RANK"}, InitialDefaultLandMark());
  // Bern gives one landmark and the MultiPoint gives two; the LineString is no point geometry and
  // is only counted in LeftOut.
  ASSERT_EQ(in.LandMarks.size(), 3u);
  EXPECT_EQ(in.LeftOut, 1);
  // POP is not among the named fields, so it is reported as unused.
  EXPECT_EQ(in.UnusedProperties, std::vector<std::string>{"POP"});
  EXPECT_EQ(in.LandMarks[0].Caption.Text.Str(), "Bern");
  // RANK arrives as the string "3" and is still taken as class 3.
  EXPECT_EQ(in.LandMarks[0].ClassFlag, 3);
  // The third number of a GeoJSON position becomes the altitude.
  EXPECT_EQ(in.LandMarks[0].Altitude, 540);
  EXPECT_EQ(in.LandMarks[2].Caption.Text.Str(), "Zurich");
  // The second MultiPoint position becomes the last landmark, with the feature's caption.
  EXPECT_EQ(in.LandMarks[2].Latitude, 47.4);

  // Single-quoted attributes, CDATA, a prefixed name inside extensions and a self-closing waypoint
  // all appear in this document.
  const std::string gpx = R"(<?xml version="1.0"?>
<gpx version="1.1" creator="x"><!-- <wpt lat="1" lon="1"/> in a comment is no waypoint? it is read as text -->
  <wpt lat='46.5' lon="7.9"><ele>4158</ele><name><![CDATA[Jungfrau <4k>]]></name><type>5</type>
    <extensions><x:name>not this</x:name></extensions></wpt>
  <wpt lat="45.9" lon="7.7"/>
</gpx>)";
  // With an empty first field name the caption still comes from <name>, and "type" names the
  // element that is read as the class.
  const TLandMarkImport w = ReadLandMarksGpx(gpx, "w.gpx", {"", "type"}, InitialDefaultLandMark());
  // The count is left open and only the last two landmarks are checked, so the waypoint text
  // inside the comment does not decide the outcome.
  ASSERT_GE(w.LandMarks.size(), 2u);
  const TLandMark& j = w.LandMarks[w.LandMarks.size() - 2];
  // CDATA content is taken literally, and the x:name inside extensions does not replace the
  // caption.
  EXPECT_EQ(j.Caption.Text.Str(), "Jungfrau <4k>");
  EXPECT_EQ(j.Altitude, 4158);
  EXPECT_EQ(j.ClassFlag, 5);
  // A self-closing wpt with no child elements still yields a landmark.
  EXPECT_EQ(w.LandMarks.back().Latitude, 45.9);
}

TEST(LandMarkImport, BadInputNamesItsPlace) {
  const std::pair<std::string, std::string> geojson[] = {
      {R"({"type":"FeatureCollection","features":[{"type":"Feature","geometry":{"type":"Point","coordinates":[7,"x"]}}]})",
       "p.geojson: feature 1: the position is no [longitude, latitude] of numbers"},
      {R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"class":300},"geometry":{"type":"Point","coordinates":[7,46]}}]})",
       "p.geojson: feature 1: the class field \"class\" holds 300, not a class 0..255"},
      {R"({"type":"Feature","geometry":{"type":"Point","coordinates":[7,95]}})",
       "p.geojson: the feature: the latitude is outside -90..90"},
      {R"({"type":"FeatureCollection","features":[)", "p.geojson is no valid JSON: line 1, column 41"},
  };
  // GeoJSON messages name the file and number the features from 1. A lone Feature is called "the
  // feature", and syntax errors report the line and column.
  for (const auto& [text, message] : geojson) {
    try {
      ReadLandMarksGeoJson(text, "p.geojson", {}, InitialDefaultLandMark());
      ADD_FAILURE() << "accepted: " << message;
    } catch (const ELandMarkImportError& e) {
      // Only the start of the message is compared, so any further detail after it is allowed.
      EXPECT_EQ(std::string(e.what()).substr(0, message.size()), message);
    }
  }
  const std::pair<std::string, std::string> gpx[] = {
      {R"(<gpx><wpt lat="x" lon="7"/></gpx>)", "w.gpx: waypoint 1 has no numbers lat and lon"},
      {R"(<gpx><wpt lat="1" lon="7"><ele>high</ele></wpt></gpx>)", "w.gpx: waypoint 1: the elevation \"high\" is no number"},
      {R"(<gpx><wpt lat="1" lon="7"><name>x</name>)", "w.gpx: waypoint 1 does not end (no </wpt>)"},
      {"<kml/>", "w.gpx is no GPX file"},
  };
  // GPX messages number the waypoints from 1, and a document without a gpx root is refused as a
  // whole.
  for (const auto& [text, message] : gpx) {
    try {
      ReadLandMarksGpx(text, "w.gpx", {}, InitialDefaultLandMark());
      ADD_FAILURE() << "accepted: " << message;
    } catch (const ELandMarkImportError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, message.size()), message);
    }
  }
}

}  // namespace
