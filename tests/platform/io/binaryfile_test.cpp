/*
 * Exercises the record files: TTypedFile<TRec> counts sizes, positions and block counts in whole
 * eight-byte records, while TBinaryFile counts in one-byte records, so its counts are bytes. Each
 * test opens a file with Rewrite, Reset or ResetOrCreate, moves with Seek, reads or writes, and
 * then closes it or lets the object go. Failed opens, short reads and counts whose byte size could
 * not be formed all surface as EInOutError.
 */
#include "platform/io/binaryfile.h"

#include <gtest/gtest.h>

#include "platform/io/errors.h"
#include "tests/common/tempdir.h"

using namespace Zop_platform;

namespace {

// Eight bytes with no padding, which the static_assert pins, so four records make the 32 bytes
// checked after the truncation.
struct TRec {
  int32_t Key;
  float Value;
};
static_assert(sizeof(TRec) == 8);

}  // namespace

TEST(TypedFile, WriteSeekReadTruncate) {
  zop_test::TempDir dir;
  const std::string name = dir.File("ix.bin");
  TTypedFile<TRec> f;
  f.Rewrite(name);
  for (int i = 0; i < 5; ++i) f.Write(TRec{i, i * 1.5f});
  EXPECT_EQ(f.FileSize(), 5);
  EXPECT_EQ(f.FilePos(), 5);
  EXPECT_TRUE(f.Eof());

  // Delete record 1 the way a database does: the last record moves into its
  // place, then the file is cut by one record.
  TRec last{};
  // Record 4 holds key 4 and value 4 * 1.5 = 6.0; reading it moves the position to 5, so Seek(1)
  // is needed before overwriting record 1.
  f.Seek(4);
  f.Read(last);
  f.Seek(1);
  f.Write(last);
  f.Seek(4);
  // Truncate cuts at the current position, record 4, which leaves four records.
  f.Truncate();
  f.Close();
  EXPECT_EQ(zop_test::ReadBytes(name).size(), 32u);

  f.Reset(name, fmOpenRead);
  const auto all = f.ReadAll();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].Key, 0);
  EXPECT_EQ(all[1].Key, 4);
  EXPECT_EQ(all[1].Value, 6.0f);
  EXPECT_EQ(all[3].Key, 3);
}

TEST(TypedFile, TrailingPartialRecordIsNotCounted) {
  zop_test::TempDir dir;
  const std::string name = dir.File("odd.bin");
  // Three whole records of 8 bytes plus 5 bytes; the trailing bytes make no record, so the size
  // counts 3.
  zop_test::WriteBytes(name, std::string(8 * 3 + 5, '\x01'));
  TTypedFile<TRec> f;
  f.Reset(name);
  EXPECT_EQ(f.FileSize(), 3);
  EXPECT_EQ(f.ReadAll().size(), 3u);

  TRec buf[4];
  int64_t done = -1;
  f.Seek(2);
  // From record 2 only one whole record remains, so the form with a count reports 1 instead of
  // throwing.
  f.BlockRead(buf, 4, done);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(f.FilePos(), 3);  // the partial record stays unread
  f.Seek(2);
  try {
    f.BlockRead(buf, 2);
    FAIL() << "short read passed";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), EInOutError::ErrReadBeyondEnd);
  }
}

TEST(BinaryFile, ByteAddressedAppendAndOpenModes) {
  zop_test::TempDir dir;
  const std::string name = dir.File("data.bin");
  TBinaryFile f;  // records of one byte
  EXPECT_THROW(f.Reset(name), EInOutError);  // Reset never creates
  f.ResetOrCreate(name);
  EXPECT_EQ(f.FileSize(), 0);
  f.BlockWrite(std::string(260, '\0').data(), 260);
  f.Close();

  f.ResetOrCreate(name);  // keeps what is there
  EXPECT_EQ(f.FileSize(), 260);
  f.Seek(f.FileSize());
  f.BlockWrite("payload", 7);
  EXPECT_EQ(f.FileSizeBytes(), 267);
  f.Seek(300);  // beyond the end: a write extends with zeros
  f.BlockWrite("z", 1);
  EXPECT_EQ(f.FileSize(), 301);
  f.Close();
  const std::string bytes = zop_test::ReadBytes(name);
  EXPECT_EQ(bytes.substr(260, 7), "payload");
  EXPECT_EQ(bytes[299], '\0');

  TBinaryFile closed;
  EXPECT_THROW(closed.BlockWrite("x", 1), EInOutError);
  EXPECT_THROW(TBinaryFile(0), EInOutError);
}

TEST(BinaryFile, OverflowingCountsAreRefused) {
  zop_test::TempDir dir;
  TTypedFile<TRec> f;
  f.Rewrite(dir.File("o.bin"));
  char buf[8];
  // INT64_MAX / 4 records of eight bytes come to about twice INT64_MAX bytes, so the offset cannot
  // be formed and is refused, as is a negative count, and the file stays empty.
  EXPECT_THROW(f.Seek(INT64_MAX / 4), EInOutError);
  EXPECT_THROW(f.BlockRead(buf, INT64_MAX / 4), EInOutError);
  EXPECT_THROW(f.BlockWrite(buf, -1), EInOutError);
  EXPECT_EQ(f.FileSize(), 0);
}
