/*
 * Maps the record file read-only and shared, reaching a reserve of records past its end, so
 * records written to the file later show through the same mapping; it is mapped anew only when the
 * count outgrows that reserve.
 */
#include "geodb/recordlist.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/io/errors.h"

namespace Zop_geodb {

namespace {

// Room for this many more records beyond the file, at least.
constexpr size_t kMinReserve = 65536;

}  // namespace

void TGdbRecordList::Map(const std::string& fileName, int32_t count) {
  Clear();
  FFileName = fileName;
  // A negative count is taken as 0; the reserve is the count plus at least 65536 more, so 1000
  // records reserve 66536 and 100000 records reserve 200000.
  const size_t n = static_cast<size_t>(std::max(count, 0));
  MapReserve(n + std::max(n, kMinReserve));
  FCount = static_cast<int32_t>(n);
}

void TGdbRecordList::MapReserve(size_t records) {
  int fd;
  do {
    fd = ::open(FFileName.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) Zop_platform::RaiseLastOSError("Cannot open file", FFileName);
  const size_t bytes = records * sizeof(TgdbData);
  // The length may reach past the end of the file; only the first FCount records are ever read.
  void* base = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0);
  const int error = errno;
  ::close(fd);
  if (base == MAP_FAILED) throw Zop_platform::EInOutError("Cannot map file", FFileName, error);
  // The old mapping is removed only after the new one succeeded, so a failed remap leaves the old
  // view in place.
  if (FRecords) ::munmap(const_cast<TgdbData*>(FRecords), FMappedBytes);
  FRecords = static_cast<const TgdbData*>(base);
  FMappedBytes = bytes;
  FReserve = records;
}

void TGdbRecordList::Clear() {
  if (FRecords) ::munmap(const_cast<TgdbData*>(FRecords), FMappedBytes);
  FRecords = nullptr;
  FMappedBytes = 0;
  FReserve = 0;
  FCount = 0;
}

TgdbData TGdbRecordList::Get(size_t i) const {
  unsigned char bytes[sizeof(TgdbData)];
  // Copied through bytes so that a Closed byte holding any value, say 7, is never read as a bool;
  // it becomes 1.
  std::memcpy(bytes, &FRecords[i], sizeof bytes);
  unsigned char& closed = bytes[offsetof(TgdbData, Closed)];
  closed = closed != 0 ? 1 : 0;
  TgdbData rec;
  std::memcpy(&rec, bytes, sizeof rec);
  return rec;
}

void TGdbRecordList::Appended() {
  const size_t n = static_cast<size_t>(FCount) + 1;
  // Past the reserve the mapping doubles: the 66537th record of a 1000-record mapping remaps for
  // 133074.
  if (n > FReserve) MapReserve(2 * n);
  FCount = static_cast<int32_t>(n);
}

void TGdbRecordList::Release() const {
  // On a shared file mapping this drops the pages from the process; a later access reads them from
  // the file again.
  if (FRecords) ::madvise(const_cast<TgdbData*>(FRecords), FMappedBytes, MADV_DONTNEED);
}

}  // namespace Zop_geodb
