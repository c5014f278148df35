/*
 * Keeps five in-memory indexes, each a vector of key and record-number pairs, one per record.
 * Entries added with deferral are appended behind a sorted prefix whose length FOrdered tracks per
 * index. Settle merges that tail into place, and every read that needs order (ItemIDs, Coords,
 * FileBytes, Verify) calls it first, which is why the vectors are mutable. Remove and Renumber
 * search linearly and keep the prefix count consistent. LoadFile takes file bytes as they are and
 * leaves their checking to Verify.
 */
#include "geodb/indexes.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Zop_geodb {

namespace {

// A strict weak order on keys: numeric, with NaN (only ever in a foreign
// file) after every number, so sorting never meets an inconsistent order.
bool KeyLess(double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); }
// ItemIds are plain integers, so the ordinary order is already strict.
bool KeyLess(int32_t a, int32_t b) { return a < b; }
// Treats NaN as equal to NaN, so a record whose key is NaN still matches the entry that copied it.
bool KeySame(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
bool KeySame(int32_t a, int32_t b) { return a == b; }
// The key as stored, still float, compared against the record's float key without widening.
float StoredKey(const TIxLLRec& e) { return e.LLValue; }
int32_t StoredKey(const TIxItemIDRec& e) { return e.ItemID; }

// Compares the widened keys, so NaN coordinates sort after every number.
template <class Entry>
bool EntryLess(const Entry& a, const Entry& b) {
  return KeyLess(IxKey(a), IxKey(b));
}

// `entry` is taken by value: it may be the free last slot itself.
template <class Entry, class Key>
void InsertSorted(std::vector<Entry>& ix, const Entry entry, Key key) {
  // m counts the entries already in order; the last slot holds the new entry.
  const int32_t m = static_cast<int32_t>(ix.size()) - 1;
  // Example: keys 1, 3, 5 with 4 appended give m = 3 and pos = 2.
  const int32_t pos = BisectIndex(ix.data(), m, key);
  // Shifts [pos, m) up one place over the last slot; in the example 5 moves to slot 3 and 4 is
  // then written into slot 2.
  std::move_backward(ix.begin() + pos, ix.begin() + m, ix.end());
  ix[static_cast<size_t>(pos)] = entry;
}

// Index 0 entries pair the record's ItemId with its zero-based record number.
TIxItemIDRec ItemIDEntry(int32_t recno, const TgdbData& rec) { return {rec.ItemId, recno}; }
TIxLLRec CoordEntry(int n, int32_t recno, const TgdbData& rec) {
  return {CoordKeyOfRecord(n, rec), recno};
}

template <class Entry>
void RemoveEntry(std::vector<Entry>& ix, size_t& ordered, int32_t recno) {
  // Linear search; only the first entry naming the record is removed.
  const auto it = std::find_if(ix.begin(), ix.end(), [recno](const Entry& e) { return e.index == recno; });
  if (it == ix.end()) return;
  // An entry inside the sorted prefix shortens that prefix by one; one in the appended tail leaves
  // it as it is.
  if (static_cast<size_t>(it - ix.begin()) < ordered) --ordered;
  ix.erase(it);
}

template <class Entry>
void RenumberEntry(std::vector<Entry>& ix, int32_t from, int32_t to) {
  // Only the first entry naming `from` changes; its key and place stay, because record numbers are
  // not keys.
  const auto it = std::find_if(ix.begin(), ix.end(), [from](const Entry& e) { return e.index == from; });
  if (it != ix.end()) it->index = to;
}

// Sorts the appended tail and merges it behind the ordered head; equal keys
// keep head before tail.
template <class Entry>
void SettleEntries(std::vector<Entry>& ix, size_t& ordered) {
  // Nothing is waiting, so the count is only pinned to the size.
  if (ordered >= ix.size()) {
    ordered = ix.size();
    return;
  }
  const auto mid = ix.begin() + static_cast<std::ptrdiff_t>(ordered);
  // The tail is sorted on its own, and inplace_merge, being stable, places head entries before
  // equal tail entries.
  std::stable_sort(mid, ix.end(), EntryLess<Entry>);
  std::inplace_merge(ix.begin(), mid, ix.end(), EntryLess<Entry>);
  ordered = ix.size();
}

template <class Entry, class KeyOf>
bool VerifyEntries(const std::vector<Entry>& ix, std::span<const TgdbData> records, KeyOf keyOf,
                   std::string& why) {
  // A count mismatch alone fails the check, so together with the duplicate test below, every
  // record is named exactly once.
  if (ix.size() != records.size()) {
    why = std::to_string(ix.size()) + " entries for " + std::to_string(records.size()) + " records";
    return false;
  }
  // The keys in a compact array first: the entries then look them up in
  // random order without touching the 120-byte records again.
  using Key = decltype(keyOf(std::declval<const TgdbData&>()));
  std::vector<Key> keys(records.size());
  for (size_t i = 0; i < records.size(); ++i) keys[i] = keyOf(records[i]);
  // Marks the records already claimed by an entry.
  std::vector<bool> named(records.size(), false);
  for (size_t p = 0; p < ix.size(); ++p) {
    const Entry& e = ix[p];
    // Rejects a negative record number or one past the last record before it is used as a
    // subscript.
    if (e.index < 0 || static_cast<size_t>(e.index) >= records.size()) {
      why = "entry " + std::to_string(p + 1) + " names record " + std::to_string(e.index) +
            ", which does not exist";
      return false;
    }
    if (named[static_cast<size_t>(e.index)]) {
      why = "record " + std::to_string(e.index) + " is named twice";
      return false;
    }
    named[static_cast<size_t>(e.index)] = true;
    // The entry's stored key must equal the record's current key, with NaN matching NaN.
    if (!KeySame(StoredKey(e), keys[static_cast<size_t>(e.index)])) {
      why = "entry " + std::to_string(p + 1) + " has a key that differs from its record";
      return false;
    }
    // Order is checked only against the entry just before, which suffices for ascending order;
    // equal keys pass.
    if (p > 0 && EntryLess(e, ix[p - 1])) {
      why = "entry " + std::to_string(p + 1) + " is out of order";
      return false;
    }
  }
  return true;
}

}  // namespace

// An empty index has no appended entry to place, so there is nothing to do.
void SortIxInto(TIxLLRecArray& Ix, const TIxLLRec& NewEntry) {
  if (Ix.empty()) return;
  // The key is widened to double here, as IxKey widens the stored keys the bisection compares
  // against.
  InsertSorted(Ix, NewEntry, static_cast<double>(NewEntry.LLValue));
}

void SortIxItemIDInto(TIxItemIDRecArray& Ix, const TIxItemIDRec& NewEntry) {
  if (Ix.empty()) return;
  InsertSorted(Ix, NewEntry, NewEntry.ItemID);
}

// The sorted-prefix counts go back to zero along with the entries.
void TGdbIndexSet::Clear() {
  FIx0ItemId.clear();
  for (auto& ix : FIxLL) ix.clear();
  FOrdered.fill(0);
}

void TGdbIndexSet::Rebuild(std::span<const TgdbData> records) {
  // Rebuilds index 0 and then coordinate indexes 1 to 4, in turn.
  for (int n = 0; n < Count; ++n) Rebuild(n, records);
}

void TGdbIndexSet::Rebuild(int n, std::span<const TgdbData> records) {
  const size_t count = records.size();
  if (n == 0) {
    // Entries are filled in record order with a prefix count of zero, so Settle sorts the whole
    // vector.
    FIx0ItemId.resize(count);
    for (size_t i = 0; i < count; ++i)
      FIx0ItemId[i] = ItemIDEntry(static_cast<int32_t>(i), records[i]);
    FOrdered[0] = 0;
  } else {
    auto& ix = FIxLL[static_cast<size_t>(n - 1)];
    ix.resize(count);
    for (size_t i = 0; i < count; ++i) ix[i] = CoordEntry(n, static_cast<int32_t>(i), records[i]);
    FOrdered[static_cast<size_t>(n)] = 0;
  }
  Settle(n);  // a stable sort keeps equal keys in record order
}

// Without deferral, each index is settled first, so that its first size-1 entries are in order as
// SortIxInto requires.
void TGdbIndexSet::Insert(int32_t recno, const TgdbData& rec, bool deferred) {
  for (int n = 0; n < Count; ++n) {
    if (!deferred) Settle(n);
    if (n == 0) {
      FIx0ItemId.push_back(ItemIDEntry(recno, rec));
      if (!deferred) SortIxItemIDInto(FIx0ItemId, FIx0ItemId.back());
    } else {
      auto& ix = FIxLL[static_cast<size_t>(n - 1)];
      ix.push_back(CoordEntry(n, recno, rec));
      if (!deferred) SortIxInto(ix, ix.back());
    }
    // After an in-place insertion the whole index is ordered; under deferral the count stays and
    // the new entry waits in the tail.
    if (!deferred) FOrdered[static_cast<size_t>(n)] = static_cast<size_t>(Length(n));
  }
}

void TGdbIndexSet::Remove(int32_t recno) {
  RemoveEntry(FIx0ItemId, FOrdered[0], recno);
  // Index n has its prefix count at FOrdered[n], while its vector is FIxLL[n - 1].
  for (size_t n = 1; n < Count; ++n) RemoveEntry(FIxLL[n - 1], FOrdered[n], recno);
}

// Called after Remove, so that the entry for the moved last record takes the freed number.
void TGdbIndexSet::Renumber(int32_t from, int32_t to) {
  RenumberEntry(FIx0ItemId, from, to);
  for (auto& ix : FIxLL) RenumberEntry(ix, from, to);
}

// Settles first, so the caller never sees pending entries out of order.
const TIxItemIDRecArray& TGdbIndexSet::ItemIDs() const {
  Settle(0);
  return FIx0ItemId;
}

const TIxLLRecArray& TGdbIndexSet::Coords(int n) const {
  Settle(n);
  return FIxLL[static_cast<size_t>(n - 1)];
}

// Does not settle: the count includes entries still waiting in the tail.
int32_t TGdbIndexSet::Length(int n) const {
  return static_cast<int32_t>(n == 0 ? FIx0ItemId.size() : FIxLL[static_cast<size_t>(n - 1)].size());
}

// Settles before exposing the raw array, so the written file is in order.
const void* TGdbIndexSet::FileBytes(int n) const {
  Settle(n);
  return n == 0 ? static_cast<const void*>(FIx0ItemId.data())
                : static_cast<const void*>(FIxLL[static_cast<size_t>(n - 1)].data());
}

size_t TGdbIndexSet::FileSize(int n) const {
  // The size does not depend on order, so no settling is needed.
  return static_cast<size_t>(Length(n)) * GDB_INDEXENTRYSIZE;
}

void TGdbIndexSet::LoadFile(int n, const void* bytes, size_t size) {
  // Integer division drops a trailing partial entry.
  const size_t count = size / GDB_INDEXENTRYSIZE;
  if (n == 0) {
    FIx0ItemId.resize(count);
    if (count) std::memcpy(FIx0ItemId.data(), bytes, count * GDB_INDEXENTRYSIZE);
  } else {
    auto& ix = FIxLL[static_cast<size_t>(n - 1)];
    ix.resize(count);
    if (count) std::memcpy(ix.data(), bytes, count * GDB_INDEXENTRYSIZE);
  }
  // Loaded entries count as ordered and are never re-sorted by Settle; disorder shows only in
  // Verify.
  FOrdered[static_cast<size_t>(n)] = count;  // as the file holds them; Verify tells
}

bool TGdbIndexSet::Verify(int n, std::span<const TgdbData> records, std::string& why) const {
  Settle(n);  // entries waiting to be merged are checked in their final place
  if (n == 0)
    return VerifyEntries(FIx0ItemId, records, [](const TgdbData& r) { return r.ItemId; }, why);
  return VerifyEntries(FIxLL[static_cast<size_t>(n - 1)], records,
                       [n](const TgdbData& r) { return CoordKeyOfRecord(n, r); }, why);
}

// Index 0 and coordinate index n keep their prefix counts at the same position n.
void TGdbIndexSet::Settle(int n) const {
  if (n == 0)
    SettleEntries(FIx0ItemId, FOrdered[0]);
  else
    SettleEntries(FIxLL[static_cast<size_t>(n - 1)], FOrdered[static_cast<size_t>(n)]);
}

}  // namespace Zop_geodb
