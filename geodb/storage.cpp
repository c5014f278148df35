#include "geodb/storage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/io/errors.h"
#include "platform/io/fileutil.h"
#include "support/filesys.h"

namespace Zop_geodb {

using Zop_platform::EInOutError;
using Zop_platform::TFileHandle;

TGdbFileNames TGdbFileNames::For(const std::string& dbName) {
  TGdbFileNames names;
  names.Base = Zop_filesys::StripExtension(dbName);
  names.GDS = names.Base + ".zopgds";
  names.GDD = names.Base + ".zopgdd";
  for (int n = 0; n < 5; ++n) names.IX[static_cast<size_t>(n)] = names.Base + ".zopgi" + std::to_string(n);
  return names;
}

void ReadAt(TFileHandle& file, int64_t offset, void* buffer, int64_t count) {
  file.Seek(offset, SEEK_SET);
  if (file.Read(buffer, count) != count)
    throw EInOutError("Cannot read file", file.FileName(), EInOutError::ErrReadBeyondEnd);
}

void WriteAt(TFileHandle& file, int64_t offset, const void* buffer, int64_t count) {
  file.Seek(offset, SEEK_SET);
  file.Write(buffer, count);
}

std::vector<uint8_t> ReadWholeFile(TFileHandle& file) {
  const int64_t size = file.Size();
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (size > 0) ReadAt(file, 0, bytes.data(), size);
  return bytes;
}

std::vector<TgdbData> ReadRecordFile(TFileHandle& file) {
  const int64_t count = file.Size() / GDB_RECORDSIZE;
  if (count >= INT32_MAX) throw EInOutError("Cannot read file", file.FileName(), EFBIG);
  std::vector<TgdbData> records(static_cast<size_t>(count));
  if (count == 0) return records;
  // Read as bytes; the Closed byte becomes a valid Boolean before the
  // records are used as such.
  auto* bytes = reinterpret_cast<unsigned char*>(records.data());
  ReadAt(file, 0, bytes, count * GDB_RECORDSIZE);
  for (int64_t i = 0; i < count; ++i) {
    unsigned char& closed = bytes[i * GDB_RECORDSIZE + offsetof(TgdbData, Closed)];
    closed = closed != 0 ? 1 : 0;
  }
  return records;
}

void WriteWholeFile(const std::string& fileName, const void* bytes, size_t size) {
  TFileHandle file(fileName, Zop_platform::fmCreate);
  if (size > 0) file.Write(bytes, static_cast<int64_t>(size));
  file.Close();
}

void NormalizeRecord(TgdbData& rec) {
  const int len = rec.Name.Len();
  rec.Name.Length = static_cast<uint8_t>(len);
  std::memset(rec.Name.Chars + len, ' ', sizeof(rec.Name.Chars) - static_cast<size_t>(len));
  std::memset(rec.Padding69, 0, sizeof(rec.Padding69));
  std::memset(rec.Padding109, 0, sizeof(rec.Padding109));
  std::memset(rec.Padding117, 0, sizeof(rec.Padding117));
}

bool HasBlock(const TgdbData& rec) {
  return rec.ItemKind == gitBLOB || (IsPolygonKind(rec.ItemKind) && rec.BlobOffset >= 0);
}

int64_t BlockLength(const TgdbData& rec) {
  if (rec.ItemKind == gitBLOB) return int64_t{GDB_METAINFOSIZE} + rec.Size;
  if (IsPolygonKind(rec.ItemKind)) return int64_t{GDB_POINTSIZE} * rec.NumPoints;
  return 0;
}

bool BlockFits(const TgdbData& rec, int64_t dataFileSize) {
  if (rec.ItemKind != gitBLOB && !IsPolygonKind(rec.ItemKind)) return true;
  if (rec.BlobOffset < GDB_SYSTEMDATASIZE || rec.NumPoints < 0) return false;
  return int64_t{rec.BlobOffset} + BlockLength(rec) <= dataFileSize;
}

void TFindingList::Add(const std::string& kind, std::string line) {
  if (++FCounts[kind] <= MaxListed) FOut.push_back(std::move(line));
}

TFindingList::~TFindingList() {
  for (const auto& [kind, count] : FCounts)
    if (count > MaxListed) FOut.push_back("... and " + std::to_string(count - MaxListed) + " more: " + kind);
}

}  // namespace Zop_geodb
