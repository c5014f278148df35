// The five sorted indexes of a database, held in memory.
//
// Index 0 orders the records by ItemId, indexes 1 to 4 by LatLow, LatHigh,
// LongLow and LongHigh. Each entry names its record by the zero-based
// record number. A new entry goes before the first larger key; among equal
// keys it goes before the equal entry the bisection meets first.
//
// Entries may also be appended out of order (a batch of additions under
// LazyWrite); they are merged into place before the index is next read or
// written, so a batch of n additions costs O(n log n) instead of the O(n^2)
// of moving entries on every insertion. Ties may then fall in another order
// than one-by-one insertion gives, which the file format allows.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "geodb/records.h"

namespace Zop_geodb {

// Keys as compared: coordinates widened to double, ItemIds as signed integers.
inline double IxKey(const TIxLLRec& entry) { return entry.LLValue; }
inline int32_t IxKey(const TIxItemIDRec& entry) { return entry.ItemID; }

// The bisection of insertion and of the closest-position search over the
// first m entries: the zero-based position of the equal entry it meets, or
// else the number of entries whose key is less than `key`. A NaN key or
// entry never crashes it; the position is then merely some position.
template <class Entry, class Key>
int32_t BisectIndex(const Entry* entries, int32_t m, Key key) {
  int32_t lo = 0;
  int32_t hi = m - 1;
  int32_t pos = 0;
  if (hi < 0) return 0;
  bool found = false;
  while (lo <= hi && !found) {
    pos = lo + (hi - lo) / 2;
    const auto k = IxKey(entries[pos]);
    if (key > k)
      lo = pos + 1;
    else if (k == key)
      found = true;
    else
      hi = pos - 1;
  }
  if (key > IxKey(entries[pos])) ++pos;
  return pos;
}

// Sorted insertion: the caller has lengthened the index by one element; the
// first size-1 entries are in order and the new entry takes its place among
// them (the entries behind it move one place up).
void SortIxInto(TIxLLRecArray& Ix, const TIxLLRec& NewEntry);
void SortIxItemIDInto(TIxItemIDRecArray& Ix, const TIxItemIDRec& NewEntry);

// The key of record `rec` in coordinate index n (1..4).
inline float CoordKeyOfRecord(int n, const TgdbData& rec) {
  switch (n) {
    case 1: return rec.LatLow;
    case 2: return rec.LatHigh;
    case 3: return rec.LongLow;
    default: return rec.LongHigh;
  }
}

// The index files' extensions, by index number.
inline constexpr const char* GDB_INDEXEXT[5] = {".zopgi0", ".zopgi1", ".zopgi2", ".zopgi3",
                                                 ".zopgi4"};

class TGdbIndexSet {
 public:
  static constexpr int Count = 5;

  void Clear();
  // Every index anew from the records: ordered by key, equal keys by record
  // number.
  void Rebuild(std::span<const TgdbData> records);
  void Rebuild(int n, std::span<const TgdbData> records);

  // Adds the five entries of record `recno`. In order at once, or, when
  // `deferred`, appended and put in order before the next read.
  void Insert(int32_t recno, const TgdbData& rec, bool deferred);
  // Removes the entry naming record `recno` from each index (the first one
  // met from the lowest position).
  void Remove(int32_t recno);
  // The entry naming record `from` (the first one met) names `to` instead.
  void Renumber(int32_t from, int32_t to);

  // Entries of index 0 and of indexes 1..4, in order.
  const TIxItemIDRecArray& ItemIDs() const;
  const TIxLLRecArray& Coords(int n) const;
  int32_t Length(int n) const;

  // The bytes of index file n: its entries in order, 8 bytes each.
  const void* FileBytes(int n) const;
  size_t FileSize(int n) const;
  // Loads index n from the bytes of its file (a trailing partial entry is
  // ignored); entries are taken as they are and checked by Verify.
  void LoadFile(int n, const void* bytes, size_t size);

  // Whether index n agrees with the records: one entry per record, naming
  // it, with its key, in ascending order. On disagreement `why` says what
  // was found first.
  bool Verify(int n, std::span<const TgdbData> records, std::string& why) const;

 private:
  void Settle(int n) const;

  mutable TIxItemIDRecArray FIx0ItemId;
  mutable std::array<TIxLLRecArray, 4> FIxLL;  // indexes 1..4
  // Per index, how many leading entries are in order (the rest were
  // appended and wait for Settle).
  mutable std::array<size_t, Count> FOrdered{};
};

}  // namespace Zop_geodb
