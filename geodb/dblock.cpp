#include "geodb/dblock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>

#include "geodb/storage.h"
#include "platform/io/errors.h"
#include "platform/io/fileutil.h"

namespace Zop_geodb {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point DeadlineAfter(double waitSeconds) {
  if (!(waitSeconds > 0)) return Clock::now();
  // Beyond a year is as good as for ever, and keeps the sum in range.
  const double seconds = std::min(waitSeconds, 365.0 * 24 * 3600);
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

bool SameFile(int fd, const std::string& name) {
  struct stat held {}, named {};
  if (::fstat(fd, &held) != 0 || ::stat(name.c_str(), &named) != 0) return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void CloseQuietly(int fd) {
  if (fd >= 0) ::close(fd);
}

bool LocksUnsupported(int error) { return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS; }

// The file named by choose() (empty: there is none), opened with
// openFlags and locked with lockOp, its name in `name`; -1 when the wait
// ends first (busy) or choose() names nothing. Polling, for flock() has no
// timed wait: the pauses grow from 1 ms to 25 ms, short beside the time a
// writer holds a database.
int LockNamedFile(const std::function<std::string()>& choose, int openFlags, int lockOp,
                  Clock::time_point deadline, std::string& name, bool& busy) {
  auto pause = std::chrono::milliseconds(1);
  busy = false;
  for (;;) {
    name = choose();
    if (name.empty()) return -1;
    const bool existed = Zop_platform::FileExists(name);
    int fd;
    do {
      fd = ::open(name.c_str(), openFlags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      const int error = errno;
      // Renamed away since it was chosen (an unfinished GarbageCollection
      // being completed): choose again.
      if (error == ENOENT && !(openFlags & O_CREAT) && choose() != name) continue;
      throw Zop_platform::EInOutError(existed ? "Cannot open file" : "Cannot create file", name, error);
    }
    for (;;) {
      if (::flock(fd, lockOp | LOCK_NB) == 0 || LocksUnsupported(errno)) break;
      if (errno != EWOULDBLOCK && errno != EINTR) {
        const int error = errno;
        ::close(fd);
        throw Zop_platform::EInOutError("Cannot lock file", name, error);
      }
      const auto now = Clock::now();
      if (now >= deadline) {
        ::close(fd);
        busy = true;
        return -1;
      }
      std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
      pause = std::min(pause * 2, std::chrono::milliseconds(25));
    }
    if (SameFile(fd, name)) return fd;
    ::close(fd);  // replaced while we waited: lock the file that bears the name now
  }
}

}  // namespace

TGdbLock::TResult TGdbLock::Acquire(const std::string& dbName, TMode mode, double waitSeconds) {
  Release();
  const TGdbFileNames names = TGdbFileNames::For(dbName);
  const bool exclusive = mode == TMode::Exclusive;
  const auto choose = [&names, exclusive]() -> std::string {
    if (exclusive || Zop_platform::FileExists(names.GDS)) return names.GDS;
    if (Zop_platform::FileExists(names.NewGDS())) return names.NewGDS();
    return {};
  };
  bool busy = false;
  FFd = LockNamedFile(choose, exclusive ? O_RDWR | O_CREAT : O_RDONLY, exclusive ? LOCK_EX : LOCK_SH,
                      DeadlineAfter(waitSeconds), FFileName, busy);
  if (FFd >= 0) return TResult::Locked;
  return busy ? TResult::Busy : TResult::NoDatabase;
}

void TGdbLock::Release() {
  CloseQuietly(FFd);
  FFd = -1;
  FFileName.clear();
}

bool TGdbLock::ReplaceLockedFile(const std::string& source, double waitSeconds) {
  std::string name;
  bool busy = false;
  const int next = LockNamedFile([&source] { return source; }, O_RDONLY, LOCK_EX, DeadlineAfter(waitSeconds), name,
                                 busy);
  if (next < 0) return false;
  if (!Zop_platform::RenameFile(source, FFileName)) {
    const int error = errno;
    ::close(next);
    throw Zop_platform::EInOutError("Cannot rename file", source, error != 0 ? error : EIO);
  }
  CloseQuietly(FFd);
  FFd = next;
  return true;
}

std::string LockBusyText(const std::string& dbName, TGdbLock::TMode mode, double waitSeconds) {
  char waited[48];
  std::snprintf(waited, sizeof waited, "%g s", waitSeconds > 0 ? waitSeconds : 0.0);
  return "the database \"" + TGdbFileNames::For(dbName).Base + "\" is " +
         (mode == TGdbLock::TMode::Shared ? "open for writing elsewhere" : "in use elsewhere") + " (waited " +
         waited + " for it to be closed)";
}

}  // namespace Zop_geodb
