#include "platform/graphics/bidi.h"

#include <fribidi.h>

#include <algorithm>
#include <vector>

namespace Zop_platform::detail {

namespace {

// Hebrew, Arabic, Syriac, Thaana, NKo, Samaritan, Mandaic and their
// presentation forms; text without them needs no reordering.
bool MayBeRightToLeft(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
         (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

}  // namespace

std::u32string VisualOrder(std::u32string logical) {
  if (std::none_of(logical.begin(), logical.end(), MayBeRightToLeft)) return logical;
  const auto n = static_cast<FriBidiStrIndex>(std::min<size_t>(logical.size(), 1 << 20));
  std::vector<FriBidiChar> in(logical.begin(), logical.begin() + n), out(static_cast<size_t>(n));
  FriBidiParType base = FRIBIDI_PAR_ON;  // from the first strong character
  if (fribidi_log2vis(in.data(), n, &base, out.data(), nullptr, nullptr, nullptr) == 0) return logical;
  return std::u32string(out.begin(), out.end());
}

}  // namespace Zop_platform::detail
