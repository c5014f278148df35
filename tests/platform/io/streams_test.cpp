/*
 * Tests the in-memory and file streams through the same calls: Read, ReadBuffer, WriteBuffer,
 * Seek, SetSize and Position. Read returns the count it managed, while ReadBuffer and WriteBuffer
 * demand the full count and throw. A position may lie past the end, and only a later write fills
 * the gap with zeros. The memory stream is also checked for copies from and into its own memory,
 * where growth or overlapping ranges could corrupt the data, and for positions or sizes too large
 * to be formed.
 */
#include "platform/io/streams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/io/errors.h"
#include "tests/common/tempdir.h"

using namespace Zop_platform;

TEST(MemoryStream, WritesReadsAndTracksPosition) {
  TMemoryStream s;
  EXPECT_EQ(s.Size(), 0);
  for (int i = 0; i < 100000; ++i) {
    const uint8_t b = static_cast<uint8_t>(i * 7);
    ASSERT_EQ(s.Write(&b, 1), 1);
  }
  EXPECT_EQ(s.Size(), 100000);
  EXPECT_EQ(s.Position(), 100000);
  // A stream written one byte at a time grows many times; checking byte 12345 shows that the
  // content survives the regrowth.
  EXPECT_EQ(s.Memory()[12345], static_cast<uint8_t>(12345 * 7));

  s.SetPosition(99998);
  uint8_t buf[8] = {};
  // Read stops at the end with 100000 - 99998 = 2 bytes, whereas ReadBuffer below throws
  // EReadError when it cannot fill its whole count.
  EXPECT_EQ(s.Read(buf, 8), 2);  // only what is left
  EXPECT_EQ(s.Position(), 100000);
  EXPECT_EQ(s.Read(buf, 8), 0);
  EXPECT_THROW(s.ReadBuffer(buf, 1), EReadError);
}

TEST(MemoryStream, SeekBeyondEndThenWriteFillsWithZeros) {
  TMemoryStream s;
  s.WriteBuffer("ab", 2);
  // soCurrent from position 2 plus 3 gives 5, past the size of 2; the following write fills bytes
  // 2 to 4 with zeros.
  EXPECT_EQ(s.Seek(3, soCurrent), 5);
  s.WriteBuffer("z", 1);
  ASSERT_EQ(s.Size(), 6);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Memory()), 6), std::string("ab\0\0\0z", 6));
  // soEnd counts from the size 6: -1 gives 5, and -7 would give -1, which is refused.
  EXPECT_EQ(s.Seek(-1, soEnd), 5);
  EXPECT_THROW(s.Seek(-7, soEnd), EInOutError);
}

TEST(MemoryStream, SetSizeExtendsWithZerosAndPullsPositionBack) {
  TMemoryStream s;
  s.WriteBuffer("abcdef", 6);
  // Shrinking below the position pulls it back to the new size; growing later leaves it at 3, and
  // the new bytes are zero.
  s.SetSize(3);
  EXPECT_EQ(s.Position(), 3);
  s.SetSize(5);
  EXPECT_EQ(s.Position(), 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Memory()), 5), std::string("abc\0\0", 5));
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
}

TEST(MemoryStream, FileRoundTripAndCopy) {
  zop_test::TempDir dir;
  TMemoryStream s;
  const std::string text = "line one\r\nline two\r\n";
  s.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  s.SaveToFile(dir.File("m.bin"));
  EXPECT_EQ(zop_test::ReadBytes(dir.File("m.bin")), text);

  TMemoryStream t;
  t.WriteBuffer("old content that is longer", 26);
  // Loading replaces all content, including the longer old text, and rewinds to 0.
  t.LoadFromFile(dir.File("m.bin"));
  EXPECT_EQ(t.Size(), static_cast<int64_t>(text.size()));
  EXPECT_EQ(t.Position(), 0);
  EXPECT_EQ(std::memcmp(t.Memory(), text.data(), text.size()), 0);

  TMemoryStream u;
  t.SetPosition(5);
  EXPECT_EQ(u.CopyFrom(t, 3), 3);  // from the source's position
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(u.Memory()), 3), "one");
  // The text is 20 bytes; a count of 0 copies the whole source regardless of its position of 8, so
  // u grows to 23.
  EXPECT_EQ(u.CopyFrom(t, 0), static_cast<int64_t>(text.size()));  // 0: the whole source
  EXPECT_EQ(u.Size(), static_cast<int64_t>(text.size()) + 3);
}

TEST(MemoryStream, WritingFromItsOwnMemoryAndLoadingItself) {
  // Appending the stream's own bytes must survive the growth of its memory.
  TMemoryStream s;
  std::string pattern(300000, '\0');
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<char>('a' + i % 23);
  s.WriteBuffer(pattern.data(), static_cast<int64_t>(pattern.size()));
  // The source pointer lies inside the stream's own memory, which growing to 600000 bytes may
  // move.
  s.WriteBuffer(s.Memory(), s.Size());
  ASSERT_EQ(s.Size(), 600000);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Memory()), 600000), pattern + pattern);

  s.SetPosition(17);
  s.LoadFromStream(s);  // the whole content stays, from position 0
  EXPECT_EQ(s.Size(), 600000);
  EXPECT_EQ(s.Position(), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Memory()), 600000), pattern + pattern);
}

TEST(MemoryStream, CopiesWithinItselfOverOverlappingRanges) {
  TMemoryStream s;
  s.WriteBuffer("0123456789", 10);
  s.SetPosition(2);
  // From position 2 the six bytes "012345" land on offsets 2 to 7, giving "01" + "012345" + "89"
  // although source and target overlap forwards.
  s.WriteBuffer(s.Memory(), 6);  // forwards over its own source
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Memory()), 10), "0101234589");
  s.SetPosition(3);
  // The five bytes "12345" read from position 3 into offsets 1 to 5 overlap backwards, and "45"
  // stays at offsets 6 and 7.
  s.ReadBuffer(s.Memory() + 1, 5);  // backwards
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Memory()), 10), "0123454589");
}

TEST(MemoryStream, NegativeCopyCountIsAnInOutError) {
  TMemoryStream source, dest;
  source.WriteBuffer("abc", 3);
  source.SetPosition(0);
  // A negative count throws before anything reaches dest.
  EXPECT_THROW(dest.CopyFrom(source, -1), EInOutError);
  EXPECT_EQ(dest.Size(), 0);
}

TEST(FileStream, ModesAndErrorsNameTheFile) {
  zop_test::TempDir dir;
  const std::string name = dir.File("f.bin");
  try {
    TFileStream missing(name, fmOpenRead);
    FAIL() << "opened a missing file";
  } catch (const EInOutError& e) {
    // The error code is the system errno, and the message holds both the file name and the
    // system's text.
    EXPECT_EQ(e.ErrorCode(), ENOENT);
    EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos) << e.what();
  }
  {
    TFileStream f(name, fmCreate);
    f.WriteBuffer("0123456789", 10);
    EXPECT_EQ(f.Size(), 10);
    // SetSize on a file truncates it and pulls the position back, as the memory stream does.
    f.SetSize(4);
    EXPECT_EQ(f.Position(), 4);
    EXPECT_EQ(f.Seek(0, soEnd), 4);
  }
  {
    TFileStream f(name, fmOpenRead);
    char buf[10] = {};
    EXPECT_EQ(f.Read(buf, 10), 4);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_THROW(f.WriteBuffer("x", 1), EInOutError);  // opened for reading only
  }
  {
    TFileStream f(name, fmCreate);  // empties the file
    EXPECT_EQ(f.Size(), 0);
  }
  EXPECT_THROW(TFileStream(dir.Path().string(), fmOpenRead), EInOutError);  // a directory
}

TEST(MemoryStream, AbsurdPositionsAreRefusedNotWrapped) {
  TMemoryStream s;
  s.WriteBuffer("abc", 3);
  // 3 + INT64_MAX cannot be formed, so the seek is refused rather than wrapped.
  EXPECT_THROW(s.Seek(INT64_MAX, soEnd), EInOutError);
  s.Seek(INT64_MAX - 1, soBeginning);  // allowed until something is written there
  // The write at INT64_MAX - 1 fails with EWriteError and leaves the size at 3; SetSize to
  // INT64_MAX fails the same way.
  EXPECT_THROW(s.WriteBuffer("x", 1), EWriteError);
  EXPECT_EQ(s.Size(), 3);
  EXPECT_THROW(s.SetSize(INT64_MAX), EWriteError);
  EXPECT_EQ(s.Size(), 3);
}
