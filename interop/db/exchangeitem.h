// One database item as the exchange formats see it, read from a database
// or gathered from a file, and the creation of a database from such items.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geodb/geodb.h"
#include "interop/db/dbexchange.h"
#include "interop/text/isodate.h"

namespace Zop_interop {

// What a BLOB carries beyond its record; apart, so that the items of other
// kinds stay small when a million of them are held.
struct TBlobPart {
  Zop_geodb::TMetaInfo Meta;
  std::vector<uint8_t> Content;
};

struct TExchangeItem {
  Zop_geodb::TgdbItem Kind = Zop_geodb::gitUndefined;
  int32_t ItemId = 0;  // 0: none given (numbered after the others)
  std::string Name;    // UTF-8
  double Date = 0;     // TDateTime
  int32_t StateFlag = 0;
  float Altitude = 0;
  uint8_t ClassFlag = 0;
  int32_t Tag = 0;
  // Town: LatLow/LongLow is the location. BLOB: the box as stored (a box
  // whose low bound exceeds its high bound travels as it is).
  float LatLow = 0, LatHigh = 0, LongLow = 0, LongHigh = 0;
  bool Closed = false;             // polygon kinds
  Zop_geodb::TgdbPolygon Points;   // polygon kinds
  std::shared_ptr<TBlobPart> Blob;  // BLOB: always set
  // Items of one feature of several items share a number (from 1, in the
  // order of the file); 0 for an item that is a feature alone. They are
  // linked by their user tag when stored (featuregeometry.h).
  int32_t Feature = 0;
};

// The system data that travels with the items.
struct TDatabaseInfo {
  std::string Description;
  int32_t Revision = 0;
  int32_t HighestID = 0;  // the last ItemId handed out; 0 when the file does not say
};

// Feature table name of a kind: "border", "town", ... "blob"; the kind of a
// table name (any letter case), nullopt for another name or "undefined".
std::string KindTableName(Zop_geodb::TgdbItem kind);
std::optional<Zop_geodb::TgdbItem> KindFromName(std::string_view name);
// The kinds a file may hold, for messages: "border, town, ..., blob".
std::string KindNameList();

// Whether a polygon item is written as a polygon (closed ring) or a line.
bool WrittenClosed(Zop_geodb::TgdbItem kind, bool closed);
inline bool WrittenClosed(const TExchangeItem& item) { return WrittenClosed(item.Kind, item.Closed); }

// Entry `entry` of the database with its points or BLOB content.
TExchangeItem ReadItem(Zop_geodb::TGeoDB& db, int32_t entry);

// Tells `progress` (when set) the percentage of `done` in `total` each time
// it changes, from 0 to 100.
class TPercentReporter {
 public:
  TPercentReporter(const TExchangeProgress& progress, int64_t total) : FProgress(progress), FTotal(total) {
    Report(0);
  }
  void Report(int64_t done) {
    if (!FProgress) return;
    const int percent = FTotal <= 0 ? 100 : static_cast<int>(done * 100 / FTotal);
    if (percent != FLast) FProgress(FLast = percent);
  }

 private:
  const TExchangeProgress& FProgress;
  int64_t FTotal;
  int FLast = -1;
};

// Field checks shared by the readers; each raises EZOPExchangeError with
// `where` ("feature 3", "table town, fid 7") and the field's name.
uint8_t CheckedClass(double value, const std::string& where);
int32_t CheckedInt32(double value, const std::string& where, const char* field);
float CheckedCoordinate(double value, const std::string& where, const char* field);
// A TDateTime within the years 1 to 9999 (what the dates' texts can say).
double CheckedDate(double value, const std::string& where, const char* field);

// Creates the database dbName from the items (see dbexchange.h for the
// guarantees); `source` names the input in messages.
TImportResult CreateDatabaseFromItems(std::vector<TExchangeItem>& items, const TDatabaseInfo& info,
                                      const std::string& dbName, const std::string& source,
                                      const TExchangeProgress& progress, bool allowLostLetters);

}  // namespace Zop_interop
