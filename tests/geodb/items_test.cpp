// Adding, replacing and deleting items, and the bytes they leave on disk.
#include <gtest/gtest.h>

#include "db_fixture.h"

using namespace Zop_geodb;
using namespace geodb_test;

namespace {

// Fixture for the single-item operations; all helpers come from DbTest.
class Items : public DbTest {};

// A record is 120 bytes: ItemId at 0, a length byte at 4 and 59 name characters at 5, then
// Altitude, ClassFlag, Tag, BlobOffset, Date, StateFlag, the four box edges and ItemKind at 108.
// Every other byte is zero.
TEST_F(Items, RecordWithAThreeCharacterNameHasTheExactBytes) {
  TGeoDB db;
  Open(db);
  // The arguments land at these offsets: 45000.25 as Date, -2 as StateFlag, 478 as Altitude, 3 as
  // ClassFlag and 0x01020304 as Tag. A town's single point becomes both the low and the high edge
  // of its box.
  ASSERT_EQ(db.AddTown("Ulm", 45000.25, -2, TSCoords{48.4f, 9.99f}, 478.0f, 3, 0x01020304), 1);
  const std::vector<uint8_t> rec = ReadBytes(File(".zopgds"));
  ASSERT_EQ(rec.size(), 120u);
  std::vector<uint8_t> expected(120, 0);
  auto put = [&expected](size_t offset, auto value) { std::memcpy(expected.data() + offset, &value, sizeof value); };
  put(0, int32_t{1});                                   // ItemId
  expected[4] = 3;                                      // name length
  std::memcpy(expected.data() + 5, "Ulm", 3);
  // The name field is padded with blanks, not zeros: 59 - 3 = 56 of them.
  std::memset(expected.data() + 8, 0x20, 56);           // 56 blanks behind the name
  put(64, 478.0f);                                      // Altitude
  expected[68] = 3;                                     // ClassFlag
  put(72, int32_t{0x01020304});                         // Tag
  // A town has no block in the data file, hence -1.
  put(76, int32_t{-1});                                 // BlobOffset
  put(80, 45000.25);                                    // Date
  put(88, int32_t{-2});                                 // StateFlag
  put(92, 48.4f);                                       // LatLow
  put(96, 48.4f);                                       // LatHigh
  put(100, 9.99f);                                      // LongLow
  put(104, 9.99f);                                      // LongHigh
  expected[108] = gitTown;                              // ItemKind
  EXPECT_EQ(rec, expected);
  // The town changed only the system data of the data file.
  EXPECT_EQ(SizeOf(File(".zopgdd")), 260);
  EXPECT_EQ(ValueAt<int32_t>(ReadBytes(File(".zopgdd")), 0), 1);
}

// 59 characters fit; the 80-character name keeps its first 59, and its length byte sits at offset
// 4 of the second record (120 + 4).
TEST_F(Items, NamesAreCutTo59Characters) {
  TGeoDB db;
  Open(db);
  AddTownAt(db, std::string(59, 'a'), 0, 0);
  AddTownAt(db, std::string(80, 'b'), 0, 0);
  EXPECT_EQ(db.Data(1).Name.Len(), 59);
  EXPECT_EQ(db.Data(2).Name.Str(), std::string(59, 'b'));
  EXPECT_EQ(ReadBytes(File(".zopgds"))[120 + 4], 59);
}

TEST_F(Items, AddingAssignsIncreasingItemIds) {
  TGeoDB db;
  Open(db);
  EXPECT_EQ(AddTownAt(db, "a", 0, 0), 1);
  EXPECT_EQ(db.Data(1).ItemId, 1);
  EXPECT_EQ(db.SystemData().HighestID, 1);
  EXPECT_EQ(AddTownAt(db, "b", 0, 0), 2);
  EXPECT_EQ(db.Data(2).ItemId, 2);
}

// The box is the minimum and maximum over the points: latitudes 10, 12, 11 give 10..12, and
// longitudes 20, 18, 25 give 18..25.
TEST_F(Items, PolygonBoundsComeFromThePointsAndTheBlockIsAppended) {
  TGeoDB db;
  Open(db);
  const TgdbPolygon border = Points({{10, 20}, {12, 18}, {11, 25}});
  ASSERT_EQ(db.AddBorder("B", border, true, 1.0, 0, -1, -1, -1, -1, 0, 0, 0), 1);
  const TgdbData rec = db.Data(1);
  EXPECT_EQ(rec.LatLow, 10);
  EXPECT_EQ(rec.LatHigh, 12);
  EXPECT_EQ(rec.LongLow, 18);
  EXPECT_EQ(rec.LongHigh, 25);
  EXPECT_EQ(rec.NumPoints, 3);
  // The first block starts right after the 260 bytes of system data.
  EXPECT_EQ(rec.BlobOffset, 260);
  EXPECT_TRUE(rec.Closed);
  const std::vector<uint8_t> data = ReadBytes(File(".zopgdd"));
  // Each point takes 8 bytes, a float latitude followed by a float longitude, so 3 points add 24.
  // Offsets 260 + 8 and 260 + 12 hold the second point (12, 18).
  ASSERT_EQ(data.size(), 260u + 24u);
  EXPECT_EQ(ValueAt<float>(data, 260 + 8), 12.0f);
  EXPECT_EQ(ValueAt<float>(data, 260 + 12), 18.0f);
  TgdbPolygon back;
  ASSERT_TRUE(db.RetrievePolygon(1, back));
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[2].Longit, 25.0f);
}

// 10 points × 8 bytes = 80 bytes of block.
TEST_F(Items, TenPointsOccupyEightyBytes) {
  TGeoDB db;
  Open(db);
  TgdbPolygon river;
  for (int i = 0; i < 10; ++i) river.push_back({float(i), float(-i)});
  db.AddRiver("R", river, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(SizeOf(File(".zopgdd")), 260 + 80);
}

// Lakes always come out closed, and rivers, roads and routes always open; cities and borders keep
// the flag they are given.
TEST_F(Items, ClosedFlagPerKind) {
  TGeoDB db;
  Open(db);
  const TgdbPolygon p = Points({{1, 1}, {2, 2}});
  db.AddLake("lake", p, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  db.AddRiver("river", p, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  db.AddRoad("road", p, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  db.AddRoute("route", p, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  db.AddCity("city-open", p, false, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  db.AddBorder("border-closed", p, true, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const struct {
    TgdbItem kind;
    bool closed;
  } expected[] = {{gitLake, true}, {gitRiver, false}, {gitRoad, false},
                  {gitRoute, false}, {gitCity, false}, {gitBorder, true}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(db.Data(i + 1).ItemKind, expected[i].kind) << i;
    EXPECT_EQ(db.Data(i + 1).Closed, expected[i].closed) << i;
  }
}

// With no points, the box keeps its starting values (low 90/180, high -90/-180), so low stays
// above high.
TEST_F(Items, PolygonWithoutPointsKeepsTheStartingBox) {
  TGeoDB db;
  Open(db);
  AddTownAt(db, "t", 0, 0);
  db.AddRoad("empty", TgdbPolygon{}, 0, 0, 1, 2, 3, 4, 0, 0, 0);
  const TgdbData rec = db.Data(2);
  EXPECT_EQ(rec.NumPoints, 0);
  // The town before it has no block, so the empty block starts at 260 and occupies no bytes.
  EXPECT_EQ(rec.BlobOffset, 260);
  EXPECT_EQ(rec.LatLow, 90);
  EXPECT_EQ(rec.LatHigh, -90);
  EXPECT_EQ(rec.LongLow, 180);
  EXPECT_EQ(rec.LongHigh, -180);
  // Seeded with a point to show that RetrievePolygon clears its output rather than appending to
  // it.
  TgdbPolygon back = Points({{5, 5}});
  EXPECT_TRUE(db.RetrievePolygon(2, back));
  EXPECT_TRUE(back.empty());
}

// Three points give 0, 0, then one report per point, rounded to whole percent: 1/3 → 33, 2/3 → 67,
// 3/3 → 100.
TEST_F(Items, PolygonProgressReportsEveryPoint) {
  TGeoDB db;
  Open(db);
  std::vector<int32_t> reports;
  db.OnPercentDone = [&](Zop_platform::TObject* sender, int32_t pct) {
    EXPECT_EQ(sender, &db);
    reports.push_back(pct);
  };
  db.AddLake("l", Points({{1, 1}, {2, 2}, {3, 3}}), 0, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(reports, (std::vector<int32_t>{0, 0, 33, 67, 100}));
  reports.clear();
  db.SetOnPercDoneEnabled(false);
  db.AddLake("l", Points({{1, 1}}), 0, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_TRUE(reports.empty());
}

// Replacing keeps the entry's ItemId and HighestID. The new two-point block (16 bytes) is appended
// at the old end of the data file, and the old block stays behind.
TEST_F(Items, ReplacingKeepsTheIdentityAndAppendsANewBlock) {
  TGeoDB db;
  Open(db);
  db.SetDescription("keep");
  AddTownAt(db, "a", 0, 0);
  db.AddRoad("road", Points({{1, 1}}), 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const int64_t before = SizeOf(File(".zopgdd"));
  db.ReplaceRoad(2, "road2", Points({{5, 6}, {7, 8}}), 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const TgdbData rec = db.Data(2);
  EXPECT_EQ(rec.ItemId, 2);
  EXPECT_EQ(rec.Name.Str(), "road2");
  EXPECT_EQ(rec.BlobOffset, before);
  EXPECT_EQ(SizeOf(File(".zopgdd")), before + 16);
  EXPECT_EQ(db.SystemData().HighestID, 2);
  EXPECT_EQ(db.Description(), "keep");
  // The road now lies at latitude 5, above the town at 0, so it is second in the LatLow index.
  EXPECT_EQ(db.GetIxLatLow(2).LLValue, 5);
  EXPECT_EQ(db.GetIxLatLow(2).index, 2);
  // Out of range and a town replacement.
  db.ReplaceTown(3, "x", 0, 0, TSCoords{1, 1}, 0, 0, 0);
  db.ReplaceTown(0, "x", 0, 0, TSCoords{1, 1}, 0, 0, 0);
  EXPECT_EQ(db.Data(1).Name.Str(), "a");
  db.ReplaceTown(1, "b", 0, 0, TSCoords{-4, 9}, 0, 0, 0);
  EXPECT_EQ(db.Data(1).LatLow, -4);
  // The town moved to -4 and stays first; the LatLow index file still holds two 8-byte entries.
  EXPECT_EQ(db.GetIxLatLow(1).index, 1);
  EXPECT_EQ(SizeOf(File(".zopgi0")), 16);
}

// Deletion fills the gap with the last record rather than shifting the others down, so entry
// numbers change but ItemIds do not.
TEST_F(Items, DeletingMovesTheLastRecordIntoThePlace) {
  TGeoDB db;
  Open(db);
  AddTownAt(db, "one", 1, 1);
  AddTownAt(db, "two", 2, 2);
  AddTownAt(db, "three", 3, 3);
  const std::vector<uint8_t> third = ReadBytes(File(".zopgds"));
  db.DeleteData(1);
  EXPECT_EQ(db.NumEntries(), 2);
  EXPECT_EQ(db.Data(1).ItemId, 3);
  EXPECT_EQ(db.SearchForItemID(3), 1);
  EXPECT_EQ(db.SearchForItemID(1), 0);
  const std::vector<uint8_t> now = ReadBytes(File(".zopgds"));
  ASSERT_EQ(now.size(), 240u);
  // The first 120 bytes now equal what was the third record, at offset 240.
  EXPECT_TRUE(std::equal(now.begin(), now.begin() + 120, third.begin() + 240));
  EXPECT_EQ(SizeOf(File(".zopgi4")), 16);
  // LatLow order is "two" (2) then "three" (3), and "three" now lives in entry 1.
  EXPECT_EQ(db.GetIxLatLow(2).index, 1);  // "three" is now entry 1
}

// Entries 5 and 0 are out of range and ignored. Each index file keeps one 8-byte entry.
TEST_F(Items, DeletingTheLastEntryKeepsTheOthers) {
  TGeoDB db;
  Open(db);
  AddTownAt(db, "one", 1, 1);
  AddTownAt(db, "two", 2, 2);
  db.DeleteData(2);
  db.DeleteData(5);
  db.DeleteData(0);
  EXPECT_EQ(db.NumEntries(), 1);
  EXPECT_EQ(db.Data(1).Name.Str(), "one");
  EXPECT_EQ(SizeOf(File(".zopgds")), 120);
  for (const char* ext : {".zopgi0", ".zopgi1", ".zopgi2", ".zopgi3", ".zopgi4"})
    EXPECT_EQ(SizeOf(File(ext)), 8) << ext;
  EXPECT_EQ(db.GetIxItemID(1).index, 1);
}

// Under lazy write, records and blocks are still written immediately; only the index files wait.
TEST_F(Items, UnderLazyWriteEachChangeIsOnDiskWhenItReturns) {
  // The files stay open between operations; every record, block and the
  // system data must still have reached them, also across a deletion that
  // shortens the record file and a meta block rewritten through another
  // handle.
  TGeoDB db;
  Open(db);
  db.SetLazyWrite(true);
  const TgdbPolygon road = Points({{1, 2}, {3, 4}});
  // Three roads get ItemIds 1 to 3, the blob 4 and the last road 5, so HighestID ends at 5
  // although entry numbers stop at 4.
  for (int i = 0; i < 3; ++i) db.AddRoad("r", road, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  db.DeleteData(1);
  EXPECT_EQ(SizeOf(File(".zopgds")), 2 * 120);
  const std::vector<uint8_t> payload(100, 0x42);
  TMetaInfo meta;
  ASSERT_EQ(db.AddBLOB("blob", 0, 0, 0, 0, 0, 0, 0, 0, 0, meta, payload.data(), 100), 3);
  meta.Caption = "caption";
  ASSERT_TRUE(db.UpdateMetaInfo(3, meta));
  ASSERT_EQ(db.AddRoad("last", road, 0, 0, 0, 0, 0, 0, 0, 0, 0), 4);

  const std::vector<uint8_t> records = ReadBytes(File(".zopgds"));
  const std::vector<uint8_t> data = ReadBytes(File(".zopgdd"));
  ASSERT_EQ(records.size(), 4u * 120);
  EXPECT_EQ(ValueAt<int32_t>(data, 0), 5);  // HighestID
  // The BlobOffset field sits at byte 76 of the third and fourth records.
  const int32_t blobAt = ValueAt<int32_t>(records, 2 * 120 + 76);
  const int32_t lastAt = ValueAt<int32_t>(records, 3 * 120 + 76);
  // The deleted road's block stays in the data file: three 16-byte road blocks precede the blob.
  EXPECT_EQ(blobAt, 260 + 3 * 16);
  // The blob's block is 1024 bytes longer than its 100-byte payload.
  EXPECT_EQ(lastAt, blobAt + 1024 + 100);
  EXPECT_EQ(data.size(), static_cast<size_t>(lastAt) + 16);
  // At offset 8 of the last block is the latitude of the second point, 3.
  EXPECT_EQ(ValueAt<float>(data, static_cast<size_t>(lastAt) + 8), 3.0f);
  TMetaInfo stored;
  ASSERT_TRUE(db.GetMetaInfo(3, stored));
  EXPECT_EQ(stored.Caption.Str(), "caption");
}

// HighestID is not lowered by a deletion, so the next add gets 2 even though no record holds 1.
TEST_F(Items, ItemIdsAreNeverReused) {
  TGeoDB db;
  Open(db);
  AddTownAt(db, "one", 1, 1);
  db.DeleteData(1);
  AddTownAt(db, "two", 1, 1);
  EXPECT_EQ(db.Data(1).ItemId, 2);
}

// A NaN in a town or in any point of a polygon throws before a record, a block or HighestID is
// written.
TEST_F(Items, NaNCoordinatesAreRefusedBeforeAnythingChanges) {
  TGeoDB db;
  Open(db);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_THROW(AddTownAt(db, "x", nan, 0), EZOPGeoDBError);
  EXPECT_THROW(db.AddLake("x", Points({{1, 1}, {nan, 2}}), 0, 0, 0, 0, 0, 0, 0, 0, 0), EZOPGeoDBError);
  EXPECT_EQ(db.NumEntries(), 0);
  EXPECT_EQ(db.SystemData().HighestID, 0);
  EXPECT_EQ(SizeOf(File(".zopgdd")), 260);
}

// UpdateBasicData takes the descriptive fields but not a polygon's box or BlobOffset. A town's box
// does change and re-sorts the LatLow index.
TEST_F(Items, UpdateBasicDataChangesDescriptiveFieldsOnly) {
  TGeoDB db;
  Open(db);
  db.AddRoad("road", Points({{1, 1}, {2, 3}}), 0, 0, 0, 0, 0, 0, 0, 0, 0);
  AddTownAt(db, "town", 5, 5);
  TgdbData changed = db.Data(1);
  changed.Name = "renamed";
  changed.Tag = 99;
  changed.LatLow = -50;  // a polygon's box stays that of its points
  changed.BlobOffset = 12345;
  EXPECT_TRUE(db.UpdateBasicData(1, changed));
  TgdbData rec = db.Data(1);
  EXPECT_EQ(rec.Name.Str(), "renamed");
  // The name is blank-padded after its 7 characters.
  EXPECT_EQ(rec.Name.Chars[10], ' ');
  EXPECT_EQ(rec.Tag, 99);
  EXPECT_EQ(rec.LatLow, 1);
  EXPECT_EQ(rec.BlobOffset, 260);
  TgdbData town = db.Data(2);
  town.LatLow = town.LatHigh = -7;
  EXPECT_TRUE(db.UpdateBasicData(2, town));
  // At -7 the town is now the lowest latitude.
  EXPECT_EQ(db.GetIxLatLow(1).index, 2);
  EXPECT_EQ(db.GetIxLatLow(1).LLValue, -7);
  // Entry 3 is out of range, so the update reports false.
  EXPECT_FALSE(db.UpdateBasicData(3, town));
  db.SetDBName("");  // a second component opens the database once the first closed it
  TGeoDB again;
  Open(again);
  EXPECT_EQ(again.Data(1).Name.Str(), "renamed");
  EXPECT_TRUE(again.OpenRepairs().empty());
}

// ExtractLocation returns the low corner of the box. ClearGdbData blanks the name, sets ItemId 0,
// ItemKind gitUndefined and BlobOffset -1, stamps Date with the current day and leaves NumPoints
// alone.
TEST_F(Items, ClearGdbDataAndExtractLocation) {
  TgdbData rec;
  rec.ItemId = 5;
  rec.NumPoints = 77;
  rec.Name = "abc";
  rec.ItemKind = gitLake;
  rec.LatLow = 3;
  rec.LongLow = 4;
  const TSCoords where = ExtractLocation(rec);
  EXPECT_EQ(where.Latit, 3);
  EXPECT_EQ(where.Longit, 4);
  ClearGdbData(rec);
  EXPECT_EQ(rec.ItemId, 0);
  EXPECT_EQ(rec.Name.Len(), 0);
  EXPECT_EQ(rec.Name.Chars[0], ' ');
  EXPECT_EQ(rec.Name.Chars[58], ' ');
  EXPECT_EQ(rec.ItemKind, gitUndefined);
  EXPECT_EQ(rec.BlobOffset, -1);
  EXPECT_EQ(rec.NumPoints, 77);
  EXPECT_GT(rec.Date, 45000);  // now, in days since 1899
  TMetaInfo meta;
  meta.Keywords = "k";
  meta.Comment = "c";
  ClearMetaInfo(meta);
  EXPECT_EQ(meta.Keywords.Len(), 0);
  EXPECT_EQ(meta.Comment.Len(), 0);
}

}  // namespace
