// BLOBs: storing from files, memory and streams, retrieving, meta blocks.
#include <gtest/gtest.h>

#include "db_fixture.h"
#include "platform/io/errors.h"
#include "platform/io/fileutil.h"
#include "platform/io/streams.h"

using namespace Zop_geodb;
using namespace geodb_test;

namespace {

// Builds a deterministic byte run from i * 7 + i / 251, truncated to 8 bits, so a retrieved copy
// can be compared byte for byte with what was stored; for example Pattern(3) is {0, 7, 14}.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return bytes;
}

// Collects progress reports and adds BLOBs from memory, so each test can check the stored bytes
// and the sequence of percentages in one place.
class Blobs : public DbTest {
 protected:
  // Holds every percentage the database reported, in order; tests clear it between operations so
  // that each expectation covers one call only.
  std::vector<int32_t> reports_;
  void Watch(TGeoDB& db) {
    // The handler ignores the sender and appends each percentage to this fixture's list, so the
    // TGeoDB must not report after the test ends.
    db.OnPercentDone = [this](Zop_platform::TObject*, int32_t pct) { reports_.push_back(pct); };
  }
  // Returns whatever AddBLOB returns: the new entry number, or -1 when no database is open (the
  // no-database test checks this). The name, date, the numeric fields and the caption "caption"
  // are fixed so later checks can rely on them.
  int32_t AddFromMemory(TGeoDB& db, const std::vector<uint8_t>& bytes, const std::string& name = "mem") {
    TMetaInfo meta;
    meta.Caption = "caption";
    return db.AddBLOB(TgdbName(name), 44000.0, 1, 1, 2, 3, 4, 5, 6, 7, meta, bytes.data(),
                      static_cast<int32_t>(bytes.size()));
  }
};

TEST_F(Blobs, FileOf40000BytesIsStoredWithMetaBlockAndProgress) {
  const std::string source = Path("photo.jpg");
  const std::vector<uint8_t> payload = Pattern(40000);
  WriteBytes(source, payload);
  TGeoDB db;
  Open(db);
  Watch(db);
  TMetaInfo meta;
  meta.Keywords = "holiday";
  ASSERT_EQ(db.AddBLOB(source, 1.0, 0, 1, 2, 3, 4, 0, 0, 0, meta), 1);
  // The 41 and 82 match 16384 and 32768 of 40000 bytes, rounded; adding from a file reports one
  // more 100 than adding the same bytes from memory.
  EXPECT_EQ(reports_, (std::vector<int32_t>{0, 41, 82, 100, 100}));
  const TgdbData rec = db.Data(1);
  EXPECT_EQ(rec.ItemKind, gitBLOB);
  EXPECT_EQ(rec.Size, 40000);
  // The data file starts with 260 bytes of system data, so the first block starts at 260; the file
  // size then adds the 1024-byte meta block and the 40000 payload bytes.
  EXPECT_EQ(rec.BlobOffset, 260);
  EXPECT_EQ(rec.Name.Str(), "photo.jpg");
  double age = 0;
  ASSERT_TRUE(Zop_platform::FileAge(source, age));
  // The item date is taken from the source file's age, not from the date argument 1.0.
  EXPECT_DOUBLE_EQ(rec.Date, age);
  EXPECT_EQ(SizeOf(File(".zopgdd")), 260 + 1024 + 40000);

  TMetaInfo stored;
  ASSERT_TRUE(db.GetMetaInfo(1, stored));
  EXPECT_EQ(stored.Keywords.Str(), "holiday");
  EXPECT_EQ(stored.FilePath.Str(), source);
  std::vector<uint8_t> back(40000);
  reports_.clear();
  // A buffer of exactly the stored size is accepted, and retrieval reports progress in the same
  // steps as storing.
  ASSERT_TRUE(db.RetrieveBLOB(1, stored, back.data(), 40000));
  EXPECT_EQ(back, payload);
  EXPECT_EQ(reports_, (std::vector<int32_t>{0, 41, 82, 100, 100}));
}

TEST_F(Blobs, MemoryProgressCountsFullBuffers) {
  TGeoDB db;
  Open(db);
  Watch(db);
  AddFromMemory(db, Pattern(16384));
  // With 16384 bytes one full buffer already reaches 100; 100 bytes fill no buffer, so only the
  // start and the final 100 appear.
  EXPECT_EQ(reports_, (std::vector<int32_t>{0, 100, 100}));
  reports_.clear();
  AddFromMemory(db, Pattern(100));
  EXPECT_EQ(reports_, (std::vector<int32_t>{0, 100}));
  reports_.clear();
  AddFromMemory(db, Pattern(40000));
  EXPECT_EQ(reports_, (std::vector<int32_t>{0, 41, 82, 100}));
}

TEST_F(Blobs, FiveThousandBytesOccupy6024) {
  TGeoDB db;
  Open(db);
  AddFromMemory(db, Pattern(5000));
  // The 6024 bytes are the 1024-byte meta block plus the 5000 payload bytes.
  EXPECT_EQ(SizeOf(File(".zopgdd")), 260 + 6024);
  // Reads the data file raw to check the layout: the meta block comes first and the payload starts
  // 1024 bytes after the block offset.
  const std::vector<uint8_t> data = ReadBytes(File(".zopgdd"));
  EXPECT_EQ(data[260 + 256], 7);  // Caption length byte in the meta block
  EXPECT_EQ(data[260 + 1024 + 1], Pattern(5000)[1]);
}

TEST_F(Blobs, BufferOfExactlySizeSucceedsOneByteLessRaises) {
  TGeoDB db;
  Open(db);
  AddFromMemory(db, Pattern(300));
  std::vector<uint8_t> buffer(300, 0);
  TMetaInfo meta;
  EXPECT_TRUE(db.RetrieveBLOB(1, meta, buffer.data(), 300));
  EXPECT_EQ(buffer, Pattern(300));
  // One byte short of the stored size must raise, and the 0xEE fill shows whether any payload was
  // copied.
  std::vector<uint8_t> small(299, 0xEE);
  TMetaInfo meta2;
  try {
    db.RetrieveBLOB(1, meta2, small.data(), 299);
    FAIL() << "expected EZOPGeoDBError";
  } catch (const EZOPGeoDBError& e) {
    EXPECT_STREQ(e.what(),
                 "Component \"GeoDB1\": RetrieveBLOB: BLOB to be retrieved is larger than SizeOfBlobData.");
  }
  EXPECT_EQ(meta2.Caption.Str(), "caption");  // filled before the check
  // No payload byte reaches the too-small buffer when the size check fails.
  EXPECT_EQ(small, std::vector<uint8_t>(299, 0xEE));
}

TEST_F(Blobs, StreamsInAndOut) {
  TGeoDB db;
  Open(db);
  Zop_platform::TMemoryStream in;
  const std::vector<uint8_t> payload = Pattern(20000);
  in.WriteBuffer(payload.data(), static_cast<int64_t>(payload.size()));
  in.SetPosition(5);  // ignored: the whole memory is stored
  TMetaInfo meta;
  ASSERT_EQ(db.AddBLOB("stream", 0, 0, 0, 0, 0, 0, 0, 0, 0, meta, in), 1);
  EXPECT_EQ(db.Data(1).Size, 20000);
  Watch(db);
  Zop_platform::TMemoryStream out;
  TMetaInfo got;
  // Retrieval into a stream reports 0, 82, 100 and then 0 again; 82 is 16384 of 20000 rounded.
  ASSERT_TRUE(db.RetrieveBLOB(1, got, out));
  EXPECT_EQ(out.Size(), 20000);
  // The output stream is left positioned at its end, not rewound.
  EXPECT_EQ(out.Position(), 20000);
  EXPECT_TRUE(std::equal(payload.begin(), payload.end(), out.Memory()));
  EXPECT_EQ(reports_, (std::vector<int32_t>{0, 82, 100, 0}));
  AddTownAt(db, "town", 0, 0);
  // Entry 2 is a town, not a BLOB, so retrieval returns false and leaves the stream unchanged.
  EXPECT_FALSE(db.RetrieveBLOB(2, got, out));
  EXPECT_EQ(out.Size(), 20000);  // left as it was
}

TEST_F(Blobs, RetrieveToAPathEndingInASeparatorUsesTheItemName) {
  TGeoDB db;
  Open(db);
  AddFromMemory(db, Pattern(10), "my photo?.jpg");
  TMetaInfo meta;
  // Path("") ends in a separator, because appending an empty name to a filesystem path adds one,
  // so the file name comes from the item name with the space and the "?" dropped: "my photo?.jpg"
  // becomes "myphoto.jpg".
  ASSERT_TRUE(db.RetrieveBLOB(1, Path("") , meta));
  EXPECT_EQ(ReadBytes(Path("myphoto.jpg")), Pattern(10));
  std::filesystem::create_directory(Path("sub"));
  // A trailing backslash also counts as a separator here.
  ASSERT_TRUE(db.RetrieveBLOB(1, Path("sub") + "\\", meta));
  EXPECT_EQ(ReadBytes(Path("sub/myphoto.jpg")), Pattern(10));
  ASSERT_TRUE(db.RetrieveBLOB(1, Path("copy.bin"), meta));
  EXPECT_EQ(ReadBytes(Path("copy.bin")), Pattern(10));
}

TEST_F(Blobs, EmptyPathWritesIntoTheCurrentDirectory) {
  TGeoDB db;
  Open(db);
  AddFromMemory(db, Pattern(12), "notes.txt");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  TMetaInfo meta;
  const bool done = db.RetrieveBLOB(1, "", meta);
  // Restores the working directory before any check, so the rest of the run does not stay inside
  // dir_.
  std::filesystem::current_path(before);
  EXPECT_TRUE(done);
  EXPECT_EQ(ReadBytes(Path("notes.txt")), Pattern(12));
}

TEST_F(Blobs, NameWithoutAllowedCharactersIsAnInvalidFileName) {
  TGeoDB db;
  Open(db);
  AddFromMemory(db, Pattern(10), "???");
  TMetaInfo meta;
  try {
    db.RetrieveBLOB(1, Path(""), meta);
    FAIL() << "expected EZOPGeoDBError";
  } catch (const EZOPGeoDBError& e) {
    EXPECT_STREQ(e.what(), "Component \"GeoDB1\": RetrieveBLOB: invalid filename.");
  }
}

TEST_F(Blobs, EmptyBlobToAFileCreatesAnEmptyFile) {
  TGeoDB db;
  Open(db);
  AddFromMemory(db, {});
  TMetaInfo meta;
  ASSERT_TRUE(db.RetrieveBLOB(1, Path("empty.bin"), meta));
  EXPECT_EQ(SizeOf(Path("empty.bin")), 0);
}

TEST_F(Blobs, EntryZeroActsOnEntryOneAndNonBlobsAreNotFound) {
  TGeoDB db;
  Open(db);
  AddFromMemory(db, Pattern(8));
  AddTownAt(db, "town", 1, 1);
  std::vector<uint8_t> buffer(8);
  TMetaInfo meta;
  // Entry 0 is treated as entry 1; entry 2 is a town and entry 3 lies past the two entries, so
  // both report false.
  EXPECT_TRUE(db.RetrieveBLOB(0, meta, buffer.data(), 8));
  EXPECT_FALSE(db.RetrieveBLOB(2, meta, buffer.data(), 8));
  EXPECT_FALSE(db.RetrieveBLOB(3, meta, buffer.data(), 8));
  TgdbPolygon polygon = Points({{1, 2}});
  EXPECT_FALSE(db.RetrievePolygon(2, polygon));
  // A failed polygon retrieval leaves the caller's polygon as it was.
  EXPECT_EQ(polygon.size(), 1u);
  EXPECT_FALSE(db.GetMetaInfo(2, meta));
}

TEST_F(Blobs, NoDatabaseOpenRetrievesNothingWithoutProgress) {
  TGeoDB db;
  Watch(db);
  TMetaInfo meta;
  TgdbPolygon polygon;
  std::vector<uint8_t> buffer(8);
  EXPECT_FALSE(db.RetrieveBLOB(1, meta, buffer.data(), 8));
  EXPECT_FALSE(db.RetrieveBLOB(1, Path("x"), meta));
  EXPECT_FALSE(db.RetrievePolygon(1, polygon));
  EXPECT_FALSE(db.GetMetaInfo(1, meta));
  // With no database open, AddBLOB returns -1, and no retrieval or add reports any progress.
  EXPECT_EQ(AddFromMemory(db, Pattern(3)), -1);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(Blobs, OrgFilePathIsStoredInTheMetaBlock) {
  const std::string source = Path("tmp123.dat");
  WriteBytes(source, Pattern(50));
  TGeoDB db;
  Open(db);
  TMetaInfo meta;
  // This overload reads the temporary source file but stores the last component of
  // "dir/report.pdf" as the name and the third argument as FilePath.
  ASSERT_EQ(db.AddBLOB(source, "dir/report.pdf", "C:\\docs\\report.pdf", 0, 0, 0, 0, 0, 0, 0, 0, 0, meta), 1);
  EXPECT_EQ(db.Data(1).Name.Str(), "report.pdf");
  TMetaInfo stored;
  ASSERT_TRUE(db.GetMetaInfo(1, stored));
  EXPECT_EQ(stored.FilePath.Str(), "C:\\docs\\report.pdf");
  std::vector<uint8_t> back(50);
  ASSERT_TRUE(db.RetrieveBLOB(1, stored, back.data(), 50));
  EXPECT_EQ(back, Pattern(50));
}

TEST_F(Blobs, LongSourcePathIsReadWholeAndStoredCut) {
  std::string dir = Path(std::string(120, 'd'));
  std::filesystem::create_directories(dir);
  const std::string source = dir + "/payload.bin";
  WriteBytes(source, Pattern(99));
  TGeoDB db;
  Open(db);
  // The directory of 120 characters plus the temporary directory makes the source path longer than
  // the stored field holds.
  ASSERT_EQ(db.AddBLOB(source, 0, 0, 0, 0, 0, 0, 0, 0, 0, TMetaInfo{}), 1);
  EXPECT_EQ(db.Data(1).Size, 99);
  TMetaInfo stored;
  ASSERT_TRUE(db.GetMetaInfo(1, stored));
  // The file is read whole (99 bytes), but FilePath keeps only 127 characters.
  EXPECT_EQ(stored.FilePath.Len(), 127);
}

TEST_F(Blobs, UpdateMetaInfoRewritesTheStoredBlock) {
  TGeoDB db;
  Open(db);
  AddFromMemory(db, Pattern(20));
  TMetaInfo meta;
  meta.Comment = "new comment";
  EXPECT_TRUE(db.UpdateMetaInfo(1, meta));
  TMetaInfo stored;
  ASSERT_TRUE(db.GetMetaInfo(1, stored));
  EXPECT_EQ(stored.Comment.Str(), "new comment");
  // The whole meta block is replaced, so the caption written by AddFromMemory is gone while the
  // payload stays.
  EXPECT_EQ(stored.Caption.Len(), 0);
  std::vector<uint8_t> back(20);
  ASSERT_TRUE(db.RetrieveBLOB(1, stored, back.data(), 20));
  EXPECT_EQ(back, Pattern(20));
}

TEST_F(Blobs, ReplaceBlobAppendsANewBlock) {
  TGeoDB db;
  Open(db);
  AddFromMemory(db, Pattern(10));
  const std::vector<uint8_t> other = Pattern(33);
  db.ReplaceBLOB(1, "again", 0, 0, 0, 0, 0, 0, 0, 0, 0, TMetaInfo{}, other.data(), 33);
  EXPECT_EQ(db.Data(1).ItemId, 1);
  // The old block took 1024 + 10 = 1034 bytes and stays in place; the new one is appended after
  // it, 1024 + 33 = 1057 bytes, and the entry keeps ItemId 1.
  EXPECT_EQ(db.Data(1).BlobOffset, 260 + 1034);
  EXPECT_EQ(SizeOf(File(".zopgdd")), 260 + 1034 + 1057);
  const std::string source = Path("f.txt");
  WriteBytes(source, Pattern(5));
  // Replacing from a file takes the name and the size from that file.
  db.ReplaceBLOB(1, source, 0, 0, 0, 0, 0, 0, 0, 0, 0, TMetaInfo{});
  EXPECT_EQ(db.Data(1).Name.Str(), "f.txt");
  EXPECT_EQ(db.Data(1).Size, 5);
}

TEST_F(Blobs, MissingSourceFileRaisesAnInputOutputError) {
  TGeoDB db;
  Open(db);
  EXPECT_THROW(db.AddBLOB(Path("absent.bin"), 0, 0, 0, 0, 0, 0, 0, 0, 0, TMetaInfo{}), Zop_platform::EInOutError);
  // The failed read adds no entry.
  EXPECT_EQ(db.NumEntries(), 0);
}

TEST_F(Blobs, NegativeSizeOrMissingMemoryIsRefused) {
  TGeoDB db;
  Open(db);
  EXPECT_THROW(db.AddBLOB("x", 0, 0, 0, 0, 0, 0, 0, 0, 0, TMetaInfo{}, nullptr, -5), EZOPGeoDBError);
  EXPECT_THROW(db.AddBLOB("x", 0, 0, 0, 0, 0, 0, 0, 0, 0, TMetaInfo{}, nullptr, 5), EZOPGeoDBError);
  // HighestID stays 0, so neither refused call used up an ItemId.
  EXPECT_EQ(db.SystemData().HighestID, 0);
}

TEST_F(Blobs, PolygonRetrievalProgressFollowsTheStep) {
  TGeoDB db;
  Open(db);
  TgdbPolygon big(250);
  for (size_t i = 0; i < big.size(); ++i) big[i] = {float(i) / 10, float(i) / 20};
  db.AddRoute("r", big, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  Watch(db);
  TgdbPolygon back;
  // Expects one initial 0, then one report for each of i = 3, 6, ..., 249 (249 / 3 = 83), then a
  // final 100.
  ASSERT_TRUE(db.RetrievePolygon(1, back));
  EXPECT_EQ(back.size(), 250u);
  // step = 250 div 100 + 1 = 3: i = 3, 6, ..., 249
  ASSERT_EQ(reports_.size(), 1u + 83u + 1u);
  EXPECT_EQ(reports_[1], 1);         // Round(3 * 100 / 250) = Round(1.2)
  EXPECT_EQ(reports_[83], 100);      // Round(249 * 100 / 250) = Round(99.6)
  EXPECT_EQ(reports_.back(), 100);
}

}  // namespace
