// The lock that keeps the users of one database apart: any number of
// readers, or one writer. TGeoDB holds it for as long as a database is open
// (shared when opened read-only, exclusive otherwise); a tool that reads the
// files directly (the consistency check) holds it shared.
//
// It is an flock() lock on the record file itself, not on a file of its
// own: a read-only opening then needs no file that it might not be allowed
// to create and leaves the directory exactly as it was, and a database that
// is copied or removed leaves no stale lock file behind. The system drops
// the lock with the last descriptor of its open file description, so a
// process that dies, however it dies, frees the database.
//
// A lock belongs to a file, not to its name, and the record file is the one
// file of a database that is replaced as a whole (by the commit of a
// GarbageCollection). So the holder takes the lock of the replacing file
// before renaming it into place (ReplaceLockedFile): the file under the
// record file's name is never unlocked. And whoever wins a lock checks
// that its file still bears the record file's name, and starts again on
// the file that now does otherwise.
//
// Locks are per open file description, so two components of one process
// that open the same database are kept apart as two processes are: a second
// writer waits for the first to close, a reader waits for a writer, readers
// share. A child forked while a database is open shares the parent's lock
// until it closes the descriptor or ends (the descriptor is closed at exec).
// On a file system that offers no locks (flock() fails with ENOLCK or
// EOPNOTSUPP) the database is used without one.
#pragma once

#include <cstdint>
#include <string>

namespace Zop_geodb {

class TGdbLock {
 public:
  enum class TMode : uint8_t { Shared, Exclusive };
  enum class TResult : uint8_t {
    Locked,      // held from now until Release
    Busy,        // still held by another when the wait ended
    NoDatabase,  // shared: there is no record file to lock
  };

  TGdbLock() = default;
  ~TGdbLock() { Release(); }
  TGdbLock(const TGdbLock&) = delete;
  TGdbLock& operator=(const TGdbLock&) = delete;

  // Takes the lock of the database named by dbName (any of its files or the
  // base; the extension is ignored), trying again and again for up to
  // waitSeconds (0 or less, or NaN: one try). An exclusive lock creates a
  // missing record file, empty, so that it covers the creation of the
  // database. A shared lock locks the committed record file of an
  // unfinished GarbageCollection when the record file itself is missing,
  // and returns NoDatabase when neither exists. Raises
  // Zop_platform::EInOutError when the record file cannot be opened or
  // created.
  TResult Acquire(const std::string& dbName, TMode mode, double waitSeconds);
  void Release();
  bool Held() const { return FFd >= 0; }

  // Renames `source` over the record file this lock holds, the lock going
  // along with the content: the lock of `source` is taken (exclusive, for up
  // to waitSeconds) before the rename, the old file's after it. False, and
  // nothing renamed, when `source` stays locked by another; EInOutError when
  // the rename fails.
  bool ReplaceLockedFile(const std::string& source, double waitSeconds);

 private:
  int FFd = -1;
  std::string FFileName;  // the name the locked file bore when locked
};

// The failure text when a lock stays busy: the database named by its base,
// by whom it is held as far as the mode tells (a shared lock waits only for
// a writer), and how long was waited, for example
//   the database "alps" is open for writing elsewhere (waited 10 s for it
//   to be closed)
std::string LockBusyText(const std::string& dbName, TGdbLock::TMode mode, double waitSeconds);

}  // namespace Zop_geodb
