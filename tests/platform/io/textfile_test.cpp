/*
 * Tests the line-oriented text file. Rewrite, Append and Reset open it, and WriteLn ends lines
 * with CR LF and converts UTF-8 text to the file's code page. ReadLn converts back to UTF-8 and
 * accepts LF or CR LF line ends, while the Raw variants pass bytes unconverted. On Reset the code
 * page comes from a byte-order mark or an XML declaration at the start of the file, or else from
 * the system page. On writing, text the page cannot hold is counted through TextLosses, and
 * failures are EInOutError, including write errors that show up at Close.
 */
#include "platform/io/textfile.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/io/errors.h"
#include "tests/common/codepage_scope.h"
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
  // Each character becomes one Windows-1252 byte, as the expected bytes show, and WriteLn without
  // text writes only CR LF.
  f.WriteLn("\xE2\x82\xAC 5");     // euro sign
  f.Close();
  EXPECT_EQ(zop_test::ReadBytes(name), "<?xml version=\"1.0\"?>\r\n\r\nM\xFCnchen \x80 5\r\n");

  f.Append(name);
  // WriteLnRaw writes the byte as given, and ReadLn later yields its two-byte UTF-8 form.
  f.WriteLnRaw("\xE9");
  f.Close();
  f.Reset(name);
  std::vector<std::string> lines;
  while (!f.Eof()) lines.push_back(f.ReadLn());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "M\xC3\xBC" "nchen \xE2\x82\xAC 5");
  EXPECT_EQ(lines[3], "\xC3\xA9");
  // Reading past the end returns an empty line instead of throwing.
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
  // A line ends at LF, and a CR directly before it is dropped; a lone CR stays in the text.
  EXPECT_EQ(f.ReadLnRaw(), "c\rd");  // a lone CR belongs to the line
  EXPECT_EQ(f.ReadLnRaw(), longLine);
  // The last line has no line end, so Eof stays false until it has been read.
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
  // PeekChar leaves the character in place and gives -1 at the end, where ReadChar returns false.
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
    // Reading a file opened for writing fails with the library's own code, not an errno.
    EXPECT_EQ(e.ErrorCode(), EInOutError::ErrWrongMode);
  }
  f.Close();
  f.Close();  // closing twice is harmless
#ifdef __linux__
  TTextFile full;
  full.Rewrite("/dev/full");  // every write fails with ENOSPC
  full.WriteLn("lost");
  try {
    // WriteLn does not report the failed write; it surfaces at Close with ENOSPC.
    full.Close();
    FAIL() << "a failed write was not reported";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), ENOSPC);
  }
#endif
}

// A file says its encoding by a byte-order mark or an XML declaration; a
// file without either is read in the system code page.
TEST(TextFile, ReadsTheEncodingAFileDeclares) {
  struct Case {
    const char* label;
    std::string bytes;
    TCodePage page;
    std::string second;  // the second line as UTF-8
  } cases[] = {
      {"no declaration", "<?xml version=\"1.0\"?>\r\nM\xFCnchen\r\n", TCodePage::cp1252, "M\xC3\xBCnchen"},
      {"windows-1251", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n\xCC\xEE\xF1\xEA\xE2\xE0\r\n",
       TCodePage::cp1251, "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"},
      {"UTF-8, single quotes", "<?xml version='1.0' encoding='utf-8'?>\nM\xC3\xBCnchen\n", TCodePage::cpUtf8,
       "M\xC3\xBCnchen"},
      {"byte-order mark", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n\xE6\x9D\xB1\xE4\xBA\xAC\r\n", TCodePage::cpUtf8,
       "\xE6\x9D\xB1\xE4\xBA\xAC"},
      {"unknown encoding", "<?xml version=\"1.0\" encoding=\"ebcdic\"?>\r\nM\xFCnchen\r\n", TCodePage::cp1252,
       "M\xC3\xBCnchen"},
      {"declaration not at the start", "\r\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", TCodePage::cp1252,
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
  };
  zop_test::TempDir dir;
  // Each case overwrites the same file name and opens a fresh TTextFile.
  for (const Case& c : cases) {
    const std::string name = dir.File("declared.xml");
    zop_test::WriteBytes(name, c.bytes);
    TTextFile f;
    f.Reset(name);
    // An unknown encoding name, or a declaration that does not start the file, leaves the system
    // page, Windows-1252 here.
    EXPECT_EQ(f.CodePage(), c.page) << c.label;
    const std::string first = f.ReadLn();
    // In the byte-order mark case the first line still starts with "<?xml", so the mark is not
    // part of the text; in the last case the first line is empty.
    EXPECT_EQ(first.rfind("<?xml", 0) == 0 || first.empty(), true) << c.label << ": the mark is skipped";
    EXPECT_EQ(f.ReadLn(), c.second) << c.label;
  }
}

TEST(TextFile, WritesInTheSystemCodePageAndReportsLosses) {
  zop_test::TempDir dir;
  const std::string name = dir.File("utf8.txt");
  const std::string mixed = "M\xC3\xBCnchen \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \xE6\x9D\xB1\xE4\xBA\xAC";
  {
    zop_test::CodePageScope scope(TCodePage::cpUtf8);
    ResetTextLosses();
    TTextFile f;
    f.Rewrite(name);
    EXPECT_EQ(f.CodePage(), TCodePage::cpUtf8);
    f.WriteLn(mixed);
    f.Close();
    // Under UTF-8 every letter fits, so the bytes equal the input and no loss is counted.
    EXPECT_EQ(TextLosses().Texts, 0);
    EXPECT_EQ(zop_test::ReadBytes(name), mixed + "\r\n");
  }
  ResetTextLosses();
  TTextFile f;
  f.Rewrite(name);
  f.WriteLn(mixed);
  f.Close();
  // Under the default Windows-1252 each letter after the umlaut becomes "?", and the one text is
  // counted with the UTF-8 input as its first example.
  EXPECT_EQ(TextLosses().Texts, 1);
  EXPECT_EQ(TextLosses().FirstExample, mixed);
  EXPECT_EQ(zop_test::ReadBytes(name), "M\xFCnchen ?????? ??\r\n");
  ResetTextLosses();
}
