// Least-squares polynomials in two variables, c1 + c2·u + c3·v for three
// terms and + c4·u² + c5·u·v + c6·v² for six, as the affine and the
// biquadratic calibrations use them.
//
// Raw pixel columns in the thousands, or northings near 1e7 m, make the
// design (1, u, v, u², ...) so ill-conditioned that a fit loses up to half of
// its digits. The fit therefore centres u and v, scales them into [-1, 1] by
// powers of two (exactly), solves there, and expands the coefficients back
// into the plain form with compensated sums; the constant term is chosen so
// that the plain polynomial meets the centred one at the centre, which
// leaves a result as exact as the plain form can be stored.
//
// A tall design is first reduced to its triangular factor by Householder
// reflections, so the singular value decomposition (with its progress steps
// and its cancelling) works on a square matrix of the same singular values;
// one step of iterative refinement against the full design follows.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geomap/calibration/svd.h"

namespace Zop_geomap {

class TPolynomialFit {
 public:
  // `terms` is 3 or 6.
  explicit TPolynomialFit(int32_t terms);

  // The sample positions of the following fits.
  void SetPoints(std::span<const double> u, std::span<const double> v);

  // Fits `target` (one value per sample) and writes the `terms` plain
  // coefficients. False, leaving `coefficients` untouched, when the solve
  // fails or is cancelled (Zop_zopbase::AbortMathProc).
  //
  // A design that is singular even when conditioned (fewer samples than
  // terms, all samples on one line) has no unique fit; it is solved on the
  // plain design, whose minimum-norm solution is the documented answer.
  bool Fit(std::span<const double> target, std::span<double> coefficients);

 private:
  void FactorDesign();
  void ApplyQTranspose(std::vector<double>& values) const;
  void Refine(std::span<double> solution);
  void ExpandCoefficients(std::span<const double> centred, double targetCentre, std::span<double> plain) const;
  bool SolvePlain(std::span<const double> target, std::span<double> coefficients);

  int32_t FTerms;
  int32_t FRows = 0;
  std::vector<double> FU, FV;  // the raw positions
  double FCentreU = 0.0, FCentreV = 0.0;
  double FScaleU = 1.0, FScaleV = 1.0;  // powers of two
  std::vector<double> FDesign;          // the conditioned design, row by row
  // Its Householder factorisation: the reflection vectors below and on the
  // diagonal of FReflectors (row by row, like the design), their factors,
  // and the triangular factor R (terms × terms, row by row).
  std::vector<double> FReflectors, FBeta, FR;
  std::vector<double> FRhs, FWork;
  TLeastSquaresSolver FSolver;
};

}  // namespace Zop_geomap
