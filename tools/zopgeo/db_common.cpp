/*
 * Turns command-line text into the values the `zopgeo db` subcommands need, and opens databases
 * for them. A name is reduced to its base by DatabaseBase and checked for its .zopgds record file.
 * Open then sets read-only mode and the lock wait before SetDBName, and turns a lock that stays
 * busy into a runtime_error. The Take* helpers remove what they consume from Args, so options are
 * taken before positionals and RejectExtraArguments runs last. Records are rendered as one line or
 * as a detailed block, and DbProgress ties a progress bar to OnPercentDone for as long as it
 * lives.
 */
#include "db_common.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "platform/io/fileutil.h"
#include "support/math1.h"
#include "support/zopbase.h"

namespace zopgeo_tool::db {

using namespace Zop_geodb;

std::string DatabaseBase(const std::string& name) {
  // The database strips the final extension of the name (as the library
  // does); a name without one is the base itself.
  const std::filesystem::path p(name);
  // For "alps.zopgds" the 7 characters of ".zopgds" are cut, leaving "alps"; for "a.b.zopgds" only
  // the last extension goes, leaving "a.b".
  if (!p.has_extension()) return name;
  return name.substr(0, name.size() - p.extension().string().size());
}

bool DatabaseExists(const std::string& base) { return std::filesystem::is_regular_file(base + ".zopgds"); }

double TakeLockWait(Args& args) {
  const auto text = TakeOption(args, "wait");
  // Without --wait the default is whatever a fresh TGeoDB reports, so the tool and the library
  // agree on it.
  if (!text) return TGeoDB().LockWaitSeconds();
  const double seconds = ParseDouble(*text, "wait");
  // Written as !(seconds >= 0) so that NaN is refused along with negative values.
  if (!(seconds >= 0)) throw UsageError("bad wait \"" + *text + "\": expected a number of seconds, 0 or more");
  return seconds;
}

const char* const kWaitHelp =
    "  --wait SECONDS  how long to wait while another process uses the database\n"
    "                  (default 10; 0 fails at once)\n";

namespace {

// A database that stayed in use, and how to wait longer.
[[noreturn]] void ReportInUse(const std::string& base, TGdbLock::TMode mode, double waitSeconds) {
  throw std::runtime_error(LockBusyText(base, mode, waitSeconds) + "; --wait SECONDS waits longer");
}

std::unique_ptr<TGeoDB> Open(const std::string& name, double waitSeconds, bool quiet, bool readOnly) {
  const std::string base = DatabaseBase(name);
  if (!DatabaseExists(base))
    throw std::runtime_error("no database \"" + base + "\" (its record file " + base +
                             ".zopgds does not exist; `zopgeo db create` makes one)");
  auto db = std::make_unique<TGeoDB>();
  db->SetName("zopgeo");
  // Both settings must be in place before SetDBName, which is where the in-use exception arises.
  db->SetReadOnly(readOnly);
  db->SetLockWaitSeconds(waitSeconds);
  try {
    db->SetDBName(base);
  } catch (const EZOPGeoDBInUse&) {
    // The mode reported matches the one asked for: shared when read-only, exclusive otherwise.
    ReportInUse(base, readOnly ? TGdbLock::TMode::Shared : TGdbLock::TMode::Exclusive, waitSeconds);
  }
  // With quiet nothing is printed here; the list stays available through OpenRepairs.
  if (!quiet)
    for (const std::string& line : db->OpenRepairs()) std::cerr << "zopgeo db: at opening: " << line << "\n";
  return db;
}

}  // namespace

std::unique_ptr<TGeoDB> OpenExisting(const std::string& name, double waitSeconds, bool quiet) {
  return Open(name, waitSeconds, quiet, false);
}
std::unique_ptr<TGeoDB> OpenReadOnly(const std::string& name, double waitSeconds, bool quiet) {
  return Open(name, waitSeconds, quiet, true);
}

std::unique_ptr<TGdbLock> LockForReading(const std::string& base, double waitSeconds) {
  auto lock = std::make_unique<TGdbLock>();
  // ReportInUse never returns, so Busy ends in its exception, and Locked is the only way out of
  // the switch.
  switch (lock->Acquire(base, TGdbLock::TMode::Shared, waitSeconds)) {
    case TGdbLock::TResult::Busy: ReportInUse(base, TGdbLock::TMode::Shared, waitSeconds);
    case TGdbLock::TResult::NoDatabase: throw std::runtime_error("no database \"" + base + "\"");
    case TGdbLock::TResult::Locked: break;
  }
  return lock;
}

std::string TakePositional(Args& args, const std::string& what) {
  // Scans from the front and removes the first match, so repeated calls take the positionals left
  // to right.
  for (size_t i = 0; i < args.size(); ++i) {
    // "-" alone is a positional argument (standard input), as are negative numbers.
    const std::string& a = args[i];
    // Only words longer than two characters that start with "--" are skipped; "-", "-5" and a bare
    // "--" are all taken as positionals.
    if (a.size() > 2 && a[0] == '-' && a[1] == '-') continue;
    std::string v = a;
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
    return v;
  }
  throw UsageError("missing " + what);
}

void RejectExtraArguments(const Args& args) {
  RejectUnknownOptions(args);
  if (!args.empty()) throw UsageError("unexpected argument \"" + args.front() + "\"");
}

TgdbItem ParseKind(const std::string& text) {
  std::string lower;
  // Both the input and each kind name are lowercased, so "Town", "TOWN" and "town" all match.
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string known;
  for (int k = 0; k < GDB_ITEMKINDCOUNT; ++k) {
    std::string name;
    for (const char* c = GDB_ITEMNAMES[k]; *c; ++c) name += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    if (name == lower) return static_cast<TgdbItem>(k);
    known += (k ? ", " : "") + name;
  }
  throw UsageError("unknown kind \"" + text + "\" (kinds: " + known + ")");
}

uint8_t ParseClass(const std::string& text) {
  const int32_t v = ParseInt(text, "class number");
  // ParseInt yields 32 bits; this check keeps the narrowing to uint8_t exact, so 256 is refused
  // rather than wrapping to 0.
  if (v < 0 || v > 255) throw UsageError("bad class number \"" + text + "\": expected 0 to 255");
  return static_cast<uint8_t>(v);
}

double ParseDate(const std::string& text) {
  if (text == "now") return Zop_platform::UnixTimeToDateTime(std::time(nullptr));
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
  // %n records how many characters the date part used, so the rest can be checked for a time; the
  // return value counts only the three numbers.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &used) == 3) {
    const std::string rest = text.substr(static_cast<size_t>(used));
    bool ok = rest.empty();
    if (!ok && (rest[0] == ' ' || rest[0] == 'T')) {
      int end = 0;
      // The first %n is set after HH:MM and the second after :SS when seconds follow. For rest
      // "T10:30", end is 5 and 5 + 1 equals rest.size() 6, so all of it was used; anything
      // trailing leaves end short.
      const int m = std::sscanf(rest.c_str() + 1, "%2d:%2d%n:%2d%n", &h, &mi, &end, &s, &end);
      ok = m >= 2 && static_cast<size_t>(end) + 1 == rest.size();
    }
    double dateTime = 0;
    // TryEncodeDateTime also refuses values such as month 13, which sscanf alone lets through.
    if (ok && Zop_math1::TryEncodeDateTime(y, mo, d, h, mi, s, dateTime)) return dateTime;
    throw UsageError("bad date \"" + text + "\": expected YYYY-MM-DD [HH:MM[:SS]]");
  }
  // Text not in the date form is tried as a day number; ParseDouble's message is replaced by one
  // naming all three forms.
  try {
    return ParseDouble(text, "date");
  } catch (const UsageError&) {
    throw UsageError("bad date \"" + text + "\": expected YYYY-MM-DD [HH:MM[:SS]], a day number or now");
  }
}

std::string FormatDate(double dateTime) { return Zop_math1::FormatDateTime("yyyy-mm-dd HH:MM:SS", dateTime); }

bool Box::Meets(const TgdbData& rec) const {
  // The record's latitude range must overlap south..north; touching edges count as meeting.
  if (!(rec.LatLow <= north && rec.LatHigh >= south)) return false;
  // A wrapping box is two longitude ranges, west..180 and -180..east. With west 170 and east -170,
  // a record reaching 175 meets through the first and one starting at -175 through the second.
  if (Wraps()) return rec.LongHigh >= west || rec.LongLow <= east;
  return rec.LongLow <= east && rec.LongHigh >= west;
}

Box ParseBox(const std::string& text, BoxOrder order, bool mayWrap) {
  const bool gdal = order == BoxOrder::WestSouthEastNorth;
  const char* form = gdal ? "WEST,SOUTH,EAST,NORTH" : "SOUTH,WEST,NORTH,EAST";
  const auto f = SplitFields(text);
  if (f.size() != 4) throw UsageError("bad box \"" + text + "\": expected " + form);
  // GDAL order W,S,E,N gives s=1, w=0, n=3, e=2; the default S,W,N,E gives 0, 1, 2, 3.
  const size_t s = gdal ? 1 : 0, w = gdal ? 0 : 1, n = gdal ? 3 : 2, e = gdal ? 2 : 3;
  const Box b{ParseDouble(f[s], "south bound"), ParseDouble(f[w], "west bound"), ParseDouble(f[n], "north bound"),
              ParseDouble(f[e], "east bound")};
  const std::string bad = "bad box \"" + text + "\" (" + form + "): ";
  for (const double lat : {b.south, b.north})
    if (!(std::fabs(lat) <= 90)) throw UsageError(bad + "latitude " + f[lat == b.south ? s : n] + " is beyond -90..90");
  // Longitudes are only required to be finite, not held to ±180.
  if (!std::isfinite(b.west) || !std::isfinite(b.east)) throw UsageError(bad + "the longitudes must be finite");
  if (b.south > b.north) throw UsageError(bad + "its south " + f[s] + " lies north of its north " + f[n]);
  if (b.west > b.east && !mayWrap) throw UsageError(bad + "WEST must not exceed EAST");
  return b;
}

int32_t TakeEntry(Args& args, const TGeoDB& db) {
  // --id takes precedence: when it is given, no positional entry number is taken.
  if (auto id = TakeOption(args, "id")) {
    const int32_t itemId = ParseInt(*id, "item id");
    const int32_t entry = db.SearchForItemID(itemId);
    // A result of 0 or less from SearchForItemID is taken as not found.
    if (entry <= 0) throw std::runtime_error("no item with ItemId " + std::to_string(itemId));
    return entry;
  }
  const int32_t entry = ParseInt(TakePositional(args, "entry number (or --id ITEMID)"), "entry number");
  // Entries are numbered from 1 to NumEntries.
  if (entry < 1 || entry > db.NumEntries())
    throw std::runtime_error("no entry " + std::to_string(entry) + " (the database holds " + std::to_string(db.NumEntries()) +
                     " entries)");
  return entry;
}

const char* const kItemOptionsHelp =
    "  --class N      class number 0..255 (default 0)\n"
    "  --tag N        user tag (default 0)\n"
    "  --state N      state flag (default 0)\n"
    "  --altitude M   altitude (default 0)\n"
    "  --date D       YYYY-MM-DD [HH:MM[:SS]], a day number or now (default now)\n";

ItemOptions TakeItemOptions(Args& args) {
  ItemOptions o;
  if (auto v = TakeOption(args, "class")) o.classNumber = ParseClass(*v);
  if (auto v = TakeOption(args, "tag")) o.tag = ParseInt(*v, "tag");
  if (auto v = TakeOption(args, "state")) o.state = ParseInt(*v, "state flag");
  if (auto v = TakeOption(args, "altitude")) o.altitude = static_cast<float>(ParseDouble(*v, "altitude"));
  // Without --date the item gets the current time, not the 0 that ItemOptions starts with.
  o.date = ParseDate(TakeOption(args, "date").value_or("now"));
  return o;
}

std::string FloatText(float v) {
  char buf[32];
  // Tries 6 to 9 significant digits and stops at the first that reads back as v; 9 always suffices
  // for a float. For example, 0.1f already round-trips at 6 digits as "0.1".
  for (int digits = 6; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
  return buf;
}

std::string Lat(double v) { return GeoLatitude(v, Zop_zopbase::dfDegrees, 5); }
std::string Lon(double v) { return GeoLongitude(v, Zop_zopbase::dfDegrees, 5); }

std::string RecordLine(int32_t entry, const TgdbData& rec) {
  char buf[160];
  // A kind beyond the names table is shown as undefined instead of indexing past GDB_ITEMNAMES.
  const int kind = rec.ItemKind < GDB_ITEMKINDCOUNT ? rec.ItemKind : gitUndefined;
  std::snprintf(buf, sizeof buf, "%6d  %6d  %-9s %5d  ", entry, rec.ItemId, GDB_ITEMNAMES[kind], rec.ClassFlag);
  return buf + rec.Name.Str();
}

std::string RecordDetails(int32_t entry, const TgdbData& rec) {
  std::ostringstream o;
  const bool knownKind = rec.ItemKind < GDB_ITEMKINDCOUNT;
  o << "entry " << entry << ": ItemId " << rec.ItemId << ", "
    << (knownKind ? GDB_ITEMNAMES[rec.ItemKind] : "unknown kind") << " \"" << rec.Name.Str() << "\"\n";
  o << "  class " << static_cast<int>(rec.ClassFlag) << ", tag " << rec.Tag << ", state " << rec.StateFlag
    << ", altitude " << rec.Altitude << "\n";
  o << "  date     " << FormatDate(rec.Date) << "\n";
  // A town is a point, so only its low corner is shown; other kinds show their whole bounding box.
  if (rec.ItemKind == gitTown) {
    o << "  location " << Lat(rec.LatLow) << ", " << Lon(rec.LongLow) << "\n";
  } else {
    o << "  box      " << Lat(rec.LatLow) << " .. " << Lat(rec.LatHigh) << ", " << Lon(rec.LongLow) << " .. "
      << Lon(rec.LongHigh) << "\n";
  }
  // IsPolygonKind is asked only for kinds within the names table.
  if (knownKind && IsPolygonKind(rec.ItemKind))
    o << "  polygon  " << rec.NumPoints << " points, " << (rec.Closed ? "closed" : "open") << ", at byte "
      << rec.BlobOffset << "\n";
  else if (rec.ItemKind == gitBLOB)
    o << "  BLOB     " << rec.Size << " bytes, at byte " << rec.BlobOffset << "\n";
  return o.str();
}

DbProgress::DbProgress(TGeoDB& db, const std::string& label) : db_(db), bar_(label) {
  // The callback captures this, which is why copying is deleted: the database holds a pointer to
  // this very object.
  db_.OnPercentDone = [this](Zop_platform::TObject*, int32_t percent) { bar_.Update(percent); };
}

DbProgress::~DbProgress() {
  // The callback is cleared first, so the database cannot call into a finished or destroyed bar.
  db_.OnPercentDone = nullptr;
  bar_.Finish();
}

}  // namespace zopgeo_tool::db
