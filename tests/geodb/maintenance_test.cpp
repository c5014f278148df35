// Rebuilding indexes, compacting the data file, the debug dump and the
// consistency check.
#include <gtest/gtest.h>

#include "db_fixture.h"
#include "geodb/consistency.h"

using namespace Zop_geodb;
using namespace geodb_test;

namespace {

// Fixture whose Fill builds the same four-entry database for each test, so the entry numbers, item
// ids and byte offsets asserted below stay fixed.
class Maintenance : public DbTest {
 protected:
  // Towns, roads and BLOBs with some replaced and deleted, so the data
  // file holds unreferenced blocks.
  void Fill(TGeoDB& db) {
    Open(db);
    AddTownAt(db, "Linz", 48.3f, 14.3f);
    // Entry 2 with ItemId 2; its three-point block becomes unreferenced once ReplaceRoad below
    // writes a two-point block for the same entry.
    db.AddRoad("A1", Points({{48.2f, 16.3f}, {48.3f, 14.3f}, {47.8f, 13.0f}}), 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const std::vector<uint8_t> blob(3000, 0xAB);
    // Entry 3 with ItemId 3, holding 3000 bytes of 0xAB that the compaction test reads back
    // unchanged.
    db.AddBLOB("map", 0, 0, 1, 2, 3, 4, 0, 0, 0, TMetaInfo{}, blob.data(), 3000);
    db.AddLake("Attersee", Points({{47.9f, 13.5f}, {47.8f, 13.6f}}), 0, 0, 0, 0, 0, 0, 0, 0, 0);
    db.ReplaceRoad(2, "A1", Points({{48.2f, 16.3f}, {47.8f, 13.0f}}), 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // Removes the lake, the last entry, leaving its polygon block unreferenced; the river then
    // becomes entry 4 with ItemId 5, which the dump and SearchForItemID tests rely on.
    db.DeleteData(4);
    db.AddRiver("Enns", Points({{47.4f, 13.7f}, {48.2f, 14.5f}, {48.1f, 14.4f}}), 0, 0, 0, 0, 0, 0, 0, 0, 0);
  }
};

TEST_F(Maintenance, ConsistentDatabaseHasNoFindings) {
  TGeoDB db;
  Fill(db);
  EXPECT_TRUE(CheckGeoDBConsistency(base_).empty());
}

TEST_F(Maintenance, GarbageCollectionKeepsOnlyReferencedBlocks) {
  TGeoDB db;
  Fill(db);
  TgdbPolygon roadBefore, riverBefore;
  ASSERT_TRUE(db.RetrievePolygon(2, roadBefore));
  ASSERT_TRUE(db.RetrievePolygon(4, riverBefore));
  std::vector<int32_t> reports;
  db.OnPercentDone = [&](Zop_platform::TObject*, int32_t pct) { reports.push_back(pct); };
  db.GarbageCollection();
  // Road 16, BLOB 1024 + 3000, river 24 bytes behind the system data.
  EXPECT_EQ(SizeOf(File(".zopgdd")), 260 + 16 + 4024 + 24);
  // Compaction packs the surviving blocks in entry order right after the 260 bytes of system data:
  // road at 260, BLOB at 260 + 16 = 276, river at 276 + 4024 = 4300.
  EXPECT_EQ(db.Data(2).BlobOffset, 260);
  EXPECT_EQ(db.Data(3).BlobOffset, 276);
  EXPECT_EQ(db.Data(4).BlobOffset, 276 + 4024);
  // Only the first report (0) and the last (100) are checked; the values in between may vary.
  EXPECT_EQ(reports.front(), 0);
  EXPECT_EQ(reports.back(), 100);
  TgdbPolygon road, river;
  ASSERT_TRUE(db.RetrievePolygon(2, road));
  ASSERT_TRUE(db.RetrievePolygon(4, river));
  // The polygons must read the same before and after, so the blocks were moved and not only the
  // offsets rewritten.
  ASSERT_EQ(road.size(), roadBefore.size());
  EXPECT_EQ(road[1].Longit, roadBefore[1].Longit);
  EXPECT_EQ(river[2].Latit, riverBefore[2].Latit);
  std::vector<uint8_t> blob(3000);
  TMetaInfo meta;
  ASSERT_TRUE(db.RetrieveBLOB(3, meta, blob.data(), 3000));
  EXPECT_EQ(blob, std::vector<uint8_t>(3000, 0xAB));
  EXPECT_TRUE(CheckGeoDBConsistency(base_).empty());
  // Neither work file of the compaction may outlive a finished run.
  EXPECT_FALSE(std::filesystem::exists(File(".zopgdd.new")));
  EXPECT_FALSE(std::filesystem::exists(File(".zopgds.tmp")));
  db.SetDBName("");  // a second component opens the database once the first closed it
  TGeoDB again;
  Open(again);
  // A fresh opening reads the compacted offsets from disk, so the record file was rewritten and
  // not only the copy in memory.
  EXPECT_EQ(again.Data(4).BlobOffset, 276 + 4024);
}

TEST_F(Maintenance, InterruptedCompactionBeforeTheCommitIsUndone) {
  TGeoDB db;
  Fill(db);
  const std::vector<uint8_t> records = ReadBytes(File(".zopgds"));
  const std::vector<uint8_t> data = ReadBytes(File(".zopgdd"));
  db.SetDBName("");
  // A .zopgds.tmp beside .zopgdd.new stands for a crash before the records were committed, so the
  // opening must discard both and keep the old pair.
  WriteBytes(File(".zopgdd.new"), {1, 2, 3});  // the new data file was complete, the records not
  WriteBytes(File(".zopgds.tmp"), {4, 5});
  TGeoDB again;
  Open(again);
  // Four entries and byte-identical files show that the old state survived; the discarded
  // leftovers show up among the opening's repairs.
  EXPECT_EQ(again.NumEntries(), 4);
  EXPECT_FALSE(std::filesystem::exists(File(".zopgdd.new")));
  EXPECT_FALSE(std::filesystem::exists(File(".zopgds.tmp")));
  EXPECT_EQ(ReadBytes(File(".zopgds")), records);
  EXPECT_EQ(ReadBytes(File(".zopgdd")), data);
  EXPECT_FALSE(again.OpenRepairs().empty());
}

TEST_F(Maintenance, InterruptedCompactionAfterTheCommitIsCompleted) {
  TGeoDB db;
  Fill(db);
  // Compact a copy, then put its files where a crash after the commit
  // point would have left them.
  const std::filesystem::path copy = dir_ / "copy";
  std::filesystem::create_directory(copy);
  // All seven files are copied so the copy opens as a complete database on its own.
  for (const char* ext : {".zopgds", ".zopgdd", ".zopgi0", ".zopgi1", ".zopgi2", ".zopgi3", ".zopgi4"})
    std::filesystem::copy_file(File(ext), (copy / "world").string() + ext);
  {
    TGeoDB compacted;
    compacted.SetDBName((copy / "world").string());
    compacted.GarbageCollection();
  }
  db.SetDBName("");
  // Both .new files with no .tmp is the state after the commit point, so opening must finish
  // switching to them.
  std::filesystem::copy_file((copy / "world.zopgds").string(), File(".zopgds.new"));
  std::filesystem::copy_file((copy / "world.zopgdd").string(), File(".zopgdd.new"));
  EXPECT_FALSE(CheckGeoDBConsistency(base_).empty());  // the check sees the unfinished work
  TGeoDB again;
  Open(again);
  EXPECT_EQ(ReadBytes(File(".zopgdd")), ReadBytes((copy / "world.zopgdd").string()));
  EXPECT_TRUE(CheckGeoDBConsistency(base_).empty());
  TgdbPolygon river;
  ASSERT_TRUE(again.RetrievePolygon(4, river));
  EXPECT_EQ(river.size(), 3u);
}

TEST_F(Maintenance, RecalcIndexesRepairsForeignIndexFiles) {
  TGeoDB db;
  Fill(db);
  std::vector<uint8_t> ix = ReadBytes(File(".zopgi2"));
  // Index entries are 8 bytes, so swapping the first 16 bytes exchanges two entries; emptying
  // index 0 gives the second of the two findings.
  std::swap_ranges(ix.begin(), ix.begin() + 8, ix.begin() + 8);  // two entries out of order
  WriteBytes(File(".zopgi2"), ix);
  WriteBytes(File(".zopgi0"), {});
  const std::vector<std::string> findings = CheckGeoDBConsistency(base_);
  ASSERT_EQ(findings.size(), 2u);
  db.RecalcIndexes();
  EXPECT_TRUE(CheckGeoDBConsistency(base_).empty());
  // After the rebuild, ItemId 5, the river added after the deletion, is found at entry 4.
  EXPECT_EQ(db.SearchForItemID(5), 4);
}

TEST_F(Maintenance, RecalcIndexesCutsOffAPartialRecord) {
  // An append interrupted half-way leaves the start of a record behind.
  TGeoDB db;
  Fill(db);
  const int64_t whole = SizeOf(File(".zopgds"));
  std::vector<uint8_t> records = ReadBytes(File(".zopgds"));
  // 50 bytes are less than one record, so the tail cannot form an entry; RecalcIndexes must cut
  // the file back to its last whole record.
  records.insert(records.end(), 50, 0x5A);
  WriteBytes(File(".zopgds"), records);
  ASSERT_FALSE(CheckGeoDBConsistency(base_).empty());
  db.RecalcIndexes();
  EXPECT_EQ(SizeOf(File(".zopgds")), whole);
  EXPECT_TRUE(CheckGeoDBConsistency(base_).empty());
  EXPECT_EQ(db.NumEntries(), whole / GDB_RECORDSIZE);
}

TEST_F(Maintenance, RecalcIndexesSavesEvenUnderLazyWrite) {
  TGeoDB db;
  Open(db);
  db.SetLazyWrite(true);
  AddTownAt(db, "a", 1, 1);
  db.RecalcIndexes();
  // Even with LazyWrite on, index file 3 ends up holding exactly one 8-byte entry for the single
  // town.
  EXPECT_EQ(SizeOf(File(".zopgi3")), 8);
}

TEST_F(Maintenance, ExportDataDebugWritesAReadableDump) {
  TGeoDB db;
  Fill(db);
  db.SetDescription("Upper Austria");
  db.ExportDataDebug(Path("dump.txt"));
  const std::vector<uint8_t> bytes = ReadBytes(Path("dump.txt"));
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("Description \"Upper Austria\""), std::string::npos);
  EXPECT_NE(text.find("entry 1: ItemId 1, Town \"Linz\""), std::string::npos);
  EXPECT_NE(text.find("entry 4: ItemId 5, River \"Enns\""), std::string::npos);
  EXPECT_NE(text.find("BLOB at"), std::string::npos);
  // All four entries appear in index 4, so the dump reports 4 for it.
  EXPECT_NE(text.find("Index 4 (LongHigh): 4 entries"), std::string::npos);
  TGeoDB closed;
  // A component with no database open still writes a non-empty dump.
  closed.ExportDataDebug(Path("closed.txt"));
  EXPECT_GT(SizeOf(Path("closed.txt")), 0);
}

TEST_F(Maintenance, CheckReportsBrokenRules) {
  TGeoDB db;
  Fill(db);
  // Closes the database before its record file is patched from outside.
  db.SetDBName("");
  std::vector<uint8_t> records = ReadBytes(File(".zopgds"));
  // The offsets treat each record as 120 bytes, so entry 2 starts at 120, entry 3 at 240 and entry
  // 4 at 360.
  records[116 + 120] = 2;                         // Closed byte of entry 2
  records[108 + 240] = 42;                        // unknown kind of entry 3
  // Entry 4 is the river, ItemId 5; 99 breaks both the HighestID rule and the order of index 0.
  std::memcpy(records.data() + 360, "\x63\0\0\0", 4);  // ItemId 99 > HighestID
  records.push_back(0);                           // a partial record
  WriteBytes(File(".zopgds"), records);
  std::filesystem::remove(File(".zopgi4"));
  const std::vector<std::string> findings = CheckGeoDBConsistency(base_);
  std::string all;
  for (const auto& f : findings) all += f + "\n";
  EXPECT_NE(all.find("Closed byte 2"), std::string::npos) << all;
  EXPECT_NE(all.find("unknown item kind 42"), std::string::npos) << all;
  EXPECT_NE(all.find("above HighestID"), std::string::npos) << all;
  EXPECT_NE(all.find("partial record"), std::string::npos) << all;
  EXPECT_NE(all.find("zopgi4 is missing"), std::string::npos) << all;
  EXPECT_NE(all.find("index file 0"), std::string::npos) << all;  // key 99 differs from the index
}

}  // namespace

namespace {

TEST_F(Maintenance, LazyBatchAroundACompactionStaysConsistent) {
  int32_t entries = 0;
  {
    TGeoDB db;
    Open(db);
    db.SetLazyWrite(true);
    // Fifty two-point roads, each taking a 16-byte block in the data file.
    for (int i = 0; i < 50; ++i) db.AddRoad("r", Points({{float(i), 1}, {2, float(i)}}), 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // Deletion goes by position and the table shrinks as it goes, so later positions may lie past
    // the end; the remaining count is therefore read back rather than worked out.
    for (int i = 0; i < 50; i += 3) db.DeleteData(i + 1);
    // Plus the ten towns added after the compaction.
    entries = db.NumEntries() + 10;
    db.GarbageCollection();
    // Only the 16-byte blocks of the remaining roads stay behind the 260 bytes of system data.
    EXPECT_EQ(SizeOf(File(".zopgdd")), 260 + (entries - 10) * 16);
    for (int i = 0; i < 10; ++i) AddTownAt(db, "t", float(i), float(-i));
    db.ReplaceRoad(2, "again", Points({{5, 5}}), 0, 0, 0, 0, 0, 0, 0, 0, 0);
  }
  // Leaving the scope destroys the component, which must have saved everything LazyWrite held
  // back, both before and after the compaction.
  EXPECT_TRUE(CheckGeoDBConsistency(base_).empty());
  TGeoDB db;
  Open(db);
  EXPECT_TRUE(db.OpenRepairs().empty());
  // The reopened database holds the remaining roads plus the ten towns, and it needs no repair.
  EXPECT_EQ(db.NumEntries(), entries);
  TgdbPolygon p;
  ASSERT_TRUE(db.RetrievePolygon(2, p));
  EXPECT_EQ(p.size(), 1u);
}

}  // namespace
