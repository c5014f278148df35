// TBitFld: a field of n Boolean flags numbered 1..n.
#pragma once

#include <cstdint>
#include <vector>

namespace Zop_dstruct {

class TBitFld {
 public:
  TBitFld() = default;
  explicit TBitFld(int32_t size) { SetSize(size); }

  // n flags; flags inside both sizes keep their values, new ones are false.
  // A negative size counts as 0.
  void SetSize(int32_t size);
  int32_t Size() const { return static_cast<int32_t>(FBits.size()); }

  // All flags false.
  void Clear();

  // Flag ix (1-based). Outside 1..Size() SetBit does nothing and GetBit is
  // false.
  void SetBit(int32_t ix, bool value);
  bool GetBit(int32_t ix) const;

  // Number of flags that are true.
  int32_t CountSet() const;

 private:
  std::vector<bool> FBits;
};

}  // namespace Zop_dstruct
