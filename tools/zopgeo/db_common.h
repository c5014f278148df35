// Pieces shared by the subcommands of `zopgeo db`: opening a database by
// name, reading kinds, dates, boxes and entry numbers from the command line,
// describing records, and progress bars fed by OnPercentDone.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "cli.h"
#include "geodb/dblock.h"
#include "geodb/geodb.h"

namespace zopgeo_tool::db {

// The subcommands, defined in db_*.cpp.
extern const Subcommand kCreate, kInfo, kAddTown, kAddPolygon, kAddBlob, kGet, kList, kSearch,
    kDelete, kExport, kImport, kCheck, kRepair, kCompact;

// The export of `zopgeo db export --format gpkg|geojson` (db_exchange.cpp),
// on the arguments left after the format and --wait.
int ExportInFormat(Args& args, const std::string& format, double waitSeconds);

// The base name of a database named by any of its files or by the base.
std::string DatabaseBase(const std::string& name);
// True when the record file of the database exists.
bool DatabaseExists(const std::string& base);

// How long a command waits for a database that another process uses: the
// option --wait SECONDS (default 10, as TGeoDB's LockWaitSeconds), taken
// from args. kWaitHelp describes it.
double TakeLockWait(Args& args);
extern const char* const kWaitHelp;

// Opens an existing database (never creates one: "no database ..." is an
// error), locked for writing; waits up to waitSeconds while another holds
// it. What the opening found or mended (OpenRepairs) is printed to
// standard error unless quiet.
std::unique_ptr<Zop_geodb::TGeoDB> OpenExisting(const std::string& name, double waitSeconds, bool quiet = false);
// The same, read-only (a shared lock): for the commands that only read.
// Nothing of the database is written, also when it is damaged (the mending
// is made in memory only and printed as for OpenExisting).
std::unique_ptr<Zop_geodb::TGeoDB> OpenReadOnly(const std::string& name, double waitSeconds, bool quiet = false);
// A shared lock of the database `base` without opening it, for reading its
// files directly; fails as an opening that waited in vain does.
std::unique_ptr<Zop_geodb::TGdbLock> LockForReading(const std::string& base, double waitSeconds);

// Takes the first positional argument (not starting with "--"); UsageError
// naming `what` when there is none.
std::string TakePositional(Args& args, const std::string& what);
// Any positional argument left over is an error.
void RejectExtraArguments(const Args& args);

// A kind by its name (any case: border, town, city, lake, river, road,
// route, blob, undefined). UsageError listing the kinds otherwise.
Zop_geodb::TgdbItem ParseKind(const std::string& text);
// A class number 0..255.
uint8_t ParseClass(const std::string& text);

// A date "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS]" (or with 'T'), or a day
// number (TDateTime); "now" for the current local time.
double ParseDate(const std::string& text);
// "YYYY-MM-DD HH:MM:SS" of a TDateTime.
std::string FormatDate(double dateTime);

// A geographic box in degrees. West beyond east is a box across the 180th
// meridian: from west to 180 and on from -180 to east.
struct Box {
  double south, west, north, east;
  bool Wraps() const { return west > east; }
  bool Meets(const Zop_geodb::TgdbData& rec) const;
};
// The order of the four numbers: ours (SOUTH,WEST,NORTH,EAST) or GDAL's
// (WEST,SOUTH,EAST,NORTH, as in ogr2ogr -spat and gdalwarp -te).
enum class BoxOrder { SouthWestNorthEast, WestSouthEastNorth };
// The box from its text; UsageError for south above north, a latitude
// beyond ±90, and, unless `mayWrap`, west beyond east.
Box ParseBox(const std::string& text, BoxOrder order = BoxOrder::SouthWestNorthEast, bool mayWrap = false);

// The entry named by the first positional argument, or by --id ITEMID. An
// entry or item that does not exist is a failure (std::runtime_error), as a
// search that finds nothing is.
int32_t TakeEntry(Args& args, const Zop_geodb::TGeoDB& db);

// The common options of the add commands: --class, --tag, --state,
// --altitude, --date.
struct ItemOptions {
  uint8_t classNumber = 0;
  int32_t tag = 0;
  int32_t state = 0;
  float altitude = 0;
  double date = 0;
};
ItemOptions TakeItemOptions(Args& args);
extern const char* const kItemOptionsHelp;

// The shortest text that reads back as the same single-precision value.
std::string FloatText(float v);
// "46.95000° N" and "7.45000° E".
std::string Lat(double v);
std::string Lon(double v);
// One line: entry, ItemId, kind, class and name.
std::string RecordLine(int32_t entry, const Zop_geodb::TgdbData& rec);
// Several lines: every field of the record.
std::string RecordDetails(int32_t entry, const Zop_geodb::TgdbData& rec);

// A progress bar driven by the database's OnPercentDone while it lives.
class DbProgress {
 public:
  DbProgress(Zop_geodb::TGeoDB& db, const std::string& label);
  ~DbProgress();
  DbProgress(const DbProgress&) = delete;
  DbProgress& operator=(const DbProgress&) = delete;

 private:
  Zop_geodb::TGeoDB& db_;
  ProgressBar bar_;
};

}  // namespace zopgeo_tool::db
