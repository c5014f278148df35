// TStrings: an ordered list of strings (UTF-8), 0-based, as the item lists
// of list controls hold them. The control that owns a list is told of every
// change so that it can keep its selection right.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Zop_platform {

enum TStringsChange : uint8_t { scInsert, scDelete, scClear, scReplace };

class TStrings {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Out-of-range indices raise std::out_of_range ("List index out of
  // bounds (i)").
  const std::string& Strings(int32_t Index) const;
  const std::string& operator[](int32_t Index) const { return Strings(Index); }
  void SetStrings(int32_t Index, const std::string& S);
  // Appends; returns the new item's index.
  int32_t Add(const std::string& S);
  // 0 <= Index <= Count.
  void Insert(int32_t Index, const std::string& S);
  void Delete(int32_t Index);
  void Clear();
  // The first item equal to S ignoring ASCII letter case, or -1.
  int32_t IndexOf(const std::string& S) const;
  const std::vector<std::string>& Items() const { return FItems; }

  // Told of each change: its kind and the index concerned (-1 for scClear).
  std::function<void(TStringsChange Change, int32_t Index)> OnChanged;

 private:
  void CheckIndex(int32_t Index, int32_t Limit) const;
  void Notify(TStringsChange Change, int32_t Index) {
    if (OnChanged) OnChanged(Change, Index);
  }
  std::vector<std::string> FItems;
};

}  // namespace Zop_platform
