/*
 * Backs TBitFld with a std::vector<bool> whose element ix - 1 holds flag ix. Each member shifts
 * the 1-based index and checks it against Size() before touching the vector.
 */
#include "support/dstruct.h"

#include <algorithm>

namespace Zop_dstruct {

void TBitFld::SetSize(int32_t size) { FBits.resize(static_cast<size_t>(std::max(size, 0)), false); }

void TBitFld::Clear() { std::fill(FBits.begin(), FBits.end(), false); }

void TBitFld::SetBit(int32_t ix, bool value) {
  if (ix >= 1 && ix <= Size()) FBits[static_cast<size_t>(ix - 1)] = value;
}

bool TBitFld::GetBit(int32_t ix) const { return ix >= 1 && ix <= Size() && FBits[static_cast<size_t>(ix - 1)]; }

int32_t TBitFld::CountSet() const { return static_cast<int32_t>(std::count(FBits.begin(), FBits.end(), true)); }

}  // namespace Zop_dstruct
