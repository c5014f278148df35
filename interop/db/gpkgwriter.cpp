// Writing a database as a GeoPackage: one transaction, prepared statements,
// and the R*Tree packed at once from the envelopes gathered while the
// features are written (its triggers are created only afterwards, so no row
// passes through them).
#include <array>
#include <cstdio>
#include <memory>

#include "interop/db/dbexchange.h"
#include "interop/db/exchangeitem.h"
#include "interop/db/featureitems.h"
#include "interop/db/gpkgbinary.h"
#include "interop/db/gpkgschema.h"
#include "interop/db/rtreebulk.h"
#include "interop/db/sqlitedb.h"
#include "platform/io/atomicfile.h"

namespace Zop_interop {

using namespace Zop_geodb;

namespace {

// The geometry type a layer declares: the one type of all its features, the
// multi form when some are multi, GEOMETRY when lines and polygons mix.
struct TLayerType {
  // Each flag records that at least one feature of the layer has that family of type.
  bool Points = false, Lines = false, Polygons = false;
  bool Linked = false;  // some features are of several items: the multi form
  void Add(const TFeaturePlan& p) {
    Points = Points || IsPuntal(p.Type);
    Lines = Lines || IsLineal(p.Type);
    Polygons = Polygons || IsPolygonal(p.Type);
    Linked = Linked || p.Entries.size() > 1;
  }
  // Any two families count as mixed, points with lines as well as lines with polygons.
  bool Mixed() const { return int{Points} + int{Lines} + int{Polygons} > 1; }
  // A layer with no features also declares GEOMETRY; otherwise the name is upper-cased by shifting
  // ASCII letters by 32.
  std::string Name() const {
    if (Mixed() || !(Points || Lines || Polygons)) return "GEOMETRY";
    const TGeometryType single =
        Points ? TGeometryType::Point : Lines ? TGeometryType::LineString : TGeometryType::Polygon;
    std::string name = GeometryTypeName(Linked ? MultiType(single) : single);
    for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return name;
  }
};

// The ItemIds of a feature's items: "5,6,8".
std::string ItemIdText(const TExportFeature& f) {
  // The reader's ItemIdList turns this text back into the list of ids.
  std::string text;
  for (const TExchangeItem& it : f.Items) {
    if (!text.empty()) text += ',';
    text += std::to_string(it.ItemId);
  }
  return text;
}

// One feature table with its R*Tree, written row by row.
class TFeatureTable {
 public:
  // The fid column takes the ItemId. item_ids and its tenth parameter exist only when some feature
  // is linked, so the INSERT matches the column count; for BLOBs the content and mapping tables
  // are created as well.
  TFeatureTable(TSqliteDatabase& g, TgdbItem kind, const TLayerType& type)
      : g_(g), kind_(kind), name_(KindTableName(kind)), type_(type), typeName_(type.Name()) {
    const std::string t = QuotedIdentifier(name_);
    g.Exec("CREATE TABLE " + t + " (fid INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, geom " + typeName_ +
           ", name TEXT, class SMALLINT, date DATETIME, date_days DOUBLE, altitude FLOAT, user_tag MEDIUMINT,"
           " state MEDIUMINT" + (type.Linked ? ", item_ids TEXT" : "") + ");"
           "CREATE VIRTUAL TABLE \"rtree_" + name_ + "_geom\" USING rtree(id, minx, maxx, miny, maxy);");
    insert_ = std::make_unique<TSqliteStatement>(
        g, "INSERT INTO " + t + " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9" + (type.Linked ? ", ?10" : "") + ")");
    if (kind == gitBLOB) {
      g.Exec(std::string("CREATE TABLE ") + gpkg::kBlobContentTable +
             " (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, keywords TEXT, caption TEXT, file_path TEXT,"
             " descriptor TEXT, comment TEXT, size MEDIUMINT, content BLOB);"
             "CREATE TABLE " + gpkg::kBlobMappingTable + " (base_id INTEGER NOT NULL, related_id INTEGER NOT NULL);");
      content_ = std::make_unique<TSqliteStatement>(
          g, std::string("INSERT INTO ") + gpkg::kBlobContentTable + " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
      // Both mapping columns take the ItemId, because each content row is inserted with the
      // feature's ItemId as its id.
      mapping_ = std::make_unique<TSqliteStatement>(
          g, std::string("INSERT INTO ") + gpkg::kBlobMappingTable + " VALUES (?1, ?1)");
    }
  }

  void Write(const TExportFeature& f) {
    const TExchangeItem& it = f.Items[0];
    geometry_.clear();
    TEnvelope env;
    if (kind_ == gitBLOB) {
      // The box as a ring from its low corner, in this order, so that a box
      // whose bounds are the wrong way round also comes back as it was.
      const TSCoords box[4] = {{it.LatLow, it.LongLow}, {it.LatLow, it.LongHigh},
                               {it.LatHigh, it.LongHigh}, {it.LatHigh, it.LongLow}};
      env = AppendGpkgGeometry(geometry_, gpkg::kSrsId, TGeometryType::Polygon, box, 4);
    } else if (type_.Linked && !type_.Mixed()) {
      multi_.Type = MultiType(f.Geometry.Type);
      multi_.Parts = f.Geometry.Parts;
      env = AppendGpkgGeometry(geometry_, gpkg::kSrsId, multi_);
    } else {
      env = AppendGpkgGeometry(geometry_, gpkg::kSrsId, f.Geometry);
    }
    TSqliteStatement& s = *insert_;
    s.Bind(1, int64_t{it.ItemId});
    s.BindBlob(2, geometry_.data(), geometry_.size());
    s.Bind(3, it.Name);
    s.Bind(4, int64_t{it.ClassFlag});
    // A date of 0 writes NULL to both date columns, and the reader then leaves the date at its
    // default.
    if (it.Date == 0) {  // undated
      s.BindNull(5);
      s.BindNull(6);
    } else {
      s.Bind(5, IsoDateText(it.Date));
      s.Bind(6, it.Date);
    }
    s.Bind(7, double{it.Altitude});
    if (f.Linked()) s.BindNull(8);  // the tag is the key that links the items
    else s.Bind(8, int64_t{it.Tag});
    s.Bind(9, int64_t{it.StateFlag});
    if (type_.Linked) {
      if (f.Linked()) s.Bind(10, ItemIdText(f));
      else s.BindNull(10);
    }
    s.Run();
    // A geometry with no points adds no index entry and leaves the layer extent unchanged.
    if (!env.Empty) {
      // The envelope of float coordinates is exact in the index's floats.
      index_.push_back(TRTreeEntry{it.ItemId, static_cast<float>(env.MinX), static_cast<float>(env.MaxX),
                                   static_cast<float>(env.MinY), static_cast<float>(env.MaxY)});
      extent_.Add(env);
    }
    // content_ exists only for the BLOB table, whose items must carry a Blob.
    if (content_) {
      const TMetaInfo& m = it.Blob->Meta;
      content_->Bind(1, int64_t{it.ItemId});
      content_->Bind(2, m.Keywords.Str());
      content_->Bind(3, m.Caption.Str());
      content_->Bind(4, m.FilePath.Str());
      content_->Bind(5, m.Descriptor.Str());
      content_->Bind(6, m.Comment.Str());
      content_->Bind(7, static_cast<int64_t>(it.Blob->Content.size()));
      content_->BindBlob(8, it.Blob->Content.data(), it.Blob->Content.size());
      content_->Run();
      mapping_->Bind(1, int64_t{it.ItemId});
      mapping_->Run();
    }
  }

  // Registers the table, its geometry column and its index.
  void Finish() {
    // The insert statement is released before the index and registrations are written, so Finish
    // must follow the last Write.
    insert_.reset();
    BulkLoadRTree(g_, "rtree_" + name_ + "_geom", index_);
    content_.reset();
    mapping_.reset();
    TSqliteStatement contents(g_, "INSERT INTO gpkg_contents (table_name, data_type, identifier, description,"
                                  " min_x, min_y, max_x, max_y, srs_id) VALUES (?1, 'features', ?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    contents.Bind(1, name_);
    contents.Bind(2, std::string(GDB_ITEMNAMES[kind_]) + " items of a zopgeo database");
    // A layer with no points registers NULL bounds.
    if (extent_.Empty) {
      for (int i = 3; i <= 6; ++i) contents.BindNull(i);
    } else {
      contents.Bind(3, extent_.MinX);
      contents.Bind(4, extent_.MinY);
      contents.Bind(5, extent_.MaxX);
      contents.Bind(6, extent_.MaxY);
    }
    contents.Bind(7, int64_t{gpkg::kSrsId});
    contents.Run();
    // The trailing zeros declare that the geometries carry no Z and no M values.
    TSqliteStatement columns(g_, "INSERT INTO gpkg_geometry_columns VALUES (?1, 'geom', ?2, ?3, 0, 0)");
    columns.Bind(1, name_);
    columns.Bind(2, typeName_);
    columns.Bind(3, int64_t{gpkg::kSrsId});
    columns.Run();
    TSqliteStatement extension(g_, "INSERT INTO gpkg_extensions VALUES (?1, 'geom', 'gpkg_rtree_index',"
                                   " 'http://www.geopackage.org/spec120/#extension_rtree', 'write-only')");
    extension.Bind(1, name_);
    extension.Run();
    g_.Exec(gpkg::RTreeTriggersSql(name_, gpkg::kGeometryColumn));
    if (kind_ == gitBLOB) {
      g_.Exec(gpkg::kRelatedTablesSql);
      g_.Exec(std::string("INSERT INTO gpkg_contents (table_name, data_type, identifier, description) VALUES ('") +
              gpkg::kBlobContentTable + "', 'attributes', '" + gpkg::kBlobContentTable +
              "', 'meta information and content of the BLOB items'), ('" + gpkg::kBlobMappingTable +
              "', 'attributes', '" + gpkg::kBlobMappingTable + "', 'relation of blob to blob_content');"
              "INSERT INTO gpkgext_relations (base_table_name, base_primary_column, related_table_name,"
              " related_primary_column, relation_name, mapping_table_name) VALUES ('blob', 'fid', '" +
              gpkg::kBlobContentTable + "', 'id', 'attributes', '" + gpkg::kBlobMappingTable + "');"
              "INSERT INTO gpkg_extensions VALUES ('" + gpkg::kBlobMappingTable +
              "', NULL, 'gpkg_related_tables', 'http://www.geopackage.org/18-000.html', 'read-write');");
    }
  }

 private:
  TSqliteDatabase& g_;
  TgdbItem kind_;
  std::string name_;
  std::unique_ptr<TSqliteStatement> insert_, content_, mapping_;
  std::vector<TRTreeEntry> index_;
  TLayerType type_;
  std::string typeName_;
  std::string geometry_;
  TFeatureGeometry multi_;
  TEnvelope extent_;
};

// The single row gets id 1; on import DatabaseInfo reads its description, revision and highest_id,
// and db_version is written but not read back.
void WriteDatabaseTable(TSqliteDatabase& g, const TGeoDB& db) {
  const std::string t = gpkg::kDatabaseTable;
  g.Exec("CREATE TABLE " + t + " (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, description TEXT,"
         " revision MEDIUMINT, db_version MEDIUMINT, highest_id MEDIUMINT);"
         "INSERT INTO gpkg_contents (table_name, data_type, identifier, description) VALUES ('" + t +
         "', 'attributes', '" + t + "', 'system data of the zopgeo database')");
  TSqliteStatement row(g, "INSERT INTO " + t + " VALUES (1, ?1, ?2, ?3, ?4)");
  row.Bind(1, db.Description());
  row.Bind(2, int64_t{db.Revision()});
  row.Bind(3, int64_t{db.DBVersion()});
  row.Bind(4, int64_t{db.SystemData().HighestID});
  row.Run();
}

}  // namespace

TExportResult ExportGeoPackage(TGeoDB& db, const std::string& fileName, const TExchangeProgress& progress) {
  TExportResult result;
  Zop_platform::ReplaceFileAtomically(fileName, [&](const std::string& scratch) {
    TSqliteDatabase g(scratch, TSqliteDatabase::TMode::Create, "file \"" + fileName + "\"");
    // Written under a scratch name and renamed when complete, the file needs
    // no journal: an interrupted export leaves only the scratch file.
    g.Exec("PRAGMA application_id = " + std::to_string(gpkg::kApplicationId) +
           "; PRAGMA user_version = " + std::to_string(gpkg::kUserVersion) +
           "; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -65536; BEGIN;");
    g.Exec(gpkg::kCoreTablesSql);
    // The plan is fixed first so that every layer's declared type is known before its table is
    // created.
    const std::vector<TFeaturePlan> plan = PlanFeatures(db);
    std::array<TLayerType, GDB_ITEMKINDCOUNT> types;
    std::array<bool, GDB_ITEMKINDCOUNT> used{};
    for (const TFeaturePlan& p : plan) {
      // A feature's kind comes from its first entry, and Write finds its table by the kind of its
      // first item, so the two must agree or the table pointer there would be empty.
      const TgdbItem kind = db.GetSumdata(p.Entries[0]).ItemKind;
      types[kind].Add(p);
      used[kind] = true;
    }
    std::array<std::unique_ptr<TFeatureTable>, GDB_ITEMKINDCOUNT> tables;
    for (size_t k = 0; k < tables.size(); ++k)
      if (used[k]) tables[k] = std::make_unique<TFeatureTable>(g, static_cast<TgdbItem>(k), types[k]);
    result = ForEachExportedFeature(
        db, plan, [&](const TExportFeature& f) { tables[f.Items[0].Kind]->Write(f); }, progress);
    for (auto& t : tables)
      if (t) t->Finish();
    // Destroying the tables releases their remaining statements before the database table is
    // written and the transaction commits.
    tables = {};
    WriteDatabaseTable(g, db);
    g.Exec("COMMIT");
    g.Close();
  });
  return result;
}

}  // namespace Zop_interop
