// The last ItemId: HighestID is a signed 32-bit counter, and an add that
// would pass 2147483647 is refused before anything is written.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "db_fixture.h"
#include "geodb/geodb.h"
#include "platform/io/streams.h"

namespace {

using namespace Zop_geodb;
using namespace geodb_test;
namespace fs = std::filesystem;

// Fixture whose helpers read and patch the raw database files, so a refused add can be checked to
// leave every byte on disk as it was.
class LastItemId : public DbTest {
 protected:
  // Maps each file name in the test directory to its bytes, so comparing two snapshots also
  // catches a file that appeared or vanished.
  std::map<std::string, std::vector<uint8_t>> Files() const {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& e : fs::directory_iterator(dir_)) files[e.path().filename().string()] = ReadBytes(e.path().string());
    return files;
  }
  // Overwrites the int32 at offset 0 of the data file, which holds HighestID; the change takes
  // effect only at the next opening, so callers patch while no component holds the database.
  void SetHighestID(int32_t id) const {
    auto bytes = ReadBytes(File(".zopgdd"));
    std::memcpy(bytes.data(), &id, sizeof id);
    WriteBytes(File(".zopgdd"), bytes);
  }
  // Every kind of add, each expected to be refused.
  void ExpectEveryAddRefused(TGeoDB& db) const {
    const TgdbPolygon points = Points({{1, 2}, {3, 4}});
    const std::string source = Path("source.bin");
    WriteBytes(source, {1, 2, 3});
    const char bytes[] = "payload";
    Zop_platform::TMemoryStream stream;
    stream.Write(bytes, sizeof bytes);
    TMetaInfo meta;
    // One lambda per add path: town, border, lake, and the four AddBLOB overloads (file, file with
    // two extra strings, memory buffer, stream).
    const std::vector<std::function<void()>> adds = {
        [&] { AddTownAt(db, "T", 1, 2); },
        [&] { db.AddBorder("B", points, true, 0, 0, 0, 0, 0, 0, 0, 0, 0); },
        [&] { db.AddLake("L", points, 0, 0, 0, 0, 0, 0, 0, 0, 0); },
        [&] { db.AddBLOB(source, 0, 0, 0, 0, 0, 0, 0, 0, 0, meta); },
        [&] { db.AddBLOB(source, "n", "o", 0, 0, 0, 0, 0, 0, 0, 0, 0, meta); },
        [&] { db.AddBLOB("M", 0, 0, 0, 0, 0, 0, 0, 0, 0, meta, bytes, sizeof bytes); },
        [&] { db.AddBLOB("S", 0, 0, 0, 0, 0, 0, 0, 0, 0, meta, stream); },
    };
    // Taken after source.bin is written, so that file is on both sides of every comparison.
    const auto before = Files();
    const int32_t entries = db.NumEntries();
    std::vector<int> reports;
    // A refused add must fail before its first progress report, so any report collected here
    // counts as a failure.
    db.OnPercentDone = [&](Zop_platform::TObject*, int32_t p) { reports.push_back(p); };
    for (size_t i = 0; i < adds.size(); ++i) {
      try {
        adds[i]();
        // Reached only when the add returned instead of throwing.
        ADD_FAILURE() << "add " << i << " was not refused";
      } catch (const EZOPGeoDBError& e) {
        EXPECT_STREQ(e.what(), "Component \"GeoDB1\": AddData: no ItemId left (HighestID is 2147483647).");
      }
      EXPECT_EQ(db.NumEntries(), entries);
      EXPECT_EQ(db.SystemData().HighestID, INT32_MAX);
      EXPECT_EQ(Files(), before) << "add " << i;
    }
    EXPECT_TRUE(reports.empty());
    db.OnPercentDone = nullptr;
  }
};

TEST_F(LastItemId, AStoredHighestIDOfTheLargestIntegerRefusesTheNextAdd) {
  {
    TGeoDB db;
    Open(db);
    AddTownAt(db, "First", 1, 1);
  }
  // Patched after the component closed, so the town written above keeps ItemId 1 while the stored
  // counter says INT32_MAX.
  SetHighestID(INT32_MAX);
  // Both write modes must refuse, since lazy write only defers the index files.
  for (const bool lazy : {false, true}) {
    TGeoDB db;
    db.SetLazyWrite(lazy);
    Open(db);
    EXPECT_TRUE(db.OpenRepairs().empty());
    ExpectEveryAddRefused(db);
    // Replacing and deleting spend no ItemId and still work.
    db.ReplaceTown(1, "Renamed", 0, 0, TSCoords{2, 2}, 0, 0, 0);
    EXPECT_EQ(db.GetSumdata(1).Name.Str(), "Renamed");
  }
}

// HighestID on disk is only 2 here; the refusal must come from the ItemId found in the records
// when the database is opened.
TEST_F(LastItemId, ARecordCarryingTheLargestItemIdRefusesTheNextAdd) {
  {
    TGeoDB db;
    Open(db);
    AddTownAt(db, "First", 1, 1);
    AddTownAt(db, "Second", 2, 2);
  }
  auto records = ReadBytes(File(".zopgds"));
  const int32_t id = INT32_MAX;
  // GDB_RECORDSIZE is the start of the second record, and a record begins with its ItemId.
  std::memcpy(records.data() + GDB_RECORDSIZE, &id, sizeof id);  // ItemId of entry 2
  WriteBytes(File(".zopgds"), records);
  TGeoDB db;
  Open(db);  // raises HighestID to the ItemId and rebuilds index 0
  EXPECT_EQ(db.SystemData().HighestID, INT32_MAX);
  EXPECT_EQ(db.SearchForItemID(INT32_MAX), 2);
  ExpectEveryAddRefused(db);
}

// With HighestID at INT32_MAX - 1, exactly one add can still succeed, and it takes INT32_MAX
// itself.
TEST_F(LastItemId, TheLastItemIdIsHandedOutOnce) {
  {
    TGeoDB db;
    Open(db);
  }
  SetHighestID(INT32_MAX - 1);
  TGeoDB db;
  Open(db);
  const int32_t entry = AddTownAt(db, "Last", 1, 1);
  EXPECT_EQ(entry, 1);
  EXPECT_EQ(db.GetSumdata(entry).ItemId, INT32_MAX);
  EXPECT_EQ(db.SearchForItemID(INT32_MAX), 1);
  ExpectEveryAddRefused(db);
  // What was written reads back consistent.
  db.SetDBName("");
  db.SetDBName(File(".zopgds"));
  EXPECT_TRUE(db.OpenRepairs().empty());
  EXPECT_EQ(db.GetIxItemID(1).ItemID, INT32_MAX);
}

}  // namespace
