// Binary files addressed in records of a fixed size: the record file and the
// index files of a database (records of 120 and 8 bytes) and its data file
// (records of one byte). Positions, sizes and counts are in records; a
// trailing partial record is not counted. Every failure raises EInOutError.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/io/filehandle.h"

namespace Zop_platform {

class TBinaryFile {
 public:
  explicit TBinaryFile(int32_t recordSize = 1);
  ~TBinaryFile() = default;  // closes quietly; call Close() to see close errors

  int32_t RecordSize() const { return FRecordSize; }

  // Opens an existing file (read-write by default), positioned at record 0.
  void Reset(const std::string& fileName, TFileMode mode = fmOpenReadWrite);
  // Creates the file, or empties an existing one; read-write.
  void Rewrite(const std::string& fileName);
  // Opens the file read-write, creating it empty when it does not exist.
  void ResetOrCreate(const std::string& fileName) { Reset(fileName, fmOpenOrCreate); }
  void Close() { FFile.Close(); }
  bool IsOpen() const { return FFile.IsOpen(); }
  const std::string& FileName() const { return FFile.FileName(); }

  // Reads `count` records at the position; a short read raises
  // (EInOutError::ErrReadBeyondEnd).
  void BlockRead(void* buffer, int64_t count);
  // Reads up to `count` records; `done` receives the number of whole records
  // read. The position moves by `done` records.
  void BlockRead(void* buffer, int64_t count, int64_t& done);
  void BlockWrite(const void* buffer, int64_t count);

  // Moves to record `record` (0-based); beyond the end is allowed, a write
  // there extends the file with zero bytes.
  void Seek(int64_t record);
  int64_t FilePos() const;
  int64_t FileSize() const;    // whole records
  int64_t FileSizeBytes() const;
  bool Eof() const { return FilePos() >= FileSize(); }
  // Cuts the file at the position.
  void Truncate();

 private:
  TFileHandle FFile;
  int32_t FRecordSize;
};

// A file of records of type T (a trivially copyable record with a fixed
// layout), stored as their bytes.
template <class T>
class TTypedFile : public TBinaryFile {
  static_assert(std::is_trivially_copyable_v<T>, "records are stored as their bytes");

 public:
  TTypedFile() : TBinaryFile(static_cast<int32_t>(sizeof(T))) {}

  void Read(T& record) { BlockRead(&record, 1); }
  void Write(const T& record) { BlockWrite(&record, 1); }

  // All whole records from the start; the position ends after them.
  std::vector<T> ReadAll() {
    Seek(0);
    std::vector<T> records(static_cast<size_t>(FileSize()));
    if (!records.empty()) BlockRead(records.data(), static_cast<int64_t>(records.size()));
    return records;
  }
  // Writes `records` at the position.
  void WriteAll(const std::vector<T>& records) {
    if (!records.empty()) BlockWrite(records.data(), static_cast<int64_t>(records.size()));
  }
};

}  // namespace Zop_platform
