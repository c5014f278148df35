// How the database's own files are named, read and written: shared by the
// component, the maintenance operations and the consistency check.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "geodb/records.h"
#include "platform/io/filehandle.h"

namespace Zop_geodb {

// The seven file names of the database named by `dbName` (any path; its
// extension is ignored).
struct TGdbFileNames {
  std::string Base;
  std::string GDS;                 // record file
  std::string GDD;                 // data file
  std::array<std::string, 5> IX;   // index files 0..4

  static TGdbFileNames For(const std::string& dbName);
  // Files of an unfinished GarbageCollection beside the database.
  std::string NewGDS() const { return GDS + ".new"; }
  std::string NewGDD() const { return GDD + ".new"; }
  std::string TmpGDS() const { return GDS + ".tmp"; }
  std::string TmpGDD() const { return GDD + ".tmp"; }
};

// The record or data file of an open database while the item operations
// write it. Every write goes to the disk cache before it returns, as one
// positional system call (no seeking); the size is asked of the system once,
// when the file is opened, and followed from then on through this object's
// own writes. So an item costs one call per write and nothing more. The
// component drops these files before anything else of its own changes their
// size (RecalcIndexes, GarbageCollection, opening), so the known size stays
// true; a foreign process changing them in between is not detected, as with
// every other file of the database.
class TGdbWriteFile {
 public:
  TGdbWriteFile() = default;
  ~TGdbWriteFile() { Close(); }
  TGdbWriteFile(const TGdbWriteFile&) = delete;
  TGdbWriteFile& operator=(const TGdbWriteFile&) = delete;

  // Opens an existing file for reading and writing; raises EInOutError.
  void Open(const std::string& fileName);
  void Close();  // quietly
  bool IsOpen() const { return FFd >= 0; }
  const std::string& FileName() const { return FFileName; }
  int64_t Size() const { return FSize; }
  // Writes all `count` bytes at `offset` or raises EInOutError.
  void WriteAt(int64_t offset, const void* buffer, int64_t count);
  // Appends all `count` bytes; returns the offset they were written at.
  int64_t Append(const void* buffer, int64_t count);
  void Truncate(int64_t size);

 private:
  int FFd = -1;
  int64_t FSize = 0;
  std::string FFileName;
};

// The record and data file of an open database while an operation (or,
// under LazyWrite, a batch of operations) uses them.
struct TGdbKeptFiles {
  TGdbWriteFile Records;
  TGdbWriteFile Data;
};

// Exactly `count` bytes at `offset`, or EInOutError.
void ReadAt(Zop_platform::TFileHandle& file, int64_t offset, void* buffer, int64_t count);
void WriteAt(Zop_platform::TFileHandle& file, int64_t offset, const void* buffer, int64_t count);

// The number of whole records of a record file; EInOutError (file too
// large) when an entry number cannot count them.
int32_t WholeRecordCount(Zop_platform::TFileHandle& file);
// The raw bytes of a whole file.
std::vector<uint8_t> ReadWholeFile(Zop_platform::TFileHandle& file);
// Creates (or empties) the file and writes the bytes.
void WriteWholeFile(const std::string& fileName, const void* bytes, size_t size);

// A record as stored: name bytes beyond its length blank, padding zero,
// Closed 0 or 1.
void NormalizeRecord(TgdbData& rec);

// Whether the block of `rec` lies inside a data file of `dataFileSize`
// bytes, behind the system data; true for kinds without a block. A record
// of unknown kind has no block.
bool BlockFits(const TgdbData& rec, int64_t dataFileSize);
// The byte length of the block of `rec` (0 for kinds without a block).
int64_t BlockLength(const TgdbData& rec);
bool HasBlock(const TgdbData& rec);

// Collects findings, one line each; beyond a few of one kind only their
// number is added (at destruction), so a badly damaged file gives a
// readable report.
class TFindingList {
 public:
  static constexpr int MaxListed = 20;
  explicit TFindingList(std::vector<std::string>& out) : FOut(out) {}
  ~TFindingList();
  TFindingList(const TFindingList&) = delete;
  TFindingList& operator=(const TFindingList&) = delete;
  // `kind` groups the findings that are counted together.
  void Add(const std::string& kind, std::string line);

 private:
  std::vector<std::string>& FOut;
  std::unordered_map<std::string, int> FCounts;
};

// The rules of single records: known kind, a block inside a data file of
// `dataFileSize` bytes, no block for towns and undefined items, distinct
// ItemIds no greater than `highestId`.
void CheckRecordRules(std::span<const TgdbData> records, int64_t dataFileSize, int32_t highestId,
                      TFindingList& findings);

// Round(x), halves to even.
inline int32_t RoundHalfEven(double x) { return static_cast<int32_t>(std::nearbyint(x)); }

}  // namespace Zop_geodb
