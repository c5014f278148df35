// Read-only opening: a damaged database is mended in memory exactly as a
// writable opening mends it on disk, and no byte of it changes, whatever
// the component is asked.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <map>

#include "db_fixture.h"
#include "geodb/consistency.h"
#include "geodb/geodb.h"
#include "platform/io/streams.h"

namespace {

using namespace Zop_geodb;
using namespace geodb_test;
namespace fs = std::filesystem;

// Every file of a directory with its bytes.
std::map<std::string, std::vector<uint8_t>> Snapshot(const fs::path& dir) {
  // Reads only the top level of the directory, so a single map comparison catches any file that
  // was added, removed or changed.
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = ReadBytes(e.path().string());
  return files;
}

void CopyDir(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  // A flat copy; copy_file with default options throws if the target exists, so the destination
  // must be new or empty.
  for (const auto& e : fs::directory_iterator(from)) fs::copy_file(e.path(), to / e.path().filename());
}

void PatchInt(const std::string& file, size_t offset, int32_t value) {
  auto bytes = ReadBytes(file);
  // Writes the four bytes in host byte order over whatever stood at the offset.
  std::memcpy(bytes.data() + offset, &value, sizeof value);
  WriteBytes(file, bytes);
}

// Fixture whose MakeDamaged writes a fifteen-entry database and then breaks it, so each test
// starts from the same set of repairs.
class ReadOnly : public DbTest {
 protected:
  // A database of towns, polygons and a BLOB, then damaged in the ways an
  // opening mends: a stale coordinate index, a missing index file, the
  // last record present twice (an interrupted deletion), HighestID below
  // the largest ItemId, and the leftover of an interrupted compaction.
  void MakeDamaged(const fs::path& dir) {
    fs::create_directories(dir);
    const std::string base = (dir / "world").string();
    {
      TGeoDB db;
      db.SetDBName(base);
      // Twelve towns over five latitudes and three longitudes, so the coordinate indexes hold
      // repeated keys.
      for (int i = 0; i < 12; ++i) AddTownAt(db, "Town " + std::to_string(i), 40.0f + i % 5, 5.0f + i % 3);
      db.AddLake("Lake", Points({{46.7f, 7.6f}, {46.6f, 7.8f}, {46.8f, 7.9f}}), 0, 0, 0, 0, 0, 0, 0, 1, 0);
      db.AddRiver("River", Points({{47.0f, 8.0f}, {47.1f, 8.2f}}), 0, 0, 0, 0, 0, 0, 0, 1, 0);
      const char payload[] = "payload bytes";
      TMetaInfo meta;
      meta.Caption = "caption";
      db.AddBLOB("Blob", 0, 0, 46, 47, 7, 8, 0, 3, 0, meta, payload, sizeof payload);
    }
    // 8 * 3 addresses the fourth 8-byte entry of index 1, whose first four bytes are overwritten.
    PatchInt(base + ".zopgi1", 8 * 3, 0x42C80000);  // a key of 100.0: stale
    fs::remove(base + ".zopgi4");
    auto records = ReadBytes(base + ".zopgds");
    // Appends a copy of the third record after the last one, so the file grows by exactly one
    // whole record.
    records.insert(records.end(), records.begin() + GDB_RECORDSIZE * 2, records.begin() + GDB_RECORDSIZE * 3);
    WriteBytes(base + ".zopgds", records);
    // The first four bytes of the data file hold HighestID; 3 is below the largest ItemId in use.
    PatchInt(base + ".zopgdd", 0, 3);  // HighestID
    // A leftover work file from a compaction, which the opening is expected to notice.
    WriteBytes(base + ".zopgdd.tmp", {1, 2, 3});
  }

  static std::string Base(const fs::path& dir) { return (dir / "world").string(); }
};

// What two openings hold: records, all five indexes and the system data.
void ExpectSameContent(const TGeoDB& a, const TGeoDB& b) {
  // Compares two openings: the raw system data, each record byte for byte, the ItemID index and,
  // at each position, the key and entry number of the four coordinate indexes.
  ASSERT_EQ(a.NumEntries(), b.NumEntries());
  EXPECT_EQ(a.SystemData().HighestID, b.SystemData().HighestID);
  EXPECT_EQ(std::memcmp(&a.SystemData(), &b.SystemData(), sizeof(TgdbSystemData)), 0);
  for (int32_t i = 1; i <= a.NumEntries(); ++i) {
    const TgdbData ra = a.GetSumdata(i), rb = b.GetSumdata(i);
    EXPECT_EQ(std::memcmp(&ra, &rb, sizeof ra), 0) << "entry " << i;
    EXPECT_EQ(a.GetIxItemID(i).ItemID, b.GetIxItemID(i).ItemID);
    EXPECT_EQ(a.GetIxItemID(i).index, b.GetIxItemID(i).index);
    using Accessor = TIxLLRec (TGeoDB::*)(int32_t) const;
    // Member-function pointers let the four coordinate-index getters share one loop.
    for (Accessor get : {&TGeoDB::GetIxLatLow, &TGeoDB::GetIxLatHigh, &TGeoDB::GetIxLongLow, &TGeoDB::GetIxLongHigh}) {
      EXPECT_EQ((a.*get)(i).LLValue, (b.*get)(i).LLValue) << "position " << i;
      EXPECT_EQ((a.*get)(i).index, (b.*get)(i).index) << "position " << i;
    }
  }
}

TEST_F(ReadOnly, MendsInMemoryWhatAWritableOpeningMendsOnDiskAndChangesNoByte) {
  const fs::path damaged = dir_ / "ro", copy = dir_ / "rw";
  MakeDamaged(damaged);
  // Two identical damaged directories: the read-only opening reads one, the writable opening
  // repairs the other on disk, and their contents are compared.
  CopyDir(damaged, copy);
  const auto before = Snapshot(damaged);

  TGeoDB writable;
  writable.SetDBName(Base(copy));
  // The writable opening has already written its repairs, so the check on the copy finds nothing.
  EXPECT_TRUE(CheckGeoDBConsistency(Base(copy)).empty());
  {
    TGeoDB ro;
    ro.SetName("GeoDB1");
    ro.SetReadOnly(true);
    ro.SetDBName(Base(damaged));
    ASSERT_TRUE(ro.IsOpen());
    // After mending in memory, the read-only view must equal what the writable opening wrote.
    ExpectSameContent(ro, writable);
    // The same findings, each mended one marked as made in memory only.
    ASSERT_EQ(ro.OpenRepairs().size(), writable.OpenRepairs().size());
    // MakeDamaged makes five kinds of damage, so at least five repair lines are expected.
    ASSERT_GE(ro.OpenRepairs().size(), 5u);
    for (size_t i = 0; i < ro.OpenRepairs().size(); ++i) {
      const std::string& line = ro.OpenRepairs()[i];
      // A line may match the writable one exactly; otherwise it must be the same line with the
      // read-only suffix.
      if (line == writable.OpenRepairs()[i]) continue;
      EXPECT_EQ(line, writable.OpenRepairs()[i] + " (in memory only: opened read-only)");
    }

    // The reads all work.
    const int32_t lake = ro.SearchData("Lake");
    TgdbPolygon polygon;
    ASSERT_TRUE(ro.RetrievePolygon(lake, polygon));
    EXPECT_EQ(polygon.size(), 3u);
    const int32_t blob = ro.SearchData("Blob");
    TMetaInfo meta;
    char buffer[64] = {};
    ASSERT_TRUE(ro.RetrieveBLOB(blob, meta, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "payload bytes");
    EXPECT_EQ(meta.Caption.Str(), "caption");
    EXPECT_TRUE(ro.GetMetaInfo(blob, meta));
    EXPECT_EQ(ro.SearchForItemID(ro.GetSumdata(blob).ItemId), blob);
    // -90 is at or below every latitude, so the closest position in the LatLow index is the first.
    EXPECT_EQ(ro.GetClosestLatLowIx(-90), 1);
    ro.ExportDataDebug(Path("dump.txt"));
    EXPECT_GT(SizeOf(Path("dump.txt")), 0);
    // Nothing is ever pending: LazyWrite, closing and destruction write nothing.
    ro.SetLazyWrite(true);
    ro.SetLazyWrite(false);
    ro.SetLazyWrite(true);
    ro.SetDBName("");
    ro.SetDBName(Base(damaged));
    ro.SetLazyWrite(true);
  }
  // This comparison also covers the destruction of the component at the end of the block above.
  EXPECT_EQ(Snapshot(damaged), before);
}

TEST_F(ReadOnly, EveryWritingOperationRaisesAndChangesNothing) {
  const fs::path damaged = dir_ / "ro";
  MakeDamaged(damaged);
  const auto before = Snapshot(damaged);
  const TgdbPolygon points = Points({{1, 2}, {3, 4}});
  const char bytes[] = "x";
  const std::string source = Path("source.bin");
  WriteBytes(source, {1, 2, 3});
  Zop_platform::TMemoryStream stream;
  stream.Write(bytes, 1);
  TMetaInfo meta;
  const TgdbData rec{};

  // Each case pairs the operation named in the expected message with a call that attempts it.
  struct Case {
    const char* operation;
    std::function<void(TGeoDB&)> call;
  };
  // The ReplaceTown with an out-of-range index and the DeleteData of the last entry still expect
  // the read-only message, so that refusal comes before any range handling.
  const std::vector<Case> cases = {
      {"AddData", [&](TGeoDB& db) { AddTownAt(db, "T", 1, 2); }},
      {"AddData", [&](TGeoDB& db) { db.AddBorder("B", points, true, 0, 0, 0, 0, 0, 0, 0, 0, 0); }},
      {"AddData", [&](TGeoDB& db) { db.AddRoute("R", points, 0, 0, 0, 0, 0, 0, 0, 0, 0); }},
      {"AddData", [&](TGeoDB& db) { db.AddBLOB(source, 0, 0, 0, 0, 0, 0, 0, 0, 0, meta); }},
      {"AddData", [&](TGeoDB& db) { db.AddBLOB(source, "n", "o", 0, 0, 0, 0, 0, 0, 0, 0, 0, meta); }},
      {"AddData", [&](TGeoDB& db) { db.AddBLOB("M", 0, 0, 0, 0, 0, 0, 0, 0, 0, meta, bytes, 1); }},
      {"AddData", [&](TGeoDB& db) { db.AddBLOB("S", 0, 0, 0, 0, 0, 0, 0, 0, 0, meta, stream); }},
      {"ReplaceData", [&](TGeoDB& db) { db.ReplaceTown(1, "T", 0, 0, TSCoords{1, 2}, 0, 0, 0); }},
      {"ReplaceData", [&](TGeoDB& db) { db.ReplaceLake(1, "L", points, 0, 0, 0, 0, 0, 0, 0, 0, 0); }},
      {"ReplaceData", [&](TGeoDB& db) { db.ReplaceBLOB(1, source, 0, 0, 0, 0, 0, 0, 0, 0, 0, meta); }},
      {"ReplaceData", [&](TGeoDB& db) { db.ReplaceTown(999, "out of range", 0, 0, TSCoords{1, 2}, 0, 0, 0); }},
      {"DeleteData", [&](TGeoDB& db) { db.DeleteData(1); }},
      {"DeleteData", [&](TGeoDB& db) { db.DeleteData(db.NumEntries()); }},
      {"UpdateBasicData", [&](TGeoDB& db) { db.UpdateBasicData(1, rec); }},
      {"UpdateMetaInfo", [&](TGeoDB& db) { db.UpdateMetaInfo(db.SearchData("Blob"), meta); }},
      {"SetDescription", [&](TGeoDB& db) { db.SetDescription("changed"); }},
      {"SetRevision", [&](TGeoDB& db) { db.SetRevision(9); }},
      {"RecalcIndexes", [&](TGeoDB& db) { db.RecalcIndexes(); }},
      {"GarbageCollection", [&](TGeoDB& db) { db.GarbageCollection(); }},
  };
  // Runs with and without LazyWrite; in both modes every call must be refused before anything
  // changes in memory or on disk.
  for (const bool lazy : {false, true}) {
    TGeoDB db;
    db.SetName("GeoDB1");
    db.SetReadOnly(true);
    db.SetLazyWrite(lazy);
    db.SetDBName(Base(damaged));
    // Baselines are taken after the opening's repairs in memory, so each case is compared against
    // the mended state.
    const TgdbData first = db.GetSumdata(1);
    const int32_t entries = db.NumEntries();
    const std::string description = db.Description();
    for (const Case& c : cases) {
      try {
        c.call(db);
        // Reached only when the call returned normally.
        ADD_FAILURE() << c.operation << " did not raise";
      } catch (const EZOPGeoDBError& e) {
        EXPECT_STREQ(e.what(),
                     ("Component \"GeoDB1\": " + std::string(c.operation) + ": the database is open read-only.").c_str());
      }
      EXPECT_EQ(db.NumEntries(), entries) << c.operation;
      const TgdbData now = db.GetSumdata(1);
      EXPECT_EQ(std::memcmp(&first, &now, sizeof first), 0) << c.operation;
      EXPECT_EQ(db.Description(), description) << c.operation;
      // Files are compared after every case, so a write is tied to the operation that made it.
      EXPECT_EQ(Snapshot(damaged), before) << c.operation;
    }
  }
  EXPECT_EQ(Snapshot(damaged), before);

  // With no database open the operations keep their quiet answers.
  TGeoDB closed;
  closed.SetReadOnly(true);
  EXPECT_EQ(AddTownAt(closed, "T", 1, 2), -1);
  closed.DeleteData(1);
  closed.SetRevision(3);
  EXPECT_EQ(closed.Revision(), 0);
}

TEST_F(ReadOnly, NeedsTheRecordFileAndCreatesNothing) {
  TGeoDB db;
  db.SetName("GeoDB1");
  db.SetReadOnly(true);
  try {
    // No file of base_ exists yet, so a read-only opening has nothing to read and must throw.
    db.SetDBName(base_);
    FAIL() << "opened a database that does not exist";
  } catch (const EZOPGeoDBError& e) {
    EXPECT_STREQ(e.what(), ("Component \"GeoDB1\": SetDBName: no database to open read-only: " + base_ +
                            ".zopgds does not exist.").c_str());
  }
  EXPECT_FALSE(db.IsOpen());
  // The failed opening did not create even an empty file.
  EXPECT_TRUE(fs::is_empty(dir_));

  // A record file alone: the other six files are taken as new, in memory.
  {
    TGeoDB writer;
    writer.SetDBName(base_);
    AddTownAt(writer, "Alone", 10, 20);
  }
  // Leaves only the record file of a one-town database.
  for (const char* ext : {".zopgdd", ".zopgi0", ".zopgi1", ".zopgi2", ".zopgi3", ".zopgi4"}) fs::remove(base_ + ext);
  const auto before = Snapshot(dir_);
  // The same component, still read-only, now opens because the record file exists.
  db.SetDBName(base_);
  EXPECT_EQ(db.NumEntries(), 1);
  EXPECT_EQ(db.SystemData().HighestID, 1);
  // The data file is taken as new, so DBVersion reports 4 and HighestID matches the only ItemId,
  // 1.
  EXPECT_EQ(db.DBVersion(), 4);
  EXPECT_EQ(db.SearchForItemID(1), 1);
  // The town was added at latitude 10, longitude 20, so the single LongHigh key is 20.
  EXPECT_EQ(db.GetIxLongHigh(1).LLValue, 20.0f);
  EXPECT_EQ(db.OpenRepairs().size(), 7u);  // data file, HighestID, five indexes
  db.SetDBName("");
  // None of the repairs made in memory reached the directory.
  EXPECT_EQ(Snapshot(dir_), before);
}

TEST_F(ReadOnly, ReadsTheCommittedFilesOfAnInterruptedCompaction) {
  const fs::path dir = dir_ / "db", other = dir_ / "compacted";
  const std::string base = Base(dir);
  fs::create_directories(dir);
  {
    TGeoDB db;
    db.SetDBName(base);
    db.AddRoad("Gone", Points({{1, 1}, {2, 2}}), 0, 0, 0, 0, 0, 0, 0, 0, 0);
    db.AddRoad("Kept", Points({{3, 3}, {4, 4}, {5, 5}}), 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // Deleting entry 1 leaves the block of the Gone road unreferenced, so the compaction has
    // something to drop.
    db.DeleteData(1);
  }
  // The compacted files, placed as a compaction leaves them at its commit
  // point: the new record file renamed, the old files still in place.
  CopyDir(dir, other);
  {
    TGeoDB db;
    db.SetDBName(Base(other));
    db.GarbageCollection();
  }
  // The compacted files sit beside the old ones under .new names with no .tmp, which is the
  // committed state.
  fs::copy_file(Base(other) + ".zopgds", base + ".zopgds.new");
  fs::copy_file(Base(other) + ".zopgdd", base + ".zopgdd.new");
  const auto before = Snapshot(dir);
  {
    TGeoDB ro;
    ro.SetReadOnly(true);
    ro.SetDBName(base);
    ASSERT_EQ(ro.NumEntries(), 1);
    // Kept now starts right after the system data, and only the compacted record file says so.
    EXPECT_EQ(ro.GetSumdata(1).BlobOffset, GDB_SYSTEMDATASIZE);  // the compacted record
    TgdbPolygon polygon;
    ASSERT_TRUE(ro.RetrievePolygon(1, polygon));  // from the compacted data file
    ASSERT_EQ(polygon.size(), 3u);
    EXPECT_EQ(polygon[2].Latit, 5.0f);
    // The component still reports the base name it was given, not the .new files it read.
    EXPECT_EQ(ro.DBName(), base);
    ASSERT_FALSE(ro.OpenRepairs().empty());
    EXPECT_EQ(ro.OpenRepairs()[0], "completed an interrupted garbage collection (in memory only: opened read-only)");
  }
  // The read-only opening neither renamed nor removed the .new files.
  EXPECT_EQ(Snapshot(dir), before);
  // The writable opening completes it on disk to the same content.
  TGeoDB rw;
  rw.SetDBName(base);
  // Only a writable opening finishes the switch on disk, leaving the bytes the compaction
  // produced.
  EXPECT_EQ(ReadBytes(base + ".zopgds"), ReadBytes(Base(other) + ".zopgds"));
  EXPECT_EQ(ReadBytes(base + ".zopgdd"), ReadBytes(Base(other) + ".zopgdd"));
}

TEST_F(ReadOnly, SwitchingWhileOpenReopensInTheNewMode) {
  const fs::path damaged = dir_ / "db";
  MakeDamaged(damaged);
  TGeoDB db;
  db.SetReadOnly(true);
  db.SetDBName(Base(damaged));
  const int32_t entries = db.NumEntries();
  // The read-only opening left the damage on disk.
  EXPECT_FALSE(CheckGeoDBConsistency(Base(damaged)).empty());
  // Clearing ReadOnly opens it for writing, which writes the repairs.
  db.SetReadOnly(false);
  EXPECT_TRUE(db.IsOpen());
  EXPECT_EQ(db.NumEntries(), entries);
  EXPECT_TRUE(CheckGeoDBConsistency(Base(damaged)).empty());

  // Setting it saves what LazyWrite held back, then no more is written.
  db.SetLazyWrite(true);
  AddTownAt(db, "Late", 1, 1);
  // Switching back to read-only saves the town that LazyWrite held back, then refuses further
  // writes.
  db.SetReadOnly(true);
  EXPECT_TRUE(CheckGeoDBConsistency(Base(damaged)).empty());
  EXPECT_EQ(db.NumEntries(), entries + 1);
  EXPECT_THROW(AddTownAt(db, "Refused", 1, 1), EZOPGeoDBError);
  EXPECT_TRUE(db.ReadOnly());
  db.SetDBName("");
  EXPECT_TRUE(db.ReadOnly());  // kept for the next opening
}

}  // namespace
