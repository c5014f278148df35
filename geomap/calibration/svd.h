// Linear least squares by singular value decomposition (Golub–Reinsch), the
// solver behind the biquadratic and the affine calibration fits.
//
// The decomposition reports its progress through the base package's shared
// progress counter (Zop_zopbase::ProcStat, MathFeedBackProc) and stops when
// Zop_zopbase::AbortMathProc is set, so a host can cancel a long refit.
#pragma once

#include <span>
#include <vector>

namespace Zop_geomap {

// A reusable solver: the work arrays are kept between calls, so repeated
// solves of designs of the same size do not allocate.
class TLeastSquaresSolver {
 public:
  // Singular values below this fraction of the largest one are dropped.
  static constexpr double kSingularCut = 1e-14;
  // A singular value still not converged when tested this often fails the
  // decomposition (at most kMaxSweeps - 1 implicit-shift QR sweeps each).
  static constexpr int kMaxSweeps = 30;

  // Minimises |A·x − b| for the design A of `rows` equations in
  // `cols` unknowns, held row by row in `design` (rows × cols values; it is
  // only read). `rhs` holds the `rows` right-hand values, `solution`
  // receives the `cols` unknowns. With fewer equations than unknowns the
  // missing rows count as zero, which yields the minimum-norm solution; so
  // does a rank-deficient design, whose negligible singular values are
  // dropped (then `droppedSingular` is set).
  //
  // Returns false, leaving `solution` untouched, when the decomposition
  // does not converge, when it is cancelled through AbortMathProc, when the
  // design or the right-hand side holds a value that is not finite, or when
  // the sizes do not match. rows = 0 or cols = 0 fails as well.
  bool SolveLeastSquares(std::span<const double> design, int rows, int cols, std::span<const double> rhs,
                         std::span<double> solution, bool& droppedSingular);

  // Solves for another right-hand side of `rows` values with the factors of
  // the last successful solve (no decomposition, no progress step).
  void SolveAgain(std::span<const double> rhs, int rows, std::span<double> solution);

  // The factors of the last successful solve, A = U·diag(w)·Vᵀ: U
  // (max(rows, cols) × cols, row by row), the singular values w (not
  // sorted, all ≥ 0, the dropped ones set to 0) and V (cols × cols, row by
  // row).
  std::span<const double> U() const { return FU; }
  std::span<const double> SingularValues() const { return FW; }
  std::span<const double> V() const { return FV; }

 private:
  bool Decompose(int m, int n);

  std::vector<double> FU, FW, FV, FRv1, FT;
};

}  // namespace Zop_geomap
