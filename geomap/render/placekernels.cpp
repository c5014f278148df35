// The place kernels, compiled once per instruction set by Highway
// (foreach_target re-includes this file) and dispatched to the best one the
// processor has.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "geomap/render/placekernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "geomap/render/placekernels.h"

HWY_BEFORE_NAMESPACE();
namespace Zop_geomap::place_kernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The bits of `mask` (lanes of d) as an integer, lane 0 lowest.
template <class D, class M>
HWY_INLINE uint64_t MaskBits(D d, M mask) {
  uint8_t bytes[8] = {};
  hn::StoreMaskBits(d, mask, bytes);
  uint64_t bits = 0;
  std::memcpy(&bits, bytes, sizeof bits);
  return bits;
}

// Fills the bit words from `test`, which takes a lane offset and gives the
// mask of the lanes there; the positions after the last whole vector are
// tested one by one by `one`. Lanes() divides 64, so a vector's bits never
// straddle two words.
template <class D, class Test, class One>
HWY_INLINE void FillBits(D d, size_t n, uint64_t* bits, const Test& test, const One& one) {
  const size_t lanes = hn::Lanes(d);
  std::fill_n(bits, BitWords(n), uint64_t{0});
  size_t i = 0;
  // A word at a time in a register: OR-ing each vector's bits into memory
  // would chain every step through the same word.
  for (; i + 64 <= n; i += 64) {
    uint64_t word = 0;
    for (size_t j = 0; j < 64; j += lanes) word |= MaskBits(d, test(i + j)) << j;
    bits[i / 64] = word;
  }
  for (; i + lanes <= n; i += lanes) bits[i / 64] |= MaskBits(d, test(i)) << (i % 64);
  for (; i < n; ++i) bits[i / 64] |= uint64_t{one(i)} << (i % 64);
}

// TMapQuadrilateral::Side, lane by lane, operation for operation.
template <class D>
HWY_INLINE hn::Vec<D> Side(D d, const TMapQuadrilateral::TEdge& e, hn::Vec<D> lat, hn::Vec<D> lon) {
  return hn::Add(hn::Mul(hn::Set(d, e.dLat), hn::Sub(hn::Set(d, e.lon), lon)),
                 hn::Mul(hn::Set(d, e.dLon), hn::Sub(lat, hn::Set(d, e.lat))));
}

void InsideQuadrilateral(const TMapQuadrilateral& quad, const double* lat, const double* lon, size_t n,
                         uint64_t* bits) {
  const hn::CappedTag<double, 64> d;
  using V = hn::Vec<decltype(d)>;
  const auto& edges = quad.Edges();
  const V zero = hn::Zero(d);
  FillBits(
      d, n, bits,
      [&](size_t i) {
        const V la = hn::LoadU(d, lat + i), lo = hn::LoadU(d, lon + i);
        const V s0 = Side(d, edges[0], la, lo);
        return hn::And(hn::And(hn::Gt(hn::Mul(Side(d, edges[1], la, lo), s0), zero),
                               hn::Gt(hn::Mul(Side(d, edges[2], la, lo), s0), zero)),
                       hn::Gt(hn::Mul(Side(d, edges[3], la, lo), s0), zero));
      },
      [&](size_t i) { return quad.Contains(lat[i], lon[i]); });
}

size_t CountInsideShown(const TMapQuadrilateral& quad, const double* lat, const double* lon, const uint64_t* shown,
                        size_t from, size_t to) {
  const hn::CappedTag<double, 64> d;
  using V = hn::Vec<decltype(d)>;
  const size_t lanes = hn::Lanes(d);
  const auto& edges = quad.Edges();
  const V zero = hn::Zero(d);
  // The `lanes` bits of `shown` from bit i on.
  const auto shownFrom = [&](size_t i) {
    const size_t shift = i % 64;
    const uint64_t low = shown[i / 64] >> shift;
    const uint64_t bits = shift + lanes > 64 ? low | shown[i / 64 + 1] << (64 - shift) : low;
    return lanes == 64 ? bits : bits & ((uint64_t{1} << lanes) - 1);
  };
  size_t count = 0, i = from;
  for (; i + lanes <= to; i += lanes) {
    const V la = hn::LoadU(d, lat + i), lo = hn::LoadU(d, lon + i);
    const V s0 = Side(d, edges[0], la, lo);
    const auto inside = hn::And(hn::And(hn::Gt(hn::Mul(Side(d, edges[1], la, lo), s0), zero),
                                        hn::Gt(hn::Mul(Side(d, edges[2], la, lo), s0), zero)),
                                hn::Gt(hn::Mul(Side(d, edges[3], la, lo), s0), zero));
    count += hwy::PopCount(MaskBits(d, inside) & shownFrom(i));
  }
  for (; i < to; ++i) count += quad.Contains(lat[i], lon[i]) & ((shown[i / 64] >> (i % 64)) & 1);
  return count;
}

// Contains is (Side1 * Side0 > 0) & (Side2 * Side0 > 0) & (Side3 * Side0 > 0)
// in doubles. Rounding never reverses an order (a <= b gives fl(a) <=
// fl(b)), so each operation of Side, and Side as computed, rises or falls
// with the latitude and with the longitude as the exact Side does: with
// the latitude when dLon > 0, against the longitude when dLat > 0. Over a
// box the computed Side of every point so lies between its computed values
// at two opposite corners, with no margin for rounding; where both are
// finite, so is every value between. The sign of a Side is sure where
// that range excludes 0; and the product of two Sides of sure and alike
// signs is at least the (rounded) product of the least magnitudes, so it
// is positive when that is: the test of an underflow to 0.
void ClassifyBoxes(const TMapQuadrilateral& quad, const double* latLo, const double* latHi, const double* lonLo,
                   const double* lonHi, size_t n, int8_t* status) {
  const hn::CappedTag<double, 8> d;
  using V = hn::Vec<decltype(d)>;
  using M = hn::Mask<decltype(d)>;
  const size_t lanes = hn::Lanes(d);
  const auto& edges = quad.Edges();
  const V zero = hn::Zero(d), huge = hn::Set(d, std::numeric_limits<double>::max());
  for (size_t i = 0; i < n; i += lanes) {
    const V la0 = hn::LoadU(d, latLo + i), la1 = hn::LoadU(d, latHi + i);
    const V lo0 = hn::LoadU(d, lonLo + i), lo1 = hn::LoadU(d, lonHi + i);
    M positive[4], negative[4];
    V least[4];  // the least |Side| over the box where its sign is sure
    for (size_t k = 0; k < 4; ++k) {
      const TMapQuadrilateral::TEdge& e = edges[k];
      const V low = Side(d, e, e.dLon > 0 ? la0 : la1, e.dLat > 0 ? lo1 : lo0);
      const V high = Side(d, e, e.dLon > 0 ? la1 : la0, e.dLat > 0 ? lo0 : lo1);
      // Both finite (NaN fails every comparison).
      const M finite = hn::And(hn::Le(hn::Abs(low), huge), hn::Le(hn::Abs(high), huge));
      positive[k] = hn::And(finite, hn::Gt(low, zero));
      negative[k] = hn::And(finite, hn::Lt(high, zero));
      least[k] = hn::IfThenElse(positive[k], low, hn::IfThenElseZero(negative[k], hn::Neg(high)));
    }
    const auto insideBy = [&](size_t k) {
      const M alike = hn::Or(hn::And(positive[0], positive[k]), hn::And(negative[0], negative[k]));
      return hn::And(alike, hn::Gt(hn::Mul(least[0], least[k]), zero));
    };
    const auto outsideBy = [&](size_t k) {
      return hn::Or(hn::And(positive[0], negative[k]), hn::And(negative[0], positive[k]));
    };
    const M inside = hn::And(insideBy(1), hn::And(insideBy(2), insideBy(3)));
    const M outside = hn::Or(outsideBy(1), hn::Or(outsideBy(2), outsideBy(3)));
    const uint64_t in = MaskBits(d, inside), out = MaskBits(d, outside);
    for (size_t j = 0; j < lanes; ++j)
      status[i + j] = static_cast<int8_t>(static_cast<int>((in >> j) & 1) - static_cast<int>((out >> j) & 1));
  }
}

void InsideRectangle(const int32_t* x, const int32_t* y, size_t n, int32_t xLo, int32_t xHi, int32_t yLo,
                     int32_t yHi, uint64_t* bits) {
  const hn::CappedTag<uint32_t, 64> d;
  // Offsets from the low ends, unsigned: those below the low end wrap round
  // to above the span, so one comparison tests both ends.
  const auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
  const uint32_t xSpan = u(xHi) - u(xLo), ySpan = u(yHi) - u(yLo);
  const auto x0 = hn::Set(d, u(xLo)), y0 = hn::Set(d, u(yLo)), xs = hn::Set(d, xSpan), ys = hn::Set(d, ySpan);
  const auto* ux = reinterpret_cast<const uint32_t*>(x);
  const auto* uy = reinterpret_cast<const uint32_t*>(y);
  FillBits(
      d, n, bits,
      [&](size_t i) {
        return hn::Not(hn::Or(hn::Gt(hn::Sub(hn::LoadU(d, ux + i), x0), xs),
                              hn::Gt(hn::Sub(hn::LoadU(d, uy + i), y0), ys)));
      },
      [&](size_t i) { return ux[i] - u(xLo) <= xSpan && uy[i] - u(yLo) <= ySpan; });
}

HWY_INLINE uint64_t Deposit(uint64_t value, uint64_t mask) {
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
  return _pdep_u64(value, mask);
#else
  return DepositBitsPlain(value, mask);
#endif
}

size_t KeepWords(const uint64_t* shown, const uint64_t* decisions, const uint64_t* valid, const uint64_t* inside,
                 size_t words, uint64_t* kept) {
  size_t count = 0, decision = 0;
  for (size_t w = 0; w < words; ++w) {
    uint64_t k = shown[w];
    if (decisions != nullptr) {
      // The 64 decisions from the next one; they go to the word's shown landmarks in turn.
      const size_t shift = decision % 64;
      const uint64_t low = decisions[decision / 64] >> shift;
      const uint64_t next = shift == 0 ? low : low | decisions[decision / 64 + 1] << (64 - shift);
      decision += hwy::PopCount(k);
      k = Deposit(next, k);
    }
    k &= valid[w] & (inside != nullptr ? inside[w] : ~uint64_t{0});
    kept[w] = k;
    count += hwy::PopCount(k);
  }
  return count;
}

void ViewAnchors(const TRenderView& view, const int32_t* x, const int32_t* y, size_t n, int32_t* anchorX,
                 int32_t* anchorY, uint64_t* inside) {
  const hn::CappedTag<double, 64> d;
  const hn::Rebind<int32_t, decltype(d)> di;
  using V = hn::Vec<decltype(d)>;
  const V low = hn::Set(d, -2147483648.0), high = hn::Set(d, 2147483647.0), one = hn::Set(d, 1.0);
  const V magnify = hn::Set(d, view.Magnify);
  // One axis: the view pixel rounded (halves to even) and saturated, the
  // canvas pixel the origin off it, saturated, and the view pixel it stands
  // for; all exact in doubles, as the integers involved stay below 2^33.
  const auto axis = [&](const int32_t* from, size_t i, int32_t first, int32_t origin, int32_t size,
                        int32_t* anchor) {
    const V map = hn::PromoteTo(d, hn::LoadU(di, from + i));
    const V rounded = hn::Min(hn::Max(hn::Round(hn::Mul(hn::Sub(map, hn::Set(d, first)), magnify)), low), high);
    const V canvas = hn::Min(hn::Max(hn::Sub(rounded, hn::Set(d, origin)), low), high);
    hn::StoreU(hn::DemoteTo(di, canvas), di, anchor + i);
    const V viewPixel = hn::Add(canvas, hn::Set(d, origin));
    return hn::And(hn::Not(hn::Lt(viewPixel, one)), hn::Lt(viewPixel, hn::Set(d, size)));
  };
  FillBits(
      d, n, inside,
      [&](size_t i) {
        const auto inX = axis(x, i, view.TopLeft.X, view.OriginX, view.Width, anchorX);
        return hn::And(inX, axis(y, i, view.TopLeft.Y, view.OriginY, view.Height, anchorY));
      },
      [&](size_t i) {
        Zop_platform::TPoint p;
        view.CanvasPixelOfMap(x[i], y[i], p);
        anchorX[i] = p.X;
        anchorY[i] = p.Y;
        const int64_t vx = int64_t{p.X} + view.OriginX, vy = int64_t{p.Y} + view.OriginY;
        return vx >= 1 && vx < view.Width && vy >= 1 && vy < view.Height;
      });
}

}  // namespace HWY_NAMESPACE
}  // namespace Zop_geomap::place_kernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Zop_geomap::place_kernels {

uint64_t DepositBitsPlain(uint64_t value, uint64_t mask) {
  uint64_t result = 0;
  for (; mask != 0; mask &= mask - 1, value >>= 1) result |= (value & 1) != 0 ? mask & (0 - mask) : 0;
  return result;
}

#if defined(__x86_64__)
namespace {
__attribute__((target("bmi2"))) uint64_t DepositBitsBmi2(uint64_t value, uint64_t mask) {
  return _pdep_u64(value, mask);
}
const bool HasBmi2 = __builtin_cpu_supports("bmi2");
}  // namespace

uint64_t DepositBits(uint64_t value, uint64_t mask) {
  if (mask == ~uint64_t{0}) return value;
  return HasBmi2 ? DepositBitsBmi2(value, mask) : DepositBitsPlain(value, mask);
}
#else
uint64_t DepositBits(uint64_t value, uint64_t mask) {
  return mask == ~uint64_t{0} ? value : DepositBitsPlain(value, mask);
}
#endif

HWY_EXPORT(InsideQuadrilateral);
HWY_EXPORT(ViewAnchors);
HWY_EXPORT(CountInsideShown);
HWY_EXPORT(ClassifyBoxes);
HWY_EXPORT(InsideRectangle);
HWY_EXPORT(KeepWords);

void InsideQuadrilateral(const TMapQuadrilateral& quad, const double* lat, const double* lon, size_t n,
                         uint64_t* bits) {
  HWY_DYNAMIC_DISPATCH(InsideQuadrilateral)(quad, lat, lon, n, bits);
}

void ViewAnchors(const TRenderView& view, const int32_t* x, const int32_t* y, size_t n, int32_t* anchorX,
                 int32_t* anchorY, uint64_t* inside) {
  HWY_DYNAMIC_DISPATCH(ViewAnchors)(view, x, y, n, anchorX, anchorY, inside);
}

size_t CountInsideShown(const TMapQuadrilateral& quad, const double* lat, const double* lon, const uint64_t* shown,
                        size_t from, size_t to) {
  return HWY_DYNAMIC_DISPATCH(CountInsideShown)(quad, lat, lon, shown, from, to);
}

void ClassifyBoxes(const TMapQuadrilateral& quad, const double* latLo, const double* latHi, const double* lonLo,
                   const double* lonHi, size_t n, int8_t* status) {
  HWY_DYNAMIC_DISPATCH(ClassifyBoxes)(quad, latLo, latHi, lonLo, lonHi, n, status);
}

void InsideRectangle(const int32_t* x, const int32_t* y, size_t n, int32_t xLo, int32_t xHi, int32_t yLo,
                     int32_t yHi, uint64_t* bits) {
  HWY_DYNAMIC_DISPATCH(InsideRectangle)(x, y, n, xLo, xHi, yLo, yHi, bits);
}

size_t KeepWords(const uint64_t* shown, const uint64_t* decisions, const uint64_t* valid, const uint64_t* inside,
                 size_t words, uint64_t* kept) {
  return HWY_DYNAMIC_DISPATCH(KeepWords)(shown, decisions, valid, inside, words, kept);
}

}  // namespace Zop_geomap::place_kernels
#endif
