// Horizontal alignment of text within its box: panels align their caption
// with it, landmark captions their text.
#pragma once

#include <cstdint>

namespace Zop_platform {

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

}  // namespace Zop_platform
