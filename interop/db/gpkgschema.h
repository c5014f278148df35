// The fixed parts of the GeoPackages we write and read: the names of the
// tables and columns, the core tables with their SRS rows, and the R*Tree
// index triggers.
#pragma once

#include <string>

namespace Zop_interop::gpkg {

inline constexpr int64_t kApplicationId = 0x47504B47;  // "GPKG"
inline constexpr int64_t kUserVersion = 10300;         // version 1.3.0
inline constexpr int32_t kSrsId = 4326;                // WGS 84, longitude/latitude

inline constexpr const char* kGeometryColumn = "geom";
inline constexpr const char* kBlobContentTable = "blob_content";
inline constexpr const char* kBlobMappingTable = "blob_blob_content";
inline constexpr const char* kDatabaseTable = "zopgeo_database";

// The tables every GeoPackage has, with the three SRS rows it must hold.
extern const char* const kCoreTablesSql;
// The related tables extension: its relations table and registration.
extern const char* const kRelatedTablesSql;

// The triggers that keep rtree_<table>_<column> in step with later edits by
// other programs (they call the ST_ functions their GeoPackage driver
// provides).
std::string RTreeTriggersSql(const std::string& table, const std::string& column);

}  // namespace Zop_interop::gpkg
