// What GDAL sees in a map image file: its size, its bands and their data
// type, and the colour table of a palette image. Read from the file's
// header (BMP, JPEG, PNG) without decoding the pixels, so it works for
// images of any size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Zop_interop {

struct TImageLayout {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Bands = 0;          // 1 (grey or palette), 2 (grey, alpha), 3 (RGB) or 4 (RGBA)
  bool SixteenBit = false;    // samples of 16 bits (PNG)
  std::vector<uint32_t> Palette;  // $RRGGBB entries of a palette image; empty otherwise
};

// The layout of a .bmp, .jpg/.jpeg or .png file, found by its content.
// EZOPGeoMapError for a file that cannot be read or is none of these.
TImageLayout ReadImageLayout(const std::string& imageFile);

}  // namespace Zop_interop
