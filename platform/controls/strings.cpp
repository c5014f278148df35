/*
 * Wraps a vector of strings behind index-checked accessors. Every change is reported to OnChanged
 * after the vector has been updated, with the kind of change and the index it concerned. Reads and
 * lookups report nothing.
 */
#include "platform/controls/strings.h"

#include <algorithm>
#include <stdexcept>

#include "platform/io/ascii.h"

namespace Zop_platform {

// Limit is Count() for existing items and Count() + 1 for Insert, which may insert at the end.
void TStrings::CheckIndex(int32_t Index, int32_t Limit) const {
  if (Index < 0 || Index >= Limit)
    throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
}

const std::string& TStrings::Strings(int32_t Index) const {
  CheckIndex(Index, Count());
  return FItems[static_cast<size_t>(Index)];
}

void TStrings::SetStrings(int32_t Index, const std::string& S) {
  CheckIndex(Index, Count());
  FItems[static_cast<size_t>(Index)] = S;
  Notify(scReplace, Index);
}

int32_t TStrings::Add(const std::string& S) {
  FItems.push_back(S);
  // Reported after push_back, so the listener already sees the new count.
  Notify(scInsert, Count() - 1);
  return Count() - 1;
}

void TStrings::Insert(int32_t Index, const std::string& S) {
  CheckIndex(Index, Count() + 1);
  FItems.insert(FItems.begin() + Index, S);
  Notify(scInsert, Index);
}

void TStrings::Delete(int32_t Index) {
  CheckIndex(Index, Count());
  FItems.erase(FItems.begin() + Index);
  Notify(scDelete, Index);
}

void TStrings::Clear() {
  FItems.clear();
  // The notice is sent even when the list was already empty.
  Notify(scClear, -1);
}

int32_t TStrings::IndexOf(const std::string& S) const {
  auto it = std::find_if(FItems.begin(), FItems.end(),
                         [&S](const std::string& item) { return SameTextAscii(item, S); });
  return it == FItems.end() ? -1 : static_cast<int32_t>(it - FItems.begin());
}

}  // namespace Zop_platform
