/*
 * Sizes, fills and checks indices of the 1-based vector; each error is raised as EZOPError with
 * the bad value in its message.
 */
#include "support/vector.h"

#include <algorithm>
#include <string>

#include "support/zopbase.h"

namespace Zop_vector {

void TVector::SetVecSize(int32_t size) {
  if (size < 0) throw Zop_zopbase::EZOPError("TVector.SetVecSize: negative size " + std::to_string(size));
  // resize keeps the first min(old, new) values and sets the added ones to 0.
  FData.resize(static_cast<size_t>(size), 0.0);
}

void TVector::Fill(double value) { std::fill(FData.begin(), FData.end(), value); }

void TVector::ThrowIndex(int32_t i) const {
  throw Zop_zopbase::EZOPError("TVector: index " + std::to_string(i) + " outside 1.." +
                               std::to_string(NumElem()));
}

}  // namespace Zop_vector
