/*
 * Derives the file names of a database, reads and writes whole files and positioned ranges, and
 * keeps a descriptor for positional writes that tracks its own idea of the file size for appends.
 * It also normalises records before they are written and judges whether a record's block lies
 * inside the data file, and collects findings with a cap per kind.
 */
#include "geodb/storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
  // One base name gives all seven files: the record file, the data file and index files 0 to 4.
  names.Base = Zop_filesys::StripExtension(dbName);
  names.GDS = names.Base + ".zopgds";
  names.GDD = names.Base + ".zopgdd";
  for (int n = 0; n < 5; ++n) names.IX[static_cast<size_t>(n)] = names.Base + ".zopgi" + std::to_string(n);
  return names;
}

void ReadAt(TFileHandle& file, int64_t offset, void* buffer, int64_t count) {
  file.Seek(offset, SEEK_SET);
  // A short read raises read-beyond-end, so callers either get every byte asked for or an
  // exception.
  if (file.Read(buffer, count) != count)
    throw EInOutError("Cannot read file", file.FileName(), EInOutError::ErrReadBeyondEnd);
}

void TGdbWriteFile::Open(const std::string& fileName) {
  Close();
  int fd;
  do {
    fd = ::open(fileName.c_str(), O_RDWR | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) Zop_platform::RaiseLastOSError("Cannot open file", fileName);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    throw EInOutError("Cannot get size of file", fileName, error);
  }
  FFd = fd;
  // FSize is the append position: WriteAt only raises it and Truncate sets it, so growth of the
  // file through another descriptor is not seen.
  FSize = st.st_size;
  FFileName = fileName;
}

void TGdbWriteFile::Close() {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  FSize = 0;
}

void TGdbWriteFile::WriteAt(int64_t offset, const void* buffer, int64_t count) {
  if (FFd < 0) throw EInOutError("Cannot write file", FFileName, EInOutError::ErrNotOpen);
  if (count < 0 || offset < 0) throw EInOutError("Cannot write file", FFileName, EInOutError::ErrInvalidArgument);
  const auto* p = static_cast<const char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    // pwrite may write less than asked; the loop continues from where it stopped, and an
    // interrupted call is retried.
    const ssize_t n = ::pwrite(FFd, p + done, static_cast<size_t>(count - done), static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Zop_platform::RaiseLastOSError("Cannot write file", FFileName);
    }
    // A write of zero bytes would loop for ever, so it counts as an I/O error.
    if (n == 0) throw EInOutError("Cannot write file", FFileName, EIO);
    done += n;
    FSize = std::max(FSize, offset + done);  // what reached the file counts, also when a later part fails
  }
}

int64_t TGdbWriteFile::Append(const void* buffer, int64_t count) {
  // Returns where the bytes begin: with FSize 240 a 120-byte record lands at 240, 240 is returned
  // and FSize becomes 360.
  const int64_t offset = FSize;
  WriteAt(offset, buffer, count);
  return offset;
}

void TGdbWriteFile::Truncate(int64_t size) {
  if (FFd < 0) throw EInOutError("Cannot truncate file", FFileName, EInOutError::ErrNotOpen);
  int rc;
  do {
    rc = ::ftruncate(FFd, static_cast<off_t>(size));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) Zop_platform::RaiseLastOSError("Cannot truncate file", FFileName);
  FSize = size;
}

void WriteAt(TFileHandle& file, int64_t offset, const void* buffer, int64_t count) {
  file.Seek(offset, SEEK_SET);
  file.Write(buffer, count);
}

std::vector<uint8_t> ReadWholeFile(TFileHandle& file) {
  const int64_t size = file.Size();
  // An empty file gives an empty vector without a read.
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (size > 0) ReadAt(file, 0, bytes.data(), size);
  return bytes;
}

int32_t WholeRecordCount(TFileHandle& file) {
  const int64_t count = file.Size() / GDB_RECORDSIZE;
  // Counts of INT32_MAX and more are refused so the count fits the int32_t record numbers.
  if (count >= INT32_MAX) throw EInOutError("Cannot read file", file.FileName(), EFBIG);
  return static_cast<int32_t>(count);
}

void WriteWholeFile(const std::string& fileName, const void* bytes, size_t size) {
  TFileHandle file(fileName, Zop_platform::fmCreate);
  if (size > 0) file.Write(bytes, static_cast<int64_t>(size));
  file.Close();
}

void NormalizeRecord(TgdbData& rec) {
  // The length byte is rewritten from Len() and unused name bytes and all padding get fixed
  // values, so two equal records are equal byte for byte, as the memcmp in LastRecordRepeated
  // needs.
  const int len = rec.Name.Len();
  rec.Name.Length = static_cast<uint8_t>(len);
  std::memset(rec.Name.Chars + len, ' ', sizeof(rec.Name.Chars) - static_cast<size_t>(len));
  std::memset(rec.Padding69, 0, sizeof(rec.Padding69));
  std::memset(rec.Padding109, 0, sizeof(rec.Padding109));
  std::memset(rec.Padding117, 0, sizeof(rec.Padding117));
}

bool HasBlock(const TgdbData& rec) {
  // A BLOB always has a block; a polygon kind has one only when its offset is not negative, as -1
  // means none.
  return rec.ItemKind == gitBLOB || (IsPolygonKind(rec.ItemKind) && rec.BlobOffset >= 0);
}

int64_t BlockLength(const TgdbData& rec) {
  if (rec.ItemKind == gitBLOB) return int64_t{GDB_METAINFOSIZE} + rec.Size;
  if (IsPolygonKind(rec.ItemKind)) return int64_t{GDB_POINTSIZE} * rec.NumPoints;
  return 0;
}

bool BlockFits(const TgdbData& rec, int64_t dataFileSize) {
  if (rec.ItemKind != gitBLOB && !IsPolygonKind(rec.ItemKind)) return true;
  // NumPoints shares its bytes with Size, so a negative BLOB size fails here too; an offset below
  // 260 would lie in the system data. A polygon at 260 with 10 points needs a file of at least 340
  // bytes.
  if (rec.BlobOffset < GDB_SYSTEMDATASIZE || rec.NumPoints < 0) return false;
  return int64_t{rec.BlobOffset} + BlockLength(rec) <= dataFileSize;
}

void TFindingList::Add(const std::string& kind, std::string line) {
  // Every finding is counted under its kind, but only the first MaxListed of each kind are listed.
  if (++FCounts[kind] <= MaxListed) FOut.push_back(std::move(line));
}

TFindingList::~TFindingList() {
  // Each kind with more findings than were listed gets one line with the number left out.
  for (const auto& [kind, count] : FCounts)
    if (count > MaxListed) FOut.push_back("... and " + std::to_string(count - MaxListed) + " more: " + kind);
}

}  // namespace Zop_geodb
