// Landmarks as GPX waypoints and as GeoJSON points.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "interop/landmarks/lmexchange.h"
#include "interop/text/json.h"

using namespace Zop_interop;
using namespace Zop_geomap;

namespace {

// The landmark starts from the defaults, so fields not set here keep their default values;
// SymbolProps.Kind selects the symbol name that is written.
TLandMark Mark(double lat, double lon, const char* caption, const char* id, TLandMarkElement kind) {
  TLandMark lm = InitialDefaultLandMark();
  lm.Latitude = lat;
  lm.Longitude = lon;
  lm.Caption.Text = caption;
  lm.Identifier = id;
  lm.SymbolProps.Kind = kind;
  return lm;
}

TLandMarkList SampleList() {
  TLandMarkList list;
  // The list is emptied first, so the landmarks added below are the only ones the writers see.
  list.ResizeStorage(0);
  TLandMark peak = Mark(47.074999999999996, 12.694000000000001, "Großglockner <3798 m> & \"Adlersruhe\"", "GG", lmTriangle);
  peak.Altitude = 3798;
  // A serial day value whose .5 fraction is noon, which the writers print as 12:00:00.000Z.
  peak.Time = 45413.5;  // 2024-05-01 12:00
  peak.ClassFlag = 3;
  peak.Tag = -7;
  list.AddLandMark(peak);
  // Longitude 190 is written as -170 in GPX, while GeoJSON keeps 190 as given.
  list.AddLandMark(Mark(-33.8688, 190.0, "", "dateline", lmCircle));  // east of 180
  // Latitude 95 lies beyond a pole: the GPX writer leaves this landmark out and the GeoJSON writer
  // keeps it, hence the counts 2 and 3.
  list.AddLandMark(Mark(95.0, 0, "beyond the pole", "", lmCross));
  return list;
}

TEST(LandMarkGpx, WritesWaypointsWithSymbolAndCaption) {
  std::ostringstream out;
  EXPECT_EQ(WriteLandMarksGpx(SampleList(), out), 2);  // the one beyond the pole is no waypoint
  // The caption's <, >, & and double quotes become entities and the identifier goes to <cmt>. The
  // second landmark has an empty caption, so its <name> falls back to the identifier, and with
  // Time left at its default it gets no <time>.
  EXPECT_EQ(out.str(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<gpx version=\"1.1\" creator=\"zopgeo\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
            "  <wpt lat=\"47.074999999999996\" lon=\"12.694\">\n"
            "    <ele>3798</ele>\n"
            "    <time>2024-05-01T12:00:00.000Z</time>\n"
            "    <name>Großglockner &lt;3798 m&gt; &amp; &quot;Adlersruhe&quot;</name>\n"
            "    <cmt>GG</cmt>\n"
            "    <sym>Triangle</sym>\n"
            "  </wpt>\n"
            "  <wpt lat=\"-33.8688\" lon=\"-170\">\n"
            "    <ele>0</ele>\n"
            "    <name>dateline</name>\n"
            "    <cmt>dateline</cmt>\n"
            "    <sym>Circle</sym>\n"
            "  </wpt>\n"
            "</gpx>\n");
}

TEST(LandMarkGpx, LongitudesAreBroughtIntoTheirRange) {
  const std::pair<double, const char*> cases[] = {
      {180, "-180"}, {-180, "-180"}, {179.5, "179.5"}, {540, "-180"}, {-190, "170"}, {725.25, "5.25"}};
  for (const auto& [lon, text] : cases) {
    TLandMarkList list;
    list.ResizeStorage(0);
    list.AddLandMark(Mark(0, lon, "x", "", lmPlus));
    std::ostringstream out;
    WriteLandMarksGpx(list, out);
    // Only the lon attribute is searched for, so the rest of the output need not match.
    EXPECT_NE(out.str().find(std::string("lon=\"") + text + "\""), std::string::npos) << lon << "\n" << out.str();
  }
}

TEST(LandMarkGeoJson, WritesPointsWithExactNumbersAndProperties) {
  std::ostringstream out;
  EXPECT_EQ(WriteLandMarksGeoJson(SampleList(), out), 3);
  const JsonValue root = ParseJson(out.str());
  EXPECT_EQ(root.Find("type")->text, "FeatureCollection");
  const auto& f = root.Find("features")->items;
  ASSERT_EQ(f.size(), 3u);
  const auto& xyz = f[0].Find("geometry")->Find("coordinates")->items;
  ASSERT_EQ(xyz.size(), 3u);
  // Coordinates come in the order longitude, latitude, altitude. Exact equality checks that the
  // doubles pass through unrounded, even where GPX prints 12.694.
  EXPECT_EQ(xyz[0].number, 12.694000000000001);
  EXPECT_EQ(xyz[1].number, 47.074999999999996);
  EXPECT_EQ(xyz[2].number, 3798);
  const JsonValue* p = f[0].Find("properties");
  EXPECT_EQ(p->Find("caption")->text, "Großglockner <3798 m> & \"Adlersruhe\"");
  EXPECT_EQ(p->Find("identifier")->text, "GG");
  EXPECT_EQ(p->Find("symbol")->text, "Triangle");
  EXPECT_EQ(p->Find("class")->number, 3);
  EXPECT_EQ(p->Find("user_tag")->number, -7);
  EXPECT_EQ(p->Find("time")->text, "2024-05-01T12:00:00.000Z");
  // A landmark whose Time was left at its default gets a JSON null, not an empty string.
  EXPECT_TRUE(f[1].Find("properties")->Find("time")->IsNull());
  EXPECT_EQ(f[1].Find("geometry")->Find("coordinates")->items[0].number, 190.0);  // GeoJSON keeps it
}

}  // namespace
