// Opening, creating and closing a database; system data; accessors.
#include <gtest/gtest.h>

#include "db_fixture.h"
#include "platform/io/errors.h"

using namespace Zop_geodb;
using namespace geodb_test;

namespace {

// Fixture for opening, closing and the accessors; all helpers come from DbTest.
class Lifecycle : public DbTest {};

// A new database is six empty files plus a data file of 260 bytes whose only non-zero byte is
// DBVersion at offset 4.
TEST_F(Lifecycle, NewDatabaseConsistsOfSevenFilesWithA260ByteDataFile) {
  TGeoDB db;
  Open(db);
  EXPECT_EQ(db.DBName(), base_);
  EXPECT_EQ(db.NumEntries(), 0);
  EXPECT_EQ(db.DBVersion(), 4);
  for (const char* ext : {".zopgds", ".zopgi0", ".zopgi1", ".zopgi2", ".zopgi3", ".zopgi4"})
    EXPECT_EQ(SizeOf(File(ext)), 0) << ext;
  const std::vector<uint8_t> data = ReadBytes(File(".zopgdd"));
  ASSERT_EQ(data.size(), 260u);
  std::vector<uint8_t> expected(260, 0);
  expected[4] = 4;  // DBVersion 4, everything else zero
  EXPECT_EQ(data, expected);
}

// Whatever extension is given is dropped; an empty name closes the database.
TEST_F(Lifecycle, AnyExtensionIsIgnoredAndDBNameReadsTheBase) {
  TGeoDB db;
  db.SetDBName(base_ + ".whatever");
  EXPECT_EQ(db.DBName(), base_);
  EXPECT_EQ(SizeOf(File(".zopgdd")), 260);
  db.SetDBName("");
  EXPECT_EQ(db.DBName(), "");
  EXPECT_FALSE(db.IsOpen());
}

// A closed component refuses an add by returning -1 rather than throwing.
TEST_F(Lifecycle, ConstructionLeavesTheComponentClosedWithDefaults) {
  TGeoDB db;
  EXPECT_FALSE(db.LazyWrite());
  EXPECT_TRUE(db.OnPercDoneEnabled());
  EXPECT_EQ(db.NumEntries(), 0);
  EXPECT_EQ(db.DBVersion(), 4);
  EXPECT_EQ(db.Revision(), 0);
  EXPECT_EQ(db.Description(), "");
  EXPECT_EQ(db.SystemData().HighestID, 0);
  EXPECT_EQ(AddTownAt(db, "Nowhere", 1, 2), -1);
}

TEST_F(Lifecycle, ReopeningReadsRecordsIndexesAndSystemData) {
  {
    TGeoDB db;
    Open(db);
    AddTownAt(db, "Graz", 47.07f, 15.44f);
    AddTownAt(db, "Wien", 48.21f, 16.37f);
    db.SetDescription("Austria");
    db.SetRevision(12);
  }
  TGeoDB db;
  Open(db);
  EXPECT_TRUE(db.OpenRepairs().empty());
  EXPECT_EQ(db.NumEntries(), 2);
  EXPECT_EQ(db.Description(), "Austria");
  EXPECT_EQ(db.Revision(), 12);
  EXPECT_EQ(db.SystemData().HighestID, 2);
  EXPECT_EQ(db.Data(2).Name.Str(), "Wien");
  EXPECT_EQ(db.SearchForItemID(1), 1);
}

// Writing while closed is ignored. Once open, text is cut to 60 characters and saved at once;
// Revision is the int32 at offset 72.
TEST_F(Lifecycle, DescriptionIsCutTo60CharactersAndIgnoredWhenClosed) {
  TGeoDB db;
  db.SetDescription("not kept");
  EXPECT_EQ(db.Description(), "");
  Open(db);
  const std::string text(75, 'x');
  db.SetDescription(text);
  EXPECT_EQ(db.Description(), std::string(60, 'x'));
  const std::vector<uint8_t> data = ReadBytes(File(".zopgdd"));
  EXPECT_EQ(data[8], 60);  // the length byte of Description on disk
  db.SetRevision(-3);
  EXPECT_EQ(ValueAt<int32_t>(ReadBytes(File(".zopgdd")), 72), -3);
}

// With a directory in place of the data file, each write throws a message naming the component and
// the calling method.
TEST_F(Lifecycle, UnwritableDataFileRaisesTheComponentMessage) {
  TGeoDB db;
  Open(db);
  std::filesystem::remove(File(".zopgdd"));
  std::filesystem::create_directory(File(".zopgdd"));  // a directory cannot be opened as the data file
  try {
    db.SetRevision(5);
    FAIL() << "expected EZOPGeoDBError";
  } catch (const EZOPGeoDBError& e) {
    EXPECT_STREQ(e.what(), "Component \"GeoDB1\": SetRevision: cannot open database.");
  }
  // The new Revision was stored in memory before the write failed.
  EXPECT_EQ(db.Revision(), 5);  // the in-memory value has changed already
  try {
    db.SetDescription("x");
    FAIL() << "expected EZOPGeoDBError";
  } catch (const EZOPGeoDBError& e) {
    EXPECT_STREQ(e.what(), "Component \"GeoDB1\": SetDescription: cannot open database.");
  }
  try {
    AddTownAt(db, "x", 0, 0);
    FAIL() << "expected EZOPGeoDBError";
  } catch (const EZOPGeoDBError& e) {
    EXPECT_STREQ(e.what(), "Component \"GeoDB1\": AddData: cannot open database.");
  }
  EXPECT_EQ(db.NumEntries(), 0);
}

// Closing also clears LazyWrite. On zero entries, GetClosestLatLowIx returns 1, the position a new
// entry would take.
TEST_F(Lifecycle, ClosingResetsTheSystemDataAndForgetsTheFiles) {
  TGeoDB db;
  Open(db);
  AddTownAt(db, "A", 1, 1);
  db.SetDescription("d");
  db.SetLazyWrite(true);
  db.SetDBName("");
  EXPECT_FALSE(db.LazyWrite());
  EXPECT_EQ(db.NumEntries(), 0);
  EXPECT_EQ(db.Description(), "");
  EXPECT_EQ(db.SystemData().HighestID, 0);
  EXPECT_EQ(db.GetClosestLatLowIx(5), 1);
}

// Data positions below 1 clamp to the first entry and positions past the end to the last. The same
// clamping holds for every index accessor.
TEST_F(Lifecycle, AccessorsClampTheirPosition) {
  TGeoDB db;
  Open(db);
  AddTownAt(db, "South", -10, 5);
  AddTownAt(db, "North", 20, 6);
  AddTownAt(db, "Middle", 3, 7);
  EXPECT_EQ(db.Data(0).Name.Str(), "South");
  EXPECT_EQ(db.Data(-5).Name.Str(), "South");
  EXPECT_EQ(db.Data(db.NumEntries() + 7).Name.Str(), "Middle");
  // Index entries hand out the one-based entry number.
  EXPECT_EQ(db.IxLatLow(1).index, 1);
  EXPECT_EQ(db.IxLatLow(2).index, 3);
  EXPECT_EQ(db.IxLatLow(3).index, 2);
  EXPECT_EQ(db.IxLatLow(99).index, 2);
  // Position 0 clamps to the first index entry, and longitudes 5, 6, 7 put 7 last.
  EXPECT_FLOAT_EQ(db.IxLatHigh(0).LLValue, -10);
  EXPECT_FLOAT_EQ(db.IxLongLow(3).LLValue, 7);
  EXPECT_FLOAT_EQ(db.IxLongHigh(2).LLValue, 6);
  EXPECT_EQ(db.IxItemID(2).ItemID, 2);
  EXPECT_EQ(db.Data(db.IxLatLow(2).index).Name.Str(), "Middle");
}

// An empty database yields a cleared record, index entries with entry number 0, a search result of
// 0 and a closest position of 1.
TEST_F(Lifecycle, AccessorsOnAnEmptyDatabaseReturnClearedRecords) {
  TGeoDB db;
  Open(db);
  const TgdbData rec = db.GetSumdata(1);
  EXPECT_EQ(rec.ItemId, 0);
  EXPECT_EQ(rec.ItemKind, gitUndefined);
  EXPECT_EQ(rec.BlobOffset, -1);
  EXPECT_EQ(rec.Name.Len(), 0);
  EXPECT_EQ(db.GetIxItemID(1).index, 0);
  EXPECT_EQ(db.GetIxLongHigh(-1).index, 0);
  EXPECT_EQ(db.SearchForItemID(1), 0);
  EXPECT_EQ(db.GetClosestItemIDIx(7), 1);
}

// The sorted ItemIds are 1, 3, 5. GetClosestItemIDIx returns the matching position or the
// insertion point: 0 → 1, 3 → 2, 4 → 3, and 9 → 4, one past the end.
TEST_F(Lifecycle, ClosestPositionsFollowTheBisection) {
  TGeoDB db;
  Open(db);
  for (int i = 0; i < 5; ++i) AddTownAt(db, "t", 0, 0);
  db.DeleteData(4);  // ItemIds 1, 2, 3, 5
  db.DeleteData(2);  // ItemIds 1, 5, 3
  ASSERT_EQ(db.NumEntries(), 3);
  EXPECT_EQ(db.GetClosestItemIDIx(0), 1);
  EXPECT_EQ(db.GetClosestItemIDIx(3), 2);
  EXPECT_EQ(db.GetClosestItemIDIx(4), 3);
  EXPECT_EQ(db.GetClosestItemIDIx(9), 4);
  EXPECT_EQ(db.SearchForItemID(4), 0);
  EXPECT_EQ(db.SearchForItemID(5), 2);
}

// Clearing LazyWrite writes all five index files, two 8-byte entries each.
TEST_F(Lifecycle, LazyWriteDefersIndexFilesUntilCleared) {
  TGeoDB db;
  Open(db);
  db.SetLazyWrite(true);
  AddTownAt(db, "A", 1, 2);
  AddTownAt(db, "B", 0, 3);
  EXPECT_EQ(SizeOf(File(".zopgds")), 240);  // records are written at once
  for (const char* ext : {".zopgi0", ".zopgi1", ".zopgi2", ".zopgi3", ".zopgi4"})
    EXPECT_EQ(SizeOf(File(ext)), 0) << ext;
  db.SetLazyWrite(false);
  for (const char* ext : {".zopgi0", ".zopgi1", ".zopgi2", ".zopgi3", ".zopgi4"})
    EXPECT_EQ(SizeOf(File(ext)), 16) << ext;
  const std::vector<uint8_t> ix1 = ReadBytes(File(".zopgi1"));
  // The first LatLow entry is "B" at latitude 0. On disk an index entry stores the zero-based
  // record number, while the accessors hand out one-based entries.
  EXPECT_FLOAT_EQ(ValueAt<float>(ix1, 0), 0.0f);
  EXPECT_EQ(ValueAt<int32_t>(ix1, 4), 1);  // zero-based record number of "B"
}

TEST_F(Lifecycle, LazyWriteDefersIndexFilesOfReplaceAndDeleteToo) {
  TGeoDB db;
  Open(db);
  AddTownAt(db, "A", 1, 2);
  AddTownAt(db, "B", 3, 4);
  const std::vector<uint8_t> before = ReadBytes(File(".zopgi1"));
  db.SetLazyWrite(true);
  db.ReplaceTown(1, "A2", 0, 0, TSCoords{9, 9}, 0, 0, 0);
  db.DeleteData(2);
  EXPECT_EQ(ReadBytes(File(".zopgi1")), before);
  EXPECT_EQ(SizeOf(File(".zopgds")), 120);  // records change at once
  db.SetLazyWrite(false);
  // After the replace and the delete, one entry remains, with latitude 9.
  EXPECT_EQ(SizeOf(File(".zopgi1")), 8);
  EXPECT_FLOAT_EQ(ValueAt<float>(ReadBytes(File(".zopgi1")), 0), 9.0f);
}

// Once inserted into scoped, the component is destroyed when scoped goes out of scope. Its
// destructor writes the pending index, recreating the removed file with one 8-byte entry.
TEST_F(Lifecycle, AnOwnerDeletesTheComponent) {
  Zop_platform::TComponent owner(nullptr);
  auto* db = new TGeoDB(&owner);
  db->SetName("Places");
  db->SetDBName(base_);
  db->SetLazyWrite(true);
  AddTownAt(*db, "A", 1, 2);
  EXPECT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.FindComponent("Places"), db);
  // The owner's destruction deletes the database component, which saves its indexes.
  std::filesystem::remove(File(".zopgi0"));
  {
    Zop_platform::TComponent scoped(nullptr);
    scoped.InsertComponent(db);
  }
  EXPECT_EQ(SizeOf(File(".zopgi0")), 8);
}

TEST_F(Lifecycle, DestructionSavesLazyIndexes) {
  {
    TGeoDB db;
    Open(db);
    db.SetLazyWrite(true);
    AddTownAt(db, "A", 1, 2);
  }
  EXPECT_EQ(SizeOf(File(".zopgi0")), 8);
}

// Switching databases writes the first database's pending indexes before opening the second, which
// is created fresh with HighestID 0.
TEST_F(Lifecycle, SwitchingDatabasesUnderLazyWriteKeepsPendingIndexChanges) {
  TGeoDB db;
  Open(db);
  db.SetLazyWrite(true);
  AddTownAt(db, "A", 1, 2);
  AddTownAt(db, "B", 3, 4);
  db.SetDBName(Path("other"));
  EXPECT_TRUE(db.LazyWrite());  // LazyWrite keeps its value
  EXPECT_EQ(SizeOf(File(".zopgi3")), 16);
  // The other database does not inherit the first one's system data.
  EXPECT_EQ(db.SystemData().HighestID, 0);
  EXPECT_EQ(ValueAt<int32_t>(ReadBytes(Path("other.zopgdd")), 0), 0);
}

// ReadSystemInformation accepts the path of any database file, here an index file. On a missing
// database the bool overload returns false and leaves info as it was, while the other overload
// throws.
TEST_F(Lifecycle, ReadSystemInformationWithoutOpening) {
  {
    TGeoDB db;
    Open(db);
    db.SetDescription("Atlas");
    AddTownAt(db, "A", 1, 2);
  }
  TgdbSystemData info;
  info.Revision = 77;
  EXPECT_FALSE(ReadSystemInformation(Path("missing"), info));
  EXPECT_EQ(info.Revision, 77);
  ASSERT_TRUE(ReadSystemInformation(File(".zopgi3"), info));
  EXPECT_EQ(info.HighestID, 1);
  EXPECT_EQ(info.Description.Str(), "Atlas");
  EXPECT_EQ(info.DBVersion, 4);
  EXPECT_EQ(ReadSystemInformation(base_).Description.Str(), "Atlas");
  try {
    ReadSystemInformation(Path("missing"));
    FAIL() << "expected EZOPGeoDBError";
  } catch (const EZOPGeoDBError& e) {
    EXPECT_EQ(std::string(e.what()), "ReadSystemInformation: no database \"" + Path("missing") + "\".");
  }
}

// An existing record file that cannot be opened raises EInOutError, and it is not replaced by a
// new empty file.
TEST_F(Lifecycle, ExistingFileThatCannotBeOpenedIsNotReplaced) {
  std::filesystem::create_directory(File(".zopgds"));
  TGeoDB db;
  EXPECT_THROW(db.SetDBName(base_), Zop_platform::EInOutError);
  EXPECT_FALSE(db.IsOpen());
  EXPECT_TRUE(std::filesystem::is_directory(File(".zopgds")));
}

// The records are the record file mapped into memory, with room for more
// beyond its end; a batch that outgrows the room maps the file anew.
TEST_F(Lifecycle, RecordsStayReadableAcrossALargeBatchAndAfterDeletions) {
  // Coordinates cycle through valid ranges, and Tag i lets each record be identified after
  // deletions move records around.
  constexpr int32_t kTowns = 70000;
  auto town = [](int32_t i) { return TSCoords{static_cast<float>(i % 170) - 85, static_cast<float>(i % 350) - 175}; };
  {
    TGeoDB db;
    Open(db);
    db.SetLazyWrite(true);
    for (int32_t i = 0; i < kTowns; ++i) {
      ASSERT_EQ(db.AddTown(std::to_string(i), 0, 0, town(i), 0, 0, i), i + 1);
      // Every 9973rd add reads the newest record back at once, while the records are still only in
      // memory.
      if (i % 9973 == 0) {
        ASSERT_EQ(db.GetSumdata(i + 1).Tag, i);  // the newest record, read back at once
      }
    }
    // The order matters: deleting the last entry first means the following deletions move in the
    // records tagged kTowns - 2 and then kTowns - 3.
    for (int32_t e : {kTowns, 1, 5000}) db.DeleteData(e);
    EXPECT_EQ(db.NumEntries(), kTowns - 3);
    EXPECT_EQ(db.GetSumdata(1).Tag, kTowns - 2);     // the last one moved into entry 1
    EXPECT_EQ(db.GetSumdata(5000).Tag, kTowns - 3);  // and the next last into entry 5000
  }
  TGeoDB db;
  Open(db);
  EXPECT_TRUE(db.OpenRepairs().empty());
  ASSERT_EQ(db.NumEntries(), kTowns - 3);
  // Starting at 2 skips entry 1, which holds a moved record; every other sampled entry keeps Tag e
  // - 1.
  for (int32_t e = 2; e <= db.NumEntries(); e += 997) {
    const TgdbData rec = db.GetSumdata(e);
    if (e == 5000) continue;
    EXPECT_EQ(rec.Tag, e - 1);
    EXPECT_EQ(rec.LatLow, town(e - 1).Latit);
    EXPECT_EQ(db.SearchForItemID(rec.ItemId), e);
  }
}

}  // namespace
