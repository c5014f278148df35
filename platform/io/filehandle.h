// An open file of the operating system, the common ground of TFileStream and
// TBinaryFile: whole reads and writes (retried after interruptions), seek,
// size and truncate, each raising EInOutError with the file's name.
#pragma once

#include <cstdint>
#include <string>

namespace Zop_platform {

// How a file is opened.
enum TFileMode : uint8_t {
  fmOpenRead,       // an existing file, reading only
  fmOpenWrite,      // an existing file, writing only
  fmOpenReadWrite,  // an existing file, reading and writing
  fmCreate,         // created, or emptied when it exists; reading and writing
  fmOpenOrCreate,   // an existing file as it is, or a new empty one; reading and writing
};

class TFileHandle {
 public:
  TFileHandle() = default;
  TFileHandle(const std::string& fileName, TFileMode mode) { Open(fileName, mode); }
  ~TFileHandle();  // closes quietly; call Close() to see close errors
  TFileHandle(TFileHandle&& other) noexcept;
  TFileHandle& operator=(TFileHandle&& other) noexcept;
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;

  // Opens (closing a file held before). Raises EInOutError.
  void Open(const std::string& fileName, TFileMode mode);
  void Close();
  bool IsOpen() const { return FFd >= 0; }
  const std::string& FileName() const { return FFileName; }

  // Reads up to `count` bytes; fewer only at the end of the file.
  int64_t Read(void* buffer, int64_t count);
  // Writes all `count` bytes or raises.
  void Write(const void* buffer, int64_t count);
  // `whence` is SEEK_SET, SEEK_CUR or SEEK_END; returns the new position.
  int64_t Seek(int64_t offset, int whence);
  int64_t Position() const;
  int64_t Size() const;
  // Cuts or extends (with zero bytes) the file to `size` bytes; the
  // position is left where it was.
  void Truncate(int64_t size);

 private:
  void RequireOpen(const char* action) const;

  int FFd = -1;
  std::string FFileName;
};

}  // namespace Zop_platform
