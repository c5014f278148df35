// Damaged and foreign files: opening reports or repairs, retrieval fails
// cleanly, nothing reads out of bounds.
#include <gtest/gtest.h>

#include <random>

#include "db_fixture.h"
#include "geodb/consistency.h"
#include "platform/io/errors.h"
#include "platform/io/streams.h"

using namespace Zop_geodb;
using namespace geodb_test;

namespace {

// Builds a small database, damages its files on the byte level, and reopens it to see what is
// reported, repaired or refused.
class Corruption : public DbTest {
 protected:
  // Creates a town (entry 1, ItemId 1), a three-point river (entry 2) and a 500-byte BLOB (entry
  // 3); the database closes when db leaves scope, so the files are complete before any patch.
  void Fill() {
    TGeoDB db;
    Open(db);
    AddTownAt(db, "Salzburg", 47.8f, 13.04f);
    db.AddRiver("Salzach", Points({{47.1f, 12.2f}, {47.8f, 13.0f}, {48.2f, 12.8f}}), 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const std::vector<uint8_t> blob(500, 0x5A);
    db.AddBLOB("plan", 0, 0, 47, 48, 13, 14, 0, 0, 0, TMetaInfo{}, blob.data(), 500);
  }
  // Records are 120 bytes each and entry is 1-based; writes a 4-byte value at the given offset of
  // that record. Per the tests below, offset 112 holds the point count or BLOB size and offset 76
  // the block offset.
  void PatchRecord(int entry, size_t offset, int32_t value) {
    std::vector<uint8_t> records = ReadBytes(File(".zopgds"));
    std::memcpy(records.data() + (entry - 1) * 120 + offset, &value, 4);
    WriteBytes(File(".zopgds"), records);
  }
  // Joins the repair messages with newlines, so a test can search for one phrase and print them
  // all when it fails.
  std::string Repairs(const TGeoDB& db) {
    std::string all;
    for (const auto& line : db.OpenRepairs()) all += line + "\n";
    return all;
  }
};

TEST_F(Corruption, IndexEntryNamingAMissingRecordIsRebuilt) {
  Fill();
  std::vector<uint8_t> ix = ReadBytes(File(".zopgi1"));
  const int32_t bogus = 1000;
  // Bytes 4 to 7 of index file 1 hold the record number of its first entry; 1000 names a record
  // that does not exist.
  std::memcpy(ix.data() + 4, &bogus, 4);
  WriteBytes(File(".zopgi1"), ix);
  TGeoDB db;
  Open(db);
  EXPECT_NE(Repairs(db).find("index file 1 rebuilt"), std::string::npos) << Repairs(db);
  for (int k = 1; k <= 3; ++k) EXPECT_LE(db.IxLatLow(k).index, 3);
  EXPECT_TRUE(CheckGeoDBConsistency(base_).empty());  // the repaired index was written
}

TEST_F(Corruption, RecordFileShorterThanItsIndexes) {
  Fill();
  std::vector<uint8_t> records = ReadBytes(File(".zopgds"));
  // 170 bytes hold one full record and 50 bytes of the second.
  records.resize(120 + 50);  // one whole record and a partial one
  WriteBytes(File(".zopgds"), records);
  TGeoDB db;
  Open(db);
  EXPECT_EQ(db.NumEntries(), 1);
  EXPECT_EQ(db.SearchForItemID(2), 0);
  EXPECT_EQ(db.SearchForItemID(1), 1);
  EXPECT_EQ(db.IxLongHigh(3).index, 1);
  // The next record overwrites the partial one.
  EXPECT_EQ(AddTownAt(db, "Hallein", 47.68f, 13.1f), 2);
  // 240 bytes are two whole 120-byte records, so the partial tail was overwritten, not appended
  // after.
  EXPECT_EQ(SizeOf(File(".zopgds")), 240);
  // Fill used ItemIds 1 to 3, so the new town gets 4 even though only one old record survived.
  EXPECT_EQ(db.Data(2).ItemId, 4);  // identities are never reused
}

TEST_F(Corruption, BlockReachingBeyondTheDataFileRaisesOnRetrieval) {
  Fill();
  PatchRecord(2, 112, 1'000'000'000);  // NumPoints of the river
  PatchRecord(3, 112, 400'000'000);    // Size of the BLOB
  TGeoDB db;
  Open(db);
  EXPECT_NE(Repairs(db).find("entry 2 (ItemId 2): its block lies outside the data file"), std::string::npos);
  TgdbPolygon polygon;
  try {
    db.RetrievePolygon(2, polygon);
    FAIL() << "expected EZOPGeoDBError";
  } catch (const EZOPGeoDBError& e) {
    EXPECT_STREQ(e.what(), "Component \"GeoDB1\": RetrievePolygon: block lies outside the data file.");
  }
  TMetaInfo meta;
  Zop_platform::TMemoryStream stream;
  EXPECT_THROW(db.RetrieveBLOB(3, meta, stream), EZOPGeoDBError);
  // The stream stays empty, so the claimed 400 million bytes were refused before any buffer grew
  // to that size.
  EXPECT_EQ(stream.Size(), 0);  // nothing was allocated for the claimed size
  EXPECT_THROW(db.RetrieveBLOB(3, Path("out.bin"), meta), EZOPGeoDBError);
  EXPECT_FALSE(std::filesystem::exists(Path("out.bin")));
  EXPECT_THROW(db.GetMetaInfo(3, meta), EZOPGeoDBError);
  EXPECT_THROW(db.GarbageCollection(), EZOPGeoDBError);
  // 24 is the river's three points at 8 bytes each and 1524 is 1024 + 500 for the BLOB, so the
  // data file was not changed.
  EXPECT_EQ(SizeOf(File(".zopgdd")), 260 + 24 + 1524);
}

TEST_F(Corruption, NegativeCountsAndOffsetsInsideTheSystemData) {
  Fill();
  PatchRecord(2, 112, -5);
  // Offset 100 lies inside the 260 bytes of system data.
  PatchRecord(3, 76, 100);  // BLOB block inside the system data
  TGeoDB db;
  Open(db);
  TgdbPolygon polygon;
  EXPECT_THROW(db.RetrievePolygon(2, polygon), EZOPGeoDBError);
  std::vector<uint8_t> buffer(500);
  TMetaInfo meta;
  EXPECT_THROW(db.RetrieveBLOB(3, meta, buffer.data(), 500), EZOPGeoDBError);
  EXPECT_THROW(db.UpdateMetaInfo(3, meta), EZOPGeoDBError);
  // The consistency check finds two problems, one for each patched record.
  EXPECT_EQ(CheckGeoDBConsistency(base_).size(), 2u);
}

TEST_F(Corruption, InterruptedDeletionIsFinished) {
  Fill();
  // Deleting entry 1 moves the last record into place; a crash before the
  // file is cut leaves the last record twice.
  std::vector<uint8_t> records = ReadBytes(File(".zopgds"));
  // Copying from byte 240 moves record 3 into slot 1, so the file holds records 3, 2, 3.
  std::copy(records.begin() + 240, records.end(), records.begin());
  WriteBytes(File(".zopgds"), records);
  TGeoDB db;
  Open(db);
  EXPECT_NE(Repairs(db).find("interrupted deletion"), std::string::npos) << Repairs(db);
  EXPECT_EQ(db.NumEntries(), 2);
  EXPECT_EQ(db.Data(1).ItemId, 3);
  EXPECT_EQ(SizeOf(File(".zopgds")), 240);
  EXPECT_TRUE(CheckGeoDBConsistency(base_).empty());
}

TEST_F(Corruption, HighestIdBelowTheItemIdsIsRaised) {
  Fill();
  std::vector<uint8_t> data = ReadBytes(File(".zopgdd"));
  // HighestID is kept in the first four bytes of the data file; it was 3, so setting byte 0 to 1
  // lowers it to 1.
  data[0] = 1;
  WriteBytes(File(".zopgdd"), data);
  TGeoDB db;
  Open(db);
  EXPECT_EQ(db.SystemData().HighestID, 3);
  // The raised value is written back to the file, not only kept in memory.
  EXPECT_EQ(ValueAt<int32_t>(ReadBytes(File(".zopgdd")), 0), 3);
  AddTownAt(db, "new", 0, 0);
  EXPECT_EQ(db.Data(4).ItemId, 4);
}

TEST_F(Corruption, ShortOrMissingDataFileIsCompleted) {
  Fill();
  const std::vector<uint8_t> data = ReadBytes(File(".zopgdd"));
  WriteBytes(File(".zopgdd"), std::vector<uint8_t>(data.begin(), data.begin() + 100));
  {
    TGeoDB db;
    Open(db);
    // A 100-byte data file is padded to the 260 bytes of system data, and HighestID is recovered
    // as 3 from the records.
    EXPECT_EQ(SizeOf(File(".zopgdd")), 260);
    EXPECT_EQ(db.SystemData().HighestID, 3);
    TgdbPolygon polygon;
    // The river's block was in the cut part, so retrieving it must raise.
    EXPECT_THROW(db.RetrievePolygon(2, polygon), EZOPGeoDBError);
  }
  std::filesystem::remove(File(".zopgdd"));
  TGeoDB db;
  Open(db);
  EXPECT_EQ(db.SystemData().HighestID, 3);  // a new data file never hands out used ItemIds
}

TEST_F(Corruption, DataFileBeyond2GiBIsRejected) {
  Fill();
  std::filesystem::resize_file(File(".zopgdd"), (int64_t{1} << 31) + 10);  // sparse
  TGeoDB db;
  // The name is set first so the error message names the component "GeoDB1".
  db.SetName("GeoDB1");
  try {
    db.SetDBName(base_);
    FAIL() << "expected EZOPGeoDBError";
  } catch (const EZOPGeoDBError& e) {
    EXPECT_STREQ(e.what(), "Component \"GeoDB1\": SetDBName: data file exceeds 2 GiB.");
  }
  EXPECT_FALSE(db.IsOpen());
}

TEST_F(Corruption, AddingBeyond2GiBIsRefusedBeforeAnythingChanges) {
  Fill();
  std::filesystem::resize_file(File(".zopgdd"), (int64_t{1} << 31) - 100);  // sparse
  TGeoDB db;
  Open(db);
  const std::vector<uint8_t> blob(200, 1);
  try {
    db.AddBLOB("big", 0, 0, 0, 0, 0, 0, 0, 0, 0, TMetaInfo{}, blob.data(), 200);
    FAIL() << "expected EZOPGeoDBError";
  } catch (const EZOPGeoDBError& e) {
    // The 200-byte BLOB needs 1224 bytes with its meta block, more than the 100 left below 2 GiB,
    // and the refusal comes before an ItemId is used.
    EXPECT_STREQ(e.what(), "Component \"GeoDB1\": AddData: data file would exceed 2 GiB.");
  }
  EXPECT_EQ(db.SystemData().HighestID, 3);
  EXPECT_EQ(AddTownAt(db, "small", 1, 1), 4);  // no block: still fine
  // Thirteen points take 104 bytes, more than the 100 bytes left.
  EXPECT_THROW(db.AddRoad("r", Points({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8},
                                       {9, 9}, {10, 10}, {11, 11}, {12, 12}, {13, 13}}),
                          0, 0, 0, 0, 0, 0, 0, 0, 0),
               EZOPGeoDBError);
}

TEST_F(Corruption, SourceFileOf2GiBIsRefusedBeforeAnythingChanges) {
  Fill();
  const std::string source = Path("huge.bin");
  WriteBytes(source, {});
  std::filesystem::resize_file(source, int64_t{1} << 31);  // sparse
  TGeoDB db;
  Open(db);
  EXPECT_THROW(db.AddBLOB(source, 0, 0, 0, 0, 0, 0, 0, 0, 0, TMetaInfo{}), EZOPGeoDBError);
  EXPECT_EQ(db.SystemData().HighestID, 3);
  // The data file keeps its size, so nothing of the source was written.
  EXPECT_EQ(SizeOf(File(".zopgdd")), 260 + 24 + 1524);
}

// Damages one randomly chosen file per round and checks that opening either fails with an error or
// gives a database whose retrievals only raise the expected errors.
TEST_F(Corruption, RandomDamageNeverCrashes) {
  Fill();
  const char* exts[] = {".zopgds", ".zopgdd", ".zopgi0", ".zopgi1", ".zopgi2", ".zopgi3", ".zopgi4"};
  std::vector<std::vector<uint8_t>> originals;
  for (const char* ext : exts) originals.push_back(ReadBytes(File(ext)));
  std::mt19937 rng(20261212);
  for (int round = 0; round < 150; ++round) {
    // Restores all seven files first, so each round has exactly one damaged file.
    for (size_t f = 0; f < 7; ++f) WriteBytes(File(exts[f]), originals[f]);
    const size_t f = rng() % 7;
    std::vector<uint8_t> bytes = originals[f];
    if (bytes.empty()) continue;
    // Overwrites 1 to 8 random bytes, and in one round of four also cuts the file at a random
    // length.
    const int hits = 1 + static_cast<int>(rng() % 8);
    for (int h = 0; h < hits; ++h) bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
    if (rng() % 4 == 0) bytes.resize(rng() % bytes.size());
    WriteBytes(File(exts[f]), bytes);
    TGeoDB db;
    db.SetName("GeoDB1");
    try {
      db.SetDBName(base_);
    } catch (const Zop_zopbase::EZOPError&) {
      continue;
    }
    // Runs from entry 0 to one past the last entry, so both ends just outside the valid range are
    // tried.
    for (int entry = 0; entry <= db.NumEntries() + 1; ++entry) {
      TgdbPolygon polygon;
      std::vector<uint8_t> buffer(600);
      TMetaInfo meta;
      try {
        db.RetrievePolygon(entry, polygon);
        db.RetrieveBLOB(entry, meta, buffer.data(), 600);
      } catch (const EZOPGeoDBError&) {
      } catch (const Zop_platform::EInOutError&) {
      }
      (void)db.SearchForItemID(db.Data(entry).ItemId);
      (void)db.GetClosestLatLowIx(db.Data(entry).LatLow);
      // Whatever the damage, the indexes name existing entries only.
      EXPECT_GE(db.IxLongLow(entry).index, db.NumEntries() > 0 ? 1 : 0);
      // Each index position, including these out-of-range ones, must name an entry between 1 and
      // NumEntries, or 0 in an empty database.
      EXPECT_LE(db.IxLongLow(entry).index, db.NumEntries());
    }
    (void)CheckGeoDBConsistency(base_);
  }
}

}  // namespace
