#include "platform/io/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/io/errors.h"

namespace Zop_platform {

namespace {

// The directory part of `fileName` with its separator ("" for a bare name).
std::string DirectoryPart(const std::string& fileName) {
  const size_t p = fileName.find_last_of('/');
  return p == std::string::npos ? std::string() : fileName.substr(0, p + 1);
}

// Creates a new empty file beside `fileName` under a name no other file
// has, and returns that name.
std::string CreateTempBeside(const std::string& fileName) {
  const std::string dir = DirectoryPart(fileName);
  const std::string base = fileName.substr(dir.size());
  std::random_device seed;
  std::mt19937_64 rng(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%012llx.tmp", static_cast<unsigned long long>(rng() & 0xFFFFFFFFFFFFull));
    const std::string name = dir + "." + base + suffix;
    // O_EXCL: never take over a file that exists, whoever made it.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    if (errno != EEXIST) RaiseLastOSError("create", fileName);
  }
  throw EInOutError("create", fileName, EEXIST);
}

// Gives the new file the owner and the permission bits of the file it
// replaces, so that replacing a file does not change who may read or write
// it. The owner first, as a change of owner clears the set-user-ID and
// set-group-ID bits. Only a privileged process may give a file away:
// otherwise the new file stays the writer's.
bool TakeOverOwnerAndMode(int fd, const struct stat& old) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return false;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0 &&
      errno != EPERM && errno != EINVAL)  // EINVAL: an owner this user namespace cannot name
    return false;
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// Makes the content of `name` durable before it replaces the target, with
// the owner and mode of `old` when there is one.
void FinishTemp(const std::string& name, const std::string& fileName, const struct stat* old) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) RaiseLastOSError("write", fileName);
  const bool ok = (!old || TakeOverOwnerAndMode(fd, *old)) && ::fsync(fd) == 0;
  const int err = errno;
  ::close(fd);
  if (!ok) throw EInOutError("write", fileName, err);
}

}  // namespace

void ReplaceFileAtomically(const std::string& fileName, const std::function<void(const std::string& tempName)>& write) {
  if (fileName.empty()) throw EInOutError("create", fileName, ENOENT);
  // The file that is replaced (the one a symbolic link leads to) lends the
  // new one its owner and mode.
  struct stat old {};
  const bool replacing = ::stat(fileName.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  const std::string temp = CreateTempBeside(fileName);
  try {
    write(temp);
    FinishTemp(temp, fileName, replacing ? &old : nullptr);
    if (std::rename(temp.c_str(), fileName.c_str()) != 0) RaiseLastOSError("rename", fileName);
  } catch (...) {
    std::remove(temp.c_str());
    throw;
  }
}

}  // namespace Zop_platform
