// TVector: a vector of doubles addressed 1-based.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Zop_vector {

class TVector {
 public:
  TVector() = default;
  explicit TVector(int32_t size) { SetVecSize(size); }

  int32_t NumElem() const { return static_cast<int32_t>(FData.size()); }

  // Changes the number of elements; elements inside both sizes keep their
  // values, new ones are 0. A negative size raises EZOPError.
  void SetVecSize(int32_t size);

  // Element i, 1-based. An index outside 1..NumElem() raises EZOPError.
  double GetVal(int32_t i) const { return FData[Offset(i)]; }
  void SetVal(int32_t i, double value) { FData[Offset(i)] = value; }

  // Sets every element to `value`.
  void Fill(double value);

  friend bool operator==(const TVector&, const TVector&) = default;

 private:
  std::size_t Offset(int32_t i) const {
    if (i < 1 || i > NumElem()) ThrowIndex(i);
    return static_cast<std::size_t>(i - 1);
  }
  [[noreturn]] void ThrowIndex(int32_t i) const;

  std::vector<double> FData;
};

}  // namespace Zop_vector
