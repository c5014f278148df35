// Whole-file replacement: the target changes only after a complete write.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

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

struct stat StatOf(const std::string& name) {
  struct stat st {};
  EXPECT_EQ(::stat(name.c_str(), &st), 0) << name;
  return st;
}

// Sets the process's file mode creation mask for the life of the object.
class TUmask {
 public:
  explicit TUmask(mode_t mask) : FOld(::umask(mask)) {}
  ~TUmask() { ::umask(FOld); }

 private:
  mode_t FOld;
};

void ReplaceWith(const std::string& target, const std::string& content) {
  ReplaceFileAtomically(target, [&](const std::string& temp) { WriteBytes(temp, content); });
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

TEST(AtomicFile, AReplacedFileKeepsItsPermissionBits) {
  TempDir dir;
  // A mask that would give a new file 0600: the bits come from the old file.
  const TUmask mask(077);
  for (const mode_t mode : {0600, 0640, 0644, 0755, 0444, 0604, 02750}) {
    SCOPED_TRACE(std::to_string(mode));
    const std::string target = dir.File("map" + std::to_string(mode) + ".xml");
    WriteBytes(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    ReplaceWith(target, "new");
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_EQ(StatOf(target).st_mode & 07777, mode);
  }
}

TEST(AtomicFile, AReplacedFileKeepsItsOwnerWhereTheProcessMaySetIt) {
  TempDir dir;
  const std::string target = dir.File("landmarks.xml");
  WriteBytes(target, "old");
  // A privileged process gives the file back to another user; any other
  // process owns what it replaces and keeps it so.
  const bool privileged = ::geteuid() == 0;
  const uid_t owner = privileged ? 4321 : ::geteuid();
  const gid_t group = privileged ? 4322 : ::getegid();
  ASSERT_EQ(::chown(target.c_str(), owner, group), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ReplaceWith(target, "new");
  const struct stat st = StatOf(target);
  EXPECT_EQ(ReadBytes(target), "new");
  EXPECT_EQ(st.st_uid, owner);
  EXPECT_EQ(st.st_gid, group);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A scratch directory that every user can reach: in the system's temporary
// directory, since the build tree may lie below a directory closed to others.
struct TOpenDir {
  std::filesystem::path Path;
  TOpenDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zop-atomic-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    Path = pattern;
    std::filesystem::permissions(Path, std::filesystem::perms::all);
  }
  ~TOpenDir() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
};

TEST(AtomicFile, AProcessThatMayNotSetTheOwnerStillReplacesTheFile) {
  const TOpenDir dir;
  const std::string target = (dir.Path / "shared.xml").string();
  WriteBytes(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0664), 0);
  // Without privileges the test process is such a process itself; with
  // them, a child takes another user's identity and replaces a file of a
  // third user in a directory open to all.
  const bool privileged = ::geteuid() == 0;
  const uid_t writer = privileged ? 4331 : ::geteuid();
  if (privileged) {
    ASSERT_EQ(::chown(target.c_str(), 4332, 4332), 0);
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (privileged && (::setgid(writer) != 0 || ::setuid(writer) != 0)) ::_exit(2);
    try {
      ReplaceWith(target, "new");
    } catch (...) {
      ::_exit(3);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "2: no other identity, 3: the replace raised";
  const struct stat st = StatOf(target);
  EXPECT_EQ(ReadBytes(target), "new");
  EXPECT_EQ(st.st_uid, writer);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
}
