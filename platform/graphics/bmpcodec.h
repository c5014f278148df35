// Device-independent bitmap files (BMP).
//
// Reading: 1-, 2-, 4- and 8-bit palettised, uncompressed or run-length
// encoded (RLE4, RLE8, with their move, end-of-row and end-of-bitmap
// codes), 16-bit (5-5-5, 5-6-5 or any bit fields), 24-bit and 32-bit (BGRX
// or bit fields), bottom-up and top-down, with the core (12-byte) and the
// info headers up to version 5. Bit fields wider than 8 bits are rounded
// to 8. The pixel format of the result follows the file (pf4bit for 2-bit
// files, pf15bit for 5-5-5, pf16bit for other 16-bit fields). Embedded
// JPEG/PNG data is refused with EInvalidGraphic. So is a width or height of
// 0 (only 0 x 0, the empty bitmap, reads), and any size that the file's
// length cannot hold, before anything is allocated: uncompressed rows must
// all be there, and run-length data may describe at most 65536 pixels per
// byte.
//
// Writing follows the bitmap's pixel format: pf1bit black/white palette,
// pf4bit the standard 16-colour palette, pf8bit a 6 x 6 x 6 colour cube,
// pf15bit 5-5-5, pf16bit 5-6-5 bit fields, pf32bit BGRX; pf24bit and the
// device/custom formats 24-bit. Palettised pixels take the nearest palette
// colour. Rows are written bottom-up.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/io/progress.h"

namespace Zop_platform {

class TStream;

// The standard 16-colour palette of 4-bit bitmaps, in file order: black,
// maroon, green, olive, navy, purple, teal, gray, silver, red, lime, yellow,
// blue, fuchsia, aqua, white.
const std::array<TColor, 16>& StandardPalette16();

// Index of the palette colour nearest to `c` (squared RGB distance; the
// lowest index among equals).
int NearestPaletteIndex(const TColor* palette, int count, TColor c);

// Reads one BMP image at the stream's position into `bitmap` (size, pixel
// format, pixels) and leaves the stream after the pixel data. Raises
// EInvalidGraphic for damaged content (`bitmap` may then be partly set).
// Progress goes to `onProgress` with `sender`.
void ReadBmp(TStream& stream, TBitmap& bitmap, const TProgressEvent& onProgress = {}, void* sender = nullptr);
// What the BMP image at the stream's position declares, its headers read
// as ReadBmp reads them but without its pixels and without a limit on its
// size. Palette: for up to 8 bits a pixel, the colours the file stores
// (ReadBmp shows any index beyond them black). EInvalidGraphic for headers
// that ReadBmp refuses.
struct TBmpLayout {
  int32_t Width = 0;
  int32_t Height = 0;
  int BitCount = 0;
  std::vector<TColor> Palette;
};
TBmpLayout ReadBmpLayout(TStream& stream);

// Writes `bitmap` as a BMP image at the stream's position.
void WriteBmp(const TBitmap& bitmap, TStream& stream, const TProgressEvent& onProgress = {},
              void* sender = nullptr);

}  // namespace Zop_platform
