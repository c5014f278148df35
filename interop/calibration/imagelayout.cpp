#include "interop/calibration/imagelayout.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "geomap/calibration/geomaperror.h"

namespace Zop_interop {

using Zop_geomap::EZOPGeoMapError;

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t LittleEndian(const Bytes& b, size_t at, int size) {
  uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}

uint32_t BigEndian(const Bytes& b, size_t at, int size) {
  uint32_t v = 0;
  for (int i = 0; i < size; ++i) v = (v << 8) | b[at + i];
  return v;
}

[[noreturn]] void Damaged(const std::string& file, const std::string& what) {
  throw EZOPGeoMapError("the image " + file + " is damaged: " + what);
}

// GDAL reads BMP files of up to 8 bits as one palette band and deeper ones
// as three colour bands.
TImageLayout BmpLayout(const Bytes& b, const std::string& file) {
  if (b.size() < 26) Damaged(file, "short header");
  const uint32_t infoSize = LittleEndian(b, 14, 4);
  TImageLayout layout;
  uint32_t bits = 0, colours = 0, entrySize = 4;
  if (infoSize == 12) {  // the old OS/2 header of 16-bit sizes
    layout.Width = static_cast<int32_t>(LittleEndian(b, 18, 2));
    layout.Height = static_cast<int32_t>(LittleEndian(b, 20, 2));
    bits = LittleEndian(b, 24, 2);
    entrySize = 3;
  } else if (infoSize >= 40 && b.size() >= 54) {
    layout.Width = static_cast<int32_t>(LittleEndian(b, 18, 4));
    layout.Height = std::abs(static_cast<int32_t>(LittleEndian(b, 22, 4)));  // negative: stored top down
    bits = LittleEndian(b, 28, 2);
    colours = LittleEndian(b, 46, 4);
  } else {
    Damaged(file, "unknown header size " + std::to_string(infoSize));
  }
  if (bits > 8) {
    layout.Bands = 3;
    return layout;
  }
  layout.Bands = 1;
  if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
  const size_t first = 14 + infoSize;
  if (b.size() < first + colours * entrySize) Damaged(file, "short colour table");
  for (uint32_t i = 0; i < colours; ++i) {
    const size_t at = first + i * entrySize;
    layout.Palette.push_back(uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 1]} << 8 | b[at]);
  }
  return layout;
}

TImageLayout JpegLayout(const Bytes& b, const std::string& file) {
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF) Damaged(file, "no marker at byte " + std::to_string(at));
    const uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    const uint32_t length = BigEndian(b, at + 2, 2);
    // Start of frame: every SOFn but the huffman, arithmetic-conditioning
    // and restart markers that share the range.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (at + 10 > b.size()) break;
      TImageLayout layout;
      layout.Height = static_cast<int32_t>(BigEndian(b, at + 5, 2));
      layout.Width = static_cast<int32_t>(BigEndian(b, at + 7, 2));
      layout.Bands = b[at + 9];
      if (layout.Bands != 1 && layout.Bands != 3)
        throw EZOPGeoMapError("the JPEG image " + file + " has " + std::to_string(layout.Bands) +
                              " colour components; only grey and RGB images are supported");
      return layout;
    }
    at += 2 + length;
  }
  Damaged(file, "no frame header");
}

TImageLayout PngLayout(const Bytes& b, const std::string& file) {
  if (b.size() < 33 || std::string(b.begin() + 12, b.begin() + 16) != "IHDR") Damaged(file, "no header chunk");
  TImageLayout layout;
  layout.Width = static_cast<int32_t>(BigEndian(b, 16, 4));
  layout.Height = static_cast<int32_t>(BigEndian(b, 20, 4));
  layout.SixteenBit = b[24] == 16;
  switch (b[25]) {
    case 0: layout.Bands = 1; break;
    case 2: layout.Bands = 3; break;
    case 4: layout.Bands = 2; break;
    case 6: layout.Bands = 4; break;
    case 3: {
      layout.Bands = 1;
      for (size_t at = 8; at + 8 <= b.size();) {
        const uint32_t length = BigEndian(b, at, 4);
        if (std::string(b.begin() + at + 4, b.begin() + at + 8) == "PLTE") {
          if (at + 8 + length > b.size()) break;
          for (uint32_t i = 0; i + 3 <= length; i += 3)
            layout.Palette.push_back(uint32_t{b[at + 8 + i]} << 16 | uint32_t{b[at + 9 + i]} << 8 | b[at + 10 + i]);
          return layout;
        }
        at += 12 + length;
      }
      Damaged(file, "a palette image without a palette");
    }
    default: Damaged(file, "unknown colour type " + std::to_string(b[25]));
  }
  return layout;
}

}  // namespace

TImageLayout ReadImageLayout(const std::string& imageFile) {
  std::ifstream in(imageFile, std::ios::binary);
  if (!in) throw EZOPGeoMapError("cannot open the image " + imageFile);
  // Headers, colour tables and the JPEG segments before the frame header
  // (EXIF thumbnails included) fit well into the first megabyte.
  Bytes b(1 << 20);
  in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
  b.resize(static_cast<size_t>(in.gcount()));
  TImageLayout layout;
  if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') layout = BmpLayout(b, imageFile);
  else if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) layout = JpegLayout(b, imageFile);
  else if (b.size() >= 8 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') layout = PngLayout(b, imageFile);
  else throw EZOPGeoMapError("the image " + imageFile + " is neither BMP, JPEG nor PNG");
  if (layout.Width < 1 || layout.Height < 1) Damaged(imageFile, "no pixels");
  return layout;
}

}  // namespace Zop_interop
