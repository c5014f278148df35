#include "platform/io/binaryfile.h"

#include <cstdio>

#include "platform/io/errors.h"

namespace Zop_platform {

TBinaryFile::TBinaryFile(int32_t recordSize) : FRecordSize(recordSize) {
  if (recordSize < 1) throw EInOutError("Invalid record size for", "binary file", EInOutError::ErrInvalidArgument);
}

void TBinaryFile::Reset(const std::string& fileName, TFileMode mode) { FFile.Open(fileName, mode); }

void TBinaryFile::Rewrite(const std::string& fileName) { FFile.Open(fileName, fmCreate); }

void TBinaryFile::BlockRead(void* buffer, int64_t count) {
  int64_t done = 0;
  BlockRead(buffer, count, done);
  if (done != count) throw EInOutError("Cannot read file", FFile.FileName(), EInOutError::ErrReadBeyondEnd);
}

void TBinaryFile::BlockRead(void* buffer, int64_t count, int64_t& done) {
  done = 0;
  if (count < 0) throw EInOutError("Cannot read file", FFile.FileName(), EInOutError::ErrInvalidArgument);
  const int64_t bytes = FFile.Read(buffer, count * FRecordSize);
  done = bytes / FRecordSize;
  // A trailing partial record is not delivered: step back to its start.
  if (bytes % FRecordSize != 0) FFile.Seek(-(bytes % FRecordSize), SEEK_CUR);
}

void TBinaryFile::BlockWrite(const void* buffer, int64_t count) {
  if (count < 0) throw EInOutError("Cannot write file", FFile.FileName(), EInOutError::ErrInvalidArgument);
  FFile.Write(buffer, count * FRecordSize);
}

void TBinaryFile::Seek(int64_t record) {
  if (record < 0) throw EInOutError("Cannot seek in file", FFile.FileName(), EInOutError::ErrInvalidArgument);
  FFile.Seek(record * FRecordSize, SEEK_SET);
}

int64_t TBinaryFile::FilePos() const { return FFile.Position() / FRecordSize; }

int64_t TBinaryFile::FileSize() const { return FFile.Size() / FRecordSize; }

int64_t TBinaryFile::FileSizeBytes() const { return FFile.Size(); }

void TBinaryFile::Truncate() { FFile.Truncate(FFile.Position()); }

}  // namespace Zop_platform
