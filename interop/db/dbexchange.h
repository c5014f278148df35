// A geographic database exchanged with the rest of the GIS world: written
// to and read from an OGC GeoPackage (1.3) or a GeoJSON file (RFC 7946).
//
// Both carry the same items. Coordinates are longitude and latitude in
// decimal degrees on WGS 84 (EPSG:4326), x first as both formats want.
// Every item keeps its ItemId (the feature id), name, class, date, altitude,
// user tag and state flag; a polygon item its points in order and whether it
// is closed, a town its location, a BLOB its box, its meta information and
// its content. A closed outline is written as a polygon whose ring repeats
// the first point at its end; reading drops that repeated point again, so
// the points come back as they were stored.
//
// The GeoPackage has one feature table per item kind that the database
// holds ("border", "town", "city", "lake", "river", "road", "route",
// "blob"), each with the R*Tree spatial index of its geometry column
// ("rtree_<table>_geom", filled), and an attributes table "blob_content"
// related to "blob" through the related tables extension, holding the meta
// texts and the content of each BLOB. The system data (description,
// revision) is kept in the attributes table "zopgeo_database".
//
// The GeoJSON file is one FeatureCollection; each feature carries its kind
// in the property "kind", a BLOB its content in base64 ("content_base64").
// The system data is the foreign member "zopgeo_database".
//
// Both take and give MultiPoint, MultiLineString and MultiPolygon and
// polygons with holes: a feature becomes one item per point, line string
// or ring, linked by a shared key in their user tag, and the export builds
// the same feature again (featuregeometry.h tells how). Such a feature
// carries the ItemIds of its items in the property "item_ids" (a GeoJSON
// array; in a GeoPackage the text "5,6,8"). Each GeoPackage layer declares
// the geometry type of what it holds: POINT or MULTIPOINT, LINESTRING or
// MULTILINESTRING, POLYGON or MULTIPOLYGON, and GEOMETRY only for borders
// and cities that mix open lines with outlines. An undated item (a date of
// 0, 30 December 1899) has no date: null, and NULL in a GeoPackage.
//
// The system data carries HighestID, the last ItemId handed out; an import
// that keeps the ItemIds takes it over, so that an item deleted before the
// export never gives its ItemId to a new one.
//
// Items of kind gitUndefined have no geometry worth the name and cannot be
// stored back through the database's operations: they are counted and left
// out.
//
// Texts read from elsewhere are cut to what the database holds (names to 59
// bytes, the meta texts of a BLOB to theirs); characters the system code
// page cannot hold become '?' and are logged (TextLosses). An import holds all items in memory before it
// writes the first (about 100 bytes a town besides points and BLOBs); a
// GeoJSON file's text is held whole, its features are taken over one by
// one as they are read.
//
// A GeoPackage is read from its stored tables only: a view or a computed
// column in its place is refused, as is a file that yields more rows and
// values, or asks for more work, than its size can account for. Dates must
// lie within the years 1 to 9999.
//
// An import creates a new database and never touches an existing one. The
// whole input is read and checked first; the database is built under a
// scratch name beside the target and renamed into place only when it is
// complete, so bad input leaves nothing behind. ItemIds come back as they
// were when the gaps between them are small enough to be skipped (at most
// kMaxSkippedItemIds identities in all); otherwise the items are numbered
// anew in the order of their old identities.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "geodb/geodb.h"
#include "support/zopbase.h"

namespace Zop_interop {

// An input file that cannot be read as what it claims to be, or a target
// that cannot be created. One line, naming the file.
class EZOPExchangeError : public Zop_zopbase::EZOPError {
 public:
  using Zop_zopbase::EZOPError::EZOPError;
};

// How many items of each kind (indexed by TgdbItem) went through.
struct TExchangeCounts {
  std::array<int32_t, Zop_geodb::GDB_ITEMKINDCOUNT> PerKind{};
  int32_t Total() const;
  // "3 towns, 1 lake, 1 BLOB" (kinds with no item left out; "no items").
  std::string Describe() const;
};

struct TExportResult {
  TExchangeCounts Written;
  int32_t SkippedUndefined = 0;  // items of kind gitUndefined left out
};

struct TImportResult {
  TExchangeCounts Read;
  int32_t Features = 0;  // features read (a feature of several parts makes several items)
  // Properties (columns) of the input that went into no field of an item,
  // each named once, in the order met.
  std::vector<std::string> UnusedProperties;
  bool ItemIdsKept = true;  // false: numbered anew (see above)
  // Names (and the description) the system code page cannot hold whole,
  // and the first of them.
  int64_t TextsLosingLetters = 0;
  std::string FirstLosingLetters;
};

inline constexpr int64_t kMaxSkippedItemIds = 100000;

// Told the percentage done (0 to 100, rising) while an export writes its
// items or an import creates the database's items; may be empty.
using TExchangeProgress = std::function<void(int percent)>;

// Writes the database as a GeoPackage. The file is written under a scratch
// name and renamed over fileName when complete. EZOPExchangeError when it
// cannot be written.
TExportResult ExportGeoPackage(Zop_geodb::TGeoDB& db, const std::string& fileName,
                               const TExchangeProgress& progress = {});
// Writes the database as GeoJSON to a stream, or to a file (written under a
// scratch name and renamed when complete).
TExportResult ExportGeoJson(Zop_geodb::TGeoDB& db, std::ostream& out, const TExchangeProgress& progress = {});
TExportResult ExportGeoJson(Zop_geodb::TGeoDB& db, const std::string& fileName,
                            const TExchangeProgress& progress = {});

// Creates the database dbName (any extension is ignored, as by
// TGeoDB::SetDBName) from a GeoPackage or a GeoJSON file. EZOPExchangeError
// when the database exists already, when the input is not what it should
// be (with what is wrong and where), or when the database cannot be
// written; nothing is left behind then. Without allowLostLetters, also
// when a name would lose letters in the system code page, before anything
// is written; with it such names are stored with '?' and counted.
TImportResult ImportGeoPackage(const std::string& fileName, const std::string& dbName,
                               const TExchangeProgress& progress = {}, bool allowLostLetters = true);
TImportResult ImportGeoJson(const std::string& fileName, const std::string& dbName,
                            const TExchangeProgress& progress = {}, bool allowLostLetters = true);

// How an import reads data made elsewhere.
struct TImportOptions {
  // The property (column) that names an item.
  std::string NameField = "name";
  // Every feature in this kind (a polygon kind or gitTown); otherwise the
  // property "kind", the GeoPackage table's name when it is a kind's, or
  // the geometry: points are towns, lines and polygons borders.
  std::optional<Zop_geodb::TgdbItem> Kind;
  // GeoPackage: read only this feature table, of any name (its kind as
  // above). Empty: every feature table.
  std::string Layer;
  TExchangeProgress Progress;
  bool AllowLostLetters = true;
};
TImportResult ImportGeoPackage(const std::string& fileName, const std::string& dbName, const TImportOptions& options);
TImportResult ImportGeoJson(const std::string& fileName, const std::string& dbName, const TImportOptions& options);

}  // namespace Zop_interop
