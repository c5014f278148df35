// Zop_geodb: TGeoDB, a file-based store of named geographic items.
//
// A database is seven files sharing one base name: the record file
// (.zopgds, one 120-byte TgdbData per item), the data file (.zopgdd: the
// 260-byte system data, then polygon and BLOB blocks appended as items are
// stored) and five index files (.zopgi0 .. .zopgi4) sorted by ItemId,
// LatLow, LatHigh, LongLow and LongHigh. The five indexes are held in
// memory and the record file is mapped into memory (read-only, shared: the
// records cost the process only the pages it touches, kept in the system's
// file cache), so an open database holds about the size of its index
// files; every lookup is a bisection in memory. Besides the one that holds
// the database's lock (see SetDBName), no file descriptor stays open
// between operations (but see LazyWrite). The lock keeps other processes
// that use this component from changing the files of an open database; a
// foreign program that cuts the record file while it is mapped is not
// supported.
//
// Entry numbers are one-based: entry n is record n-1 of the record file.
// ItemId is the stable identity of an item; an entry number changes when a
// deletion moves the last record into the freed place.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "geodb/records.h"
#include "platform/core/component.h"
#include "support/zopbase.h"

namespace Zop_platform {
class TFileHandle;
class TMemoryStream;
}  // namespace Zop_platform

namespace Zop_geodb {

// Failures the database reports itself. The message has the form
//   Component "<Name>": <operation>: <text>
// for example  Component "GeoDB1": SetRevision: cannot open database.
class EZOPGeoDBError : public Zop_zopbase::EZOPError {
 public:
  using Zop_zopbase::EZOPError::EZOPError;
};
// An opening that gave up waiting for a database in use elsewhere (see
// LockWaitSeconds); a caller may try again later.
class EZOPGeoDBInUse : public EZOPGeoDBError {
 public:
  using EZOPGeoDBError::EZOPGeoDBError;
};

class TGdbIndexSet;   // the five in-memory indexes (geodb/indexes.h)
class TGdbBoxGrid;    // the grid behind ListInBox (geodb/boxsearch.h)
class TGdbRecordList;  // the records, mapped from the record file (geodb/recordlist.h)
struct TGdbKeptFiles;  // record and data file kept open under LazyWrite (geodb/storage.h)
class TGdbWriteFile;
struct TGdbItemFields;  // what an add or replace stores (geodb/itemfields.h)
struct TGdbPayload;
class TGdbBlobTarget;   // where RetrieveBLOB puts a payload (geodb/blocks.cpp)
class TGdbLock;         // the lock of the open database (geodb/dblock.h)

// Progress handler: Sender (the database component), then a percentage.
using Zop_zopbase::TOnPercentDoneEvent;
using Zop_zopbase::TDegreeFormat;

class TGeoDB : public Zop_platform::TComponent {
 public:
  // A closed database component: LazyWrite false, OnPercDoneEnabled true,
  // system data HighestID 0, DBVersion 4, empty Description, Revision 0.
  // It needs no owner; without one it may live on the stack.
  explicit TGeoDB(Zop_platform::TComponent* AOwner = nullptr);
  // Saves the indexes of the open database when LazyWrite is on (a failure
  // to write them cannot be reported from here and is swallowed; set
  // LazyWrite to false or close the database first to see it).
  ~TGeoDB() override;

  // ---- Lifecycle --------------------------------------------------------

  // The base path of the open database (no extension); empty when closed.
  std::string DBName() const { return GetGDBName(); }
  // A non-empty path opens the database named by it (its extension is
  // ignored), creating whatever of the seven files does not exist; an empty
  // path closes the database. Raises Zop_platform::EInOutError when a file
  // exists but cannot be read or written, and EZOPGeoDBError
  // "...: SetDBName: data file exceeds 2 GiB." for a data file beyond the
  // reach of the 32-bit offsets; the component is then closed.
  //
  // Assigning a new path while a database is open under LazyWrite first
  // saves that database's pending index changes. The system data starts
  // from the defaults for every opening, so a database whose data file is
  // missing never takes over the system data of the one open before.
  //
  // Opening also checks the files against each other and repairs what a
  // crash or a foreign writer can leave behind; OpenRepairs() lists what was
  // found and done. Repaired index files are written at once (under
  // LazyWrite with the deferred save). Repairs:
  //  - an index file whose size, entries or keys do not match the record
  //    file is rebuilt from the records (a stale index after a crash);
  //  - a record file whose last record repeats an earlier one byte for byte
  //    (a deletion interrupted between its two steps) loses the last record;
  //  - a data file shorter than the system data is completed to 260 bytes;
  //  - HighestID below the largest ItemId is raised to it;
  //  - an unfinished GarbageCollection is completed or undone.
  // Records whose block lies outside the data file are reported (see
  // OpenRepairs) but kept: retrieving their block raises EZOPGeoDBError.
  //
  // With ReadOnly set, the opening writes nothing (see ReadOnly).
  //
  // An open database is locked against other users, processes and other
  // components of this process alike, until it is closed (or the component
  // destroyed): a writable opening holds an exclusive lock, a read-only
  // one a shared lock, so one writer or any number of readers use a
  // database at a time. The lock is an flock() lock on the record file
  // (see geodb/dblock.h); the system drops it when a process ends, also
  // when it is killed. A writable opening takes the lock before it creates
  // any file, so two components creating the same database do not race.
  // An opening that finds the database locked tries again for up to
  // LockWaitSeconds, then raises EZOPGeoDBInUse "...: SetDBName: the
  // database "<base>" is in use elsewhere (waited 10 s for it to be
  // closed)." ("open for writing elsewhere" for a read-only opening); the
  // component is then closed. Two components of one process are kept apart
  // like two processes: the second writer of a database waits for the first
  // to close (in one thread: waits LockWaitSeconds in vain and fails). A
  // child process forked while a database is open shares its lock.
  void SetDBName(const std::string& Path) { SetGDBName(Path); }
  std::string GetGDBName() const;
  void SetGDBName(const std::string& Path);
  // What the last opening found and repaired, one line each; empty for a
  // consistent database.
  const std::vector<std::string>& OpenRepairs() const { return FOpenRepairs; }
  bool IsOpen() const { return !FNameGDS.empty(); }

  // Read-only opening. While ReadOnly is true the component never writes,
  // creates, renames or deletes a file of the database, whatever it is
  // asked:
  //  - an opening needs the record file ("...: SetDBName: no database to
  //    open read-only: <file> does not exist." otherwise) and may lack the
  //    other six files; whatever a writable opening would repair (see
  //    SetDBName) is repaired in memory only, and each such line of
  //    OpenRepairs() ends in "(in memory only: opened read-only)". A
  //    missing index file is built in memory, a missing data file is taken
  //    as the system data of a new database, and after the commit point of
  //    an interrupted GarbageCollection its new files are read where they
  //    lie;
  //  - every writing operation raises EZOPGeoDBError
  //    "...: <operation>: the database is open read-only." before it changes
  //    anything: the adds (AddData), the replaces (ReplaceData), DeleteData,
  //    UpdateBasicData, UpdateMetaInfo, SetDescription, SetRevision,
  //    RecalcIndexes, GarbageCollection and SaveIndex. With no database open
  //    they keep their "nothing happens" (-1 for the adds);
  //  - reads, searches, RetrievePolygon, RetrieveBLOB and GetMetaInfo work as
  //    usual (RetrieveBLOB and ExportDataDebug still write the files the
  //    caller names); LazyWrite may be set, but there is never anything to
  //    save, at clearing, closing or destruction.
  // The value holds for the next openings, also after closing. Changing it
  // while a database is open opens that database anew in the new mode,
  // with the lock of that mode (pending index changes of a writable one are
  // saved first; the lock is let go in between), so clearing it writes the
  // repairs that the read-only opening made in memory.
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);

  // Deferred saving of the index files. Setting it to false saves them.
  // While it is on, the record and data files also stay open between
  // operations (a batch of additions then costs no opening and closing of
  // files; every record and block is still written before its operation
  // returns); they are closed when it is cleared, when the database is
  // closed and when the component is destroyed.
  //
  // Order of equal keys. Without LazyWrite an entry is inserted at once by
  // bisection: before the first larger key and, among equal keys, before
  // the equal entry the bisection meets first. Under LazyWrite new entries
  // are appended and then merged stably into the ordered entries before
  // the index is next read or saved: an entry goes behind every entry of
  // equal key already in the index, and entries of equal key stand in the
  // order in which they were added (a replaced or updated item counts as
  // added anew). This is not the order one-by-one insertion gives; the
  // format allows either, and the index files then differ only in the
  // order of tied entries.
  bool LazyWrite() const { return FLazyWrite; }
  void SetLazyWrite(bool Value);

  // How long an opening waits for a database that another process or
  // component has locked (see SetDBName), in seconds; default 10. 0 (or
  // less, or NaN) tries once and fails at once. Holds for the next
  // openings.
  double LockWaitSeconds() const { return FLockWaitSeconds; }
  void SetLockWaitSeconds(double Value) { FLockWaitSeconds = Value; }

  int32_t NumEntries() const { return FNumSumItems; }

  // ---- Progress ----------------------------------------------------------

  TOnPercentDoneEvent OnPercentDone;
  bool OnPercDoneEnabled() const { return FOnPercDoneEnabled; }
  void SetOnPercDoneEnabled(bool Value) { FOnPercDoneEnabled = Value; }

  // ---- System data -------------------------------------------------------

  // Setting Description or Revision with no database open does nothing;
  // otherwise the value (Description cut to 60 characters) is stored and the
  // system data written to the data file; EZOPGeoDBError
  // "...: SetDescription: cannot open database." (resp. SetRevision) when
  // that fails.
  std::string Description() const;
  void SetDescription(const std::string& Value);
  int32_t Revision() const { return FSystemData.Revision; }
  void SetRevision(int32_t Value);
  int32_t DBVersion() const { return FSystemData.DBVersion; }
  const TgdbSystemData& SystemData() const { return FSystemData; }

  // ---- Accessors ---------------------------------------------------------

  // Record ix (one-based); ix is clamped to 1 .. NumEntries. On an empty
  // database the accessors return a cleared record: GetSumdata a TgdbData
  // with ItemId 0, blank name, ItemKind gitUndefined, BlobOffset -1, Date 0
  // and zero bounds; the index accessors an entry with key 0 and index 0
  // (no entry number).
  TgdbData GetSumdata(int32_t ix) const;
  TgdbData Data(int32_t ix) const { return GetSumdata(ix); }
  // Index entries at one-based position ix (clamped); `index` holds the
  // one-based entry number of the item.
  TIxItemIDRec GetIxItemID(int32_t ix) const;
  TIxLLRec GetIxLatLow(int32_t ix) const;
  TIxLLRec GetIxLatHigh(int32_t ix) const;
  TIxLLRec GetIxLongLow(int32_t ix) const;
  TIxLLRec GetIxLongHigh(int32_t ix) const;
  TIxItemIDRec IxItemID(int32_t ix) const { return GetIxItemID(ix); }
  TIxLLRec IxLatLow(int32_t ix) const { return GetIxLatLow(ix); }
  TIxLLRec IxLatHigh(int32_t ix) const { return GetIxLatHigh(ix); }
  TIxLLRec IxLongLow(int32_t ix) const { return GetIxLongLow(ix); }
  TIxLLRec IxLongHigh(int32_t ix) const { return GetIxLongHigh(ix); }

  // ---- Searching ---------------------------------------------------------

  // One-based position in the index of the entry with key equal to the
  // argument met by bisection, or else one more than the number of smaller
  // keys (NumEntries + 1 above every key; 1 for an empty index).
  int32_t GetClosestItemIDIx(int32_t ItemID) const;
  int32_t GetClosestLatLowIx(double Latit) const;
  int32_t GetClosestLatHighIx(double Latit) const;
  int32_t GetClosestLongLowIx(double Longit) const;
  int32_t GetClosestLongHighIx(double Longit) const;
  // Entry number of the item with this ItemId, 0 when there is none.
  int32_t SearchForItemID(int32_t ItemID) const;

  // The entries whose bounding box meets the box LatSouth..LatNorth,
  // LongWest..LongEast (degrees, bounds included: LatLow <= LatNorth,
  // LatHigh >= LatSouth, LongLow <= LongEast and LongHigh >= LongWest),
  // ascending, in Entries; returns their number. A box with south above
  // north, west beyond east or a NaN bound meets nothing; a box across the
  // 180th meridian is two queries. The first query after a change files the
  // boxes in a grid (4 bytes per item, built in one pass), so that a query
  // costs about the items near its box rather than a pass over all.
  int32_t ListInBox(double LatSouth, double LongWest, double LatNorth, double LongEast,
                    std::vector<int32_t>& Entries) const;

  // The first entry number >= StartSearchAt (values below 1 start at 1)
  // whose item matches, or 0 when none does. An item matches when
  //  - its name matches the pattern Name, compared without regard to case
  //    (ASCII and the letters of the system code page; under UTF-8 ASCII
  //    only). In the pattern '*' stands for any run of characters (also
  //    none) and '?' for any one character; a pattern without '*' or '?'
  //    matches names that begin with it (a prefix), so an empty pattern
  //    matches every name;
  //  - ItemType is gitUndefined (any kind) or equals its kind;
  //  - ClassNumber is 0 (any class) or equals its ClassFlag.
  // Continue a search with StartSearchAt = the previous result + 1.
  int32_t SearchData(const TgdbName& Name, TgdbItem ItemType, int32_t StartSearchAt,
                     uint8_t ClassNumber) const;
  // The first entry of any kind and class whose name matches.
  int32_t SearchData(const TgdbName& Name) const;
  // The same for a UTF-8 pattern. A pattern with a character the system
  // code page cannot hold matches nothing (0): the '?' it would become is
  // a wildcard, and no stored name can hold the character anyway.
  int32_t SearchName(std::string_view Pattern, TgdbItem ItemType, int32_t StartSearchAt, uint8_t ClassNumber) const;

  // ---- Maintenance -------------------------------------------------------

  // Reads the record file anew, rebuilds all five indexes from its records
  // (equal keys in record order) and saves the index files, also under
  // LazyWrite: the repair after a crash or a foreign edit. A trailing partial
  // record (the start of an interrupted append, which holds no complete
  // item) is cut off the record file. No database open: nothing happens.
  void RecalcIndexes();
  // Rewrites the data file with only the blocks that records refer to, in
  // record order, and updates every BlobOffset; system data is kept. Safe
  // against a crash at any point: the new data and record files are written
  // beside the old ones (".zopgdd.new", ".zopgds.new", first under ".tmp"
  // names and renamed when complete; the renaming of the record file is the
  // commit point) and then renamed over the old files. An interrupted run is
  // completed (after the commit point) or undone (before it) by the next
  // opening. Records whose block lies outside the data file raise
  // EZOPGeoDBError ": GarbageCollection: ..." before anything is written.
  // Progress: 0, then per record with a block, then 100.
  void GarbageCollection();
  // Writes a readable text dump (UTF-8, LF line ends) of the system data,
  // every record and the five indexes to the file FName. Raises
  // Zop_platform::EInOutError when the file cannot be written; no database
  // open: the dump says so.
  void ExportDataDebug(const std::string& FName) const;

  // ---- Adding, replacing, deleting ---------------------------------------

  // Each add returns the entry number of the new item, or -1 when no
  // database is open. Every add spends the next ItemId, HighestID + 1; when
  // HighestID is already 2147483647, the largest Integer, the add raises
  // EZOPGeoDBError "...: AddData: no ItemId left (HighestID is
  // 2147483647)." and writes nothing (ItemIds are never reused, and a
  // negative one would break the ItemId index). Coordinates must not be NaN (EZOPGeoDBError
  // "...: AddData: coordinate is not a number."), and the data file cannot
  // grow beyond 2 GiB - 1 byte, the reach of its 32-bit offsets
  // (EZOPGeoDBError "...: AddData: data file would exceed 2 GiB."); both are
  // checked before anything is changed.
  //
  // For the six polygon kinds (border, city, lake, river, road, route) the
  // four bounds LatLow, LatHigh, LongLow and LongHigh are ignored, by the
  // adds and the replaces alike: the stored box is that of the points, and
  // for a polygon without points LatLow 90, LatHigh -90, LongLow 180,
  // LongHigh -180. Ignored bounds are not checked either (NaN passes); the
  // points are. A town's box is its Location; a BLOB's is the one given.
  int32_t AddBorder(const TgdbName& Name, const TgdbPolygon& Polygon, bool ClosedLine,
                    double Date, int32_t StateFlag, float LatLow, float LatHigh, float LongLow,
                    float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag);
  int32_t AddCity(const TgdbName& Name, const TgdbPolygon& Polygon, bool ClosedLine,
                  double Date, int32_t StateFlag, float LatLow, float LatHigh, float LongLow,
                  float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag);
  int32_t AddLake(const TgdbName& Name, const TgdbPolygon& Polygon, double Date,
                  int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh,
                  float Altitude, uint8_t ClassNumber, int32_t UserTag);
  int32_t AddRiver(const TgdbName& Name, const TgdbPolygon& Polygon, double Date,
                   int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh,
                   float Altitude, uint8_t ClassNumber, int32_t UserTag);
  int32_t AddRoad(const TgdbName& Name, const TgdbPolygon& Polygon, double Date,
                  int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh,
                  float Altitude, uint8_t ClassNumber, int32_t UserTag);
  int32_t AddRoute(const TgdbName& Name, const TgdbPolygon& Polygon, double Date,
                   int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh,
                   float Altitude, uint8_t ClassNumber, int32_t UserTag);
  int32_t AddTown(const TgdbName& Name, double Date, int32_t StateFlag, const TSCoords& Location,
                  float Altitude, uint8_t ClassNumber, int32_t UserTag);

  // Each replace keeps the item's ItemId and writes its block anew at the
  // end of the data file. No database open or DBEntry out of range:
  // nothing happens.
  void ReplaceBorder(int32_t DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon,
                     bool ClosedLine, double Date, int32_t StateFlag, float LatLow, float LatHigh,
                     float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber,
                     int32_t UserTag);
  void ReplaceCity(int32_t DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon,
                   bool ClosedLine, double Date, int32_t StateFlag, float LatLow, float LatHigh,
                   float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber,
                   int32_t UserTag);
  void ReplaceLake(int32_t DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon, double Date,
                   int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh,
                   float Altitude, uint8_t ClassNumber, int32_t UserTag);
  void ReplaceRiver(int32_t DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon,
                    double Date, int32_t StateFlag, float LatLow, float LatHigh, float LongLow,
                    float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag);
  void ReplaceRoad(int32_t DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon, double Date,
                   int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh,
                   float Altitude, uint8_t ClassNumber, int32_t UserTag);
  void ReplaceRoute(int32_t DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon,
                    double Date, int32_t StateFlag, float LatLow, float LatHigh, float LongLow,
                    float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag);
  void ReplaceTown(int32_t DBEntry, const TgdbName& Name, double Date, int32_t StateFlag,
                   const TSCoords& Location, float Altitude, uint8_t ClassNumber, int32_t UserTag);

  // Removes entry DbEntry: the last record moves into its place (and takes
  // its entry number). Its block stays in the data file, unreferenced.
  // No database open or DbEntry out of range: nothing happens.
  void DeleteData(int32_t DbEntry);

  // Replaces the descriptive fields of entry DbEntry with those of GdbData
  // without touching its block: Name, Altitude, ClassFlag, Tag, Date and
  // StateFlag always; the bounding box only for kinds without a polygon
  // (town, BLOB, undefined), whose box is the caller's. ItemId, ItemKind,
  // BlobOffset, NumPoints/Size and Closed are kept. The record is rewritten
  // in place and the indexes follow a changed box. Returns false (and does
  // nothing) when no database is open or DbEntry is out of range. NaN bounds
  // raise EZOPGeoDBError ": UpdateBasicData: coordinate is not a number.".
  bool UpdateBasicData(int32_t DbEntry, const TgdbData& GdbData);

  // ---- BLOBs ---------------------------------------------------------------

  // The common list of the BLOB operations is Date, StateFlag, LatLow,
  // LatHigh, LongLow, LongHigh, Altitude, ClassNumber, UserTag, MInfo.
  //
  // From the file FileName: Name := its file-name part, meta FilePath :=
  // FileName, Date := its modification time. A source file of 2 GiB or more
  // raises EZOPGeoDBError ": AddData: data file would exceed 2 GiB.".
  int32_t AddBLOB(const std::string& FileName, double Date, int32_t StateFlag, float LatLow,
                  float LatHigh, float LongLow, float LongHigh, float Altitude,
                  uint8_t ClassNumber, int32_t UserTag, const TMetaInfo& MInfo);
  // As above, Name := the file-name part of FNameInDB.
  int32_t AddBLOB(const std::string& FileName, const std::string& FNameInDB, double Date,
                  int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh,
                  float Altitude, uint8_t ClassNumber, int32_t UserTag, const TMetaInfo& MInfo);
  // As above; the stored meta block then names OrgFilePath.
  int32_t AddBLOB(const std::string& FileName, const std::string& FNameInDB,
                  const std::string& OrgFilePath, double Date, int32_t StateFlag, float LatLow,
                  float LatHigh, float LongLow, float LongHigh, float Altitude,
                  uint8_t ClassNumber, int32_t UserTag, const TMetaInfo& MInfo);
  // SizeOfBLOBData bytes at PBLOBData (a negative size raises
  // EZOPGeoDBError ": AddData: invalid BLOB size.").
  int32_t AddBLOB(const TgdbName& Name, double Date, int32_t StateFlag, float LatLow,
                  float LatHigh, float LongLow, float LongHigh, float Altitude,
                  uint8_t ClassNumber, int32_t UserTag, const TMetaInfo& MInfo,
                  const void* PBLOBData, int32_t SizeOfBLOBData);
  // The whole memory of the stream (its Position is ignored).
  int32_t AddBLOB(const TgdbName& Name, double Date, int32_t StateFlag, float LatLow,
                  float LatHigh, float LongLow, float LongHigh, float Altitude,
                  uint8_t ClassNumber, int32_t UserTag, const TMetaInfo& MInfo,
                  Zop_platform::TMemoryStream& Data);

  void ReplaceBLOB(int32_t DBEntry, const std::string& FileName, double Date, int32_t StateFlag,
                   float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude,
                   uint8_t ClassNumber, int32_t UserTag, const TMetaInfo& MInfo);
  void ReplaceBLOB(int32_t DBEntry, const TgdbName& Name, double Date, int32_t StateFlag,
                   float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude,
                   uint8_t ClassNumber, int32_t UserTag, const TMetaInfo& MInfo,
                   const void* PBLOBData, int32_t SizeOfBLOBData);
  void ReplaceBLOB(int32_t DBEntry, const TgdbName& Name, double Date, int32_t StateFlag,
                   float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude,
                   uint8_t ClassNumber, int32_t UserTag, const TMetaInfo& MInfo,
                   Zop_platform::TMemoryStream& Data);

  // Retrieval addresses entry DBEntry (below 1: entry 1; above NumEntries:
  // not found) and returns false when no database is open or the entry is
  // not found or not a BLOB. A record whose block reaches outside the data
  // file raises EZOPGeoDBError ": RetrieveBLOB: block lies outside the data
  // file." before anything is copied.
  //
  // To the file Filepath; an empty path or one ending in '\' or '/' gets the
  // item's name (reduced to characters allowed in file names) appended, and
  // the backslashes of such a directory path separate directories.
  bool RetrieveBLOB(int32_t DBEntry, const std::string& Filepath, TMetaInfo& MetaInfo);
  // To SizeOfBLOBData bytes at PBLOBData; a smaller buffer than the BLOB
  // raises EZOPGeoDBError ": RetrieveBLOB: BLOB to be retrieved is larger
  // than SizeOfBlobData.".
  bool RetrieveBLOB(int32_t DBEntry, TMetaInfo& MetaInfo, void* PBLOBData, int32_t SizeOfBLOBData);
  // To the stream: its Size becomes the BLOB's Size, Position its end. For
  // an entry that is not a BLOB the stream is left as it was.
  bool RetrieveBLOB(int32_t DBEntry, TMetaInfo& MetaInfo, Zop_platform::TMemoryStream& BlobStream);

  // The points of a polygon item (the entry located as for RetrieveBLOB);
  // false and Polygon unchanged for an entry that is not a polygon kind. A
  // block outside the data file raises EZOPGeoDBError ": RetrievePolygon:
  // block lies outside the data file.".
  bool RetrievePolygon(int32_t DBEntry, TgdbPolygon& Polygon);

  // The meta block stored for BLOB entry DBEntry (located as for
  // RetrieveBLOB). False, MetaInfo unchanged, when no database is open or the
  // entry is not found or not a BLOB; a block outside the data file raises
  // EZOPGeoDBError ": GetMetaInfo: block lies outside the data file.".
  // No progress reports.
  bool GetMetaInfo(int32_t DBEntry, TMetaInfo& MetaInfo) const;
  // Overwrites the stored meta block of BLOB entry DBEntry in place (the
  // payload and the record are unchanged). Same results as GetMetaInfo.
  bool UpdateMetaInfo(int32_t DBEntry, const TMetaInfo& MetaInfo);

 protected:
  // Writes index file n (0..4) anew from memory; nothing when closed.
  void SaveIndex(int32_t n);

 private:
  // Releases the files of one operation when it ends.
  class TFileUse {
   public:
    explicit TFileUse(TGeoDB& db) : FDb(db) {}
    ~TFileUse() { FDb.ReleaseFiles(); }
    TFileUse(const TFileUse&) = delete;
    TFileUse& operator=(const TFileUse&) = delete;

   private:
    TGeoDB& FDb;
  };

  void SaveAllIndexes();
  // Raises "<operation>: the database is open read-only." when it is.
  void RequireWritable(const char* operation) const;
  TGdbWriteFile& RecordFile();
  TGdbWriteFile& DataFile();
  void ReleaseFiles();  // closes the files unless LazyWrite keeps them
  void DropFiles();     // closes them in any case
  void WriteSystemData(const char* operation);
  void CloseDatabase();
  // Closes the files and empties names, records, indexes and system data.
  void ForgetOpenDatabase();
  void OpenDatabase(const std::string& base);
  void InsertIntoIndex(int32_t n, const TgdbData& Data);
  void DropBoxGrid();
  void RemoveIndexEntries(int32_t n);
  void Progress(int32_t Percent) const;
  bool ProgressWanted() const { return OnPercentDone && FOnPercDoneEnabled; }
  [[noreturn]] void Fail(const std::string& operationAndText) const;
  const TgdbData* LocateEntry(int32_t DBEntry) const;
  const TgdbData* LocateBlob(int32_t DBEntry) const;  // nullptr unless open and a BLOB
  // The general operations behind the typed ones: AddData returns the new
  // entry number (-1 with no database open); ReplaceData does nothing with
  // no database open or DBEntry out of range.
  int32_t AddData(const TGdbItemFields& Item, const TGdbPayload& Payload);
  void ReplaceData(int32_t DBEntry, const TGdbItemFields& Item, const TGdbPayload& Payload);
  // Stores an item into an open database, as a new entry (kNewEntry) or
  // over entry DBEntry, and returns its entry number.
  static constexpr int32_t kNewEntry = 0;
  int32_t StoreItem(int32_t DBEntry, const TGdbItemFields& Item, const TGdbPayload& Payload);
  void CheckNewItem(const char* operation, const TGdbItemFields& Item, const TGdbPayload& Payload);
  void WriteBlock(TgdbData& Rec, const TGdbPayload& Payload);
  // The size of a stream's payload; a stream too large for the data file
  // raises (when a database is open).
  int32_t StreamPayloadSize(const char* operation, const Zop_platform::TMemoryStream& Data) const;
  void CheckBlock(const char* operation, const TgdbData& Rec, int64_t dataFileSize) const;
  // How a retrieval reports progress. To a file: 0 and 100 around the copy,
  // and nothing for an entry that is not a BLOB. To memory: 0 first and 100
  // last, whether or not a BLOB was found. To a stream: 0 first and 0 again
  // last, whether or not a BLOB was found.
  enum class TRetrievalReports : uint8_t { ForABlobOnly, ZeroTo100, ZeroToZero };
  // The one body of the RetrieveBLOB forms.
  bool RetrieveBlobTo(int32_t DBEntry, TMetaInfo& MetaInfo, TGdbBlobTarget& Target,
                      TRetrievalReports Reports);

  std::string FNameGDS;
  std::string FNameGDD;
  std::array<std::string, 5> FNameIX;
  std::unique_ptr<TGdbRecordList> FSumData;  // the record file, mapped
  int32_t FNumSumItems = 0;
  bool FLazyWrite = false;
  bool FReadOnly = false;
  std::unique_ptr<TGdbIndexSet> FIx;  // the five in-memory indexes
  mutable std::unique_ptr<TGdbBoxGrid> FBoxGrid;  // built by ListInBox; dropped by every change
  std::unique_ptr<TGdbKeptFiles> FFiles;
  std::unique_ptr<TGdbLock> FLock;  // held while a database is open
  double FLockWaitSeconds = 10;
  bool FOnPercDoneEnabled = true;
  TgdbSystemData FSystemData;
  std::vector<std::string> FOpenRepairs;
};

// ---- Free functions on records ---------------------------------------------

// Name empty with 59 blanks, ItemId, Altitude, ClassFlag, Tag, StateFlag and
// the bounds 0, BlobOffset -1, Date := now (local time), ItemKind
// gitUndefined, Closed false; NumPoints/Size is left as it was.
void ClearGdbData(TgdbData& GdbData);
// Sets the length of each of the five texts to 0.
void ClearMetaInfo(TMetaInfo& MetaInfo);
// The south-west corner of the bounding box: a town's location.
TSCoords ExtractLocation(const TgdbData& GdbData);

// The system data of the database named by DBName (any of its files or the
// base; the extension is ignored), read from its data file without opening
// the database. Returns false (and leaves SystemData unchanged) when the
// data file does not exist or is shorter than 260 bytes; raises
// Zop_platform::EInOutError when it exists but cannot be read.
bool ReadSystemInformation(const std::string& DBName, TgdbSystemData& SystemData);
// The same as a result; a missing or short data file raises EZOPGeoDBError
// "ReadSystemInformation: no database "<DBName>".".
TgdbSystemData ReadSystemInformation(const std::string& DBName);

// ---- Text ------------------------------------------------------------------

// "<DegreeToStr(|v|, Format, Decimals)> N" or " S" (v clamped to -90..90)
// and " E" or " W" (v clamped to -180..180); zero is north and east.
std::string GeoLatitude(double Latit, TDegreeFormat Format, int32_t Decimals);
std::string GeoLongitude(double Longit, TDegreeFormat Format, int32_t Decimals);

}  // namespace Zop_geodb
