/*
 * Turns record counts and positions into byte counts for a TFileHandle, and byte positions and
 * sizes back into records by integer division, so a partial trailing record never counts. Reset or
 * Rewrite must open the handle before any read, write or seek. Every byte count passes through
 * Bytes first, so a bad count fails before any I/O.
 */
#include "platform/io/binaryfile.h"

#include <cstdio>

#include "platform/io/errors.h"

namespace Zop_platform {
namespace {

// count records in bytes; a count whose byte size overflows is refused.
int64_t Bytes(int64_t count, int32_t recordSize, const char* action, const std::string& fileName) {
  int64_t bytes = 0;
  // A negative count, or one like 2^62 records of 8 bytes whose byte size exceeds int64, raises
  // ErrInvalidArgument instead of wrapping.
  if (count < 0 || __builtin_mul_overflow(count, int64_t{recordSize}, &bytes))
    throw EInOutError(action, fileName, EInOutError::ErrInvalidArgument);
  return bytes;
}

}  // namespace

TBinaryFile::TBinaryFile(int32_t recordSize) : FRecordSize(recordSize) {
  // A size of at least 1 keeps the divisions in BlockRead, FilePos and FileSize from dividing by
  // zero.
  if (recordSize < 1) throw EInOutError("Invalid record size for", "binary file", EInOutError::ErrInvalidArgument);
}

void TBinaryFile::Reset(const std::string& fileName, TFileMode mode) { FFile.Open(fileName, mode); }

void TBinaryFile::Rewrite(const std::string& fileName) { FFile.Open(fileName, fmCreate); }

void TBinaryFile::BlockRead(void* buffer, int64_t count) {
  int64_t done = 0;
  BlockRead(buffer, count, done);
  // Reading ends at the end of the file, so fewer whole records than asked means the data ran out.
  if (done != count) throw EInOutError("Cannot read file", FFile.FileName(), EInOutError::ErrReadBeyondEnd);
}

void TBinaryFile::BlockRead(void* buffer, int64_t count, int64_t& done) {
  done = 0;
  const int64_t bytes = FFile.Read(buffer, Bytes(count, FRecordSize, "Cannot read file", FFile.FileName()));
  // With 120-byte records and 250 bytes read, done is 2 and 10 bytes belong to a third record.
  done = bytes / FRecordSize;
  // A trailing partial record is not delivered: step back to its start.
  if (bytes % FRecordSize != 0) FFile.Seek(-(bytes % FRecordSize), SEEK_CUR);
}

void TBinaryFile::BlockWrite(const void* buffer, int64_t count) {
  FFile.Write(buffer, Bytes(count, FRecordSize, "Cannot write file", FFile.FileName()));
}

void TBinaryFile::Seek(int64_t record) {
  FFile.Seek(Bytes(record, FRecordSize, "Cannot seek in file", FFile.FileName()), SEEK_SET);
}

int64_t TBinaryFile::FilePos() const { return FFile.Position() / FRecordSize; }

int64_t TBinaryFile::FileSize() const { return FFile.Size() / FRecordSize; }

int64_t TBinaryFile::FileSizeBytes() const { return FFile.Size(); }

void TBinaryFile::Truncate() { FFile.Truncate(FFile.Position()); }

}  // namespace Zop_platform
