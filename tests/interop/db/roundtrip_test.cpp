// A database goes out to a GeoPackage or GeoJSON and comes back whole; the
// GeoPackage is checked through SQLite itself, table by table.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <sstream>

#include "exchange_fixture.h"
#include "interop/db/dbexchange.h"
#include "interop/text/json.h"

using namespace Zop_interop;
using namespace exchange_test;

namespace {

// The first column of the first row of a query, as text ("" for none).
std::string Query(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db);
  std::string value;
  if (st && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
    value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  return value;
}

double QueryDouble(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
  const double v = st && sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : -999;
  sqlite3_finalize(st);
  return v;
}

class RoundTrip : public ::testing::Test {
 protected:
  zop_test::TempDir dir_;
  std::string source_ = dir_.File("source");
  void SetUp() override { BuildSampleDatabase(source_); }
};

TEST_F(RoundTrip, GeoPackageKeepsEveryItem) {
  TGeoDB db;
  db.SetReadOnly(true);  // shared with the comparison below
  db.SetDBName(source_);
  const TExportResult out = ExportGeoPackage(db, dir_.File("items.gpkg"));
  EXPECT_EQ(out.Written.Total(), 12);
  EXPECT_EQ(out.Written.Describe(), "2 borders, 2 towns, 2 cities, 1 lake, 1 river, 1 road, 1 route, 2 BLOBs");
  EXPECT_EQ(out.SkippedUndefined, 0);
  const TImportResult in = ImportGeoPackage(dir_.File("items.gpkg"), dir_.File("back.zopgds"));
  EXPECT_EQ(in.Read.PerKind, out.Written.PerKind);
  EXPECT_TRUE(in.ItemIdsKept);
  ExpectSameItems(source_, dir_.File("back"));
}

TEST_F(RoundTrip, GeoJsonKeepsEveryItem) {
  TGeoDB db;
  db.SetReadOnly(true);  // shared with the comparison below
  db.SetDBName(source_);
  ExportGeoJson(db, dir_.File("items.geojson"));
  const TImportResult in = ImportGeoJson(dir_.File("items.geojson"), dir_.File("back"));
  EXPECT_EQ(in.Read.Total(), 12);
  ExpectSameItems(source_, dir_.File("back"));
}

TEST_F(RoundTrip, GeoJsonIsAFeatureCollectionWithExactNumbers) {
  TGeoDB db;
  db.SetDBName(source_);
  std::ostringstream text;
  ExportGeoJson(db, text);
  const JsonValue root = ParseJson(text.str());
  EXPECT_EQ(root.Find("type")->text, "FeatureCollection");
  const auto& features = root.Find("features")->items;
  ASSERT_EQ(features.size(), 12u);
  const JsonValue& bern = features[0];
  EXPECT_EQ(bern.Find("id")->number, 1);
  EXPECT_EQ(bern.Find("geometry")->Find("type")->text, "Point");
  const auto& xy = bern.Find("geometry")->Find("coordinates")->items;
  EXPECT_EQ(static_cast<float>(xy[0].number), 7.4474f);  // longitude first
  EXPECT_EQ(static_cast<float>(xy[1].number), 46.948f);
  EXPECT_NE(text.str().find("[7.4474,46.948]"), std::string::npos);  // no noise digits
  const JsonValue* props = bern.Find("properties");
  EXPECT_EQ(props->Find("kind")->text, "town");
  EXPECT_EQ(props->Find("date_days")->number, 45413.123456789);
  EXPECT_EQ(props->Find("date")->text, "2024-05-01T02:57:47.000Z");
  // A closed outline is a polygon whose ring repeats the first point; the
  // city of two points goes as a line marked closed.
  for (const JsonValue& f : features) {
    const std::string name = f.Find("properties")->Find("name")->text;
    const JsonValue* g = f.Find("geometry");
    if (name == "Thunersee") {
      EXPECT_EQ(g->Find("type")->text, "Polygon");
      const auto& ring = g->Find("coordinates")->items[0].items;
      ASSERT_EQ(ring.size(), 6u);
      EXPECT_EQ(ring.front().items[0].number, ring.back().items[0].number);
    }
    if (name == "Tiny") {
      EXPECT_EQ(g->Find("type")->text, "LineString");
      EXPECT_TRUE(f.Find("properties")->Find("closed")->boolean);
    }
  }
}

TEST_F(RoundTrip, GeoPackageHasTheRequiredTablesIndexAndRelations) {
  {
    TGeoDB db;
    db.SetDBName(source_);
    ExportGeoPackage(db, dir_.File("items.gpkg"));
  }
  sqlite3* g = nullptr;
  ASSERT_EQ(sqlite3_open_v2(dir_.File("items.gpkg").c_str(), &g, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  EXPECT_EQ(Query(g, "PRAGMA application_id"), "1196444487");
  EXPECT_EQ(Query(g, "PRAGMA user_version"), "10300");
  EXPECT_EQ(Query(g, "PRAGMA integrity_check"), "ok");
  for (const char* t : {"town", "lake", "border", "city", "river", "road", "route", "blob"})
    EXPECT_EQ(Query(g, std::string("SELECT rtreecheck('rtree_") + t + "_geom')"), "ok") << t;
  EXPECT_EQ(Query(g, "SELECT count(*) FROM gpkg_spatial_ref_sys WHERE srs_id IN (-1, 0, 4326)"), "3");
  EXPECT_EQ(Query(g, "SELECT group_concat(table_name || ':' || geometry_type_name, ' ') FROM "
                     "(SELECT * FROM gpkg_geometry_columns ORDER BY table_name)"),
            "blob:POLYGON border:GEOMETRY city:GEOMETRY lake:POLYGON river:LINESTRING road:LINESTRING "
            "route:LINESTRING town:POINT");
  EXPECT_EQ(Query(g, "SELECT count(*) FROM gpkg_contents WHERE data_type = 'features' AND srs_id = 4326"), "8");
  // The extent of the towns: Sydney in the south-west, Bern in the north-east.
  EXPECT_EQ(QueryDouble(g, "SELECT min_x FROM gpkg_contents WHERE table_name = 'town'"), double{-151.2093f});
  EXPECT_EQ(QueryDouble(g, "SELECT min_y FROM gpkg_contents WHERE table_name = 'town'"), double{-33.8688f});
  EXPECT_EQ(QueryDouble(g, "SELECT max_x FROM gpkg_contents WHERE table_name = 'town'"), double{7.4474f});
  EXPECT_EQ(QueryDouble(g, "SELECT max_y FROM gpkg_contents WHERE table_name = 'town'"), double{46.948f});
  EXPECT_EQ(Query(g, "SELECT count(*) FROM gpkg_extensions WHERE extension_name = 'gpkg_rtree_index'"), "8");
  EXPECT_EQ(Query(g, "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'rtree_town_geom_%'"),
            "6");
  // The index holds every feature with points, and finds Bern by its box.
  EXPECT_EQ(Query(g, "SELECT count(*) FROM rtree_city_geom"), "1");  // the city without points has none
  EXPECT_EQ(Query(g, "SELECT count(*) FROM rtree_border_geom"), "2");
  EXPECT_EQ(Query(g, "SELECT group_concat(id) FROM rtree_town_geom WHERE minx <= 7.5 AND maxx >= 7.4 AND "
                     "miny <= 47 AND maxy >= 46.9"),
            "1");
  // Geometry BLOBs: "GP", version 0, little endian with an envelope; the
  // city without points is empty, without an envelope.
  EXPECT_EQ(Query(g, "SELECT hex(substr(geom, 1, 8)) FROM town WHERE fid = 1"), "47500003E6100000");
  EXPECT_EQ(Query(g, "SELECT hex(substr(geom, 1, 4)) FROM city WHERE name = ''"), "47500011");
  EXPECT_EQ(Query(g, "SELECT name || '|' || class || '|' || date || '|' || altitude || '|' || user_tag || '|' || state "
                     "FROM town WHERE fid = 1"),
            "Bern|1|2024-05-01T02:57:47.000Z|540.5|-5|3");
  // BLOBs: the related attributes table with meta information and content.
  EXPECT_EQ(Query(g, "SELECT caption || '|' || file_path || '|' || size || '|' || length(content) FROM blob_content "
                     "JOIN blob_blob_content ON related_id = id JOIN blob ON fid = base_id WHERE name = 'notes.txt'"),
            "About <this> & that|C:\\data\\notes.txt|40000|40000");
  EXPECT_EQ(Query(g, "SELECT relation_name FROM gpkgext_relations WHERE base_table_name = 'blob'"), "attributes");
  EXPECT_EQ(Query(g, "SELECT description || '|' || revision FROM zopgeo_database"), "Alpine items, \"quoted\" & more|7");
  sqlite3_close(g);
}

TEST_F(RoundTrip, AnExportReplacesItsFileWhole) {
  TGeoDB db;
  db.SetDBName(source_);
  const std::string file = dir_.File("items.gpkg");
  std::ofstream(file) << "old content";
  ExportGeoPackage(db, file);
  ExportGeoPackage(db, file);  // over a GeoPackage too
  EXPECT_EQ(ImportGeoPackage(file, dir_.File("back")).Read.Total(), 12);
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_.Path())) ++files;
  EXPECT_EQ(files, 7 + 7 + 1);  // two databases and the GeoPackage, no scratch file
}

}  // namespace
