// Compiled once per instruction set by Highway (foreach_target re-includes
// this file) and dispatched to the best one the processor has.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/graphics/pixelorder.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <bit>

#include "platform/graphics/pixelorder.h"

HWY_BEFORE_NAMESPACE();
namespace Zop_platform::pixelorder_kernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void ToOpaqueXrgb(const TColor* src, uint32_t* dst, size_t count) {
  size_t i = 0;
  // The byte shuffle holds where a pixel value's low byte comes first in
  // memory; elsewhere the plain loop below does every pixel.
#if HWY_TARGET != HWY_SCALAR
  if constexpr (std::endian::native == std::endian::little) {
    const hn::ScalableTag<uint8_t> d8;
    const hn::Repartition<uint32_t, decltype(d8)> d32;
    // Per pixel R, G, B, x in memory becomes B, G, R, x; x is then set.
    alignas(16) static constexpr uint8_t kSwap[16] = {2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15};
    const auto swap = hn::LoadDup128(d8, kSwap);
    const auto opaque = hn::Set(d32, 0xFF000000u);
    const size_t n = hn::Lanes(d32);
    for (; i + n <= count; i += n) {
      const auto v = hn::BitCast(d8, hn::LoadU(d32, src + i));
      hn::StoreU(hn::Or(hn::BitCast(d32, hn::TableLookupBytes(v, swap)), opaque), d32, dst + i);
    }
  }
#endif
  for (; i < count; ++i) {
    const TColor c = src[i];
    dst[i] = 0xFF000000u | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace Zop_platform::pixelorder_kernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace Zop_platform {

namespace pixelorder_kernels {
HWY_EXPORT(ToOpaqueXrgb);
}  // namespace pixelorder_kernels

void ToOpaqueXrgb(const TColor* src, uint32_t* dst, size_t count) {
  HWY_DYNAMIC_DISPATCH(pixelorder_kernels::ToOpaqueXrgb)(src, dst, count);
}

}  // namespace Zop_platform
#endif
