// Whole-file replacement: the target changes only after a complete write.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "platform/io/atomicfile.h"
#include "platform/io/errors.h"
#include "tests/common/tempdir.h"

using Zop_platform::ReplaceFileAtomically;
using zop_test::ReadBytes;
using zop_test::TempDir;
using zop_test::WriteBytes;

namespace {

int Entries(const TempDir& dir) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++n;
  return n;
}

}  // namespace

TEST(AtomicFile, ReplacesTheTargetAfterACompleteWrite) {
  TempDir dir;
  const std::string target = dir.File("map.xml");
  WriteBytes(target, "old content");
  ReplaceFileAtomically(target, [&](const std::string& temp) {
    EXPECT_EQ(std::filesystem::path(temp).parent_path(), dir.Path());
    EXPECT_EQ(ReadBytes(target), "old content") << "the target is untouched while writing";
    WriteBytes(temp, "new");
  });
  EXPECT_EQ(ReadBytes(target), "new");
  EXPECT_EQ(Entries(dir), 1);
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileWhole) {
  TempDir dir;
  const std::string target = dir.File("map.xml");
  WriteBytes(target, "old content");
  EXPECT_THROW(ReplaceFileAtomically(target,
                                     [](const std::string& temp) {
                                       WriteBytes(temp, "half");
                                       throw std::runtime_error("disk full");
                                     }),
               std::runtime_error);
  EXPECT_EQ(ReadBytes(target), "old content");
  EXPECT_EQ(Entries(dir), 1) << "the temporary file is removed";
}

TEST(AtomicFile, CreatesANewFileWithOrdinaryPermissions) {
  TempDir dir;
  const std::string target = dir.File("new.bmp");
  ReplaceFileAtomically(target, [](const std::string& temp) { WriteBytes(temp, "x"); });
  EXPECT_EQ(ReadBytes(target), "x");
  const auto perms = std::filesystem::status(target).permissions();
  EXPECT_NE(perms & std::filesystem::perms::owner_read, std::filesystem::perms::none);
  EXPECT_NE(perms & std::filesystem::perms::owner_write, std::filesystem::perms::none);
}

TEST(AtomicFile, AnUnwritableDirectoryRaisesAnInputOutputError) {
  TempDir dir;
  EXPECT_THROW(ReplaceFileAtomically(dir.File("no/such/dir/x.xml"), [](const std::string&) {}),
               Zop_platform::EInOutError);
  EXPECT_THROW(ReplaceFileAtomically("", [](const std::string&) {}), Zop_platform::EInOutError);
}
