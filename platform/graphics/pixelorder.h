// The bitmap's pixels in the byte order that window systems and toolkits
// keep their opaque 32-bit images in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/graphics/bitmap.h"

namespace Zop_platform {

// dst[i] = $FFRRGGBB for src[i] = $xxBBGGRR, i < count: red and blue
// change places and the top byte becomes opaque (0xFF), whatever it was.
// On the pixel values, so the same on either byte order; on a
// little-endian machine the bytes are B, G, R, FF (Qt's RGB32, a Windows
// DIB). Vector instructions where the processor has them.
void ToOpaqueXrgb(const TColor* src, uint32_t* dst, size_t count);

}  // namespace Zop_platform
