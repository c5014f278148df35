// TGeoDB: opening a database, for writing or read-only, with the repairs
// of what a crash or a foreign writer leaves behind.
#include <algorithm>
#include <cstring>

#include "geodb/dblock.h"
#include "geodb/geodb.h"
#include "geodb/indexes.h"
#include "geodb/recordlist.h"
#include "geodb/storage.h"
#include "platform/io/errors.h"
#include "platform/io/fileutil.h"

namespace Zop_geodb {

using Zop_platform::TFileHandle;

namespace {

// What an opening found and mended. A read-only opening mends in memory
// only and says so on each line.
class TOpenReport {
 public:
  TOpenReport(std::vector<std::string>& lines, bool readOnly) : FLines(lines), FReadOnly(readOnly) {}
  void Repaired(const std::string& text) {
    FLines.push_back(FReadOnly ? text + " (in memory only: opened read-only)" : text);
  }
  void Found(const std::string& text) { FLines.push_back(text); }

 private:
  std::vector<std::string>& FLines;
  bool FReadOnly;
};

// The files an opening reads: the database's own, or, after the commit
// point of an interrupted GarbageCollection, its new files where a
// read-only opening may not rename them.
struct TOpenFiles {
  std::string Records;
  std::string Data;
};

// An unfinished GarbageCollection is completed when its record file had
// been committed (renamed to ".new"), and undone otherwise. Read-only, the
// committed files are read where they lie and nothing is renamed or removed.
// The committed record file takes over the lock of the one it replaces;
// false when it stays locked by another (a reader that found only it).
bool RecoverGarbageCollection(const TGdbFileNames& names, bool readOnly, TGdbLock& lock, double waitSeconds,
                              TOpenReport& report, TOpenFiles& files) {
  using Zop_platform::FileExists;
  files = {names.GDS, names.GDD};
  const bool committed = FileExists(names.NewGDS());
  if (readOnly) {
    if (committed) {
      files.Records = names.NewGDS();
      if (FileExists(names.NewGDD())) files.Data = names.NewGDD();
      report.Repaired("completed an interrupted garbage collection");
    } else if (FileExists(names.NewGDD()) || FileExists(names.TmpGDD()) || FileExists(names.TmpGDS())) {
      report.Repaired("removed the files of an interrupted garbage collection");
    }
    return true;
  }
  if (committed) {
    if (FileExists(names.NewGDD()) && !Zop_platform::RenameFile(names.NewGDD(), names.GDD))
      Zop_platform::RaiseLastOSError("Cannot rename file", names.NewGDD());
    if (!lock.ReplaceLockedFile(names.NewGDS(), waitSeconds)) return false;
    report.Repaired("completed an interrupted garbage collection");
  }
  bool undone = false;
  for (const std::string& leftover : {names.NewGDD(), names.TmpGDD(), names.TmpGDS()})
    if (FileExists(leftover)) undone = Zop_platform::DeleteFile(leftover) || undone;
  if (undone) report.Repaired("removed the files of an interrupted garbage collection");
  return true;
}

// A deletion interrupted between moving the last record and cutting the
// file leaves the last record twice: the deletion is finished. Records are
// compared by ItemId first, so a large file costs one pass.
bool LastRecordRepeated(std::span<const TgdbData> records) {
  if (records.size() < 2) return false;
  const TgdbData& last = records.back();
  for (size_t i = 0; i + 1 < records.size(); ++i)
    if (records[i].ItemId == last.ItemId && std::memcmp(&records[i], &last, sizeof last) == 0) return true;
  return false;
}

}  // namespace

void TGeoDB::SetReadOnly(bool Value) {
  if (Value == FReadOnly) return;
  if (!IsOpen()) {
    FReadOnly = Value;
    return;
  }
  // The open database is opened anew in the new mode; pending index
  // changes of a writable one are saved first.
  const std::string base = GetGDBName();
  if (FLazyWrite && !FReadOnly) SaveAllIndexes();
  ForgetOpenDatabase();
  FReadOnly = Value;
  OpenDatabase(base);
}

void TGeoDB::RequireWritable(const char* operation) const {
  if (FReadOnly) Fail(std::string(operation) + ": the database is open read-only.");
}

void TGeoDB::OpenDatabase(const std::string& path) {
  // The database open so far keeps its pending index changes.
  if (IsOpen() && FLazyWrite && !FReadOnly) SaveAllIndexes();

  ForgetOpenDatabase();
  const TGdbFileNames names = TGdbFileNames::For(path);
  const bool readOnly = FReadOnly;
  const auto readMode = readOnly ? Zop_platform::fmOpenRead : Zop_platform::fmOpenReadWrite;
  FOpenRepairs.clear();

  // The lock comes first: it covers the creation of missing files and the
  // repairs. It is dropped again when the opening fails.
  const TGdbLock::TMode lockMode = readOnly ? TGdbLock::TMode::Shared : TGdbLock::TMode::Exclusive;
  const auto inUse = [&] { throw EZOPGeoDBInUse(Zop_platform::ComponentErrorText(
      Name(), "SetDBName: " + LockBusyText(names.Base, lockMode, FLockWaitSeconds) + ".")); };
  struct TReleaseUnlessOpen {
    TGeoDB& db;
    ~TReleaseUnlessOpen() {
      if (!db.IsOpen()) db.FLock->Release();
    }
  } releaseUnlessOpen{*this};
  switch (FLock->Acquire(names.Base, lockMode, FLockWaitSeconds)) {
    case TGdbLock::TResult::Busy: inUse(); break;
    case TGdbLock::TResult::NoDatabase:
      Fail("SetDBName: no database to open read-only: " + names.GDS + " does not exist.");
    case TGdbLock::TResult::Locked: break;
  }

  std::vector<std::string> lines;
  {
    TFindingList findings(lines);
    TOpenReport report(lines, readOnly);
    TOpenFiles files;
    if (!RecoverGarbageCollection(names, readOnly, *FLock, FLockWaitSeconds, report, files)) inUse();

    if (readOnly) {
      if (!Zop_platform::FileExists(files.Records))
        Fail("SetDBName: no database to open read-only: " + files.Records + " does not exist.");
    } else {
      // Index files 1..4, then 0: create what is missing (the lock has
      // created a missing record file).
      for (int n : {1, 2, 3, 4, 0})
        if (!Zop_platform::FileExists(names.IX[static_cast<size_t>(n)]))
          WriteWholeFile(names.IX[static_cast<size_t>(n)], nullptr, 0);
    }

    // The records are mapped, not read: the file cache holds them.
    auto list = std::make_unique<TGdbRecordList>();
    {
      TFileHandle gds(files.Records, Zop_platform::FileExists(files.Records) ? readMode : Zop_platform::fmCreate);
      if (gds.Size() % GDB_RECORDSIZE != 0)
        report.Found("the record file ends in a partial record, which is ignored");
      list->Map(files.Records, WholeRecordCount(gds));
      if (LastRecordRepeated(list->All())) {
        list->DroppedLast();
        if (!readOnly) gds.Truncate(int64_t{list->Count()} * GDB_RECORDSIZE);
        report.Repaired("finished an interrupted deletion (the last record was present twice)");
      }
      gds.Close();
    }
    const std::span<const TgdbData> records = list->All();

    int32_t maxItemId = 0;
    for (const TgdbData& rec : records) maxItemId = std::max(maxItemId, rec.ItemId);

    int64_t dataFileSize = GDB_SYSTEMDATASIZE;
    {
      const bool exists = Zop_platform::FileExists(files.Data);
      if (!exists && readOnly) report.Repaired("the data file is missing; its system data is taken as new");
      TFileHandle gdd;
      if (exists || !readOnly) gdd.Open(files.Data, exists ? readMode : Zop_platform::fmCreate);
      const int64_t size = gdd.IsOpen() ? gdd.Size() : 0;
      if (size > GDB_MAXDATAFILESIZE) Fail("SetDBName: data file exceeds 2 GiB.");
      bool writeBack = !exists;
      if (exists) {
        gdd.Read(&FSystemData, std::min<int64_t>(size, GDB_SYSTEMDATASIZE));
        if (size < GDB_SYSTEMDATASIZE) {
          report.Repaired("the data file was shorter than its system data; completed to 260 bytes");
          writeBack = true;
        }
      }
      if (FSystemData.HighestID < maxItemId) {
        if (exists || !records.empty())
          report.Repaired("HighestID " + std::to_string(FSystemData.HighestID) + " was below ItemId " +
                          std::to_string(maxItemId) + "; raised");
        FSystemData.HighestID = maxItemId;
        writeBack = true;
      }
      if (writeBack && !readOnly) WriteAt(gdd, 0, &FSystemData, GDB_SYSTEMDATASIZE);
      dataFileSize = std::max<int64_t>(size, GDB_SYSTEMDATASIZE);
      if (gdd.IsOpen()) gdd.Close();
    }

    // Records that break the rules are reported, not changed.
    CheckRecordRules(records, dataFileSize, FSystemData.HighestID, findings);

    // Indexes: taken from their files when they agree with the records,
    // rebuilt otherwise.
    std::vector<int> rebuilt;
    for (int n = 0; n < TGdbIndexSet::Count; ++n) {
      // Read-only, a missing file is what a writable opening creates: empty.
      const std::string& name = names.IX[static_cast<size_t>(n)];
      TFileHandle ix;
      if (Zop_platform::FileExists(name)) ix.Open(name, readMode);
      const int64_t size = ix.IsOpen() ? ix.Size() : 0;
      std::string why;
      if (size / GDB_INDEXENTRYSIZE == static_cast<int64_t>(records.size())) {
        if (records.empty()) continue;
        const std::vector<uint8_t> bytes = ReadWholeFile(ix);
        FIx->LoadFile(n, bytes.data(), bytes.size());
        if (FIx->Verify(n, records, why)) continue;
      } else {
        why = std::to_string(size / GDB_INDEXENTRYSIZE) + " entries for " + std::to_string(records.size()) +
              " records";
      }
      FIx->Rebuild(n, records);
      rebuilt.push_back(n);
      report.Repaired("index file " + std::to_string(n) + " rebuilt: " + why);
    }

    list->Release();  // the checks above read every record once
    FSumData = std::move(list);
    FNumSumItems = FSumData->Count();
    FNameGDS = names.GDS;
    FNameGDD = files.Data;
    FNameIX = names.IX;
    if (!FLazyWrite && !readOnly)
      for (int n : rebuilt) SaveIndex(n);
  }
  FOpenRepairs = std::move(lines);
}

}  // namespace Zop_geodb
