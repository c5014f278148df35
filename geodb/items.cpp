// TGeoDB: adding, replacing and deleting items.
#include <algorithm>
#include <chrono>
#include <climits>
#include <string>
#include <cmath>
#include <variant>

#include "geodb/geodb.h"
#include "geodb/indexes.h"
#include "geodb/itemfields.h"
#include "geodb/recordlist.h"
#include "geodb/storage.h"
#include "platform/io/errors.h"
#include "platform/io/fileutil.h"

namespace Zop_geodb {

namespace {

// Tests the four box values of items that keep their own box, and of UpdateBasicData.
bool AnyNaN(float a, float b, float c, float d) {
  return std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d);
}

// ---- Records ---------------------------------------------------------------------

TgdbData BuildRecord(const TGdbItemFields& Item) {
  // The ItemId is left unset here; StoreItem fills it in.
  TgdbData rec;
  rec.Name = Item.Name;
  NormalizeRecord(rec);  // blanks behind the name
  rec.ClassFlag = Item.ClassNumber;
  rec.Tag = Item.UserTag;
  // Every record built here starts with -1 as its block offset, the value ClearGdbData also sets.
  rec.BlobOffset = -1;
  rec.Date = Item.Date;
  rec.StateFlag = Item.StateFlag;
  rec.LatLow = Item.LatLow;
  rec.LatHigh = Item.LatHigh;
  rec.LongLow = Item.LongLow;
  rec.LongHigh = Item.LongHigh;
  rec.Altitude = Item.Altitude;
  rec.ItemKind = Item.ItemKind;
  // The point count and the closed flag start at zero and false whatever the payload holds.
  rec.NumPoints = 0;
  rec.Closed = false;
  return rec;
}

}  // namespace

// What would break the files is refused before anything changes: NaN
// coordinates (they have no place in a sorted index) and a data file
// growing beyond the reach of its 32-bit offsets.
void TGeoDB::CheckNewItem(const char* operation, const TGdbItemFields& Item, const TGdbPayload& Payload) {
  // The operation name prefixes every message raised below.
  const std::string op(operation);
  int64_t blockLength = 0;
  // For a polygon only the points are checked, since its box is computed from them and the given
  // box is unused.
  if (const auto* polygon = std::get_if<TGdbPolygonBlock>(&Payload.Block)) {
    // One pass without early exit: the compiler turns it into vector code.
    bool nan = false;
    for (const TSCoords& p : polygon->Points) nan |= std::isnan(p.Latit) | std::isnan(p.Longit);
    if (nan) Fail(op + ": coordinate is not a number.");
    // The block length is widened to 64 bits before multiplying, so a huge point count cannot
    // overflow.
    blockLength = static_cast<int64_t>(polygon->Points.size()) * GDB_POINTSIZE;
  } else {
    // Towns, undefined items and both BLOB kinds keep the box as given, so those four values must
    // be numbers.
    if (AnyNaN(Item.LatLow, Item.LatHigh, Item.LongLow, Item.LongHigh)) Fail(op + ": coordinate is not a number.");
  }
  if (const auto* file = std::get_if<TGdbFileBlob>(&Payload.Block)) {
    // A missing file gives a negative size, counted here as zero.
    blockLength = GDB_METAINFOSIZE + std::max<int64_t>(Zop_platform::FileSize(file->Path), 0);  // missing: raised when opened
  } else if (const auto* memory = std::get_if<TGdbMemoryBlob>(&Payload.Block)) {
    // A size of zero with no data pointer is accepted; a positive size needs data.
    if (memory->Size < 0 || (memory->Size > 0 && !memory->Data)) Fail(op + ": invalid BLOB size.");
    blockLength = GDB_METAINFOSIZE + int64_t{memory->Size};
  }
  // Only the NaN check applies when nothing is appended to the data file.
  if (std::holds_alternative<TGdbNoBlock>(Payload.Block)) return;  // the data file does not grow
  // The data file is never counted as smaller than its system data area, even when it is empty or
  // short.
  int64_t dataSize = GDB_SYSTEMDATASIZE;
  try {
    dataSize = std::max<int64_t>(DataFile().Size(), GDB_SYSTEMDATASIZE);
  } catch (const Zop_platform::EInOutError&) {
    return;  // the data file cannot be opened: the operation reports that in its own words
  }
  // The sum is computed in 64 bits, and reaching the limit exactly is still allowed.
  if (dataSize + blockLength > GDB_MAXDATAFILESIZE) Fail(op + ": data file would exceed 2 GiB.");
}

// ---- The general operations -----------------------------------------------------

int32_t TGeoDB::AddData(const TGdbItemFields& Item, const TGdbPayload& Payload) {
  // Without a data file name, nothing is checked or written and -1 is returned.
  if (FNameGDD.empty()) return -1;
  RequireWritable("AddData");
  return StoreItem(kNewEntry, Item, Payload);
}

void TGeoDB::ReplaceData(int32_t DBEntry, const TGdbItemFields& Item, const TGdbPayload& Payload) {
  if (FNameGDD.empty()) return;
  RequireWritable("ReplaceData");
  // DBEntry is one-based; a number outside the records is ignored silently.
  if (DBEntry < 1 || DBEntry > FNumSumItems) return;
  StoreItem(DBEntry, Item, Payload);
}

// A new item takes the next ItemId and its record goes at the end of the
// record file; a replaced one keeps its ItemId and record place. Either way
// the block is appended to the data file.
int32_t TGeoDB::StoreItem(int32_t DBEntry, const TGdbItemFields& Item, const TGdbPayload& Payload) {
  // kNewEntry selects adding; any other value is a one-based record number to replace.
  const bool adding = DBEntry == kNewEntry;
  // ItemIds are never reused, so the last one spent ends the adding; a
  // foreign data file may store it, or a record may carry it.
  if (adding && FSystemData.HighestID >= INT32_MAX)
    Fail("AddData: no ItemId left (HighestID is " + std::to_string(FSystemData.HighestID) + ").");
  const TFileUse use(*this);
  // All checks run before the first write, so a refused item changes no file.
  CheckNewItem(adding ? "AddData" : "ReplaceData", Item, Payload);
  Progress(0);
  TgdbData rec = BuildRecord(Item);
  if (adding) {
    // HighestID is raised and written out before the record, so the new ItemId is spent even if a
    // later step throws.
    ++FSystemData.HighestID;
    WriteSystemData("AddData");
    rec.ItemId = FSystemData.HighestID;
  } else {
    // A replaced item keeps the ItemId of the record it overwrites; DBEntry - 1 is that record's
    // zero-based place.
    rec.ItemId = (*FSumData)[static_cast<size_t>(DBEntry - 1)].ItemId;
  }
  // The block goes to the data file before the record goes to the record file.
  WriteBlock(rec, Payload);

  TGdbWriteFile& gds = RecordFile();
  if (adding) {
    // The offset is rounded down to a whole record, so a trailing partial record is overwritten: a
    // 250-byte file with 120-byte records gets the new record at 240.
    gds.WriteAt(gds.Size() / GDB_RECORDSIZE * GDB_RECORDSIZE, &rec, GDB_RECORDSIZE);
    FSumData->Appended();  // the mapped file shows the record written
    // The new record's one-based number is the new record count.
    DBEntry = ++FNumSumItems;
  } else {
    gds.WriteAt(int64_t{DBEntry - 1} * GDB_RECORDSIZE, &rec, GDB_RECORDSIZE);
    // The old entries are dropped because the replaced record's box may give other keys.
    RemoveIndexEntries(DBEntry);
  }
  // Takes the one-based number; both adding and replacing end up here.
  InsertIntoIndex(DBEntry, rec);
  // Under lazy writing the index files are left unsaved for now.
  if (!FLazyWrite) SaveAllIndexes();
  Progress(100);
  return DBEntry;
}

// Every change of a record passes through here (or DeleteData), and drops
// the grid of ListInBox with the old boxes.
void TGeoDB::InsertIntoIndex(int32_t n, const TgdbData& Data) {
  // The grid used by ListInBox holds the old boxes, so it is dropped before any index changes.
  DropBoxGrid();
  // The index works with zero-based record numbers; lazy writing defers the ordering.
  FIx->Insert(n - 1, Data, FLazyWrite);
}

void TGeoDB::RemoveIndexEntries(int32_t n) {
  DropBoxGrid();
  FIx->Remove(n - 1);
}

// ---- Deleting and updating -----------------------------------------------------------

void TGeoDB::DeleteData(int32_t DbEntry) {
  // Nothing happens without a record file name; an out-of-range entry is ignored below.
  if (FNameGDS.empty()) return;
  RequireWritable("DeleteData");
  if (DbEntry < 1 || DbEntry > FNumSumItems) return;
  const TFileUse use(*this);
  // The hole is filled with the last record, which is copied out before its place is cut off.
  const size_t recno = static_cast<size_t>(DbEntry - 1);
  const int32_t lastRecno = FNumSumItems - 1;
  // When the last record itself is deleted, it is written onto itself and then truncated away.
  const TgdbData last = FSumData->Get(static_cast<size_t>(lastRecno));

  TGdbWriteFile& gds = RecordFile();
  gds.WriteAt(static_cast<int64_t>(recno) * GDB_RECORDSIZE, &last, GDB_RECORDSIZE);
  // The record file keeps lastRecno records, one fewer than before.
  gds.Truncate(int64_t{lastRecno} * GDB_RECORDSIZE);

  FSumData->DroppedLast();
  // Removal comes before renumbering; otherwise two entries would name recno and Remove would take
  // the first one met. When the last record is deleted, Renumber then finds nothing to rename.
  RemoveIndexEntries(DbEntry);
  FIx->Renumber(lastRecno, static_cast<int32_t>(recno));
  --FNumSumItems;
  if (!FLazyWrite) SaveAllIndexes();
}

// Returns false when there is no record file name or the entry is out of range, and true after the
// record is written.
bool TGeoDB::UpdateBasicData(int32_t DbEntry, const TgdbData& GdbData) {
  if (FNameGDS.empty()) return false;
  RequireWritable("UpdateBasicData");
  if (DbEntry < 1 || DbEntry > FNumSumItems) return false;
  const TFileUse use(*this);
  const size_t recno = static_cast<size_t>(DbEntry - 1);
  // Starts from the stored record, so the ItemId, kind, block offset and points stay as they are.
  TgdbData rec = FSumData->Get(recno);
  // Polygon kinds keep the box derived from their points, so the caller's box is neither checked
  // nor copied for them.
  const bool ownBox = !IsPolygonKind(rec.ItemKind);
  if (ownBox && AnyNaN(GdbData.LatLow, GdbData.LatHigh, GdbData.LongLow, GdbData.LongHigh))
    Fail("UpdateBasicData: coordinate is not a number.");
  rec.Name = GdbData.Name;
  rec.Altitude = GdbData.Altitude;
  rec.ClassFlag = GdbData.ClassFlag;
  rec.Tag = GdbData.Tag;
  rec.Date = GdbData.Date;
  rec.StateFlag = GdbData.StateFlag;
  if (ownBox) {
    rec.LatLow = GdbData.LatLow;
    rec.LatHigh = GdbData.LatHigh;
    rec.LongLow = GdbData.LongLow;
    rec.LongHigh = GdbData.LongHigh;
  }
  // Applied after the new name is set, as BuildRecord also does.
  NormalizeRecord(rec);

  // Written in place, so the record keeps its number and no renumbering is needed.
  RecordFile().WriteAt(static_cast<int64_t>(recno) * GDB_RECORDSIZE, &rec, GDB_RECORDSIZE);

  // Removed and inserted again, because the name-independent keys (box values) may have changed.
  RemoveIndexEntries(DbEntry);
  InsertIntoIndex(DbEntry, rec);
  if (!FLazyWrite) SaveAllIndexes();
  return true;
}

// ---- Typed operations ----------------------------------------------------------------

int32_t TGeoDB::AddBorder(const TgdbName& Name, const TgdbPolygon& Polygon, bool ClosedLine, double Date,
                          int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude,
                          uint8_t ClassNumber, int32_t UserTag) {
  // The fields are listed in TGdbItemFields order; borders and cities take the caller's closed
  // flag.
  return AddData({Name, gitBorder, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh, Altitude, ClassNumber, UserTag},
                 {TGdbPolygonBlock{Polygon, ClosedLine}});
}

int32_t TGeoDB::AddCity(const TgdbName& Name, const TgdbPolygon& Polygon, bool ClosedLine, double Date,
                        int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude,
                        uint8_t ClassNumber, int32_t UserTag) {
  return AddData({Name, gitCity, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh, Altitude, ClassNumber, UserTag},
                 {TGdbPolygonBlock{Polygon, ClosedLine}});
}

// A lake always passes true as its closed flag.
int32_t TGeoDB::AddLake(const TgdbName& Name, const TgdbPolygon& Polygon, double Date,
                        int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude,
                        uint8_t ClassNumber, int32_t UserTag) {
  return AddData({Name, gitLake, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh, Altitude, ClassNumber, UserTag},
                 {TGdbPolygonBlock{Polygon, true}});
}

// Rivers, roads and routes always pass false as their closed flag.
int32_t TGeoDB::AddRiver(const TgdbName& Name, const TgdbPolygon& Polygon, double Date,
                         int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude,
                         uint8_t ClassNumber, int32_t UserTag) {
  return AddData({Name, gitRiver, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh, Altitude, ClassNumber, UserTag},
                 {TGdbPolygonBlock{Polygon, false}});
}

int32_t TGeoDB::AddRoad(const TgdbName& Name, const TgdbPolygon& Polygon, double Date,
                        int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude,
                        uint8_t ClassNumber, int32_t UserTag) {
  return AddData({Name, gitRoad, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh, Altitude, ClassNumber, UserTag},
                 {TGdbPolygonBlock{Polygon, false}});
}

int32_t TGeoDB::AddRoute(const TgdbName& Name, const TgdbPolygon& Polygon, double Date,
                         int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude,
                         uint8_t ClassNumber, int32_t UserTag) {
  return AddData({Name, gitRoute, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh, Altitude, ClassNumber, UserTag},
                 {TGdbPolygonBlock{Polygon, false}});
}

// A town's box collapses to its point: both latitudes are Latit and both longitudes are Longit,
// and it has no block.
int32_t TGeoDB::AddTown(const TgdbName& Name, double Date, int32_t StateFlag, const TSCoords& Location,
                        float Altitude, uint8_t ClassNumber, int32_t UserTag) {
  return AddData({Name, gitTown, Date, StateFlag, Location.Latit, Location.Latit, Location.Longit, Location.Longit,
                  Altitude, ClassNumber, UserTag},
                 {TGdbNoBlock{}});
}

// Each Replace call mirrors its Add call, with the one-based DBEntry in front.
void TGeoDB::ReplaceBorder(int32_t DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon, bool ClosedLine,
                           double Date, int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh,
                           float Altitude, uint8_t ClassNumber, int32_t UserTag) {
  ReplaceData(DBEntry, {Name, gitBorder, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh, Altitude, ClassNumber, UserTag},
              {TGdbPolygonBlock{Polygon, ClosedLine}});
}

void TGeoDB::ReplaceCity(int32_t DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon, bool ClosedLine,
                         double Date, int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh,
                         float Altitude, uint8_t ClassNumber, int32_t UserTag) {
  ReplaceData(DBEntry, {Name, gitCity, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh, Altitude, ClassNumber, UserTag},
              {TGdbPolygonBlock{Polygon, ClosedLine}});
}

void TGeoDB::ReplaceLake(int32_t DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon,
                         double Date, int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh,
                         float Altitude, uint8_t ClassNumber, int32_t UserTag) {
  ReplaceData(DBEntry, {Name, gitLake, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh, Altitude, ClassNumber, UserTag},
              {TGdbPolygonBlock{Polygon, true}});
}

void TGeoDB::ReplaceRiver(int32_t DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon,
                          double Date, int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh,
                          float Altitude, uint8_t ClassNumber, int32_t UserTag) {
  ReplaceData(DBEntry, {Name, gitRiver, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh, Altitude, ClassNumber, UserTag},
              {TGdbPolygonBlock{Polygon, false}});
}

void TGeoDB::ReplaceRoad(int32_t DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon,
                         double Date, int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh,
                         float Altitude, uint8_t ClassNumber, int32_t UserTag) {
  ReplaceData(DBEntry, {Name, gitRoad, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh, Altitude, ClassNumber, UserTag},
              {TGdbPolygonBlock{Polygon, false}});
}

void TGeoDB::ReplaceRoute(int32_t DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon,
                          double Date, int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh,
                          float Altitude, uint8_t ClassNumber, int32_t UserTag) {
  ReplaceData(DBEntry, {Name, gitRoute, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh, Altitude, ClassNumber, UserTag},
              {TGdbPolygonBlock{Polygon, false}});
}

// As in AddTown, the location fills both ends of the box.
void TGeoDB::ReplaceTown(int32_t DBEntry, const TgdbName& Name, double Date, int32_t StateFlag,
                         const TSCoords& Location, float Altitude, uint8_t ClassNumber, int32_t UserTag) {
  ReplaceData(DBEntry,
              {Name, gitTown, Date, StateFlag, Location.Latit, Location.Latit, Location.Longit, Location.Longit,
               Altitude, ClassNumber, UserTag},
              {TGdbNoBlock{}});
}

// ---- Free functions ---------------------------------------------------------------------

void ClearGdbData(TgdbData& GdbData) {
  // The point count survives the clearing; every other field is reset.
  const int32_t numPoints = GdbData.NumPoints;
  TgdbData cleared;
  NormalizeRecord(cleared);
  cleared.ItemId = 0;
  cleared.BlobOffset = -1;
  // The current time is split into whole seconds and leftover nanoseconds: 1.25 s gives 1 and
  // 250000000.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now);
  cleared.Date = Zop_platform::UnixTimeToDateTime(
      seconds.count(), std::chrono::duration_cast<std::chrono::nanoseconds>(now - seconds).count());
  cleared.ItemKind = gitUndefined;
  cleared.Closed = false;
  cleared.NumPoints = numPoints;
  // The whole record is replaced at once by the cleared copy.
  GdbData = cleared;
}

}  // namespace Zop_geodb
