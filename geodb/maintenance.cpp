// TGeoDB: rebuilding indexes, compacting the data file, the debug dump and
// reading the system data of a database without opening it.
#include <cstdio>
#include <cstring>

#include "geodb/dblock.h"
#include "geodb/geodb.h"
#include "geodb/indexes.h"
#include "geodb/recordlist.h"
#include "geodb/storage.h"
#include "platform/io/errors.h"
#include "platform/io/fileutil.h"
#include "support/math1.h"

namespace Zop_geodb {

using Zop_platform::TFileHandle;

// Cuts a partial trailing record from the record file, maps the whole records and rebuilds every
// index from them, then saves the indexes. A record file of 250 bytes holds 2 whole 120-byte
// records; it is cut to 240 bytes and each index gets two entries.
void TGeoDB::RecalcIndexes() {
  if (!IsOpen()) return;
  RequireWritable("RecalcIndexes");
  DropFiles();  // the record file may be cut below
  int32_t count = 0;
  {
    TFileHandle gds(FNameGDS, Zop_platform::fmOpenReadWrite);
    count = WholeRecordCount(gds);
    // The start of a record whose append was interrupted holds no complete
    // item: it goes, so the record file is whole records again.
    const int64_t whole = int64_t{count} * GDB_RECORDSIZE;
    if (gds.Size() != whole) gds.Truncate(whole);
    gds.Close();
  }
  // The mapping is made after the cut, so it covers exactly the counted records.
  FSumData->Map(FNameGDS, count);
  FNumSumItems = count;
  DropBoxGrid();
  FIx->Rebuild(FSumData->All());
  // Rebuild has read every record once; those pages go back to the file cache.
  FSumData->Release();
  SaveAllIndexes();
}

// Copies every referenced block, in record order, into a new data file packed behind the system
// data, points copies of the records at the new places, writes them to a new record file and
// renames both into place. A BLOB that is the first block moves from wherever it lay to offset
// 260.
void TGeoDB::GarbageCollection() {
  if (!IsOpen()) return;
  RequireWritable("GarbageCollection");
  DropFiles();  // the files are about to be replaced
  const TGdbFileNames names = TGdbFileNames::For(FNameGDS);
  TFileHandle gdd(FNameGDD, Zop_platform::fmOpenRead);
  const int64_t oldSize = gdd.Size();
  // Each block is checked against the old data file before any new file is written, so a block
  // past the end stops the run with no new file made.
  for (size_t i = 0; i < static_cast<size_t>(FNumSumItems); ++i)
    if (HasBlock((*FSumData)[i]) && !BlockFits((*FSumData)[i], oldSize))
      Fail("GarbageCollection: the block of entry " + std::to_string(i + 1) + " lies outside the data file.");
  Progress(0);

  // The new data file: system data, then every referenced block in record order.
  std::vector<TgdbData> records(static_cast<size_t>(FNumSumItems));
  // Copies are needed because the mapped records are read-only and their offsets change below.
  for (size_t i = 0; i < records.size(); ++i) records[i] = FSumData->Get(i);
  {
    TFileHandle out(names.TmpGDD(), Zop_platform::fmCreate);
    out.Write(&FSystemData, GDB_SYSTEMDATASIZE);
    int64_t newSize = GDB_SYSTEMDATASIZE;
    std::vector<uint8_t> buffer(16384);
    for (size_t i = 0; i < records.size(); ++i) {
      TgdbData& rec = records[i];
      if (!HasBlock(rec)) continue;
      // Length and source position are taken before BlobOffset is overwritten; a BLOB counts its
      // 1024-byte meta block, so Size 3000 copies 4024 bytes.
      int64_t remaining = BlockLength(rec);
      gdd.Seek(rec.BlobOffset, SEEK_SET);
      rec.BlobOffset = static_cast<int32_t>(newSize);
      while (remaining > 0) {
        // Pieces of at most 16384 bytes: a 40000-byte block goes as 16384, 16384 and 7232.
        const int64_t piece = std::min<int64_t>(remaining, static_cast<int64_t>(buffer.size()));
        // Each piece is read from the current position, so the block is read in sequence.
        ReadAt(gdd, gdd.Position(), buffer.data(), piece);
        out.Write(buffer.data(), piece);
        remaining -= piece;
        newSize += piece;
      }
      // Rounded percentage of records done: record 1 of 3 gives 33.33, reported as 33.
      Progress(RoundHalfEven(static_cast<double>(i + 1) * 100 / static_cast<double>(records.size())));
    }
    out.Close();
  }
  gdd.Close();
  WriteWholeFile(names.TmpGDS(), records.data(), records.size() * sizeof(TgdbData));

  // Renaming the record file to its ".new" name commits; an opening finishes
  // the renames that a crash interrupts after that point. The new record
  // file takes over the lock of the old one.
  auto rename = [](const std::string& from, const std::string& to) {
    if (!Zop_platform::RenameFile(from, to)) Zop_platform::RaiseLastOSError("Cannot rename file", from);
  };
  // The data file reaches its ".new" name before the record file does, so a committed record file
  // finds its data file under ".new" or already in place.
  rename(names.TmpGDD(), names.NewGDD());
  rename(names.TmpGDS(), names.NewGDS());
  rename(names.NewGDD(), names.GDD);
  // The last rename, the record file onto its own name, goes through the lock, which may find the
  // file locked by another; then the run stops and the next opening completes it.
  if (!FLock->ReplaceLockedFile(names.NewGDS(), FLockWaitSeconds))
    Fail("GarbageCollection: " + names.NewGDS() + " is locked by another (the next opening completes the run).");
  // The new record file now lies under FNameGDS and is mapped with the new record count.
  FSumData->Map(FNameGDS, static_cast<int32_t>(records.size()));
  Progress(100);
}

// ---- Debug dump -------------------------------------------------------------------------

namespace {

// snprintf cuts longer output, so each piece is at most 255 characters.
std::string Format(const char* fmt, auto... args) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, fmt, args...);
  return buffer;
}

// A kind byte of 9 or more, possible in a foreign file, is shown by number, such as "kind 12".
std::string KindName(TgdbItem kind) {
  return kind < GDB_ITEMKINDCOUNT ? GDB_ITEMNAMES[kind] : "kind " + std::to_string(kind);
}

std::string DateText(double date) { return Zop_math1::FormatDateTime("yyyy-mm-dd HH:MM:SS", date); }

}  // namespace

// Writes a readable dump of the system data, every record and every index entry, entries numbered
// from 1; with no database open the file holds one line.
void TGeoDB::ExportDataDebug(const std::string& FName) const {
  std::string text;
  if (!IsOpen()) {
    text = "No database open.\n";
  } else {
    text += "Database " + GetGDBName() + "\n\nSystem data\n";
    text += Format("  HighestID   %d\n  DBVersion   %d\n", FSystemData.HighestID, FSystemData.DBVersion);
    text += "  Description \"" + FSystemData.Description.Str() + "\"\n";
    text += Format("  Revision    %d\n\nRecords: %d\n", FSystemData.Revision, FNumSumItems);
    for (int32_t i = 0; i < FNumSumItems; ++i) {
      // Get, not the mapped record, so Closed shows as 0 or 1 whatever its stored byte.
      const TgdbData r = FSumData->Get(static_cast<size_t>(i));
      text += Format("  entry %d: ItemId %d, ", i + 1, r.ItemId) + KindName(r.ItemKind) + " \"" + r.Name.Str() +
              "\"\n";
      text += Format("    box lat %.7g .. %.7g, long %.7g .. %.7g; altitude %.7g\n", r.LatLow, r.LatHigh,
                     r.LongLow, r.LongHigh, r.Altitude);
      text += Format("    class %u, tag %d, state %d, date ", r.ClassFlag, r.Tag, r.StateFlag) + DateText(r.Date) +
              Format(" (%.6f)\n", r.Date);
      if (r.ItemKind == gitBLOB)
        text += Format("    BLOB at %d, %d bytes\n", r.BlobOffset, r.Size);
      else if (IsPolygonKind(r.ItemKind))
        text += Format("    polygon at %d, %d points, %s\n", r.BlobOffset, r.NumPoints, r.Closed ? "closed" : "open");
    }
    // Index 0 maps ItemIds to records, indexes 1 to 4 the four box coordinates.
    static const char* const kIndexNames[5] = {"ItemId", "LatLow", "LatHigh", "LongLow", "LongHigh"};
    for (int n = 0; n < TGdbIndexSet::Count; ++n) {
      text += Format("\nIndex %d (%s): %d entries\n", n, kIndexNames[n], FIx->Length(n));
      if (n == 0) {
        for (const TIxItemIDRec& e : FIx->ItemIDs())
          text += Format("  %d -> entry %d\n", e.ItemID, e.index + 1);
      } else {
        for (const TIxLLRec& e : FIx->Coords(n)) text += Format("  %.7g -> entry %d\n", e.LLValue, e.index + 1);
      }
    }
  }
  WriteWholeFile(FName, text.data(), text.size());
}

// ---- Free functions -----------------------------------------------------------------------

bool ReadSystemInformation(const std::string& DBName, TgdbSystemData& SystemData) {
  // Reads the first 260 bytes of the data file without opening the database or taking its lock;
  // false when the data file is missing or shorter than that.
  const std::string dataFile = TGdbFileNames::For(DBName).GDD;
  if (!Zop_platform::FileExists(dataFile)) return false;
  TFileHandle gdd(dataFile, Zop_platform::fmOpenRead);
  if (gdd.Size() < GDB_SYSTEMDATASIZE) return false;
  TgdbSystemData read;
  ReadAt(gdd, 0, &read, GDB_SYSTEMDATASIZE);
  // The caller's struct is set only after the whole header was read.
  SystemData = read;
  return true;
}

// Like the variant above, but a missing or short data file raises EZOPGeoDBError instead of
// returning false.
TgdbSystemData ReadSystemInformation(const std::string& DBName) {
  TgdbSystemData info;
  if (!ReadSystemInformation(DBName, info))
    throw EZOPGeoDBError("ReadSystemInformation: no database \"" + DBName + "\".");
  return info;
}

}  // namespace Zop_geodb
