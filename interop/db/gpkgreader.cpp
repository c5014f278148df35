// Reading a GeoPackage back into items: every feature table named after an
// item kind, the BLOB contents, and the system data.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "interop/db/dbexchange.h"
#include "interop/db/exchangeitem.h"
#include "interop/db/featureitems.h"
#include "interop/db/gpkgbinary.h"
#include "interop/db/gpkgschema.h"
#include "interop/db/sqlitedb.h"
#include "platform/io/ascii.h"

namespace Zop_interop {

using namespace Zop_geodb;

namespace {

// One feature table chosen for import: its name, the geometry column registered for it in
// gpkg_geometry_columns, and the item kind shared by all its rows when the options or the table
// name fix one.
struct TFeatureTableInfo {
  std::string Table, Column;
  std::optional<TgdbItem> Kind;  // none: each feature's, from its column "kind" or its geometry
};

// The attribute columns read besides the name, in the order of the query.
constexpr const char* kAttributeColumns[] = {"class", "date_days", "date",  "altitude", "user_tag",
                                            "state", "item_ids",  "kind",  "closed"};

// The literal holds 15 letters plus its terminating NUL, so all 16 bytes of the SQLite file header
// must match; a file shorter than 16 bytes leaves the stream failed and is rejected.
bool HasSqliteHeader(const std::string& fileName) {
  std::ifstream f(fileName, std::ios::binary);
  char head[16] = {};
  f.read(head, sizeof head);
  return f && std::memcmp(head, "SQLite format 3", 16) == 0;
}

// Whether the file has the table `name`. Only stored data is read: a view
// or a computed column runs SQL that the file brings along, which need
// not end.
bool HasStoredTable(TSqliteDatabase& g, const std::string& name) {
  // An empty type means no object of that name exists, which callers may accept; a view, trigger
  // or index of that name throws instead, so a required table replaced by a view fails the import
  // rather than counting as absent.
  const std::string type = g.SchemaType(name);
  if (type.empty()) return false;
  if (type != "table")
    throw EZOPExchangeError(g.What() + ": \"" + name + "\" is a " + type +
                            "; only the tables of a GeoPackage are read");
  // Generated columns are refused as well, even in tables the import would otherwise just skip,
  // since every stored table passes through here.
  const std::vector<std::string> computed = g.ComputedColumns(name);
  if (!computed.empty())
    throw EZOPExchangeError(g.What() + ": the column \"" + computed.front() + "\" of table \"" + name +
                            "\" is computed when read; only stored columns are read");
  return true;
}

// The bytes of the database: the file and its write-ahead log.
int64_t StoredSize(const std::string& fileName) {
  // The error_code overload does not throw, and a missing file, usually the "-wal" file, counts as
  // 0 bytes.
  std::error_code error;
  const auto size = [&error](const std::string& name) {
    const auto n = std::filesystem::file_size(name, error);
    return error ? int64_t{0} : static_cast<int64_t>(n);
  };
  // The sum is the bound that ImportGeoPackage hands to LimitReading before any query runs.
  return size(fileName) + size(fileName + "-wal");
}

// The organization is compared in lower case, so "EPSG" and "epsg" both match; only EPSG 4326 and
// OGC 84 pass, and an srs_id with no row in gpkg_spatial_ref_sys fails.
bool IsLongLatSrs(TSqliteDatabase& g, int64_t srsId) {
  TSqliteStatement st(g, "SELECT lower(organization), organization_coordsys_id FROM gpkg_spatial_ref_sys WHERE srs_id = ?1");
  st.Bind(1, srsId);
  if (!st.Step()) return false;
  const std::string org = st.Text(0);
  const int64_t id = st.Integer(1);
  return (org == "epsg" && id == 4326) || (org == "ogc" && id == 84);
}

// Feature tables come in table-name order; names collects every feature table, including those
// filtered out by Layer, only for the error message when the requested layer is absent.
std::vector<TFeatureTableInfo> FeatureTables(TSqliteDatabase& g, const TImportOptions& options) {
  TSqliteStatement st(g, "SELECT c.table_name, gc.column_name, gc.srs_id, gc.geometry_type_name FROM gpkg_contents c"
                         " JOIN gpkg_geometry_columns gc ON gc.table_name = c.table_name"
                         " WHERE c.data_type = 'features' ORDER BY c.table_name");
  std::vector<TFeatureTableInfo> tables;
  std::string names;
  while (st.Step()) {
    const std::string table = st.Text(0);
    names += (names.empty() ? "" : ", ") + table;
    // The Layer match ignores ASCII case, and the checks below run only on tables that pass it, so
    // an unread table of an odd type or SRS does not stop the import.
    if (!options.Layer.empty() && !Zop_platform::SameTextAscii(table, options.Layer)) continue;
    const std::string type = st.Text(3);
    const auto geometryType = GeometryTypeFromName(type, true);
    if (!geometryType && !Zop_platform::SameTextAscii(type, "GEOMETRY"))
      throw EZOPExchangeError(g.What() + ": feature table \"" + table + "\" holds geometries of type " + type +
                              ", which are not read (read are POINT, LINESTRING, POLYGON, their MULTI forms and "
                              "GEOMETRY)");
    // The kind given in the options overrides the one derived from the table name; if both are
    // empty, each row settles its own kind in ReadFeatureTable.
    std::optional<TgdbItem> kind = options.Kind;
    if (!kind) kind = KindFromName(table);
    if (!IsLongLatSrs(g, st.Integer(2)))
      throw EZOPExchangeError(g.What() + ": table \"" + table +
                              "\" is not in longitude and latitude on WGS 84 (EPSG:4326)");
    if (!HasStoredTable(g, table)) throw EZOPExchangeError(g.What() + ": feature table \"" + table + "\" is missing");
    tables.push_back({table, st.Text(1), kind});
  }
  // Only a requested layer must exist; without one, a GeoPackage with no feature tables yields no
  // items and no error.
  if (!options.Layer.empty() && tables.empty())
    throw EZOPExchangeError(g.What() + " has no feature table \"" + options.Layer + "\"" +
                            (names.empty() ? std::string(" (it has none)") : "; it has " + names));
  return tables;
}

// Keyed by id so that ReadFeatureTable can attach each row to the BLOB feature whose fid equals
// it; a file without the table gives an empty map, and any BLOB feature then fails there.
std::map<int64_t, std::shared_ptr<TBlobPart>> BlobContents(TSqliteDatabase& g) {
  std::map<int64_t, std::shared_ptr<TBlobPart>> contents;
  if (!HasStoredTable(g, gpkg::kBlobContentTable)) return contents;
  TSqliteStatement st(g, std::string("SELECT id, keywords, caption, file_path, descriptor, comment, content FROM ") +
                             gpkg::kBlobContentTable);
  while (st.Step()) {
    // A repeated id replaces the earlier part, so the last row read wins.
    auto& part = contents[st.Integer(0)];
    part = std::make_shared<TBlobPart>();
    TBlobPart& c = *part;
    c.Meta.Keywords = st.Text(1);
    c.Meta.Caption = st.Text(2);
    c.Meta.FilePath = st.Text(3);
    c.Meta.Descriptor = st.Text(4);
    c.Meta.Comment = st.Text(5);
    size_t size = 0;
    const uint8_t* p = st.Blob(6, size);
    c.Content.assign(p, p + size);
  }
  return contents;
}

// Text and BLOB values throw here instead of being converted by SQLite; the value comes back as a
// double so that the Checked* functions can test its range.
double NumberColumn(const TSqliteStatement& st, int c, const std::string& where, const char* field) {
  if (!st.IsNumber(c)) throw EZOPExchangeError(where + ": " + field + " is no number");
  return st.Real(c);
}

// The ItemIds of a feature's items as an export wrote them: "5,6,8".
std::vector<int64_t> ItemIdList(const std::string& text, const std::string& where) {
  // Splits at each comma and requires every piece to be a whole decimal number: "5,6,8" gives 5, 6
  // and 8, while ",5" or "5,,6" throws on the empty piece; the last piece ends the loop because
  // the missing comma is clamped to the text length.
  std::vector<int64_t> ids;
  size_t at = 0;
  while (at < text.size()) {
    const size_t comma = std::min(text.find(',', at), text.size());
    const std::string number = text.substr(at, comma - at);
    char* end = nullptr;
    const long long id = std::strtoll(number.c_str(), &end, 10);
    if (number.empty() || *end != '\0') throw EZOPExchangeError(where + ": item_ids \"" + text + "\" is no list of ItemIds");
    ids.push_back(id);
    at = comma + 1;
  }
  return ids;
}

// The primary key column of a table, whose values are the rowids.
std::string PrimaryKeyColumn(TSqliteDatabase& g, const std::string& table) {
  // Rows with pk = 1 give the first column of the primary key; a table without one gives an empty
  // name, which matches no column below.
  TSqliteStatement st(g, "SELECT name FROM pragma_table_info(?1) WHERE pk = 1");
  st.Bind(1, table);
  return st.Step() ? st.Text(0) : std::string();
}

void ReadFeatureTable(TSqliteDatabase& g, const TFeatureTableInfo& t, const TImportOptions& options,
                      std::map<int64_t, std::shared_ptr<TBlobPart>>& blobs, std::vector<TExchangeItem>& items,
                      TImportResult& result) {
  const auto columns = g.ColumnNames(t.Table);
  const auto has = [&columns](const std::string& c) {
    return std::find(columns.begin(), columns.end(), c) != columns.end();
  };
  const std::string key = PrimaryKeyColumn(g, t.Table);
  // A column is reported once across all tables, and only when it is none of the geometry, key,
  // name or attribute columns and some row holds a value in it.
  for (const std::string& c : columns) {
    bool used = c == t.Column || c == key || c == options.NameField;
    for (const char* a : kAttributeColumns) used = used || c == a;
    if (used || std::find(result.UnusedProperties.begin(), result.UnusedProperties.end(), c) !=
                    result.UnusedProperties.end())
      continue;
    // A column that holds nothing but NULL loses nothing.
    TSqliteStatement any(g, "SELECT 1 FROM " + QuotedIdentifier(t.Table) + " WHERE " + QuotedIdentifier(c) +
                                " IS NOT NULL LIMIT 1");
    if (any.Step()) result.UnusedProperties.push_back(c);
  }
  // Absent columns are selected as NULL so the positions stay fixed: 0 rowid, 1 geometry, 2 name,
  // then 3 class, 4 date_days, 5 date, 6 altitude, 7 user_tag, 8 state, 9 item_ids, 10 kind and 11
  // closed, which the row code reads by number.
  std::string sql = "SELECT rowid, " + QuotedIdentifier(t.Column) + ", " +
                    (has(options.NameField) ? QuotedIdentifier(options.NameField) : "NULL");
  for (const char* c : kAttributeColumns) sql += ", " + (has(c) ? QuotedIdentifier(c) : "NULL");
  TSqliteStatement st(g, sql + " FROM " + QuotedIdentifier(t.Table) + " ORDER BY rowid");
  TDecodedGeometry geometry;
  std::string error;
  while (st.Step()) {
    const int64_t fid = st.Integer(0);
    const std::string where = g.What() + ": table " + t.Table + ", fid " + std::to_string(fid);
    // The fid becomes the ItemId, so it must fit a positive int32: 0, negatives and 2147483648
    // throw.
    if (fid < 1 || fid > INT32_MAX) throw EZOPExchangeError(where + ": fid is no ItemId (1 .. 2147483647)");
    TExchangeItem it;
    it.ItemId = static_cast<int32_t>(fid);
    size_t size = 0;
    const uint8_t* blob = st.Blob(1, size);
    if (st.IsNull(1)) throw EZOPExchangeError(where + ": no geometry");
    if (!DecodeGpkgGeometry(blob, size, geometry, error)) throw EZOPExchangeError(where + ": " + error);
    // The kind comes from the table, else from the row's kind column, else from the geometry type.
    if (t.Kind) {
      it.Kind = *t.Kind;
    } else if (!st.IsNull(10)) {
      const auto kind = KindFromName(st.Text(10));
      if (!kind) throw EZOPExchangeError(where + ": kind \"" + st.Text(10) + "\"; known are " + KindNameList());
      it.Kind = *kind;
    } else {
      it.Kind = KindOfGeometry(geometry.Type);
    }
    if (!st.IsNull(2)) it.Name = st.Text(2);
    if (!st.IsNull(3)) it.ClassFlag = CheckedClass(NumberColumn(st, 3, where, "class"), where);
    // date_days takes precedence over the ISO text in date; with both NULL the item keeps its
    // default date.
    if (!st.IsNull(4)) {
      it.Date = CheckedDate(NumberColumn(st, 4, where, "date_days"), where, "date_days");
    } else if (!st.IsNull(5)) {
      const auto date = ParseIsoDate(st.Text(5));
      if (!date) throw EZOPExchangeError(where + ": date \"" + st.Text(5) + "\" is no date YYYY-MM-DDTHH:MM:SSZ");
      it.Date = *date;
    }
    if (!st.IsNull(6)) it.Altitude = CheckedCoordinate(NumberColumn(st, 6, where, "altitude"), where, "altitude");
    if (!st.IsNull(7)) it.Tag = CheckedInt32(NumberColumn(st, 7, where, "user_tag"), where, "user_tag");
    if (!st.IsNull(8)) it.StateFlag = CheckedInt32(NumberColumn(st, 8, where, "state"), where, "state");
    ++result.Features;
    // A BLOB is stored as its box; DecodeGpkgGeometry drops the closing point, so the ring has
    // four corners, and the writer starts at the low corner, which puts the high corner at index
    // 2.
    if (it.Kind == gitBLOB) {
      const auto& p = geometry.Parts.empty() ? TgdbPolygon{} : geometry.Parts[0].Points;
      if (geometry.Type != TGeometryType::Polygon || geometry.Parts.size() != 1 || p.size() != 4)
        throw EZOPExchangeError(where + ": a BLOB's geometry is its box, a polygon of four corners");
      it.LatLow = p[0].Latit;
      it.LongLow = p[0].Longit;
      it.LatHigh = p[2].Latit;
      it.LongHigh = p[2].Longit;
      // The content is shared, not copied, between the map and the item; closed and item_ids are
      // not read for BLOBs.
      const auto content = blobs.find(fid);
      if (content == blobs.end())
        throw EZOPExchangeError(where + ": no row with id " + std::to_string(fid) + " in " + gpkg::kBlobContentTable);
      it.Blob = content->second;
      items.push_back(std::move(it));
      continue;
    }
    // Without a closed value, polygon types count as closed and lines and points as open.
    it.Closed = st.IsNull(11) ? IsPolygonal(geometry.Type) : NumberColumn(st, 11, where, "closed") != 0;
    // A NULL item_ids gives an empty list, which AppendFeatureItems receives together with the
    // geometry moved into it.
    const std::vector<int64_t> ids = st.IsNull(9) ? std::vector<int64_t>{} : ItemIdList(st.Text(9), where);
    AppendFeatureItems(it, std::move(geometry), ids, result.Features, where, items);
  }
}

// Only the first row by id is read; an absent table, or a table with no rows, leaves the defaults,
// and highest_id is optional.
TDatabaseInfo DatabaseInfo(TSqliteDatabase& g) {
  TDatabaseInfo info;
  if (!HasStoredTable(g, gpkg::kDatabaseTable)) return info;
  const auto columns = g.ColumnNames(gpkg::kDatabaseTable);
  const bool hasHighestID = std::find(columns.begin(), columns.end(), "highest_id") != columns.end();
  TSqliteStatement st(g, std::string("SELECT description, revision, ") + (hasHighestID ? "highest_id" : "NULL") +
                             " FROM " + gpkg::kDatabaseTable + " ORDER BY id");
  if (st.Step()) {
    info.Description = st.Text(0);
    if (!st.IsNull(1)) info.Revision = CheckedInt32(st.Real(1), g.What() + ": " + gpkg::kDatabaseTable, "revision");
    if (!st.IsNull(2))
      info.HighestID = CheckedInt32(st.Real(2), g.What() + ": " + gpkg::kDatabaseTable, "highest_id");
  }
  return info;
}

}  // namespace

// The other options, such as Layer, Kind and NameField, keep their defaults.
TImportResult ImportGeoPackage(const std::string& fileName, const std::string& dbName,
                               const TExchangeProgress& progress, bool allowLostLetters) {
  TImportOptions options;
  options.Progress = progress;
  options.AllowLostLetters = allowLostLetters;
  return ImportGeoPackage(fileName, dbName, options);
}

TImportResult ImportGeoPackage(const std::string& fileName, const std::string& dbName, const TImportOptions& options) {
  const std::string what = "file \"" + fileName + "\"";
  if (!std::filesystem::is_regular_file(fileName)) throw EZOPExchangeError("cannot open " + what + ": no such file");
  if (!HasSqliteHeader(fileName)) throw EZOPExchangeError(what + " is no GeoPackage (not an SQLite database)");
  std::vector<TExchangeItem> items;
  TDatabaseInfo info;
  TImportResult read;
  {
    // The scope closes the GeoPackage before CreateDatabaseFromItems runs, so the file is no
    // longer open while the new database is built.
    TSqliteDatabase g(fileName, TSqliteDatabase::TMode::ReadOnly, what);
    g.LimitReading(StoredSize(fileName));
    for (const char* required : {"gpkg_spatial_ref_sys", "gpkg_contents", "gpkg_geometry_columns"})
      if (!HasStoredTable(g, required))
        throw EZOPExchangeError(what + " is no GeoPackage: it has no table " + required);
    // The BLOB contents are read before the feature tables because ReadFeatureTable looks each
    // BLOB feature up in them.
    auto blobs = BlobContents(g);
    for (const TFeatureTableInfo& t : FeatureTables(g, options)) ReadFeatureTable(g, t, options, blobs, items, read);
    info = DatabaseInfo(g);
  }
  TImportResult result =
      CreateDatabaseFromItems(items, info, dbName, what, options.Progress, options.AllowLostLetters);
  // Features and UnusedProperties come from reading the file; the other fields come from creating
  // the database.
  result.Features = read.Features;
  result.UnusedProperties = std::move(read.UnusedProperties);
  return result;
}

}  // namespace Zop_interop
