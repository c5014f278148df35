// The fixed parts of the GeoPackage layout.
#include "interop/db/gpkgschema.h"

namespace Zop_interop::gpkg {

// Three SRS rows are inserted, with ids -1, 0 and 4326; the reader accepts the 4326 row because
// its organization and code are EPSG and 4326. gpkg_extensions is created here as well, and later
// inserts rely on it.
const char* const kCoreTablesSql = R"SQL(
CREATE TABLE gpkg_spatial_ref_sys (
  srs_name TEXT NOT NULL, srs_id INTEGER PRIMARY KEY, organization TEXT NOT NULL,
  organization_coordsys_id INTEGER NOT NULL, definition TEXT NOT NULL, description TEXT);
INSERT INTO gpkg_spatial_ref_sys VALUES
  ('Undefined cartesian SRS', -1, 'NONE', -1, 'undefined', 'undefined cartesian coordinate reference system'),
  ('Undefined geographic SRS', 0, 'NONE', 0, 'undefined', 'undefined geographic coordinate reference system'),
  ('WGS 84 geodetic', 4326, 'EPSG', 4326,
   'GEOGCS["WGS 84",DATUM["WGS_1984",SPHEROID["WGS 84",6378137,298.257223563,AUTHORITY["EPSG","7030"]],AUTHORITY["EPSG","6326"]],PRIMEM["Greenwich",0,AUTHORITY["EPSG","8901"]],UNIT["degree",0.0174532925199433,AUTHORITY["EPSG","9122"]],AXIS["Latitude",NORTH],AXIS["Longitude",EAST],AUTHORITY["EPSG","4326"]]',
   'longitude/latitude coordinates in decimal degrees on the WGS 84 spheroid');
CREATE TABLE gpkg_contents (
  table_name TEXT NOT NULL PRIMARY KEY, data_type TEXT NOT NULL, identifier TEXT UNIQUE,
  description TEXT DEFAULT '', last_change DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  min_x DOUBLE, min_y DOUBLE, max_x DOUBLE, max_y DOUBLE, srs_id INTEGER,
  CONSTRAINT fk_gc_r_srs_id FOREIGN KEY (srs_id) REFERENCES gpkg_spatial_ref_sys(srs_id));
CREATE TABLE gpkg_geometry_columns (
  table_name TEXT NOT NULL, column_name TEXT NOT NULL, geometry_type_name TEXT NOT NULL,
  srs_id INTEGER NOT NULL, z TINYINT NOT NULL, m TINYINT NOT NULL,
  CONSTRAINT pk_geom_cols PRIMARY KEY (table_name, column_name),
  CONSTRAINT uk_gc_table_name UNIQUE (table_name),
  CONSTRAINT fk_gc_tn FOREIGN KEY (table_name) REFERENCES gpkg_contents(table_name),
  CONSTRAINT fk_gc_srs FOREIGN KEY (srs_id) REFERENCES gpkg_spatial_ref_sys (srs_id));
CREATE TABLE gpkg_extensions (
  table_name TEXT, column_name TEXT, extension_name TEXT NOT NULL, definition TEXT NOT NULL,
  scope TEXT NOT NULL, CONSTRAINT ge_tce UNIQUE (table_name, column_name, extension_name));
)SQL";

// It inserts into gpkg_extensions, so it can run only after kCoreTablesSql; the writer runs it
// once, when it finishes the BLOB table.
const char* const kRelatedTablesSql = R"SQL(
CREATE TABLE gpkgext_relations (
  id INTEGER PRIMARY KEY AUTOINCREMENT, base_table_name TEXT NOT NULL,
  base_primary_column TEXT NOT NULL DEFAULT 'id', related_table_name TEXT NOT NULL,
  related_primary_column TEXT NOT NULL DEFAULT 'id', relation_name TEXT NOT NULL,
  mapping_table_name TEXT NOT NULL UNIQUE);
INSERT INTO gpkg_extensions VALUES
  ('gpkgext_relations', NULL, 'gpkg_related_tables', 'http://www.geopackage.org/18-000.html', 'read-write');
)SQL";

// Names are placed between double quotes without escaping, so they must not contain a quote. tr
// lacks its closing quote so each suffix can add it: for table "line" and column "geom" the index
// is "rtree_line_geom" and the first trigger is "rtree_line_geom_insert". The triggers assume the
// key column is named fid, and an empty or NULL geometry removes the index row instead of writing
// one.
std::string RTreeTriggersSql(const std::string& t, const std::string& c) {
  const std::string qt = "\"" + t + "\"", r = "\"rtree_" + t + "_" + c + "\"", tr = "\"rtree_" + t + "_" + c;
  const std::string values = " VALUES (NEW.fid, ST_MinX(NEW." + c + "), ST_MaxX(NEW." + c + "), ST_MinY(NEW." + c +
                             "), ST_MaxY(NEW." + c + "));";
  const std::string notEmpty = "(NEW." + c + " NOTNULL AND NOT ST_IsEmpty(NEW." + c + "))";
  const std::string empty = "(NEW." + c + " ISNULL OR ST_IsEmpty(NEW." + c + "))";
  return "CREATE TRIGGER " + tr + "_insert\" AFTER INSERT ON " + qt + " WHEN " + notEmpty +
         " BEGIN INSERT OR REPLACE INTO " + r + values + " END;\n"
         "CREATE TRIGGER " + tr + "_update1\" AFTER UPDATE OF " + c + " ON " + qt + " WHEN OLD.fid = NEW.fid AND " +
         notEmpty + " BEGIN INSERT OR REPLACE INTO " + r + values + " END;\n"
         "CREATE TRIGGER " + tr + "_update2\" AFTER UPDATE OF " + c + " ON " + qt + " WHEN OLD.fid = NEW.fid AND " +
         empty + " BEGIN DELETE FROM " + r + " WHERE id = OLD.fid; END;\n"
         "CREATE TRIGGER " + tr + "_update3\" AFTER UPDATE ON " + qt + " WHEN OLD.fid != NEW.fid AND " + notEmpty +
         " BEGIN DELETE FROM " + r + " WHERE id = OLD.fid; INSERT OR REPLACE INTO " + r + values + " END;\n"
         "CREATE TRIGGER " + tr + "_update4\" AFTER UPDATE ON " + qt + " WHEN OLD.fid != NEW.fid AND " + empty +
         " BEGIN DELETE FROM " + r + " WHERE id IN (OLD.fid, NEW.fid); END;\n"
         "CREATE TRIGGER " + tr + "_delete\" AFTER DELETE ON " + qt + " WHEN OLD." + c +
         " NOT NULL BEGIN DELETE FROM " + r + " WHERE id = OLD.fid; END;\n";
}

}  // namespace Zop_interop::gpkg
