/*
 * Implements the stream classes. TStream builds the exact-count ReadBuffer and WriteBuffer and the
 * chunked CopyFrom on the virtual Read, Write, Seek and Size of each subclass. TMemoryStream keeps
 * a size, a capacity and a position over one heap block, which Reserve replaces whenever a write
 * or SetSize needs more room. TFileStream passes its calls on to its TFileHandle. Failures raise
 * EReadError, EWriteError or EInOutError, each carrying the stream's Name().
 */
#include "platform/io/streams.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/io/errors.h"

namespace Zop_platform {
namespace {

constexpr int64_t kCopyBufferSize = 64 * 1024;
// Far beyond any real memory; keeps the size arithmetic free of overflow.
constexpr int64_t kMaxMemorySize = int64_t{1} << 48;

}  // namespace

// ---- TStream ---------------------------------------------------------------

void TStream::ReadBuffer(void* buffer, int64_t count) {
  if (count < 0) throw EReadError("Cannot read", Name(), EInOutError::ErrInvalidArgument);
  // A count of 0 never calls Read. A short read, which Read gives only at the end, becomes
  // ErrReadBeyondEnd.
  if (count > 0 && Read(buffer, count) != count)
    throw EReadError("Cannot read", Name(), EInOutError::ErrReadBeyondEnd);
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count < 0) throw EWriteError("Cannot write", Name(), EInOutError::ErrInvalidArgument);
  if (count > 0 && Write(buffer, count) != count) throw EWriteError("Cannot write", Name(), EIO);
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count < 0) throw EReadError("Cannot copy from", source.Name(), EInOutError::ErrInvalidArgument);
  // Count 0 means the whole source: the source is rewound and its size is taken, so an empty
  // source copies nothing and returns 0.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  // The buffer is never larger than the copy. Copying 150000 bytes runs in chunks of 65536, 65536
  // and 18928; copying 100 bytes allocates only 100.
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min(count, kCopyBufferSize)));
  int64_t done = 0;
  while (done < count) {
    const int64_t n = std::min<int64_t>(count - done, static_cast<int64_t>(buffer.size()));
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    done += n;
  }
  return done;
}

// ---- TMemoryStream -----------------------------------------------------------

std::unique_ptr<uint8_t[]> TMemoryStream::Reserve(int64_t capacity) {
  if (capacity <= FCapacity) return nullptr;
  if (capacity > kMaxMemorySize) throw EWriteError("Cannot grow", Name(), ENOMEM);
  // Grow by half again at least, in 8 KiB steps: amortised constant cost
  // for a stream written in small pieces.
  int64_t target = std::min(std::max(capacity, FCapacity + FCapacity / 2), kMaxMemorySize);
  // Rounds up to a multiple of 8192. Growing a capacity of 10000 to hold 10001 bytes asks for
  // max(10001, 15000) = 15000 and gets 16384.
  target = (target + 8191) & ~int64_t{8191};
  // The nothrow form turns a failed allocation into the same EWriteError as an oversized request,
  // instead of std::bad_alloc.
  std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[static_cast<size_t>(target)]);
  if (!grown) throw EWriteError("Cannot grow", Name(), ENOMEM);
  if (FSize > 0) std::memcpy(grown.get(), FMemory.get(), static_cast<size_t>(FSize));
  std::swap(FMemory, grown);
  FCapacity = target;
  return grown;  // the old block
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || FPosition >= FSize) return 0;
  const int64_t n = std::min(count, FSize - FPosition);
  std::memmove(buffer, FMemory.get() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  // Checked before the addition, so FPosition + count cannot overflow int64.
  if (count > kMaxMemorySize || FPosition > kMaxMemorySize - count) throw EWriteError("Cannot grow", Name(), ENOMEM);
  const int64_t end = FPosition + count;
  // `buffer` may point into this stream's own memory (copying within the
  // stream, overlapping ranges included): the old block lives until the
  // copy is done, and the copy is a move.
  std::unique_ptr<uint8_t[]> old;
  if (end > FSize) {
    // Holding the returned block in `old` keeps `buffer` readable when it points into the stream's
    // own memory.
    old = Reserve(end);
    // A gap left by seeking beyond the end reads as zero bytes.
    if (FPosition > FSize) std::memset(FMemory.get() + FSize, 0, static_cast<size_t>(FPosition - FSize));
    FSize = end;
  }
  std::memmove(FMemory.get() + FPosition, buffer, static_cast<size_t>(count));
  FPosition = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = 0;
  if (origin == soCurrent) base = FPosition;
  if (origin == soEnd) base = FSize;
  int64_t target = 0;
  // This GCC/Clang builtin rejects both an int64 overflow and a negative result. A target beyond
  // FSize is kept; only a later Write or SetSize fills the gap.
  if (__builtin_add_overflow(base, offset, &target) || target < 0)
    throw EInOutError("Cannot seek in", Name(), EInOutError::ErrInvalidArgument);
  FPosition = target;
  return FPosition;
}

void TMemoryStream::SetSize(int64_t newSize) {
  if (newSize < 0) throw EInOutError("Cannot resize", Name(), EInOutError::ErrInvalidArgument);
  if (newSize > FSize) {
    // The replaced block is released at once. The bytes between the old and the new size are then
    // zeroed.
    Reserve(newSize);
    std::memset(FMemory.get() + FSize, 0, static_cast<size_t>(newSize - FSize));
  }
  // Shrinking keeps the block and its capacity; only Clear frees memory.
  FSize = newSize;
  if (FPosition > FSize) FPosition = FSize;
}

void TMemoryStream::Clear() {
  FMemory.reset();
  FSize = FCapacity = FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& stream) {
  // Loading from itself would resize and read into the very block it reads from, so it only
  // rewinds.
  if (&stream == this) {  // already its own content
    FPosition = 0;
    return;
  }
  stream.SetPosition(0);
  const int64_t size = stream.Size();
  SetSize(size);
  FPosition = 0;
  if (size > 0) stream.ReadBuffer(FMemory.get(), size);
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead);
  LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& stream) const {
  if (FSize > 0) stream.WriteBuffer(FMemory.get(), FSize);
}

void TMemoryStream::SaveToFile(const std::string& fileName) const {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
  // Closed explicitly, so a failing close raises here instead of being lost in the destructor.
  file.Close();
}

// ---- TFileStream -------------------------------------------------------------

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : FFile(fileName, mode) {}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  return count <= 0 ? 0 : FFile.Read(buffer, count);
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  FFile.Write(buffer, count);
  return count;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  return FFile.Seek(offset, whence);
}

int64_t TFileStream::Size() const { return FFile.Size(); }

void TFileStream::SetSize(int64_t newSize) {
  FFile.Truncate(newSize);
  // Keeps the TStream rule that a position beyond the new end moves to the end.
  if (FFile.Position() > newSize) FFile.Seek(newSize, SEEK_SET);
}

}  // namespace Zop_platform
