/*
 * Wraps a POSIX file descriptor that the object owns alone. FFd is -1 while no file is held, and
 * every operation first checks this through RequireOpen. Each failure of the system becomes an
 * EInOutError that carries FFileName. Open maps a TFileMode to open flags. Read and Write repeat
 * the call until the whole count is moved, restarting after EINTR. A move hands the descriptor
 * over and leaves the source closed, and copying is deleted so no two objects close the same
 * descriptor.
 */
#include "platform/io/filehandle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/io/errors.h"

namespace Zop_platform {
namespace {

int OpenFlags(TFileMode mode) {
  switch (mode) {
    case fmOpenRead: return O_RDONLY;
    case fmOpenWrite: return O_WRONLY;
    case fmOpenReadWrite: return O_RDWR;
    case fmCreate: return O_RDWR | O_CREAT | O_TRUNC;
    case fmOpenOrCreate: return O_RDWR | O_CREAT;
  }
  // Reached only for a value outside the enumeration.
  return O_RDONLY;
}

}  // namespace

// Close errors are dropped here, because a destructor must not throw.
TFileHandle::~TFileHandle() {
  if (FFd >= 0) ::close(FFd);
}

// Setting the source to -1 keeps its destructor from closing the descriptor that moved.
TFileHandle::TFileHandle(TFileHandle&& other) noexcept
    : FFd(std::exchange(other.FFd, -1)), FFileName(std::move(other.FFileName)) {}

TFileHandle& TFileHandle::operator=(TFileHandle&& other) noexcept {
  // On a move onto itself the descriptor would be closed and then kept, so this case is skipped.
  if (this != &other) {
    if (FFd >= 0) ::close(FFd);
    FFd = std::exchange(other.FFd, -1);
    FFileName = std::move(other.FFileName);
  }
  return *this;
}

void TFileHandle::Open(const std::string& fileName, TFileMode mode) {
  // A file held before is closed first, so a failed open leaves the handle closed and not on the
  // old file.
  if (FFd >= 0) {
    ::close(FFd);
    FFd = -1;
  }
  FFileName = fileName;
  int fd;
  do {
    // O_CLOEXEC keeps the descriptor out of programs started by exec, and 0666 is narrowed by the
    // umask when a file is created.
    fd = ::open(fileName.c_str(), OpenFlags(mode) | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) RaiseLastOSError(mode == fmCreate ? "Cannot create file" : "Cannot open file", fileName);
  // A directory opens for reading but is no file.
  struct stat st {};
  // open succeeds on a directory in read-only mode, so this case is rejected with EISDIR.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw EInOutError("Cannot open file", fileName, EISDIR);
  }
  FFd = fd;
}

void TFileHandle::Close() {
  if (FFd < 0) return;
  // The handle counts as closed before close runs, so a failing close never leaves a descriptor
  // that a second Close or the destructor would close again.
  const int fd = std::exchange(FFd, -1);
  // An interrupted close is not reported as a failure.
  if (::close(fd) != 0 && errno != EINTR) RaiseLastOSError("Cannot close file", FFileName);
}

void TFileHandle::RequireOpen(const char* action) const {
  if (FFd < 0) throw EInOutError(action, FFileName, EInOutError::ErrNotOpen);
}

int64_t TFileHandle::Read(void* buffer, int64_t count) {
  RequireOpen("Cannot read file");
  if (count < 0) throw EInOutError("Cannot read file", FFileName, EInOutError::ErrInvalidArgument);
  auto* p = static_cast<char*>(buffer);
  int64_t done = 0;
  // A single read may return fewer bytes than asked for, so reading goes on until count is reached
  // or the file ends.
  while (done < count) {
    const ssize_t n = ::read(FFd, p + done, static_cast<size_t>(count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseLastOSError("Cannot read file", FFileName);
    }
    // 0 means end of file; the caller sees this as a returned count below count.
    if (n == 0) break;
    done += n;
  }
  return done;
}

void TFileHandle::Write(const void* buffer, int64_t count) {
  RequireOpen("Cannot write file");
  if (count < 0) throw EInOutError("Cannot write file", FFileName, EInOutError::ErrInvalidArgument);
  const auto* p = static_cast<const char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(FFd, p + done, static_cast<size_t>(count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseLastOSError("Cannot write file", FFileName);
    }
    // A write that moves no bytes would repeat forever, so it becomes EIO.
    if (n == 0) throw EInOutError("Cannot write file", FFileName, EIO);
    done += n;
  }
}

int64_t TFileHandle::Seek(int64_t offset, int whence) {
  RequireOpen("Cannot seek in file");
  // lseek may set a position past the end; the file only grows when something is written there.
  const off_t pos = ::lseek(FFd, static_cast<off_t>(offset), whence);
  if (pos < 0) RaiseLastOSError("Cannot seek in file", FFileName);
  return pos;
}

int64_t TFileHandle::Position() const {
  RequireOpen("Cannot seek in file");
  // Seeking by 0 from SEEK_CUR reads the position without moving it.
  const off_t pos = ::lseek(FFd, 0, SEEK_CUR);
  if (pos < 0) RaiseLastOSError("Cannot seek in file", FFileName);
  return pos;
}

int64_t TFileHandle::Size() const {
  RequireOpen("Cannot get size of file");
  struct stat st {};
  if (::fstat(FFd, &st) != 0) RaiseLastOSError("Cannot get size of file", FFileName);
  return st.st_size;
}

void TFileHandle::Truncate(int64_t size) {
  RequireOpen("Cannot truncate file");
  if (size < 0) throw EInOutError("Cannot truncate file", FFileName, EInOutError::ErrInvalidArgument);
  int rc;
  do {
    // Retried while interrupted, as in Open.
    rc = ::ftruncate(FFd, static_cast<off_t>(size));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) RaiseLastOSError("Cannot truncate file", FFileName);
}

}  // namespace Zop_platform
