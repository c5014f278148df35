#include "platform/io/textfile.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/io/errors.h"
#include "tests/common/tempdir.h"

using namespace Zop_platform;

TEST(TextFile, WritesCrLfInWindows1252) {
  zop_test::TempDir dir;
  const std::string name = dir.File("t.xml");
  TTextFile f;
  f.Rewrite(name);
  f.WriteLn("<?xml version=\"1.0\"?>");
  f.WriteLn();
  f.Write("M\xC3\xBC" "nchen ");   // u umlaut
  f.WriteLn("\xE2\x82\xAC 5");     // euro sign
  f.Close();
  EXPECT_EQ(zop_test::ReadBytes(name), "<?xml version=\"1.0\"?>\r\n\r\nM\xFCnchen \x80 5\r\n");

  f.Append(name);
  f.WriteLnRaw("\xE9");
  f.Close();
  f.Reset(name);
  std::vector<std::string> lines;
  while (!f.Eof()) lines.push_back(f.ReadLn());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "M\xC3\xBC" "nchen \xE2\x82\xAC 5");
  EXPECT_EQ(lines[3], "\xC3\xA9");
  EXPECT_EQ(f.ReadLn(), "");  // at the end: an empty line
}

TEST(TextFile, ReadsLfCrLfAndUnterminatedLines) {
  zop_test::TempDir dir;
  const std::string name = dir.File("mixed.txt");
  // A line longer than the read buffer, so a line end can straddle refills.
  const std::string longLine(200000, 'x');
  zop_test::WriteBytes(name, "a\nb\r\nc\rd\n" + longLine + "\r\nlast");
  TTextFile f;
  f.Reset(name);
  EXPECT_EQ(f.ReadLnRaw(), "a");
  EXPECT_EQ(f.ReadLnRaw(), "b");
  EXPECT_EQ(f.ReadLnRaw(), "c\rd");  // a lone CR belongs to the line
  EXPECT_EQ(f.ReadLnRaw(), longLine);
  EXPECT_FALSE(f.Eof());
  EXPECT_EQ(f.ReadLnRaw(), "last");
  EXPECT_TRUE(f.Eof());
}

TEST(TextFile, CharactersIncludeLineEnds) {
  zop_test::TempDir dir;
  const std::string name = dir.File("c.txt");
  zop_test::WriteBytes(name, "<a>\r\nb");
  TTextFile f;
  f.Reset(name);
  EXPECT_EQ(f.ReadLn(), "<a>");
  EXPECT_EQ(f.PeekChar(), 'b');
  char c = 0;
  EXPECT_TRUE(f.ReadChar(c));
  EXPECT_EQ(c, 'b');
  EXPECT_FALSE(f.ReadChar(c));
  EXPECT_EQ(f.PeekChar(), -1);
}

TEST(TextFile, ErrorsAreInOutErrors) {
  zop_test::TempDir dir;
  TTextFile f;
  EXPECT_THROW(f.Reset(dir.File("missing.txt")), EInOutError);
  EXPECT_THROW(f.Append(dir.File("missing.txt")), EInOutError);
  EXPECT_THROW(f.WriteLn("x"), EInOutError);  // not open
  EXPECT_THROW(f.Rewrite(dir.File("no/such/dir/x.txt")), EInOutError);
  f.Rewrite(dir.File("w.txt"));
  try {
    f.ReadLn();
    FAIL() << "read a file open for writing";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), EInOutError::ErrWrongMode);
  }
  f.Close();
  f.Close();  // closing twice is harmless
#ifdef __linux__
  TTextFile full;
  full.Rewrite("/dev/full");  // every write fails with ENOSPC
  full.WriteLn("lost");
  try {
    full.Close();
    FAIL() << "a failed write was not reported";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), ENOSPC);
  }
#endif
}
