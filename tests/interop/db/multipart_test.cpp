// Features of several parts and rings go into a database and come out as
// the same features: GeoJSON -> database -> GeoJSON and GeoPackage ->
// database -> GeoPackage keep the features, their parts, rings and points.
// The shapes are made here in the manner of country borders: jagged
// coastlines of a few hundred points, lakes as holes, an island in a lake,
// offshore islands; rivers of several branches; scattered points.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "exchange_fixture.h"
#include "interop/db/dbexchange.h"
#include "interop/db/gpkgbinary.h"
#include "interop/text/json.h"

using namespace Zop_interop;
using namespace exchange_test;

namespace {

// A closed ring around (lon, lat) of `n` points with a radius that wobbles
// like a coastline, as GeoJSON positions (the first repeated at the end).
std::string Ring(double lon, double lat, double radius, int n, int seed, bool clockwise = false) {
  std::string text = "[";
  std::string first;
  for (int i = 0; i < n; ++i) {
    const double a = (clockwise ? -1 : 1) * 2 * M_PI * i / n;
    const double r = radius * (1 + 0.15 * std::sin(7 * a + seed) + 0.05 * std::sin(31 * a + 2 * seed));
    std::string p = "[";
    AppendJsonNumber(p, static_cast<float>(lon + r * std::cos(a)));
    p += ',';
    AppendJsonNumber(p, static_cast<float>(lat + 0.7 * r * std::sin(a)));
    p += ']';
    if (i == 0) first = p;
    text += p + ",";
  }
  return text + first + "]";
}

std::string Line(double lon, double lat, int n, int seed) {
  std::string text = "[";
  for (int i = 0; i < n; ++i) {
    if (i > 0) text += ',';
    text += "[";
    AppendJsonNumber(text, static_cast<float>(lon + 0.1 * i));
    text += ',';
    AppendJsonNumber(text, static_cast<float>(lat + 0.05 * std::sin(i * 0.7 + seed)));
    text += "]";
  }
  return text + "]";
}

std::string Feature(const std::string& type, const std::string& coordinates, const std::string& name) {
  return R"({"type":"Feature","geometry":{"type":")" + type + R"(","coordinates":)" + coordinates +
         R"(},"properties":{"A3":")" + name + R"(","POP":12345}})";
}

// Country-like features, a river system and scattered towns.
std::string SampleGeoJson() {
  const std::string country =
      "[[" + Ring(10, 50, 4, 400, 1) + "," + Ring(9, 50, 1, 60, 2, true) + "," + Ring(12, 51, 0.5, 40, 3, true) + "]," +
      "[" + Ring(9, 50, 0.3, 20, 4) + "]," +                                      // an island in the lake
      "[" + Ring(20, 50, 1, 90, 5) + "]," + "[" + Ring(23, 48, 0.5, 30, 6) + "]]";  // offshore islands
  const std::string lake = "[" + Ring(-5, 40, 2, 150, 7) + "," + Ring(-5, 40, 0.4, 25, 8, true) + "]";
  const std::string rivers = "[" + Line(0, 10, 120, 1) + "," + Line(2, 11, 40, 2) + "," + Line(3, 9, 15, 3) + "]";
  const std::string towns = "[[1.5,2.5],[3.25,4.125],[-70.5,-33.25]]";
  return R"({"type":"FeatureCollection","features":[)" + Feature("MultiPolygon", country, "RUR") + "," +
         Feature("Polygon", lake, "LAK") + "," + Feature("MultiLineString", rivers, "RIV") + "," +
         Feature("MultiPoint", towns, "TWN") + "," + Feature("Polygon", "[" + Ring(40, 0, 1, 50, 9) + "]", "ONE") +
         "," + Feature("Point", "[5,6]", "PNT") + "]}";
}

// A feature's shape as counts and points: the type, then for each polygon
// its rings' point counts, for each line its point count; and every point.
struct TShape {
  std::string Type;
  std::vector<std::vector<size_t>> Counts;
  std::vector<std::pair<float, float>> Points;
  bool operator==(const TShape&) const = default;
};

void PrintTo(const TShape& s, std::ostream* os) {
  *os << s.Type << " " << s.Counts.size() << " parts, " << s.Points.size() << " points";
}

// The shapes of a GeoJSON file's features, in order, with their names.
std::vector<std::pair<std::string, TShape>> GeoJsonShapes(const std::string& file, const char* nameField) {
  std::ifstream f(file);
  std::stringstream text;
  text << f.rdbuf();
  const JsonValue root = ParseJson(text.str());
  std::vector<std::pair<std::string, TShape>> shapes;
  for (const JsonValue& feature : root.Find("features")->items) {
    const JsonValue* g = feature.Find("geometry");
    TShape s;
    s.Type = g->Find("type")->text;
    const JsonValue& c = *g->Find("coordinates");
    const auto point = [&s](const JsonValue& p) {
      s.Points.emplace_back(static_cast<float>(p.items[0].number), static_cast<float>(p.items[1].number));
    };
    const auto line = [&](const JsonValue& l, std::vector<size_t>& counts) {
      counts.push_back(l.items.size());
      for (const JsonValue& p : l.items) point(p);
    };
    // Single forms count as multi forms of one part: a MultiPolygon of one
    // polygon and a Polygon hold the same.
    if (s.Type == "Point" || s.Type == "MultiPoint") {
      if (s.Type == "Point") point(c);
      else for (const JsonValue& p : c.items) point(p);
      s.Counts.push_back({s.Points.size()});
      s.Type = "points";
    } else if (s.Type == "LineString" || s.Type == "MultiLineString") {
      s.Counts.emplace_back();
      if (s.Type == "LineString") line(c, s.Counts.back());
      else for (const JsonValue& l : c.items) line(l, s.Counts.back());
      s.Type = "lines";
    } else {
      const auto polygon = [&](const JsonValue& rings) {
        s.Counts.emplace_back();
        for (const JsonValue& r : rings.items) line(r, s.Counts.back());
      };
      if (s.Type == "Polygon") polygon(c);
      else for (const JsonValue& p : c.items) polygon(p);
      s.Type = "polygons";
    }
    shapes.emplace_back(feature.Find("properties")->Find(nameField)->text, s);
  }
  return shapes;
}

// The shapes of the features of one GeoPackage table, in fid order.
std::vector<std::pair<std::string, TShape>> GpkgShapes(const std::string& file, const std::string& table) {
  sqlite3* g = nullptr;
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &g, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(g, ("SELECT name, geom FROM \"" + table + "\" ORDER BY fid").c_str(), -1, &st, nullptr),
            SQLITE_OK);
  std::vector<std::pair<std::string, TShape>> shapes;
  while (st && sqlite3_step(st) == SQLITE_ROW) {
    TDecodedGeometry d;
    std::string error;
    EXPECT_TRUE(DecodeGpkgGeometry(static_cast<const uint8_t*>(sqlite3_column_blob(st, 1)),
                                   static_cast<size_t>(sqlite3_column_bytes(st, 1)), d, error))
        << error;
    TShape s;
    s.Type = IsPuntal(d.Type) ? "points" : IsLineal(d.Type) ? "lines" : "polygons";
    for (const TGeometryPart& part : d.Parts) {
      if (!part.Hole && (IsPolygonal(d.Type) || s.Counts.empty())) s.Counts.emplace_back();
      s.Counts.back().push_back(part.Points.size() + (IsPolygonal(d.Type) ? 1 : 0));
      for (const auto& p : part.Points) s.Points.emplace_back(p.Longit, p.Latit);
      if (IsPolygonal(d.Type)) s.Points.emplace_back(part.Points[0].Longit, part.Points[0].Latit);
    }
    if (IsPuntal(d.Type)) s.Counts = {{s.Points.size()}};
    shapes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), s);
  }
  sqlite3_finalize(st);
  sqlite3_close(g);
  return shapes;
}

std::string Query(const std::string& file, const std::string& sql) {
  sqlite3* g = nullptr;
  sqlite3_open_v2(file.c_str(), &g, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(g, sql.c_str(), -1, &st, nullptr);
  std::string value;
  if (st && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
    value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  sqlite3_close(g);
  return value;
}

class MultiPart : public ::testing::Test {
 protected:
  zop_test::TempDir dir_;
  std::string input_ = dir_.File("countries.geojson");
  void SetUp() override { std::ofstream(input_) << SampleGeoJson(); }
};

TEST_F(MultiPart, GeoJsonToDatabaseToGeoJsonKeepsPartsRingsAndPoints) {
  TImportOptions options;
  options.NameField = "A3";
  const TImportResult in = ImportGeoJson(input_, dir_.File("db"), options);
  EXPECT_EQ(in.Features, 6);
  // 6 rings of the country, 2 of the lake, 3 rivers, 3 towns, 1 ring, 1 point.
  EXPECT_EQ(in.Read.Describe(), "12 borders, 4 towns");
  EXPECT_EQ(in.UnusedProperties, std::vector<std::string>{"POP"});
  {
    TGeoDB db;
    db.SetDBName(dir_.File("db"));
    EXPECT_EQ(db.GetSumdata(1).Name.Str(), "RUR");
    // The country's rings share the ItemId of the first as their key.
    for (int32_t e = 1; e <= 6; ++e) EXPECT_EQ(db.GetSumdata(e).Tag, 1) << e;
    EXPECT_EQ(db.GetSumdata(7).Tag, 7);
    EXPECT_EQ(db.GetSumdata(8).Tag, 7);
    ExportGeoJson(db, dir_.File("back.geojson"));
  }
  const auto before = GeoJsonShapes(input_, "A3");
  const auto after = GeoJsonShapes(dir_.File("back.geojson"), "name");
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].first, before[i].first);
    EXPECT_EQ(after[i].second, before[i].second) << before[i].first;
  }
  // The multi forms come back as such, and a single polygon stays single.
  std::ifstream f(dir_.File("back.geojson"));
  std::stringstream text;
  text << f.rdbuf();
  EXPECT_NE(text.str().find(R"("type":"MultiPolygon")"), std::string::npos);
  EXPECT_NE(text.str().find(R"("type":"MultiLineString")"), std::string::npos);
  EXPECT_NE(text.str().find(R"("type":"MultiPoint")"), std::string::npos);
  EXPECT_NE(text.str().find(R"("item_ids":[1,2,3,4,5,6])"), std::string::npos);
}

TEST_F(MultiPart, GeoPackageToDatabaseToGeoPackageKeepsPartsRingsAndPoints) {
  TImportOptions options;
  options.NameField = "A3";
  ImportGeoJson(input_, dir_.File("db"), options);
  {
    TGeoDB db;
    db.SetDBName(dir_.File("db"));
    ExportGeoPackage(db, dir_.File("first.gpkg"));
  }
  ImportGeoPackage(dir_.File("first.gpkg"), dir_.File("db2"), TImportOptions{});
  {
    TGeoDB db;
    db.SetDBName(dir_.File("db2"));
    ExportGeoPackage(db, dir_.File("second.gpkg"));
  }
  for (const char* table : {"border", "town"}) {
    const auto a = GpkgShapes(dir_.File("first.gpkg"), table), b = GpkgShapes(dir_.File("second.gpkg"), table);
    ASSERT_EQ(b.size(), a.size()) << table;
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(b[i], a[i]) << table << " " << a[i].first;
  }
  // Each layer declares what it holds; the shapes match those of the GeoJSON.
  EXPECT_EQ(Query(dir_.File("second.gpkg"), "SELECT group_concat(table_name || ':' || geometry_type_name, ' ') FROM "
                                            "(SELECT * FROM gpkg_geometry_columns ORDER BY table_name)"),
            "border:GEOMETRY town:MULTIPOINT");
  const auto json = GeoJsonShapes(input_, "A3");
  const auto borders = GpkgShapes(dir_.File("second.gpkg"), "border");
  ASSERT_EQ(borders.size(), 4u);
  EXPECT_EQ(borders[0].second, json[0].second);
  EXPECT_EQ(borders[1].second, json[1].second);
  EXPECT_EQ(borders[2].second, json[2].second);
  EXPECT_EQ(borders[3].second, json[4].second);
}

TEST_F(MultiPart, PolygonLayersDeclareTheirType) {
  std::ofstream(input_) << R"({"type":"FeatureCollection","features":[)" +
                               Feature("MultiPolygon", "[[" + Ring(10, 50, 4, 40, 1) + "],[" + Ring(20, 50, 1, 30, 2) + "]]", "A") +
                               "," + Feature("Polygon", "[" + Ring(0, 0, 1, 30, 3) + "]", "B") + "]}";
  ImportGeoJson(input_, dir_.File("db"), TImportOptions{});
  TGeoDB db;
  db.SetDBName(dir_.File("db"));
  ExportGeoPackage(db, dir_.File("out.gpkg"));
  EXPECT_EQ(Query(dir_.File("out.gpkg"), "SELECT geometry_type_name FROM gpkg_geometry_columns"), "MULTIPOLYGON");
  // Undated items have no date.
  EXPECT_EQ(Query(dir_.File("out.gpkg"), "SELECT count(*) FROM border WHERE date IS NULL AND date_days IS NULL"), "2");
}

// After an export and an import the next add gets the ItemId it would have
// got in the original database, also when the last items were deleted.
TEST_F(MultiPart, HighestIdSurvivesEveryRoundTrip) {
  const std::string source = dir_.File("source");
  BuildSampleDatabase(source);
  int32_t expected = 0;
  {
    TGeoDB db;
    db.SetDBName(source);
    db.AddTown("late", 0, 0, TSCoords{1, 1}, 0, 0, 0);
    db.AddTown("later", 0, 0, TSCoords{1, 1}, 0, 0, 0);
    db.DeleteData(db.NumEntries());
    db.DeleteData(db.NumEntries());
    expected = db.SystemData().HighestID + 1;
    ExportGeoJson(db, dir_.File("items.geojson"));
    ExportGeoPackage(db, dir_.File("items.gpkg"));
  }
  ImportGeoJson(dir_.File("items.geojson"), dir_.File("fromjson"));
  ImportGeoPackage(dir_.File("items.gpkg"), dir_.File("fromgpkg"));
  for (const char* name : {"fromjson", "fromgpkg"}) {
    TGeoDB db;
    db.SetDBName(dir_.File(name));
    const int32_t e = db.AddTown("new", 0, 0, TSCoords{2, 2}, 0, 0, 0);
    EXPECT_EQ(db.GetSumdata(e).ItemId, expected) << name;
    EXPECT_TRUE(db.OpenRepairs().empty()) << name;
  }
}

}  // namespace
