// Items read from a database, field checks, dates, and a database built
// from items under a scratch name.
#include "interop/db/exchangeitem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>
#include <unordered_map>

#include "platform/io/codepage.h"
#include "support/filesys.h"

namespace Zop_interop {

using namespace Zop_geodb;
namespace fs = std::filesystem;

namespace {

// Indexed by kind; it has no entry for the undefined kind, so callers bound the index first, as
// KindTableName and KindFromName do.
constexpr const char* kTableNames[GDB_ITEMKINDCOUNT - 1] = {"border", "town",  "city", "lake",
                                                             "river",  "road",  "route", "blob"};
constexpr const char* kSingular[GDB_ITEMKINDCOUNT] = {"border", "town", "city", "lake", "river",
                                                      "road",   "route", "BLOB", "undefined item"};
constexpr const char* kPlural[GDB_ITEMKINDCOUNT] = {"borders", "towns", "cities", "lakes", "rivers",
                                                    "roads",   "routes", "BLOBs", "undefined items"};
// Every file of one database; the existence check, the scratch cleanup and the final renames all
// walk this list.
constexpr const char* kDatabaseExtensions[] = {".zopgds", ".zopgdd", ".zopgi0", ".zopgi1",
                                               ".zopgi2", ".zopgi3", ".zopgi4"};

// The error_code overload of remove lets a file that is missing or cannot be removed be passed
// over without an exception.
void RemoveDatabaseFiles(const std::string& base) {
  for (const char* ext : kDatabaseExtensions) {
    std::error_code ec;
    fs::remove(base + ext, ec);
  }
}

// The database hands out no ItemId up to `highestID` (the system data's
// first field, at byte 0 of the data file).
void WriteHighestID(const std::string& dataFile, int32_t highestID) {
  // Opening for input as well as output keeps the file from being truncated, so only the first
  // four bytes change. A failed open, write or close leaves the stream failed, and the check after
  // close turns that into an exception.
  std::fstream f(dataFile, std::ios::in | std::ios::out | std::ios::binary);
  static_assert(offsetof(TgdbSystemData, HighestID) == 0);
  f.write(reinterpret_cast<const char*>(&highestID), sizeof highestID);
  f.close();
  if (!f) throw EZOPExchangeError("cannot write " + dataFile);
}

// Dispatches on the kind. A town's position is LatLow/LongLow, a BLOB passes its box and content
// (Blob must be set), and an undefined item adds nothing.
void AddItem(TGeoDB& db, const TExchangeItem& it) {
  const TgdbName name(it.Name);
  switch (it.Kind) {
    case gitBorder:
      db.AddBorder(name, it.Points, it.Closed, it.Date, it.StateFlag, 0, 0, 0, 0, it.Altitude, it.ClassFlag, it.Tag);
      break;
    case gitCity:
      db.AddCity(name, it.Points, it.Closed, it.Date, it.StateFlag, 0, 0, 0, 0, it.Altitude, it.ClassFlag, it.Tag);
      break;
    case gitLake:
      db.AddLake(name, it.Points, it.Date, it.StateFlag, 0, 0, 0, 0, it.Altitude, it.ClassFlag, it.Tag);
      break;
    case gitRiver:
      db.AddRiver(name, it.Points, it.Date, it.StateFlag, 0, 0, 0, 0, it.Altitude, it.ClassFlag, it.Tag);
      break;
    case gitRoad:
      db.AddRoad(name, it.Points, it.Date, it.StateFlag, 0, 0, 0, 0, it.Altitude, it.ClassFlag, it.Tag);
      break;
    case gitRoute:
      db.AddRoute(name, it.Points, it.Date, it.StateFlag, 0, 0, 0, 0, it.Altitude, it.ClassFlag, it.Tag);
      break;
    case gitTown:
      db.AddTown(name, it.Date, it.StateFlag, TSCoords{it.LatLow, it.LongLow}, it.Altitude, it.ClassFlag, it.Tag);
      break;
    case gitBLOB:
      db.AddBLOB(name, it.Date, it.StateFlag, it.LatLow, it.LatHigh, it.LongLow, it.LongHigh, it.Altitude,
                 it.ClassFlag, it.Tag, it.Blob->Meta, it.Blob->Content.data(),
                 static_cast<int32_t>(it.Blob->Content.size()));
      break;
    case gitUndefined:
      break;
  }
}

}  // namespace

int32_t TExchangeCounts::Total() const {
  int32_t n = 0;
  for (int32_t c : PerKind) n += c;
  return n;
}

// Joins the non-zero counts in kind order and uses the singular noun for exactly one: 2 borders
// and 1 town give "2 borders, 1 town", and all zeros give "no items".
std::string TExchangeCounts::Describe() const {
  std::string text;
  for (int k = 0; k < GDB_ITEMKINDCOUNT; ++k) {
    if (PerKind[static_cast<size_t>(k)] == 0) continue;
    if (!text.empty()) text += ", ";
    const int32_t n = PerKind[static_cast<size_t>(k)];
    text += std::to_string(n) + " " + (n == 1 ? kSingular[k] : kPlural[k]);
  }
  return text.empty() ? "no items" : text;
}

// Kinds from gitUndefined on give "undefined", which KindFromName does not accept back.
std::string KindTableName(TgdbItem kind) { return kind < gitUndefined ? kTableNames[kind] : "undefined"; }

std::optional<TgdbItem> KindFromName(std::string_view name) {
  for (int k = 0; k < GDB_ITEMKINDCOUNT - 1; ++k) {
    const std::string_view t = kTableNames[k];
    // The table names are all lowercase, and OR-ing 0x20 turns an ASCII capital in `name` into
    // lowercase, so "Town" and "TOWN" both match "town".
    if (t.size() == name.size() &&
        std::equal(t.begin(), t.end(), name.begin(), [](char a, char b) { return a == (b | 0x20); }))
      return static_cast<TgdbItem>(k);
  }
  return std::nullopt;
}

std::string KindNameList() {
  std::string list;
  for (const char* t : kTableNames) list += (list.empty() ? "" : ", ") + std::string(t);
  return list;
}

// A lake always counts as closed, a border or city only when its Closed flag is set, and every
// other kind never does.
bool WrittenClosed(TgdbItem kind, bool closed) {
  return kind == gitLake || ((kind == gitBorder || kind == gitCity) && closed);
}

// Copies the summary fields, then fetches points only for polygon kinds and content only for a
// BLOB. Feature stays 0, since links live in the user tag.
TExchangeItem ReadItem(TGeoDB& db, int32_t entry) {
  const TgdbData r = db.GetSumdata(entry);
  TExchangeItem it;
  it.Kind = r.ItemKind;
  it.ItemId = r.ItemId;
  it.Name = r.Name.Str();
  it.Date = r.Date;
  it.StateFlag = r.StateFlag;
  it.Altitude = r.Altitude;
  it.ClassFlag = r.ClassFlag;
  it.Tag = r.Tag;
  it.LatLow = r.LatLow;
  it.LatHigh = r.LatHigh;
  it.LongLow = r.LongLow;
  it.LongHigh = r.LongHigh;
  it.Closed = r.Closed;
  if (IsPolygonKind(r.ItemKind)) {
    db.RetrievePolygon(entry, it.Points);
  } else if (r.ItemKind == gitBLOB) {
    it.Blob = std::make_shared<TBlobPart>();
    // A negative Size becomes 0 before the resize.
    it.Blob->Content.resize(static_cast<size_t>(std::max(0, r.Size)));
    db.RetrieveBLOB(entry, it.Blob->Meta, it.Blob->Content.data(), static_cast<int32_t>(it.Blob->Content.size()));
  }
  return it;
}

uint8_t CheckedClass(double value, const std::string& where) {
  // The negated range test also rejects NaN, for which every comparison is false; 3.5 fails the
  // floor test and 255.0 passes.
  if (!(value >= 0 && value <= 255 && value == std::floor(value)))
    throw EZOPExchangeError(where + ": class must be a whole number 0..255");
  return static_cast<uint8_t>(value);
}

int32_t CheckedInt32(double value, const std::string& where, const char* field) {
  // Both bounds are exact in a double, so 2147483648.0 is refused, and NaN and infinities fail the
  // negated test.
  if (!(value >= INT32_MIN && value <= INT32_MAX && value == std::floor(value)))
    throw EZOPExchangeError(where + ": " + field + " must be a whole number within 32 bits");
  return static_cast<int32_t>(value);
}

float CheckedCoordinate(double value, const std::string& where, const char* field) {
  // Values beyond float's largest would turn infinite in the cast, so they are refused; finer
  // digits are still rounded.
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
    throw EZOPExchangeError(where + ": " + field + " is no finite single-precision number");
  return static_cast<float>(value);
}

double CheckedDate(double value, const std::string& where, const char* field) {
  // Day -693593 is 1 January 1, day 2958465 31 December 9999.
  if (!(value > -693594.0 && value < 2958466.0))
    throw EZOPExchangeError(where + ": " + field + " is no date within the years 1 to 9999");
  return value;
}

TImportResult CreateDatabaseFromItems(std::vector<TExchangeItem>& items, const TDatabaseInfo& info,
                                      const std::string& dbName, const std::string& source,
                                      const TExchangeProgress& progress, bool allowLostLetters) {
  // The extension is stripped, so any given extension names the same set of files. A database with
  // any of its files present is refused before anything is written.
  const std::string base = Zop_filesys::StripExtension(dbName);
  if (base.empty()) throw EZOPExchangeError("no database name given");
  for (const char* ext : kDatabaseExtensions)
    if (fs::exists(base + ext))
      throw EZOPExchangeError("database \"" + base + "\" exists already; an import creates a new database");

  // Old identities first, in their order; items without one after them.
  std::stable_sort(items.begin(), items.end(), [](const TExchangeItem& a, const TExchangeItem& b) {
    // ItemId 0 maps to INT64_MAX, so those items sort last in file order, and the int64 keeps a
    // real INT32_MAX ahead of them.
    return (a.ItemId == 0 ? INT64_MAX : a.ItemId) < (b.ItemId == 0 ? INT64_MAX : b.ItemId);
  });
  // After sorting, equal ItemIds are neighbours, so comparing with the previous one finds
  // duplicates. gaps counts the unused identities below the highest given: 1, 2, 5 give 0 + 0 + 2
  // = 2.
  int64_t gaps = 0, previous = 0;
  for (const TExchangeItem& it : items) {
    if (it.ItemId == 0) break;
    if (it.ItemId == previous)
      throw EZOPExchangeError(source + ": ItemId " + std::to_string(it.ItemId) + " is given to two items");
    gaps += it.ItemId - previous - 1;
    previous = it.ItemId;
  }
  TImportResult result;
  // Each skipped identity costs one placeholder item below, so identities are kept only while the
  // gaps stay within kMaxSkippedItemIds; otherwise the items are numbered from 1 in sorted order.
  result.ItemIdsKept = gaps <= kMaxSkippedItemIds;
  const Zop_platform::TCodePage page = Zop_platform::SystemCodePage();
  // The post-increment compares the old count, so only the first text the code page cannot hold is
  // remembered.
  const auto countLoss = [&](const std::string& text) {
    if (!Zop_platform::CodePageHolds(text, page) && result.TextsLosingLetters++ == 0)
      result.FirstLosingLetters = text;
  };
  countLoss(info.Description);
  for (const TExchangeItem& it : items) countLoss(it.Name);
  if (result.TextsLosingLetters > 0 && !allowLostLetters)
    throw EZOPExchangeError(source + ": " + std::to_string(result.TextsLosingLetters) +
                            (result.TextsLosingLetters == 1 ? " name" : " names") +
                            " would lose letters in the code page " + Zop_platform::CodePageName(page) +
                            ", the first \"" + result.FirstLosingLetters + "\"; nothing was written");

  // The database is built under a scratch name and renamed only once complete. Files already under
  // that name are removed first, so the build starts from nothing.
  const std::string scratch = base + ".importing";
  RemoveDatabaseFiles(scratch);
  try {
    TGeoDB db;
    db.SetDBName(scratch + ".zopgds");
    db.SetOnPercDoneEnabled(false);
    db.SetLazyWrite(true);
    // nextId tracks the ItemId the database gives the next added item.
    int64_t nextId = 1;
    TPercentReporter reporter(progress, static_cast<int64_t>(items.size()));
    // The ItemId of the first item of each feature of several items: the
    // key that links them, in the user tag of each.
    std::unordered_map<int32_t, int32_t> featureKeys;
    for (TExchangeItem& it : items) {
      reporter.Report(result.Read.Total());
      // An identity is skipped by adding a placeholder and deleting it at
      // once: identities are never handed out twice.
      for (; result.ItemIdsKept && it.ItemId > 0 && nextId < it.ItemId; ++nextId)
        db.DeleteData(db.AddTown(TgdbName(), 0, 0, TSCoords{}, 0, 0, 0));
      // The first item of a feature stores its coming ItemId as the key. emplace leaves an
      // existing key unchanged, so items added as 10 and 11 both get Tag 10.
      if (it.Feature != 0) it.Tag = featureKeys.emplace(it.Feature, static_cast<int32_t>(nextId)).first->second;
      AddItem(db, it);
      ++nextId;
      ++result.Read.PerKind[it.Kind];
    }
    reporter.Report(result.Read.Total());
    db.SetDescription(info.Description);
    db.SetRevision(info.Revision);
    db.SetLazyWrite(false);
    // HighestID is raised only when identities were kept and the file's value exceeds what the
    // database reached. The data file is patched only after the name is cleared.
    const bool raiseHighestID = result.ItemIdsKept && info.HighestID > db.SystemData().HighestID;
    db.SetDBName("");
    if (raiseHighestID) WriteHighestID(scratch + ".zopgdd", info.HighestID);
  } catch (const std::exception& e) {
    // Any failure, WriteHighestID's included, removes the scratch files and is reported under the
    // base name.
    RemoveDatabaseFiles(scratch);
    throw EZOPExchangeError("cannot create the database \"" + base + "\": " + e.what());
  }
  // When one rename fails, the files already moved are removed (the existence check showed none
  // were there before), and so are the remaining scratch files.
  for (size_t k = 0; k < std::size(kDatabaseExtensions); ++k) {
    std::error_code ec;
    fs::rename(scratch + kDatabaseExtensions[k], base + kDatabaseExtensions[k], ec);
    if (ec) {
      for (size_t j = 0; j < k; ++j) fs::remove(base + kDatabaseExtensions[j], ec);
      RemoveDatabaseFiles(scratch);
      throw EZOPExchangeError("cannot create the database \"" + base + "\": " + ec.message());
    }
  }
  return result;
}

}  // namespace Zop_interop
