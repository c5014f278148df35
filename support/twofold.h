// Sums of products carried to about twice the working precision and rounded
// once at the end, by error-free transformations (Knuth's two-sum and a
// product split by a fused multiply-add). The fits use them where a plain
// sum would cancel: an intercept far from the data, or a polynomial
// expanded back from centred coordinates.
#pragma once

#include <cmath>

namespace Zop_math2 {

class TCompensatedSum {
 public:
  TCompensatedSum() = default;
  explicit TCompensatedSum(double value) : FSum(value) {}

  void Add(double a) {
    const double s = FSum + a, t = s - FSum;
    FError += (FSum - (s - t)) + (a - t);  // what the rounded s lost
    FSum = s;
  }

  // Adds a·b; the product itself is exact before it is summed.
  void AddProduct(double a, double b) {
    const double p = a * b;
    FError += std::fma(a, b, -p);
    Add(p);
  }

  // Adds a·b·c; the rounding error of the second product is kept, that of
  // the first is carried once more through c.
  void AddProduct(double a, double b, double c) {
    const double p = a * b;
    FError += std::fma(a, b, -p) * c;
    AddProduct(p, c);
  }

  // An overflowing sum keeps its plain value (an infinity with its sign),
  // which the error terms would turn into "not a number".
  double Value() const { return std::isfinite(FSum) ? FSum + FError : FSum; }

 private:
  double FSum = 0.0;
  double FError = 0.0;
};

}  // namespace Zop_math2
