// Reading a GeoPackage back into items: every feature table named after an
// item kind, the BLOB contents, and the system data.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "interop/db/dbexchange.h"
#include "interop/db/exchangeitem.h"
#include "interop/db/gpkgbinary.h"
#include "interop/db/gpkgschema.h"
#include "interop/db/sqlitedb.h"

namespace Zop_interop {

using namespace Zop_geodb;

namespace {

struct TFeatureTableInfo {
  std::string Table, Column;
  TgdbItem Kind;
};

// The attribute columns read, in the order of the query.
constexpr const char* kAttributeColumns[] = {"name", "class", "date_days", "date", "altitude", "user_tag", "state"};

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
  const std::string type = g.SchemaType(name);
  if (type.empty()) return false;
  if (type != "table")
    throw EZOPExchangeError(g.What() + ": \"" + name + "\" is a " + type +
                            "; only the tables of a GeoPackage are read");
  const std::vector<std::string> computed = g.ComputedColumns(name);
  if (!computed.empty())
    throw EZOPExchangeError(g.What() + ": the column \"" + computed.front() + "\" of table \"" + name +
                            "\" is computed when read; only stored columns are read");
  return true;
}

// The bytes of the database: the file and its write-ahead log.
int64_t StoredSize(const std::string& fileName) {
  std::error_code error;
  const auto size = [&error](const std::string& name) {
    const auto n = std::filesystem::file_size(name, error);
    return error ? int64_t{0} : static_cast<int64_t>(n);
  };
  return size(fileName) + size(fileName + "-wal");
}

bool IsLongLatSrs(TSqliteDatabase& g, int64_t srsId) {
  TSqliteStatement st(g, "SELECT lower(organization), organization_coordsys_id FROM gpkg_spatial_ref_sys WHERE srs_id = ?1");
  st.Bind(1, srsId);
  if (!st.Step()) return false;
  const std::string org = st.Text(0);
  const int64_t id = st.Integer(1);
  return (org == "epsg" && id == 4326) || (org == "ogc" && id == 84);
}

std::vector<TFeatureTableInfo> FeatureTables(TSqliteDatabase& g) {
  TSqliteStatement st(g, "SELECT c.table_name, gc.column_name, gc.srs_id FROM gpkg_contents c"
                         " JOIN gpkg_geometry_columns gc ON gc.table_name = c.table_name"
                         " WHERE c.data_type = 'features' ORDER BY c.table_name");
  std::vector<TFeatureTableInfo> tables;
  while (st.Step()) {
    const std::string table = st.Text(0);
    const auto kind = KindFromName(table);
    if (!kind)
      throw EZOPExchangeError(g.What() + ": feature table \"" + table + "\" is named after no item kind (" +
                              KindNameList() + ")");
    if (!IsLongLatSrs(g, st.Integer(2)))
      throw EZOPExchangeError(g.What() + ": table \"" + table +
                              "\" is not in longitude and latitude on WGS 84 (EPSG:4326)");
    if (!HasStoredTable(g, table)) throw EZOPExchangeError(g.What() + ": feature table \"" + table + "\" is missing");
    tables.push_back({table, st.Text(1), *kind});
  }
  return tables;
}

std::map<int64_t, std::shared_ptr<TBlobPart>> BlobContents(TSqliteDatabase& g) {
  std::map<int64_t, std::shared_ptr<TBlobPart>> contents;
  if (!HasStoredTable(g, gpkg::kBlobContentTable)) return contents;
  TSqliteStatement st(g, std::string("SELECT id, keywords, caption, file_path, descriptor, comment, content FROM ") +
                             gpkg::kBlobContentTable);
  while (st.Step()) {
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

double NumberColumn(const TSqliteStatement& st, int c, const std::string& where, const char* field) {
  if (!st.IsNumber(c)) throw EZOPExchangeError(where + ": " + field + " is no number");
  return st.Real(c);
}

void ReadFeatureTable(TSqliteDatabase& g, const TFeatureTableInfo& t, std::map<int64_t, std::shared_ptr<TBlobPart>>& blobs,
                      std::vector<TExchangeItem>& items) {
  const auto columns = g.ColumnNames(t.Table);
  std::string sql = "SELECT rowid, " + QuotedIdentifier(t.Column);
  for (const char* c : kAttributeColumns)
    sql += ", " + (std::find(columns.begin(), columns.end(), c) != columns.end() ? QuotedIdentifier(c) : "NULL");
  TSqliteStatement st(g, sql + " FROM " + QuotedIdentifier(t.Table) + " ORDER BY rowid");
  TDecodedGeometry geometry;
  std::string error;
  while (st.Step()) {
    const int64_t fid = st.Integer(0);
    const std::string where = g.What() + ": table " + t.Table + ", fid " + std::to_string(fid);
    if (fid < 1 || fid > INT32_MAX) throw EZOPExchangeError(where + ": fid is no ItemId (1 .. 2147483647)");
    TExchangeItem it;
    it.Kind = t.Kind;
    it.ItemId = static_cast<int32_t>(fid);
    size_t size = 0;
    const uint8_t* blob = st.Blob(1, size);
    if (st.IsNull(1)) throw EZOPExchangeError(where + ": no geometry");
    if (!DecodeGpkgGeometry(blob, size, geometry, error)) throw EZOPExchangeError(where + ": " + error);
    const auto& p = geometry.Points;
    if (t.Kind == gitTown) {
      if (geometry.Type != TGeometryType::Point) throw EZOPExchangeError(where + ": a town is a point");
      it.LatLow = it.LatHigh = p[0].Latit;
      it.LongLow = it.LongHigh = p[0].Longit;
    } else if (t.Kind == gitBLOB) {
      if (geometry.Type != TGeometryType::Polygon || p.size() != 4)
        throw EZOPExchangeError(where + ": a BLOB's geometry is its box, a polygon of four corners");
      it.LatLow = p[0].Latit;
      it.LongLow = p[0].Longit;
      it.LatHigh = p[2].Latit;
      it.LongHigh = p[2].Longit;
      const auto content = blobs.find(fid);
      if (content == blobs.end())
        throw EZOPExchangeError(where + ": no row with id " + std::to_string(fid) + " in " + gpkg::kBlobContentTable);
      it.Blob = content->second;
    } else {
      if (geometry.Type == TGeometryType::Point)
        throw EZOPExchangeError(where + ": a " + t.Table + " is a line string or a polygon, not a point");
      it.Closed = geometry.Type == TGeometryType::Polygon;
      it.Points = p;
    }
    if (!st.IsNull(2)) it.Name = st.Text(2);
    if (!st.IsNull(3)) it.ClassFlag = CheckedClass(NumberColumn(st, 3, where, "class"), where);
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
    items.push_back(std::move(it));
  }
}

TDatabaseInfo DatabaseInfo(TSqliteDatabase& g) {
  TDatabaseInfo info;
  if (!HasStoredTable(g, gpkg::kDatabaseTable)) return info;
  TSqliteStatement st(g, std::string("SELECT description, revision FROM ") + gpkg::kDatabaseTable + " ORDER BY id");
  if (st.Step()) {
    info.Description = st.Text(0);
    if (!st.IsNull(1)) info.Revision = CheckedInt32(st.Real(1), g.What() + ": " + gpkg::kDatabaseTable, "revision");
  }
  return info;
}

}  // namespace

TImportResult ImportGeoPackage(const std::string& fileName, const std::string& dbName,
                               const TExchangeProgress& progress, bool allowLostLetters) {
  const std::string what = "file \"" + fileName + "\"";
  if (!std::filesystem::is_regular_file(fileName)) throw EZOPExchangeError("cannot open " + what + ": no such file");
  if (!HasSqliteHeader(fileName)) throw EZOPExchangeError(what + " is no GeoPackage (not an SQLite database)");
  std::vector<TExchangeItem> items;
  TDatabaseInfo info;
  {
    TSqliteDatabase g(fileName, TSqliteDatabase::TMode::ReadOnly, what);
    g.LimitReading(StoredSize(fileName));
    for (const char* required : {"gpkg_spatial_ref_sys", "gpkg_contents", "gpkg_geometry_columns"})
      if (!HasStoredTable(g, required))
        throw EZOPExchangeError(what + " is no GeoPackage: it has no table " + required);
    auto blobs = BlobContents(g);
    for (const TFeatureTableInfo& t : FeatureTables(g)) ReadFeatureTable(g, t, blobs, items);
    info = DatabaseInfo(g);
  }
  return CreateDatabaseFromItems(items, info, dbName, what, progress, allowLostLetters);
}

}  // namespace Zop_interop
