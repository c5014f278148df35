// Streams: a sequence of bytes with a position. TMemoryStream holds its bytes
// in one growable block of memory (direct access through Memory()),
// TFileStream reads and writes a file. Positions and sizes are in bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/io/filehandle.h"

namespace Zop_platform {

enum TSeekOrigin : uint8_t { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;

  // Reads up to `count` bytes at the position and advances it; returns the
  // number read (fewer only at the end of the stream).
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Writes `count` bytes at the position and advances it; returns the
  // number written.
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Moves the position; returns the new one. A position before the start
  // raises EInOutError; one beyond the end is allowed (a write there fills
  // the gap with zero bytes).
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t Size() const = 0;
  // Cuts or extends (with zero bytes) the stream; a position beyond the new
  // end moves to the end.
  virtual void SetSize(int64_t newSize) = 0;

  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t position) { Seek(position, soBeginning); }

  // Exactly `count` bytes or EReadError / EWriteError.
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);

  // Copies `count` bytes from `source` at its position; count 0 copies the
  // whole of `source` from its start. Returns the number copied.
  int64_t CopyFrom(TStream& source, int64_t count);

 protected:
  // The name used in error messages ("memory stream" or the file name).
  virtual std::string Name() const = 0;
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  ~TMemoryStream() override = default;
  TMemoryStream(const TMemoryStream&) = delete;
  TMemoryStream& operator=(const TMemoryStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  // Grows the memory in large steps, so many small writes stay cheap.
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() const override { return FSize; }
  void SetSize(int64_t newSize) override;

  // The bytes 0 .. Size()-1; valid until the next change of size.
  uint8_t* Memory() { return FMemory.get(); }
  const uint8_t* Memory() const { return FMemory.get(); }

  // Empties the stream and frees its memory.
  void Clear();
  // The whole of `stream` (from its start) / of the file replaces the
  // content; the position is 0 afterwards.
  void LoadFromStream(TStream& stream);
  void LoadFromFile(const std::string& fileName);
  // Writes the whole content (whatever the position).
  void SaveToStream(TStream& stream) const;
  void SaveToFile(const std::string& fileName) const;

 protected:
  std::string Name() const override { return "memory stream"; }

 private:
  // Grows the memory to hold `capacity` bytes; returns the replaced block
  // (empty when none was replaced) for the caller to release.
  std::unique_ptr<uint8_t[]> Reserve(int64_t capacity);

  std::unique_ptr<uint8_t[]> FMemory;
  int64_t FSize = 0;
  int64_t FCapacity = 0;
  int64_t FPosition = 0;
};

class TFileStream : public TStream {
 public:
  // Raises EInOutError when the file cannot be opened or created.
  TFileStream(const std::string& fileName, TFileMode mode);
  ~TFileStream() override = default;  // closes the file

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() const override;
  void SetSize(int64_t newSize) override;

  const std::string& FileName() const { return FFile.FileName(); }
  // Closes now and reports a close failure (the destructor cannot).
  void Close() { FFile.Close(); }

 protected:
  std::string Name() const override { return FFile.FileName(); }

 private:
  TFileHandle FFile;
};

}  // namespace Zop_platform
