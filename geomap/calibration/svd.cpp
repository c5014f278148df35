// Golub–Reinsch singular value decomposition: Householder reduction to
// bidiagonal form, accumulation of the right-hand and the left-hand
// transformations, then implicit-shift QR sweeps on the bidiagonal form, one
// singular value at a time from the last to the first.
#include "geomap/calibration/svd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "support/zopbase.h"

namespace Zop_geomap {

namespace {

// √(a² + b²), formed directly.
inline double Hypot2(double a, double b) { return std::sqrt(a * a + b * b); }

// |a| with the sign of b (b = 0 counts as positive).
inline double WithSignOf(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

// One step of the shared progress counter; true when the caller asked to
// cancel the computation.
bool ProgressStepCancelled() {
  using namespace Zop_zopbase;
  // The counter wraps around like the 32-bit integer it is, never overflows.
  ProcStat = static_cast<int32_t>(static_cast<uint32_t>(ProcStat) + 1u);
  if (MathFeedBackProc) MathFeedBackProc(ProcStat);
  return AbortMathProc;
}

// |s| is negligible next to the norm β of the bidiagonal form.
inline bool Negligible(double s, double beta) { return std::fabs(s) + beta == beta; }

}  // namespace

// Decomposes the m × n matrix in FU (m ≥ n, row by row) into U (in FU),
// the singular values FW and V (FV).
bool TLeastSquaresSolver::Decompose(int m, int n) {
  double* a = FU.data();
  double* w = FW.data();
  double* v = FV.data();
  double* rv1 = FRv1.data();
  auto A = [a, n](int r, int c) -> double& { return a[r * n + c]; };
  auto V = [v, n](int r, int c) -> double& { return v[r * n + c]; };

  // Householder reduction to bidiagonal form.
  double g = 0.0, scale = 0.0, beta = 0.0;
  int l = 0;
  for (int i = 0; i < n; ++i) {
    if (ProgressStepCancelled()) return false;
    l = i + 1;
    rv1[i] = scale * g;
    g = scale = 0.0;
    double s = 0.0;
    if (i < m) {
      for (int k = i; k < m; ++k) scale += std::fabs(A(k, i));
      if (scale != 0.0) {
        for (int k = i; k < m; ++k) {
          A(k, i) /= scale;
          s += A(k, i) * A(k, i);
        }
        const double f = A(i, i);
        g = -WithSignOf(std::sqrt(s), f);
        const double h = f * g - s;
        A(i, i) = f - g;
        for (int j = l; j < n; ++j) {
          double sum = 0.0;
          for (int k = i; k < m; ++k) sum += A(k, i) * A(k, j);
          const double factor = sum / h;
          for (int k = i; k < m; ++k) A(k, j) += factor * A(k, i);
        }
        for (int k = i; k < m; ++k) A(k, i) *= scale;
      }
    }
    w[i] = scale * g;
    g = s = scale = 0.0;
    if (i < m && i != n - 1) {
      for (int k = l; k < n; ++k) scale += std::fabs(A(i, k));
      if (scale != 0.0) {
        for (int k = l; k < n; ++k) {
          A(i, k) /= scale;
          s += A(i, k) * A(i, k);
        }
        const double f = A(i, l);
        g = -WithSignOf(std::sqrt(s), f);
        const double h = f * g - s;
        A(i, l) = f - g;
        for (int k = l; k < n; ++k) rv1[k] = A(i, k) / h;
        for (int j = l; j < m; ++j) {
          double sum = 0.0;
          for (int k = l; k < n; ++k) sum += A(j, k) * A(i, k);
          for (int k = l; k < n; ++k) A(j, k) += sum * rv1[k];
        }
        for (int k = l; k < n; ++k) A(i, k) *= scale;
      }
    }
    beta = std::max(beta, std::fabs(w[i]) + std::fabs(rv1[i]));
  }

  // Accumulation of the right-hand transformations into V.
  for (int i = n - 1; i >= 0; --i) {
    if (ProgressStepCancelled()) return false;
    if (i < n - 1) {
      if (g != 0.0) {
        // Two divisions rather than one, against underflow.
        for (int j = l; j < n; ++j) V(j, i) = (A(i, j) / A(i, l)) / g;
        for (int j = l; j < n; ++j) {
          double sum = 0.0;
          for (int k = l; k < n; ++k) sum += A(i, k) * V(k, j);
          for (int k = l; k < n; ++k) V(k, j) += sum * V(k, i);
        }
      }
      for (int j = l; j < n; ++j) V(i, j) = V(j, i) = 0.0;
    }
    V(i, i) = 1.0;
    g = rv1[i];
    l = i;
  }

  // Accumulation of the left-hand transformations into U.
  for (int i = n - 1; i >= 0; --i) {
    if (ProgressStepCancelled()) return false;
    l = i + 1;
    g = w[i];
    for (int j = l; j < n; ++j) A(i, j) = 0.0;
    if (g != 0.0) {
      g = 1.0 / g;
      for (int j = l; j < n; ++j) {
        double sum = 0.0;
        for (int k = l; k < m; ++k) sum += A(k, i) * A(k, j);
        const double f = (sum / A(i, i)) * g;
        for (int k = i; k < m; ++k) A(k, j) += f * A(k, i);
      }
      for (int j = i; j < m; ++j) A(j, i) *= g;
    } else {
      for (int j = i; j < m; ++j) A(j, i) = 0.0;
    }
    A(i, i) += 1.0;
  }

  // Diagonalisation of the bidiagonal form.
  for (int k = n - 1; k >= 0; --k) {
    if (ProgressStepCancelled()) return false;
    for (int test = 1;; ++test) {
      // Find the start l of the unreduced block ending at k; rv1[0] is
      // always 0, so the search ends at l = 0 at the latest.
      bool cancel = true;
      int nm = 0;
      for (l = k; l >= 0; --l) {
        nm = l - 1;
        if (l == 0 || Negligible(rv1[l], beta)) {
          cancel = false;
          break;
        }
        if (Negligible(w[nm], beta)) break;
      }
      if (cancel) {
        // w[nm] is negligible: zero rv1[l..k] by rotations from the left.
        double c = 0.0, s = 1.0;
        for (int i = l; i <= k; ++i) {
          const double f = s * rv1[i];
          rv1[i] = c * rv1[i];
          if (Negligible(f, beta)) break;
          g = w[i];
          double h = Hypot2(f, g);
          w[i] = h;
          h = 1.0 / h;
          c = g * h;
          s = -f * h;
          for (int j = 0; j < m; ++j) {
            const double y = A(j, nm);
            const double z = A(j, i);
            A(j, nm) = y * c + z * s;
            A(j, i) = z * c - y * s;
          }
        }
      }
      double z = w[k];
      if (l == k) {
        // Converged; singular values are made non-negative.
        if (z < 0.0) {
          w[k] = -z;
          for (int j = 0; j < n; ++j) V(j, k) = -V(j, k);
        }
        break;
      }
      if (test == kMaxSweeps) return false;

      // Shift from the bottom 2 × 2 minor.
      double x = w[l];
      nm = k - 1;
      double y = w[nm];
      g = rv1[nm];
      double h = rv1[k];
      double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
      g = Hypot2(f, 1.0);
      f = ((x - z) * (x + z) + h * ((y / (f + WithSignOf(g, f))) - h)) / x;

      // Next QR transformation.
      double c = 1.0, s = 1.0;
      for (int j = l; j <= nm; ++j) {
        const int i = j + 1;
        g = rv1[i];
        y = w[i];
        h = s * g;
        g = c * g;
        z = Hypot2(f, h);
        rv1[j] = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y *= c;
        for (int jj = 0; jj < n; ++jj) {
          x = V(jj, j);
          z = V(jj, i);
          V(jj, j) = x * c + z * s;
          V(jj, i) = z * c - x * s;
        }
        z = Hypot2(f, h);
        w[j] = z;
        if (z != 0.0) {
          z = 1.0 / z;
          c = f * z;
          s = h * z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
        for (int jj = 0; jj < m; ++jj) {
          y = A(jj, j);
          z = A(jj, i);
          A(jj, j) = y * c + z * s;
          A(jj, i) = z * c - y * s;
        }
      }
      rv1[l] = 0.0;
      rv1[k] = f;
      w[k] = x;
      if (!std::isfinite(x) || !std::isfinite(f)) return false;
    }
  }
  return true;
}

bool TLeastSquaresSolver::SolveLeastSquares(std::span<const double> design, int rows, int cols,
                                             std::span<const double> rhs, std::span<double> solution,
                                             bool& droppedSingular) {
  droppedSingular = false;
  if (rows < 1 || cols < 1) return false;
  const size_t nRows = static_cast<size_t>(rows), nCols = static_cast<size_t>(cols);
  if (design.size() < nRows * nCols || rhs.size() < nRows || solution.size() < nCols) return false;
  const auto finite = [](double d) { return std::isfinite(d); };
  if (!std::all_of(design.begin(), design.begin() + static_cast<std::ptrdiff_t>(nRows * nCols), finite) ||
      !std::all_of(rhs.begin(), rhs.begin() + rows, finite))
    return false;

  // Fewer equations than unknowns: the missing rows are zeros.
  const int m = std::max(rows, cols), n = cols;
  FU.assign(static_cast<size_t>(m) * nCols, 0.0);
  std::copy_n(design.begin(), nRows * nCols, FU.begin());
  FW.assign(nCols, 0.0);
  FV.assign(nCols * nCols, 0.0);
  FRv1.assign(nCols, 0.0);
  FT.assign(nCols, 0.0);
  if (!Decompose(m, n)) return false;

  double wmax = 0.0;
  for (double wj : FW) wmax = std::max(wmax, wj);
  const double cut = kSingularCut * wmax;
  for (double& wj : FW) {
    if (wj < cut) {
      wj = 0.0;
      droppedSingular = true;
    }
  }

  SolveAgain(rhs, rows, solution);
  return true;
}

// x = V·diag(1/w)·Uᵀ·b, dropped values contributing nothing.
void TLeastSquaresSolver::SolveAgain(std::span<const double> rhs, int rows, std::span<double> solution) {
  const size_t n = FW.size();
  if (n == 0 || solution.size() < n) return;
  rows = static_cast<int>(std::min({FU.size() / n, rhs.size(), static_cast<size_t>(std::max(rows, 0))}));
  for (size_t j = 0; j < n; ++j) {
    double t = 0.0;
    if (FW[j] != 0.0) {
      for (int r = 0; r < rows; ++r) t += FU[static_cast<size_t>(r) * n + j] * rhs[r];
      t /= FW[j];
    }
    FT[j] = t;
  }
  for (size_t k = 0; k < n; ++k) {
    double x = 0.0;
    for (size_t j = 0; j < n; ++j) x += FV[k * n + j] * FT[j];
    solution[k] = x;
  }
}

}  // namespace Zop_geomap
