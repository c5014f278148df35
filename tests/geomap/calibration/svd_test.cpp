// The least-squares solver: decomposition, least-squares and minimum-norm
// solutions, progress and cancelling.
#include "geomap/calibration/svd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/zopbase.h"

using Zop_geomap::TLeastSquaresSolver;

namespace {

// Resets the shared progress state around each test.
class Solver : public ::testing::Test {
 protected:
  // SetUp and TearDown both reset these values because ProcStat, MathFeedBackProc and
  // AbortMathProc are globals shared by every solve. Without the reset, a counter set to the
  // maximum or an aborting callback would carry over into the next test.
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    Zop_zopbase::ProcStat = 0;
    Zop_zopbase::MathFeedBackProc = nullptr;
    Zop_zopbase::AbortMathProc = false;
  }
  TLeastSquaresSolver solver;
};

// max |A - U·diag(w)·Vᵀ| for a rows × cols design.
double ReconstructionError(const TLeastSquaresSolver& s, const std::vector<double>& a, int rows, int cols) {
  double worst = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      double v = 0;
      // U is rows × cols and V is cols × cols, both row-major, so the sum over j gives element (r,
      // c) of U·diag(w)·Vᵀ. The result is the largest absolute difference from the design.
      for (int j = 0; j < cols; ++j) v += s.U()[r * cols + j] * s.SingularValues()[j] * s.V()[c * cols + j];
      worst = std::max(worst, std::fabs(v - a[r * cols + c]));
    }
  return worst;
}

TEST_F(Solver, DecomposesAndSolvesAnOverdeterminedSystem) {
  // Fit y = 2 + 3x - 0.5x² through noisy points; compare with the normal equations.
  std::vector<double> a, b;
  const double noise[] = {0.1, -0.2, 0.05, 0.3, -0.1, 0.0, -0.25};
  for (int i = 0; i < 7; ++i) {
    // x runs from −2.5 to 3.5 in steps of 1, so the columns 1, x and x² are independent and the
    // seven rows form a full-rank, overdetermined system.
    const double x = i - 2.5;
    a.insert(a.end(), {1.0, x, x * x});
    b.push_back(2 + 3 * x - 0.5 * x * x + noise[i]);
  }
  double solution[3] = {};
  bool dropped = true;
  ASSERT_TRUE(solver.SolveLeastSquares(a, 7, 3, b, solution, dropped));
  // At full rank no singular value is dropped, so the solver must clear the flag even though it
  // entered as true.
  EXPECT_FALSE(dropped);
  EXPECT_LT(ReconstructionError(solver, a, 7, 3), 1e-12);
  for (double w : solver.SingularValues()) EXPECT_GE(w, 0.0);

  // The residual is orthogonal to every column.
  for (int c = 0; c < 3; ++c) {
    double dot = 0;
    for (int r = 0; r < 7; ++r) {
      // A least-squares solution satisfies Aᵀ(b − Ax) = 0, so each column's dot product with the
      // residual must vanish up to rounding.
      const double residual = b[r] - (a[r * 3] * solution[0] + a[r * 3 + 1] * solution[1] + a[r * 3 + 2] * solution[2]);
      dot += residual * a[r * 3 + c];
    }
    EXPECT_NEAR(dot, 0.0, 1e-12) << c;
  }
}

TEST_F(Solver, OneEquationGivesTheMinimumNormSolution) {
  // x1 + 2·x2 + 2·x3 = 9: the least-norm solution is (1, 2, 2).
  const std::vector<double> a = {1, 2, 2}, b = {9};
  double solution[3] = {};
  bool dropped = false;
  // A single row has rank 1, so two singular values are zero and dropped. The minimum-norm
  // solution is the row scaled by 9/|(1,2,2)|² = 9/9, which gives (1, 2, 2).
  ASSERT_TRUE(solver.SolveLeastSquares(a, 1, 3, b, solution, dropped));
  EXPECT_TRUE(dropped);
  EXPECT_NEAR(solution[0], 1.0, 1e-12);
  EXPECT_NEAR(solution[1], 2.0, 1e-12);
  EXPECT_NEAR(solution[2], 2.0, 1e-12);
}

TEST_F(Solver, RankDeficientDesignDropsTheZeroSingularValue) {
  // Column 3 = 2 × column 1.
  const std::vector<double> a = {1, 0, 2, 1, 1, 2, 1, 2, 2, 1, 3, 2}, b = {1, 2, 3, 4};
  double solution[3] = {};
  bool dropped = false;
  ASSERT_TRUE(solver.SolveLeastSquares(a, 4, 3, b, solution, dropped));
  EXPECT_TRUE(dropped);
  // y = 1 + x, the constant shared as c1 + 2·c3 = 1 with least norm.
  EXPECT_NEAR(solution[0], 0.2, 1e-12);
  EXPECT_NEAR(solution[1], 1.0, 1e-12);
  EXPECT_NEAR(solution[2], 0.4, 1e-12);
}

TEST_F(Solver, CountsProgressAndCallsBack) {
  const std::vector<double> a = {1, 0, 0, 1, 1, 1}, b = {1, 2, 3};
  int calls = 0, last = 0;
  // The callback receives the counter after each increment, so its last value equals the final
  // ProcStat.
  Zop_zopbase::MathFeedBackProc = [&](int32_t stat) {
    ++calls;
    last = stat;
  };
  double solution[2] = {};
  bool dropped = false;
  ASSERT_TRUE(solver.SolveLeastSquares(a, 3, 2, b, solution, dropped));
  // Four phases of two passes each.
  EXPECT_EQ(Zop_zopbase::ProcStat, 8);
  EXPECT_EQ(calls, 8);
  EXPECT_EQ(last, 8);
}

TEST_F(Solver, ProgressCounterWrapsAround) {
  const std::vector<double> a = {1, 0, 0, 1, 1, 1}, b = {1, 2, 3};
  // Eight increments from INT32_MAX wrap: max + 1 becomes min, so the counter ends at min + 7
  // instead of trapping.
  Zop_zopbase::ProcStat = std::numeric_limits<int32_t>::max();
  double solution[2] = {};
  bool dropped = false;
  ASSERT_TRUE(solver.SolveLeastSquares(a, 3, 2, b, solution, dropped));
  EXPECT_EQ(Zop_zopbase::ProcStat, std::numeric_limits<int32_t>::min() + 7);
}

TEST_F(Solver, CallbackCanCancel) {
  const std::vector<double> a = {1, 0, 0, 1, 1, 1}, b = {1, 2, 3};
  Zop_zopbase::MathFeedBackProc = [](int32_t stat) {
    // Setting the abort flag during the third callback stops the solve before a fourth step. The
    // counter stays at 3, false is returned and the solution keeps its 42s.
    if (stat == 3) Zop_zopbase::AbortMathProc = true;
  };
  double solution[2] = {42, 42};
  bool dropped = false;
  EXPECT_FALSE(solver.SolveLeastSquares(a, 3, 2, b, solution, dropped));
  EXPECT_EQ(Zop_zopbase::ProcStat, 3);
  EXPECT_EQ(solution[0], 42);
}

TEST_F(Solver, RejectsWhatItCannotSolve) {
  double solution[2] = {42, 42};
  bool dropped = false;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // This design holds a NaN; the next call puts a NaN in the right-hand side instead.
  EXPECT_FALSE(solver.SolveLeastSquares(std::vector<double>{1, nan, 0, 1}, 2, 2, std::vector<double>{1, 2}, solution, dropped));
  EXPECT_FALSE(solver.SolveLeastSquares(std::vector<double>{1, 0, 0, 1}, 2, 2, std::vector<double>{1, nan}, solution, dropped));
  // Zero rows is rejected, and the next design has two values where rows × cols needs four. Every
  // rejection leaves the solution untouched.
  EXPECT_FALSE(solver.SolveLeastSquares(std::vector<double>{}, 0, 2, std::vector<double>{}, solution, dropped));
  EXPECT_FALSE(solver.SolveLeastSquares(std::vector<double>{1, 0}, 2, 2, std::vector<double>{1, 2}, solution, dropped));
  EXPECT_EQ(solution[0], 42);
}

TEST_F(Solver, AllZeroDesignGivesZero) {
  // An all-zero design has only zero singular values, so the solve still succeeds and the solution
  // is overwritten with zeros, not left at 5.
  const std::vector<double> a(6, 0.0), b = {1, 2};
  double solution[3] = {5, 5, 5};
  bool dropped = false;
  ASSERT_TRUE(solver.SolveLeastSquares(a, 2, 3, b, solution, dropped));
  EXPECT_EQ(solution[0], 0.0);
  EXPECT_EQ(solution[1], 0.0);
  EXPECT_EQ(solution[2], 0.0);
}

}  // namespace
