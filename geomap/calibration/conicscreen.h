// Cheap limits for the objective of a candidate apex of the conic fit.
//
// The apex search keeps, each round, the candidate of least objective (the
// earliest among equal ones), so a candidate whose objective is surely
// above another's needs no exact evaluation, and a round whose least
// ceiling lies below every other floor is decided without any. The limits
// come from a vector pass over the points (distances and arc tangents from
// refined estimates within a few units in the last place, sums in any
// order), widened by everything that pass may differ by from the exact
// scalar evaluation:
//
// - The least-squares residual S* of a line fit is a lower limit for the
//   residual of any line, so also for the line the exact fit computes,
//   whatever its rounding. S* is bounded below from the vector pass's own
//   near-optimal line: S* = |e|² − |P·e|², P the projection onto the span
//   of (1, x), e its residual vector; |P·e| is tiny for a good line. From
//   above, S* is at most that line's residual.
// - The exact fit's line misses the least-squares one only by the rounding
//   of its sums (its slope by a few g·√(Syy/Sxx), g the relative error of a
//   sum of the points); the residual exceeds S* by the square of what that
//   moves the residual vector.
// - Abscissae that differ by ε (the errors of the distances and arc
//   tangents) move the residual of a line of slope a by at most |a|·|ε|;
//   the least-squares slope is at most √(Syy/Sxx) (Cauchy-Schwarz).
// - The exact evaluation rounds every residual: a few units in the last
//   place of |y| + |k·x| + |d|, with k and d bounded as above.
//
// Every margin is generous (several times the derived one), and each step
// of the bound arithmetic is rounded the safe way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace Zop_geomap {

// Sums of one line fit as the vector pass leaves them: x the abscissae (the
// distances or the angles of the pass, not the exact ones), y the values,
// both centred on means of the pass (xc = x − mx, yc = y − my), and the
// residual ê = yc − K·xc − C of the pass's own line.
struct TLineFitSums {
  double Count = 0;  // points in the fit
  double XMax = 0;   // max |x|
  double YMax = 0;   // max |y|
  double Sxx = 0;    // Σ xc²
  double Syy = 0;    // Σ yc²
  double XNormSq = 0;  // Σ x²
  double K = 0, C = 0;
  double See = 0;  // Σ ê²
  double Se = 0;   // Σ ê
  double Sex = 0;  // Σ ê·xc
  // Bound on |x − x_exact| per point, relative to |x| (plus a tiny absolute
  // term for subnormal values).
  double XRelativeError = 0;
};

// Limits for a value: Floor <= value <= Ceiling.
struct TResidualRange {
  double Floor = 0, Ceiling = 0;
};

// Limits for the residual sum Σ (y − k·x − d)² the exact scalar fit
// computes over these points (its k and d from LinearFit with the means
// summed in order, its x within the relative error of the pass, each term
// and the sum rounded); 0 and +infinity where the sums allow no closer ones.
TResidualRange ResidualRange(const TLineFitSums& s);

// The points of the conic fit arranged for the vector pass, padded to a
// whole number of vectors of the widest target.
class TConicScreen {
 public:
  static constexpr size_t kPad = 16;
  static constexpr size_t kCapacity = 208;  // 200 points, padded

  // False (and no screening) when the values are not all finite and of a
  // sensible size, the pixel positions not whole numbers below 2^40, or
  // there are more points than the capacity.
  bool SetPoints(std::span<const double> x, std::span<const double> y, std::span<const double> lat,
                 std::span<const double> lon);

  // Limits for the objective of the apex (x0, y0), whole numbers, as the
  // exact evaluation computes it (-infinity and +infinity when none can be
  // given). Once the
  // floor of the latitude part alone exceeds `enough`, the longitude part is
  // left out and the ceiling is +infinity.
  TResidualRange ObjectiveRange(double x0, double y0, double enough);

  // The sums of the two fits for the apex (x0, y0) (for tests).
  TLineFitSums LatitudeSums(double x0, double y0);
  TLineFitSums LongitudeSums(double x0, double y0);

  // Values about their mean (0 in the padding), the sum and the sum of
  // squares of those, and the largest magnitude of the values.
  struct TValueSums {
    alignas(64) std::array<double, kCapacity> Centred{};
    double CentredSum = 0, Syy = 0, Max = 0;
  };
  struct TArrays {
    alignas(64) std::array<double, kCapacity> X{}, Y{}, Lat{}, Lon{}, Valid{};
    TValueSums LatSums, LonSums;
    alignas(64) std::array<double, kCapacity> Abscissa{}, Weight{};  // scratch of one pass
  };

 private:
  bool FUsable = false;
  size_t FCount = 0, FPadded = 0;
  TArrays FA;
};

// The pass's √(dx² + dy²) and arctan(dx/dy) (dy not 0) for integer dx and
// dy, `count` a multiple of 16: for tests of their errors.
void ScreenDistances(const double* dx, const double* dy, double* out, size_t count);
void ScreenAngles(const double* dx, const double* dy, double* out, size_t count);

}  // namespace Zop_geomap
