// TGeoDB: adding, replacing and deleting items.
#include <chrono>
#include <cmath>

#include "geodb/geodb.h"
#include "geodb/indexes.h"
#include "geodb/storage.h"
#include "platform/io/errors.h"
#include "platform/io/fileutil.h"

namespace Zop_geodb {

using Zop_platform::TFileHandle;

namespace {

bool AnyNaN(float a, float b, float c, float d) {
  return std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d);
}

}  // namespace

// ---- Records ---------------------------------------------------------------------

TgdbData TGeoDB::BuildRecord(const TgdbName& Name, TgdbItem ItemKind, uint8_t ClassNumber, double Date,
                             int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh,
                             float Altitude, int32_t UserTag) const {
  TgdbData rec;
  rec.Name = Name;
  NormalizeRecord(rec);  // blanks behind the name
  rec.ClassFlag = ClassNumber;
  rec.Tag = UserTag;
  rec.BlobOffset = -1;
  rec.Date = Date;
  rec.StateFlag = StateFlag;
  rec.LatLow = LatLow;
  rec.LatHigh = LatHigh;
  rec.LongLow = LongLow;
  rec.LongHigh = LongHigh;
  rec.Altitude = Altitude;
  rec.ItemKind = ItemKind;
  rec.NumPoints = 0;
  rec.Closed = false;
  return rec;
}

// What would break the files is refused before anything changes: NaN
// coordinates (they have no place in a sorted index) and a data file
// growing beyond the reach of its 32-bit offsets.
void TGeoDB::CheckNewItem(const char* operation, const TgdbPolygon& Polygon, TgdbItem ItemKind,
                          float LatLow, float LatHigh, float LongLow, float LongHigh,
                          const TMetaInfo& MInfo, const void* PBLOBData, int32_t SizeOfBLOBData,
                          bool FromFile) {
  const std::string op(operation);
  int64_t blockLength = 0;
  if (IsPolygonKind(ItemKind)) {
    // One pass without early exit: the compiler turns it into vector code.
    bool nan = false;
    for (const TSCoords& p : Polygon) nan |= std::isnan(p.Latit) | std::isnan(p.Longit);
    if (nan) Fail(op + ": coordinate is not a number.");
    blockLength = static_cast<int64_t>(Polygon.size()) * GDB_POINTSIZE;
  } else {
    if (AnyNaN(LatLow, LatHigh, LongLow, LongHigh)) Fail(op + ": coordinate is not a number.");
  }
  if (ItemKind == gitBLOB) {
    int64_t payload = SizeOfBLOBData;
    if (FromFile) {
      const std::string source = FBlobSourceFile.empty() ? MInfo.FilePath.Str() : FBlobSourceFile;
      payload = std::max<int64_t>(Zop_platform::FileSize(source), 0);  // missing: raised when opened
    } else if (SizeOfBLOBData < 0 || (SizeOfBLOBData > 0 && !PBLOBData)) {
      Fail(op + ": invalid BLOB size.");
    }
    blockLength = GDB_METAINFOSIZE + payload;
  }
  if (blockLength == 0 && ItemKind != gitBLOB && !IsPolygonKind(ItemKind)) return;  // the data file does not grow
  int64_t dataSize = GDB_SYSTEMDATASIZE;
  try {
    dataSize = std::max<int64_t>(DataFile().Size(), GDB_SYSTEMDATASIZE);
  } catch (const Zop_platform::EInOutError&) {
    return;  // the data file cannot be opened: the operation reports that in its own words
  }
  if (dataSize + blockLength > GDB_MAXDATAFILESIZE) Fail(op + ": data file would exceed 2 GiB.");
}

// ---- The general operations -----------------------------------------------------

int32_t TGeoDB::AddData(const TgdbName& Name, const TgdbPolygon& Polygon, bool ClosedLine, TgdbItem ItemKind,
                        uint8_t ClassNumber, double Date, int32_t StateFlag, float LatLow, float LatHigh,
                        float LongLow, float LongHigh, float Altitude, int32_t UserTag, const TMetaInfo& MInfo,
                        const void* PBLOBData, int32_t SizeOfBLOBData, bool FromFile) {
  if (FNameGDD.empty()) return -1;
  const TFileUse use(*this);
  CheckNewItem("AddData", Polygon, ItemKind, LatLow, LatHigh, LongLow, LongHigh, MInfo, PBLOBData,
               SizeOfBLOBData, FromFile);
  Progress(0);
  ++FSystemData.HighestID;
  WriteSystemData("AddData");

  TgdbData rec = BuildRecord(Name, ItemKind, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow,
                             LongHigh, Altitude, UserTag);
  rec.ItemId = FSystemData.HighestID;
  WriteBlock(rec, Polygon, ClosedLine, MInfo, PBLOBData, SizeOfBLOBData, FromFile);

  TGdbWriteFile& gds = RecordFile();
  gds.WriteAt(gds.Size() / GDB_RECORDSIZE * GDB_RECORDSIZE, &rec, GDB_RECORDSIZE);

  FSumData.push_back(rec);
  ++FNumSumItems;
  InsertIntoIndex(FNumSumItems, rec);
  if (!FLazyWrite) SaveAllIndexes();
  Progress(100);
  return FNumSumItems;
}

void TGeoDB::ReplaceData(int32_t DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon, bool ClosedLine,
                         TgdbItem ItemKind, uint8_t ClassNumber, double Date, int32_t StateFlag, float LatLow,
                         float LatHigh, float LongLow, float LongHigh, float Altitude, int32_t UserTag,
                         const TMetaInfo& MInfo, const void* PBLOBData, int32_t SizeOfBLOBData, bool FromFile) {
  if (FNameGDD.empty() || DBEntry < 1 || DBEntry > FNumSumItems) return;
  const TFileUse use(*this);
  CheckNewItem("ReplaceData", Polygon, ItemKind, LatLow, LatHigh, LongLow, LongHigh, MInfo, PBLOBData,
               SizeOfBLOBData, FromFile);
  Progress(0);
  TgdbData rec = BuildRecord(Name, ItemKind, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow,
                             LongHigh, Altitude, UserTag);
  const size_t recno = static_cast<size_t>(DBEntry - 1);
  rec.ItemId = FSumData[recno].ItemId;
  WriteBlock(rec, Polygon, ClosedLine, MInfo, PBLOBData, SizeOfBLOBData, FromFile);

  RecordFile().WriteAt(static_cast<int64_t>(recno) * GDB_RECORDSIZE, &rec, GDB_RECORDSIZE);

  FSumData[recno] = rec;
  RemoveIndexEntries(DBEntry);
  InsertIntoIndex(DBEntry, rec);
  if (!FLazyWrite) SaveAllIndexes();
  Progress(100);
}

void TGeoDB::InsertIntoIndex(int32_t n, const TgdbData& Data) { FIx->Insert(n - 1, Data, FLazyWrite); }

void TGeoDB::RemoveIndexEntries(int32_t n) { FIx->Remove(n - 1); }

// ---- Deleting and updating -----------------------------------------------------------

void TGeoDB::DeleteData(int32_t DbEntry) {
  if (FNameGDS.empty() || DbEntry < 1 || DbEntry > FNumSumItems) return;
  const TFileUse use(*this);
  const size_t recno = static_cast<size_t>(DbEntry - 1);
  const int32_t lastRecno = FNumSumItems - 1;
  const TgdbData last = FSumData.back();

  TGdbWriteFile& gds = RecordFile();
  gds.WriteAt(static_cast<int64_t>(recno) * GDB_RECORDSIZE, &last, GDB_RECORDSIZE);
  gds.Truncate(int64_t{lastRecno} * GDB_RECORDSIZE);

  FSumData[recno] = last;
  FSumData.pop_back();
  FIx->Remove(static_cast<int32_t>(recno));
  FIx->Renumber(lastRecno, static_cast<int32_t>(recno));
  --FNumSumItems;
  if (!FLazyWrite) SaveAllIndexes();
}

bool TGeoDB::UpdateBasicData(int32_t DbEntry, const TgdbData& GdbData) {
  if (FNameGDS.empty() || DbEntry < 1 || DbEntry > FNumSumItems) return false;
  const TFileUse use(*this);
  const size_t recno = static_cast<size_t>(DbEntry - 1);
  TgdbData rec = FSumData[recno];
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
  NormalizeRecord(rec);

  RecordFile().WriteAt(static_cast<int64_t>(recno) * GDB_RECORDSIZE, &rec, GDB_RECORDSIZE);

  FSumData[recno] = rec;
  RemoveIndexEntries(DbEntry);
  InsertIntoIndex(DbEntry, rec);
  if (!FLazyWrite) SaveAllIndexes();
  return true;
}

// ---- Typed operations ----------------------------------------------------------------

namespace {
const TMetaInfo kNoMetaInfo{};
const TgdbPolygon kNoPolygon{};
}  // namespace

int32_t TGeoDB::AddBorder(const TgdbName& Name, const TgdbPolygon& Polygon, bool ClosedLine, double Date,
                          int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh,
                          float Altitude, uint8_t ClassNumber, int32_t UserTag) {
  return AddData(Name, Polygon, ClosedLine, gitBorder, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow,
                 LongHigh, Altitude, UserTag, kNoMetaInfo, nullptr, 0, false);
}

int32_t TGeoDB::AddCity(const TgdbName& Name, const TgdbPolygon& Polygon, bool ClosedLine, double Date,
                        int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh,
                        float Altitude, uint8_t ClassNumber, int32_t UserTag) {
  return AddData(Name, Polygon, ClosedLine, gitCity, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow,
                 LongHigh, Altitude, UserTag, kNoMetaInfo, nullptr, 0, false);
}

int32_t TGeoDB::AddLake(const TgdbName& Name, const TgdbPolygon& Polygon, double Date, int32_t StateFlag,
                        float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude,
                        uint8_t ClassNumber, int32_t UserTag) {
  return AddData(Name, Polygon, true, gitLake, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh,
                 Altitude, UserTag, kNoMetaInfo, nullptr, 0, false);
}

int32_t TGeoDB::AddRiver(const TgdbName& Name, const TgdbPolygon& Polygon, double Date, int32_t StateFlag,
                         float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude,
                         uint8_t ClassNumber, int32_t UserTag) {
  return AddData(Name, Polygon, false, gitRiver, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow,
                 LongHigh, Altitude, UserTag, kNoMetaInfo, nullptr, 0, false);
}

int32_t TGeoDB::AddRoad(const TgdbName& Name, const TgdbPolygon& Polygon, double Date, int32_t StateFlag,
                        float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude,
                        uint8_t ClassNumber, int32_t UserTag) {
  return AddData(Name, Polygon, false, gitRoad, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh,
                 Altitude, UserTag, kNoMetaInfo, nullptr, 0, false);
}

int32_t TGeoDB::AddRoute(const TgdbName& Name, const TgdbPolygon& Polygon, double Date, int32_t StateFlag,
                         float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude,
                         uint8_t ClassNumber, int32_t UserTag) {
  return AddData(Name, Polygon, false, gitRoute, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow,
                 LongHigh, Altitude, UserTag, kNoMetaInfo, nullptr, 0, false);
}

int32_t TGeoDB::AddTown(const TgdbName& Name, double Date, int32_t StateFlag, const TSCoords& Location,
                        float Altitude, uint8_t ClassNumber, int32_t UserTag) {
  return AddData(Name, kNoPolygon, false, gitTown, ClassNumber, Date, StateFlag, Location.Latit, Location.Latit,
                 Location.Longit, Location.Longit, Altitude, UserTag, kNoMetaInfo, nullptr, 0, false);
}

void TGeoDB::ReplaceBorder(int32_t DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon, bool ClosedLine,
                           double Date, int32_t StateFlag, float LatLow, float LatHigh, float LongLow,
                           float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag) {
  ReplaceData(DBEntry, Name, Polygon, ClosedLine, gitBorder, ClassNumber, Date, StateFlag, LatLow, LatHigh,
              LongLow, LongHigh, Altitude, UserTag, kNoMetaInfo, nullptr, 0, false);
}

void TGeoDB::ReplaceCity(int32_t DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon, bool ClosedLine,
                         double Date, int32_t StateFlag, float LatLow, float LatHigh, float LongLow,
                         float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag) {
  ReplaceData(DBEntry, Name, Polygon, ClosedLine, gitCity, ClassNumber, Date, StateFlag, LatLow, LatHigh,
              LongLow, LongHigh, Altitude, UserTag, kNoMetaInfo, nullptr, 0, false);
}

void TGeoDB::ReplaceLake(int32_t DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon, double Date,
                         int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh,
                         float Altitude, uint8_t ClassNumber, int32_t UserTag) {
  ReplaceData(DBEntry, Name, Polygon, true, gitLake, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow,
              LongHigh, Altitude, UserTag, kNoMetaInfo, nullptr, 0, false);
}

void TGeoDB::ReplaceRiver(int32_t DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon, double Date,
                          int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh,
                          float Altitude, uint8_t ClassNumber, int32_t UserTag) {
  ReplaceData(DBEntry, Name, Polygon, false, gitRiver, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow,
              LongHigh, Altitude, UserTag, kNoMetaInfo, nullptr, 0, false);
}

void TGeoDB::ReplaceRoad(int32_t DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon, double Date,
                         int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh,
                         float Altitude, uint8_t ClassNumber, int32_t UserTag) {
  ReplaceData(DBEntry, Name, Polygon, false, gitRoad, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow,
              LongHigh, Altitude, UserTag, kNoMetaInfo, nullptr, 0, false);
}

void TGeoDB::ReplaceRoute(int32_t DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon, double Date,
                          int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh,
                          float Altitude, uint8_t ClassNumber, int32_t UserTag) {
  ReplaceData(DBEntry, Name, Polygon, false, gitRoute, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow,
              LongHigh, Altitude, UserTag, kNoMetaInfo, nullptr, 0, false);
}

void TGeoDB::ReplaceTown(int32_t DBEntry, const TgdbName& Name, double Date, int32_t StateFlag,
                         const TSCoords& Location, float Altitude, uint8_t ClassNumber, int32_t UserTag) {
  ReplaceData(DBEntry, Name, kNoPolygon, false, gitTown, ClassNumber, Date, StateFlag, Location.Latit,
              Location.Latit, Location.Longit, Location.Longit, Altitude, UserTag, kNoMetaInfo, nullptr, 0, false);
}

// ---- Free functions ---------------------------------------------------------------------

void ClearGdbData(TgdbData& GdbData) {
  const int32_t numPoints = GdbData.NumPoints;
  TgdbData cleared;
  NormalizeRecord(cleared);
  cleared.ItemId = 0;
  cleared.BlobOffset = -1;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now);
  cleared.Date = Zop_platform::UnixTimeToDateTime(
      seconds.count(), std::chrono::duration_cast<std::chrono::nanoseconds>(now - seconds).count());
  cleared.ItemKind = gitUndefined;
  cleared.Closed = false;
  cleared.NumPoints = numPoints;
  GdbData = cleared;
}

}  // namespace Zop_geodb
