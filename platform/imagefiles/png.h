// PNG export and import through libpng, for tools and tests (map images
// themselves are BMP or JPEG files).
#pragma once

#include <string>

#include "platform/graphics/bitmap.h"

namespace Zop_platform {

class TStream;

// Writes `bitmap` as an 8-bit RGB PNG. Raises EInOutError when the file
// cannot be written, EInvalidGraphic for an empty bitmap.
void SaveBitmapToPng(const TBitmap& bitmap, const std::string& fileName);
void SaveBitmapToPngStream(const TBitmap& bitmap, TStream& stream);

// Reads any PNG into `bitmap` (pf24bit; transparent pixels are blended
// onto white). Raises EInvalidGraphic for damaged content (the bitmap is
// then unchanged) and EInOutError for file failures.
void LoadBitmapFromPng(TBitmap& bitmap, const std::string& fileName);
void LoadBitmapFromPngStream(TBitmap& bitmap, TStream& stream);

}  // namespace Zop_platform
