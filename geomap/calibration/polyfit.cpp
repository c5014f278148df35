#include "geomap/calibration/polyfit.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "support/twofold.h"

namespace Zop_geomap {

namespace {

// Steps of iterative refinement after the solve; the second one still
// gains a digit on large scans, a third nothing.
constexpr int kRefinementSteps = 2;

// A row (1, u, v) or (1, u, v, u², u·v, v²).
void DesignRow(int32_t terms, double u, double v, double* row) {
  row[0] = 1.0;
  row[1] = u;
  row[2] = v;
  if (terms == 6) {
    row[3] = u * u;
    row[4] = u * v;
    row[5] = v * v;
  }
}

// The middle of the range of the values, and the reciprocal of the smallest
// power of two that covers their distance from it (1 when they are all
// equal, or not finite: the solver then refuses the design).
void CentreAndScale(std::span<const double> values, double& centre, double& scale) {
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  centre = 0.5 * (*lo + *hi);
  const double reach = std::max(centre - *lo, *hi - centre);
  scale = 1.0;
  if (reach > 0.0 && std::isfinite(reach)) {
    int exponent = 0;
    std::frexp(reach, &exponent);  // reach < 2^exponent
    scale = std::ldexp(1.0, -exponent);
  }
}

}  // namespace

TPolynomialFit::TPolynomialFit(int32_t terms) : FTerms(terms) {
  if (terms != 3 && terms != 6) throw std::invalid_argument("TPolynomialFit: 3 or 6 terms");
}

void TPolynomialFit::SetPoints(std::span<const double> u, std::span<const double> v) {
  FRows = static_cast<int32_t>(std::min(u.size(), v.size()));
  FU.assign(u.begin(), u.begin() + FRows);
  FV.assign(v.begin(), v.begin() + FRows);
  FDesign.assign(static_cast<size_t>(FRows) * static_cast<size_t>(FTerms), 0.0);
  if (FRows < FTerms) return;  // never a unique fit: solved on the plain design
  CentreAndScale(FU, FCentreU, FScaleU);
  CentreAndScale(FV, FCentreV, FScaleV);
  for (int32_t i = 0; i < FRows; ++i)
    DesignRow(FTerms, (FU[i] - FCentreU) * FScaleU, (FV[i] - FCentreV) * FScaleV,
              &FDesign[static_cast<size_t>(i) * static_cast<size_t>(FTerms)]);
  FactorDesign();
}

// Householder QR of the design: column j is reflected onto α·e_j by
// H = I − β·v·vᵀ with v = a − α·e_j, α = −sign(a_j)·|a| and
// β = 2 / vᵀv = −1 / (α·v_j).
void TPolynomialFit::FactorDesign() {
  const size_t n = static_cast<size_t>(FTerms), m = static_cast<size_t>(FRows);
  FReflectors = FDesign;
  FBeta.assign(n, 0.0);
  FR.assign(n * n, 0.0);
  auto A = [this, n](size_t r, size_t c) -> double& { return FReflectors[r * n + c]; };
  for (size_t j = 0; j < n; ++j) {
    double norm2 = 0.0;
    for (size_t i = j; i < m; ++i) norm2 += A(i, j) * A(i, j);
    const double norm = std::sqrt(norm2);
    if (norm == 0.0) continue;  // a zero column: R gets a zero diagonal
    const double alpha = A(j, j) > 0.0 ? -norm : norm;
    A(j, j) -= alpha;
    FBeta[j] = -1.0 / (alpha * A(j, j));
    for (size_t k = j + 1; k < n; ++k) {
      double s = 0.0;
      for (size_t i = j; i < m; ++i) s += A(i, j) * A(i, k);
      s *= FBeta[j];
      for (size_t i = j; i < m; ++i) A(i, k) -= s * A(i, j);
    }
    FR[j * n + j] = alpha;
  }
  for (size_t j = 0; j < n; ++j)
    for (size_t k = j + 1; k < n; ++k) FR[j * n + k] = A(j, k);
}

// values := Qᵀ·values (all rows; the first `terms` are the reduced ones).
void TPolynomialFit::ApplyQTranspose(std::vector<double>& values) const {
  const size_t n = static_cast<size_t>(FTerms), m = static_cast<size_t>(FRows);
  for (size_t j = 0; j < n; ++j) {
    if (FBeta[j] == 0.0) continue;
    double s = 0.0;
    for (size_t i = j; i < m; ++i) s += FReflectors[i * n + j] * values[i];
    s *= FBeta[j];
    for (size_t i = j; i < m; ++i) values[i] -= s * FReflectors[i * n + j];
  }
}

bool TPolynomialFit::Fit(std::span<const double> target, std::span<double> coefficients) {
  if (FRows == 0 || target.size() < static_cast<size_t>(FRows) || coefficients.size() < static_cast<size_t>(FTerms))
    return false;
  const std::span<const double> used = target.first(static_cast<size_t>(FRows));
  if (FRows < FTerms) return SolvePlain(used, coefficients);

  // The targets are centred as well, so the solver works on their spread.
  const auto [lo, hi] = std::minmax_element(used.begin(), used.end());
  const double targetCentre = 0.5 * (*lo + *hi);
  FRhs.resize(used.size());
  std::transform(used.begin(), used.end(), FRhs.begin(), [&](double t) { return t - targetCentre; });

  double centred[6] = {};
  bool dropped = false;
  FWork = FRhs;
  ApplyQTranspose(FWork);
  if (!FSolver.SolveLeastSquares(FR, FTerms, FTerms, FWork, std::span<double>(centred, FTerms), dropped))
    return false;
  if (dropped) return SolvePlain(used, coefficients);  // no unique fit
  for (int step = 0; step < kRefinementSteps; ++step) Refine(std::span<double>(centred, FTerms));
  ExpandCoefficients(std::span<const double>(centred, FTerms), targetCentre, coefficients);
  return true;
}

// The minimum-norm solution of the plain design (1, u, v, ...).
bool TPolynomialFit::SolvePlain(std::span<const double> target, std::span<double> coefficients) {
  FWork.resize(static_cast<size_t>(FRows) * static_cast<size_t>(FTerms));
  for (int32_t i = 0; i < FRows; ++i)
    DesignRow(FTerms, FU[i], FV[i], &FWork[static_cast<size_t>(i) * static_cast<size_t>(FTerms)]);
  double plain[6] = {};
  bool dropped = false;
  if (!FSolver.SolveLeastSquares(FWork, FRows, FTerms, target, std::span<double>(plain, FTerms), dropped))
    return false;
  std::copy_n(plain, FTerms, coefficients.begin());
  return true;
}

// A step of iterative refinement: the residual against the full design,
// reduced and solved again with the same factors, corrects the solution for
// what the decomposition lost. The design and the targets are centred, so
// the plain residual is accurate enough for that.
void TPolynomialFit::Refine(std::span<double> solution) {
  FWork.resize(static_cast<size_t>(FRows));
  for (int32_t i = 0; i < FRows; ++i) {
    const double* row = &FDesign[static_cast<size_t>(i) * static_cast<size_t>(FTerms)];
    double residual = FRhs[i];
    for (int32_t j = 0; j < FTerms; ++j) residual -= row[j] * solution[j];
    FWork[i] = residual;
  }
  ApplyQTranspose(FWork);
  double correction[6] = {};
  FSolver.SolveAgain(FWork, FTerms, std::span<double>(correction, FTerms));
  for (int32_t j = 0; j < FTerms; ++j) solution[j] += correction[j];
}

// With t = a·(u − cu) and w = b·(v − cv), a and b powers of two, the
// centred polynomial d1 + d2·t + d3·w + d4·t² + d5·t·w + d6·w² has the
// plain coefficients c4 = d4·a², c5 = d5·a·b, c6 = d6·b² (exact),
// c2 = a·d2 − 2·c4·cu − c5·cv, c3 = b·d3 − c5·cu − 2·c6·cv, and c1 such that
// the plain form takes the centred value d1 at (cu, cv), with the rounded
// c2 and c3: what their rounding shifts there is taken up by c1.
void TPolynomialFit::ExpandCoefficients(std::span<const double> d, double targetCentre,
                                        std::span<double> c) const {
  using Zop_math2::TCompensatedSum;
  const double a = FScaleU, b = FScaleV, cu = FCentreU, cv = FCentreV;
  double c4 = 0.0, c5 = 0.0, c6 = 0.0;
  TCompensatedSum c2(d[1] * a), c3(d[2] * b);
  if (FTerms == 6) {
    c4 = d[3] * a * a;
    c5 = d[4] * a * b;
    c6 = d[5] * b * b;
    c2.AddProduct(-2.0 * c4, cu);
    c2.AddProduct(-c5, cv);
    c3.AddProduct(-c5, cu);
    c3.AddProduct(-2.0 * c6, cv);
  }
  c[1] = c2.Value();
  c[2] = c3.Value();

  TCompensatedSum c1(targetCentre);
  c1.Add(d[0]);
  c1.AddProduct(-c[1], cu);
  c1.AddProduct(-c[2], cv);
  if (FTerms == 6) {
    c1.AddProduct(-c4, cu, cu);
    c1.AddProduct(-c5, cu, cv);
    c1.AddProduct(-c6, cv, cv);
    c[3] = c4;
    c[4] = c5;
    c[5] = c6;
  }
  c[0] = c1.Value();
}

}  // namespace Zop_geomap
