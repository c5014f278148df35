// The place kernels, compiled once per instruction set by Highway
// (foreach_target re-includes this file) and dispatched to the best one the
// processor has.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "geomap/control/placekernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>
#include <cstring>

#include "geomap/control/placekernels.h"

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
  for (; i + lanes <= n; i += lanes) bits[i / 64] |= MaskBits(d, test(i)) << (i % 64);
  for (; i < n; ++i) bits[i / 64] |= uint64_t{one(i)} << (i % 64);
}

void InsideQuadrilateral(const TMapQuadrilateral& quad, const double* lat, const double* lon, size_t n,
                         uint64_t* bits) {
  const hn::CappedTag<double, 64> d;
  using V = hn::Vec<decltype(d)>;
  const auto& edges = quad.Edges();
  const V zero = hn::Zero(d);
  const auto side = [&](const TMapQuadrilateral::TEdge& e, V la, V lo) {
    return hn::Add(hn::Mul(hn::Set(d, e.dLat), hn::Sub(hn::Set(d, e.lon), lo)),
                   hn::Mul(hn::Set(d, e.dLon), hn::Sub(la, hn::Set(d, e.lat))));
  };
  FillBits(
      d, n, bits,
      [&](size_t i) {
        const V la = hn::LoadU(d, lat + i), lo = hn::LoadU(d, lon + i);
        const V s0 = side(edges[0], la, lo);
        return hn::And(hn::And(hn::Gt(hn::Mul(side(edges[1], la, lo), s0), zero),
                               hn::Gt(hn::Mul(side(edges[2], la, lo), s0), zero)),
                       hn::Gt(hn::Mul(side(edges[3], la, lo), s0), zero));
      },
      [&](size_t i) { return quad.Contains(lat[i], lon[i]); });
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

void InsideQuadrilateral(const TMapQuadrilateral& quad, const double* lat, const double* lon, size_t n,
                         uint64_t* bits) {
  HWY_DYNAMIC_DISPATCH(InsideQuadrilateral)(quad, lat, lon, n, bits);
}

void ViewAnchors(const TRenderView& view, const int32_t* x, const int32_t* y, size_t n, int32_t* anchorX,
                 int32_t* anchorY, uint64_t* inside) {
  HWY_DYNAMIC_DISPATCH(ViewAnchors)(view, x, y, n, anchorX, anchorY, inside);
}

}  // namespace Zop_geomap::place_kernels
#endif
