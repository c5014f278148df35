/*
 * Checks the path and file helpers. They split names into path, directory, file name and extension
 * under either separator, and they test existence, size, renaming and deleting. They convert file
 * dates to day counts, and one lookup matches each path component without regard to case. The file
 * operations report failure by return value (false, -1 or an empty string), and they are checked
 * against real files in a temporary directory.
 */
#include "platform/io/fileutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>

#include "tests/common/tempdir.h"

using namespace Zop_platform;

TEST(FileUtil, PathPiecesAcceptBothSeparators) {
  struct Case { const char* name; const char* path; const char* dir; const char* file; const char* ext; };
  // The path keeps its trailing separator and the directory drops it, except for the root "/"; the
  // extension starts at the last dot of the file name only, so "dir.d/noext" has none and
  // "b.tar.gz" gives ".gz".
  const Case cases[] = {
      {"maps/sub\\name.ext", "maps/sub\\", "maps/sub", "name.ext", ".ext"},
      {"D:\\maps\\x.JPG", "D:\\maps\\", "D:\\maps", "x.JPG", ".JPG"},
      {"plain", "", "", "plain", ""},
      {"dir.d/noext", "dir.d/", "dir.d", "noext", ""},
      {"a/b.tar.gz", "a/", "a", "b.tar.gz", ".gz"},
      {"/root.txt", "/", "/", "root.txt", ".txt"},
      {"trail/", "trail/", "trail", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
    EXPECT_EQ(ExtractFileDir(c.name), c.dir) << c.name;
    EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
    EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
  }
  EXPECT_EQ(ChangeFileExt("d\\x.bmp", ".xml"), "d\\x.xml");
  EXPECT_EQ(ChangeFileExt("d.v/x", ".jpg"), "d.v/x.jpg");
  // An empty extension removes only the last one: "x.a.b" becomes "x.a".
  EXPECT_EQ(ChangeFileExt("x.a.b", ""), "x.a");
}

TEST(FileUtil, ExistenceSizeRenameDelete) {
  zop_test::TempDir dir;
  const std::string a = dir.File("a.bin"), b = dir.File("b.bin");
  EXPECT_FALSE(FileExists(a));
  EXPECT_EQ(FileSize(a), -1);
  zop_test::WriteBytes(a, std::string(1234, 'q'));
  EXPECT_TRUE(FileExists(a));
  EXPECT_FALSE(FileExists(dir.Path().string()));  // a directory is no file
  EXPECT_TRUE(DirectoryExists(dir.Path().string()));
  EXPECT_EQ(FileSize(a), 1234);
  EXPECT_TRUE(RenameFile(a, b));
  EXPECT_FALSE(FileExists(a));
  EXPECT_EQ(FileSize(b), 1234);
  EXPECT_FALSE(RenameFile(a, b));  // source gone
  EXPECT_TRUE(DeleteFile(b));
  EXPECT_FALSE(DeleteFile(b));
}

TEST(FileUtil, FileAgeIsLocalDaysSince1899) {
  zop_test::TempDir dir;
  const std::string a = dir.File("dated.txt");
  zop_test::WriteBytes(a, "x");
  // Preset to -1 to show that a failed FileAge leaves the value untouched.
  TDateTime age = -1;
  EXPECT_FALSE(FileAge(dir.File("none"), age));
  EXPECT_EQ(age, -1);

  // 1 January 2020 12:30:15 local time is day 43831 plus the time of day.
  const TDateTime when = 43831.0 + (12 * 3600 + 30 * 60 + 15) / 86400.0;
  FileSetDate(a, when);
  ASSERT_TRUE(FileAge(a, age));
  // Half a second of tolerance, written as a fraction of a day.
  EXPECT_NEAR(age, when, 0.5 / 86400);

  // Independent check of the date part through the C library.
  std::tm tm{};
  // tm_year counts from 1900 and tm_mon from 0, so this is 1 January 2020; tm_isdst = -1 lets
  // mktime choose daylight saving, which keeps the comparison in local time.
  tm.tm_year = 120; tm.tm_mon = 0; tm.tm_mday = 1; tm.tm_hour = 12; tm.tm_min = 30; tm.tm_sec = 15;
  tm.tm_isdst = -1;
  EXPECT_EQ(DateTimeToUnixTime(when), static_cast<int64_t>(std::mktime(&tm)));
  EXPECT_NEAR(UnixTimeToDateTime(std::mktime(&tm)), when, 1e-9);

  // A fresh file is dated now.
  zop_test::WriteBytes(dir.File("new.txt"), "y");
  ASSERT_TRUE(FileAge(dir.File("new.txt"), age));
  EXPECT_NEAR(age, UnixTimeToDateTime(std::time(nullptr)), 60.0 / 86400);
}

TEST(FileUtil, FindsFilesIgnoringCase) {
  zop_test::TempDir dir;
  std::filesystem::create_directories(dir.Path() / "Maps" / "Alps");
  const std::string real = (dir.Path() / "Maps" / "Alps" / "Zermatt.JPG").string();
  zop_test::WriteBytes(real, "x");
  const std::string root = dir.Path().string();

  EXPECT_EQ(FindFileIgnoringCase(real), real);
  // Each component is matched without case, and backslashes also separate; the result is the
  // spelling on disk, while a misspelt name, a directory or an empty input gives an empty string.
  EXPECT_EQ(FindFileIgnoringCase(root + "/maps/alps/zermatt.jpg"), real);
  EXPECT_EQ(FindFileIgnoringCase(root + "/maps\\ALPS\\zermatt.jpg"), real);
  EXPECT_EQ(FindFileIgnoringCase(root + "/maps/alps/zermat.jpg"), "");
  EXPECT_EQ(FindFileIgnoringCase(root + "/maps/alps"), "");  // a directory
  EXPECT_EQ(FindFileIgnoringCase(""), "");
}
