// Bad input to the importers: one clear message, and nothing left behind.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "exchange_fixture.h"
#include "interop/db/dbexchange.h"

using namespace Zop_interop;
using namespace exchange_test;
namespace fs = std::filesystem;

namespace {

// Each test works in its own temporary directory. The helpers write raw input files, build spoiled
// GeoPackages, and check that a refused import names its fault and leaves the directory's file
// names as they were.
class BadInput : public ::testing::Test {
 protected:
  zop_test::TempDir dir_;

  // Binary mode writes the text byte for byte, with no newline translation, so line and column
  // numbers in messages match the text.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_.File(name), std::ios::binary) << text; }

  // A GeoPackage made by our exporter (once), then changed by `sql`.
  void SpoiledGeoPackage(const std::string& name, const std::string& sql) {
    // The clean export sits in the test directory under a ".keep" name. Only the first call of a
    // test builds the sample database and exports it; later calls copy this file.
    const std::string pristine = dir_.File("pristine.gpkg.keep");
    if (!fs::exists(pristine)) {
      BuildSampleDatabase(dir_.File("sample"));
      {
        TGeoDB db;
        db.SetDBName(dir_.File("sample"));
        ExportGeoPackage(db, pristine);
      }
      // Once exported, the sample database's own files are deleted; only the kept GeoPackage is
      // needed afterwards.
      for (const char* ext : {".zopgds", ".zopgdd", ".zopgi0", ".zopgi1", ".zopgi2", ".zopgi3", ".zopgi4"})
        fs::remove(dir_.File("sample") + ext);
    }
    // Each call starts from a fresh copy, overwriting the one spoiled by the previous case.
    fs::copy_file(pristine, dir_.File(name), fs::copy_options::overwrite_existing);
    sqlite3* g = nullptr;
    ASSERT_EQ(sqlite3_open(dir_.File(name).c_str(), &g), SQLITE_OK);
    // No rollback journal is written and nothing is synced, since the copy is thrown away after
    // one case.
    sqlite3_exec(g, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    // The index triggers call functions only GeoPackage drivers provide.
    std::string drops;
    sqlite3_stmt* st = nullptr;
    // All trigger names are collected and dropped before the spoiling SQL runs, so updates to
    // indexed tables do not fire triggers that plain SQLite cannot execute.
    sqlite3_prepare_v2(g, "SELECT name FROM sqlite_master WHERE type = 'trigger'", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
      drops += std::string("DROP TRIGGER \"") + reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) + "\";";
    sqlite3_finalize(st);
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(g, drops.c_str(), nullptr, nullptr, &error), SQLITE_OK);
    // The spoiling SQL must succeed, or the case would test an unspoiled file; on failure SQLite's
    // message is shown.
    ASSERT_EQ(sqlite3_exec(g, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_close(g);
  }

  // The import fails with a message holding `message`, and the directory
  // holds only the input files afterwards.
  void ExpectRefused(const std::function<void()>& import, const std::string& message) {
    // Only file names are compared, not contents, so any file created or deleted by the import is
    // caught.
    std::set<std::string> before;
    for (const auto& e : fs::directory_iterator(dir_.Path())) before.insert(e.path().filename().string());
    try {
      import();
      // Reaching this line means the import returned instead of throwing.
      ADD_FAILURE() << "accepted; expected: " << message;
    } catch (const EZOPExchangeError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
      // The message must be a single line.
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << "one line: " << e.what();
    }
    std::set<std::string> after;
    for (const auto& e : fs::directory_iterator(dir_.Path())) after.insert(e.path().filename().string());
    // A refused import must leave no target database and no temporary files behind.
    EXPECT_EQ(after, before) << message;
  }
};

TEST_F(BadInput, GeoJsonFaultsAreNamedWithTheirPlace) {
  // The town feature stops just before its properties value, so each case appends its own
  // properties object and closing braces.
  const std::string town = R"({"type":"Feature","geometry":{"type":"Point","coordinates":[7,46]},"properties":)";
  // Each pair holds the input and a part of the expected message. In the first, the text is 40
  // characters long, so the end is found at column 41.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"type":"FeatureCollection","features":[)", "is no valid JSON: line 1, column 41: the text ends"},
      {"{\"type\":\"FeatureCollection\",\n\"features\":[,]}", "is no valid JSON: line 2, column 13: expected a JSON value"},
      {R"({"type":"FeatureCollection","features":[1]})", "feature 1 is a number, not a Feature object"},
      {"", "is no valid JSON: line 1, column 1"},
      {R"([1,2])", "is no GeoJSON object"},
      {R"({"type":"Point","coordinates":[1,2]})", "holds a GeoJSON Point; read are FeatureCollection and Feature"},
      {R"({"type":"FeatureCollection"})", "has no \"features\" array"},
      {R"({"type":"FeatureCollection","features":[{"type":"Feature"}]})", "feature 1 has no geometry object"},
      {R"({"type":"FeatureCollection","features":[)" + town + R"({"kind":"volcano"}}]})",
       "feature 1 has the kind \"volcano\"; known are border, town, city"},
      {R"({"type":"FeatureCollection","features":[)" + town + "{}}," + town + R"({"class":300}}]})",
       "feature 2: class must be a whole number 0..255"},
      {R"({"type":"FeatureCollection","features":[)" + town + R"({"name":{"a":5}}}]})",
       "feature 1 has a \"name\" that is no string"},
      {R"({"type":"Feature","geometry":{"type":"GeometryCollection","coordinates":[]},"properties":null})",
       "has a geometry of type \"GeometryCollection\"; read are Point, LineString, Polygon, MultiPoint"},
      {R"({"type":"Feature","geometry":{"type":"Point","coordinates":[7]},"properties":null})",
       "the feature, the point is no position [longitude, latitude]"},
      // A ring that does not close, a hole outside its polygon, a vertex
      // that is no number: each named by its place.
      {R"({"type":"Feature","geometry":{"type":"Polygon","coordinates":[[[0,0],[1,0],[1,1],[0,1]]]}})",
       "the feature, ring 1 does not close (its last position is not its first)"},
      {R"({"type":"FeatureCollection","features":[)" + town + R"({}},{"type":"Feature","geometry":{"type":"MultiPolygon","coordinates":[[[[0,0],[9,0],[9,9],[0,0]]],[[[20,20],[30,20],[30,30],[20,20]],[[21,21],[22,21],[22,22],[21,21]],[[40,40],[41,40],[41,41],[40,40]]]]}}]})",
       "feature 2, polygon 2, ring 3: the hole lies outside its polygon"},
      {R"({"type":"Feature","geometry":{"type":"Polygon","coordinates":[[[0,0],[10,0],[10,10],[0,0]],[[-5,1],[-4,1],[-4,2],[-5,1]]]}})",
       "the feature, ring 2: the hole lies outside its polygon"},
      {R"({"type":"Feature","geometry":{"type":"LineString","coordinates":[[0,0],["7",1]]}})",
       "the feature, position 2: the longitude is a string, not a number"},
      {R"({"type":"Feature","geometry":{"type":"MultiLineString","coordinates":[[[0,0],[1,1]],[[0,0],[1,1],[2,null]]]}})",
       "the feature, line 2, position 3: the latitude is null, not a number"},
      {R"({"type":"Feature","geometry":{"type":"LineString","coordinates":[[0,0]]},"properties":{"kind":"town"}})",
       "is a town, whose geometry must be a Point"},
      {R"({"type":"Feature","geometry":{"type":"Polygon","coordinates":[[[0,0],[1,0],[0,0]]]},"properties":{"kind":"blob"}})",
       "is a BLOB, whose geometry must be its box"},
      {R"({"type":"Feature","geometry":{"type":"Polygon","coordinates":[[[0,0],[1,0],[1,1],[0,1],[0,0]]]},"properties":{"kind":"blob","content_base64":"abc"}})",
       "has a \"content_base64\" that is no base64 text"},
      {R"({"type":"FeatureCollection","features":[{"type":"Feature","id":3,"geometry":{"type":"Point","coordinates":[7,46]}},{"type":"Feature","id":3,"geometry":{"type":"Point","coordinates":[8,47]}}]})",
       "ItemId 3 is given to two items"},
      {R"({"type":"Feature","id":0.5,"geometry":{"type":"Point","coordinates":[7,46]}})", "has an \"id\" below 1"},
      {R"({"type":"Feature","geometry":{"type":"Point","coordinates":[7,1e300]}})",
       "latitude is no finite single-precision number"},
      {R"({"type":"Feature","geometry":{"type":"Point","coordinates":[7,46]},"properties":{"date":"May 2024"}})",
       "has the date \"May 2024\", which is no date"},
  };
  // Every case overwrites the same input file before the import is tried.
  for (const auto& [text, message] : cases) {
    Write("in.geojson", text);
    ExpectRefused([&] { ImportGeoJson(dir_.File("in.geojson"), dir_.File("target")); }, message);
  }
  // A missing input file is refused the same way.
  ExpectRefused([&] { ImportGeoJson(dir_.File("missing.geojson"), dir_.File("target")); }, "no such file");
}

// A plain text file is refused as not SQLite. Each later case starts from a fresh copy of the
// exported GeoPackage, spoiled by one SQL text.
TEST_F(BadInput, GeoPackageFaultsAreNamedWithTheirPlace) {
  Write("text.gpkg", "just text, not SQLite at all");
  ExpectRefused([&] { ImportGeoPackage(dir_.File("text.gpkg"), dir_.File("target")); },
                "is no GeoPackage (not an SQLite database)");
  // The cases cover missing metadata tables, unread geometry types, broken or wrong geometries, a
  // foreign spatial reference, bad attribute values, and dates out of range. They also cover views
  // and computed columns standing in for tables. The recursive views never end, so reading one to
  // the end would not stop.
  const std::pair<std::string, std::string> cases[] = {
      {"DROP TABLE gpkg_contents", "is no GeoPackage: it has no table gpkg_contents"},
      {"DROP TABLE gpkg_geometry_columns", "is no GeoPackage: it has no table gpkg_geometry_columns"},
      {"ALTER TABLE gpkg_spatial_ref_sys RENAME TO srs", "is no GeoPackage: it has no table gpkg_spatial_ref_sys"},
      {"UPDATE gpkg_geometry_columns SET geometry_type_name = 'CIRCULARSTRING' WHERE table_name = 'town'",
       "feature table \"town\" holds geometries of type CIRCULARSTRING, which are not read"},
      {"UPDATE lake SET geom = X'47500001E61000000103000000010000000400000000000000000000000000000000000000000000000000F03F0000000000000000000000000000F03F000000000000F03F0000000000000000000000000000F03F'",
       "table lake, fid 4: ring 1 does not close"},
      {"UPDATE gpkg_geometry_columns SET srs_id = 0 WHERE table_name = 'lake'",
       "table \"lake\" is not in longitude and latitude on WGS 84"},
      {"UPDATE town SET geom = X'0102' WHERE fid = 1", "table town, fid 1: geometry is no GeoPackage geometry BLOB"},
      {"UPDATE town SET geom = NULL WHERE fid = 1", "table town, fid 1: no geometry"},
      {"UPDATE town SET geom = (SELECT geom FROM river) WHERE fid = 1",
       "table town, fid 1 is a town, whose geometry must be a Point or a MultiPoint"},
      {"UPDATE town SET class = 'first' WHERE fid = 1", "table town, fid 1: class is no number"},
      {"UPDATE town SET user_tag = 1e12 WHERE fid = 1", "user_tag must be a whole number within 32 bits"},
      {"UPDATE town SET date_days = NULL, date = 'soon' WHERE fid = 1", "date \"soon\" is no date"},
      {"DELETE FROM blob_content WHERE id = (SELECT min(id) FROM blob_content)", "no row with id"},
      {"UPDATE blob SET geom = (SELECT geom FROM river)", "a BLOB's geometry is its box"},
      {"UPDATE town SET date_days = 9e999 WHERE fid = 1", "table town, fid 1: date_days is no date within the years 1"},
      {"UPDATE town SET date_days = -9e999 WHERE fid = 1", "date_days is no date within the years 1 to 9999"},
      {"UPDATE town SET date_days = 2958466 WHERE fid = 1", "date_days is no date within the years 1 to 9999"},
      {"UPDATE town SET date_days = -693594 WHERE fid = 1", "date_days is no date within the years 1 to 9999"},
      // Only stored tables are read: a view or a computed column may not end.
      {"DROP TABLE blob_content; CREATE VIEW blob_content AS WITH RECURSIVE r(id) AS (SELECT 1 UNION ALL "
       "SELECT id + 1 FROM r) SELECT id, '' AS keywords, '' AS caption, '' AS file_path, '' AS descriptor, "
       "'' AS comment, x'00' AS content FROM r",
       "\"blob_content\" is a view; only the tables of a GeoPackage are read"},
      {"DROP TABLE zopgeo_database; CREATE VIEW ZOPGEO_DATABASE AS WITH RECURSIVE r(id) AS (SELECT 1 UNION ALL "
       "SELECT id + 1 FROM r) SELECT id, '' AS description, 0 AS revision FROM r ORDER BY id DESC",
       "\"zopgeo_database\" is a view"},
      {"ALTER TABLE gpkg_contents RENAME TO contents; CREATE VIEW gpkg_contents AS SELECT * FROM contents",
       "\"gpkg_contents\" is a view"},
      {"ALTER TABLE town RENAME TO town_rows; CREATE VIEW town AS SELECT * FROM town_rows", "\"town\" is a view"},
      {"ALTER TABLE town ADD COLUMN padding GENERATED ALWAYS AS (zeroblob(1000000)) VIRTUAL",
       "the column \"padding\" of table \"town\" is computed when read"},
      {"DROP TABLE lake", "feature table \"lake\" is missing"},
  };
  // The spoiled file is removed after each case; the next case copies it anew.
  for (const auto& [sql, message] : cases) {
    SpoiledGeoPackage("in.gpkg", sql);
    ExpectRefused([&] { ImportGeoPackage(dir_.File("in.gpkg"), dir_.File("target")); }, message);
    fs::remove(dir_.File("in.gpkg"));
  }
}

// An import into a name whose database already exists must be refused, leaving the existing data
// file byte for byte the same.
TEST_F(BadInput, AnExistingDatabaseIsNeverTouched) {
  BuildSampleDatabase(dir_.File("live"));
  {
    TGeoDB db;
    db.SetDBName(dir_.File("live"));
    ExportGeoJson(db, dir_.File("items.geojson"));
  }
  const std::string before = zop_test::ReadBytes(dir_.File("live.zopgds"));
  // The target is given as an existing file of the database, the one with the .zopgdd extension,
  // and still must be refused.
  ExpectRefused([&] { ImportGeoJson(dir_.File("items.geojson"), dir_.File("live.zopgdd")); },
                "exists already; an import creates a new database");
  EXPECT_EQ(zop_test::ReadBytes(dir_.File("live.zopgds")), before);
}

TEST_F(BadInput, ForeignGeoJsonWithoutKindsOrIds) {
  // Points become towns, other shapes borders; features without an id are
  // numbered after those with one, and ids too far apart are numbered anew.
  Write("foreign.geojson", R"({"type":"FeatureCollection","features":[
    {"type":"Feature","geometry":{"type":"LineString","coordinates":[[1,2],[3,4]]},"properties":{"name":"line"}},
    {"type":"Feature","id":5,"geometry":{"type":"Point","coordinates":[7.5,46.5,1200]},"properties":{"name":"peak"}},
    {"type":"Feature","geometry":{"type":"Polygon","coordinates":[[[0,0],[1,0],[1,1],[0,0]]]},"properties":null}]})");
  // The only id in the file, 5, is kept, so ItemIdsKept is true. The line and the polygon then
  // receive the next free ids, 6 and 7.
  const TImportResult r = ImportGeoJson(dir_.File("foreign.geojson"), dir_.File("db"));
  EXPECT_TRUE(r.ItemIdsKept);
  TGeoDB db;
  db.SetDBName(dir_.File("db"));
  ASSERT_EQ(db.NumEntries(), 3);
  EXPECT_EQ(db.GetSumdata(1).ItemId, 5);
  // The entries come in id order: the point with id 5 first, as a town; then the line as an open
  // border.
  EXPECT_EQ(db.GetSumdata(1).ItemKind, gitTown);
  EXPECT_EQ(db.GetSumdata(1).LatLow, 46.5f);
  EXPECT_EQ(db.GetSumdata(2).ItemKind, gitBorder);
  EXPECT_FALSE(db.GetSumdata(2).Closed);
  EXPECT_EQ(db.GetSumdata(3).ItemId, 7);
  EXPECT_TRUE(db.GetSumdata(3).Closed);
  // The polygon's four positions repeat the first at the end; the item stores three points and is
  // marked closed.
  EXPECT_EQ(db.GetSumdata(3).NumPoints, 3);
  // The database name is cleared before the next import.
  db.SetDBName("");

  Write("far.geojson", R"({"type":"FeatureCollection","features":[
    {"type":"Feature","id":2000000000,"geometry":{"type":"Point","coordinates":[1,2]}},
    {"type":"Feature","id":1,"geometry":{"type":"Point","coordinates":[3,4]}}]})");
  // Ids 2000000000 and 1 lie too far apart, so all ids are renumbered in the order of the old ids.
  // Old id 1 becomes 1, and old id 2000000000, the point at latitude 2, becomes 2.
  EXPECT_FALSE(ImportGeoJson(dir_.File("far.geojson"), dir_.File("far")).ItemIdsKept);
  db.SetDBName(dir_.File("far"));
  EXPECT_EQ(db.GetSumdata(1).ItemId, 1);
  EXPECT_EQ(db.GetSumdata(2).ItemId, 2);
  EXPECT_EQ(db.GetSumdata(2).LatLow, 2.0f);
}

}  // namespace
