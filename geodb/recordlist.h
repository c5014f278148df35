// The records of an open database: its record file mapped into memory.
//
// The list does not copy the records: it maps the record file read-only
// and shared, so the records cost no memory of the process beyond the
// pages it touches, which the system keeps in its file cache and may take
// back. The component writes every record to the file first (positional
// writes on its own descriptor) and then tells the list; a shared mapping
// shows what was written at once. The mapping reaches past the end of the
// file by a reserve, so that a batch of additions seldom maps anew.
//
// A process that cuts the record file while it is mapped makes a read of
// the lost pages fail with SIGBUS; like any foreign change of the files
// while a database is open, that is not supported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "geodb/records.h"

namespace Zop_geodb {

class TGdbRecordList {
 public:
  TGdbRecordList() = default;
  ~TGdbRecordList() { Clear(); }
  TGdbRecordList(const TGdbRecordList&) = delete;
  TGdbRecordList& operator=(const TGdbRecordList&) = delete;

  // Maps the first `count` records of `fileName`, which holds at least
  // that many whole records. Raises EInOutError.
  void Map(const std::string& fileName, int32_t count);
  void Clear();

  int32_t Count() const { return FCount; }
  // Record i as stored (its Closed byte may hold any value in a foreign
  // file: read Closed through Get only).
  const TgdbData& operator[](size_t i) const { return FRecords[i]; }
  const TgdbData& Back() const { return FRecords[static_cast<size_t>(FCount) - 1]; }
  std::span<const TgdbData> All() const { return {FRecords, static_cast<size_t>(FCount)}; }
  // A copy of record i with Closed read as 0 (false) or not (true).
  TgdbData Get(size_t i) const;

  // The file has grown by one record, written at the end.
  void Appended();
  // The file has lost its last record, or the caller drops it from view.
  void DroppedLast() { --FCount; }
  // Gives the pages read so far back to the file cache (they are read
  // again when touched): after the opening has read every record once.
  void Release() const;

 private:
  void MapReserve(size_t records);

  std::string FFileName;
  const TgdbData* FRecords = nullptr;
  size_t FMappedBytes = 0;
  size_t FReserve = 0;  // records the mapping reaches
  int32_t FCount = 0;
};

}  // namespace Zop_geodb
