// Helpers of the image file tests: test pictures and byte-level BMP building.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/io/streams.h"
#include "tests/common/tempdir.h"

namespace zop_test {

// Deterministic pseudo-random bytes (a 32-bit xorshift).
class Rng {
 public:
  // A zero state would stay zero forever under xorshift, so seed 0 is replaced by 1.
  explicit Rng(uint32_t seed) : FState(seed ? seed : 1) {}
  uint32_t Next() {
    // Three shift-and-xor steps (13, 17, 5) move the state to the next nonzero 32-bit value.
    FState ^= FState << 13;
    FState ^= FState >> 17;
    FState ^= FState << 5;
    return FState;
  }

 private:
  uint32_t FState;
};

// Only the low 24 bits of each value are used, so the same seed always yields the same colours.
inline void FillRandom(Zop_platform::TBitmap& bmp, uint32_t seed) {
  Rng rng(seed);
  for (int32_t y = 0; y < bmp.Height(); ++y)
    for (int32_t x = 0; x < bmp.Width(); ++x) bmp.ScanLine(y)[x] = rng.Next() & 0xFFFFFF;
}

// A smooth picture (gradients and a soft disc): what JPEG is made for.
inline void FillSmooth(Zop_platform::TBitmap& bmp) {
  const int32_t w = bmp.Width(), h = bmp.Height();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int dx = x - w / 2, dy = y - h / 2;
      // The disc has radius w/4, since dx² + dy² < w²/16; for w = 64 it spans 16 pixels around the
      // centre, where blue rises from 120 to 180.
      const int disc = dx * dx + dy * dy < (w * w) / 16 ? 60 : 0;
      // x < w keeps x * 255 / w below 255, so the cast never wraps.
      bmp.ScanLine(y)[x] = Zop_platform::RGB(static_cast<uint8_t>(x * 255 / w),
                                             static_cast<uint8_t>(y * 255 / h),
                                             static_cast<uint8_t>(120 + disc));
    }
}

inline std::string StreamBytes(const Zop_platform::TMemoryStream& s) {
  // Copies the whole stream whatever its position.
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

inline void SetBytes(Zop_platform::TMemoryStream& s, const std::string& bytes) {
  // Truncating first lets a stream be reused, and the final rewind makes the next load start at
  // the "BM" signature.
  s.SetSize(0);
  s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  s.SetPosition(0);
}

// Little-endian, as BMP fields are stored.
inline void Put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, uint32_t v) {
  Put16(s, v);
  Put16(s, v >> 16);
}
inline uint32_t Get32(const std::string& s, size_t at) {
  // Casting each char through uint8_t keeps bytes above 0x7F from sign-extending into the upper
  // bits.
  return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
         uint32_t(uint8_t(s[at + 3])) << 24;
}
inline uint32_t Get16(const std::string& s, size_t at) { return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8; }

// A BMP file with a 40-byte info header (or a 12-byte core header), built
// byte by byte: `rows` are the stored rows in file order, already padded.
inline std::string BuildBmp(int32_t width, int32_t height, int bitCount, const std::vector<uint32_t>& palette,
                            const std::string& rows, uint32_t compression = 0,
                            const std::vector<uint32_t>& masks = {}, bool coreHeader = false) {
  const uint32_t headerSize = coreHeader ? 12 : 40;
  const uint32_t entry = coreHeader ? 3 : 4;
  // Pixel data starts after the 14-byte file header, the info header, any masks and the palette:
  // 14 + 40 + 16 × 4 = 118 for a 16-colour palette.
  const uint32_t offBits = 14 + headerSize + 4 * static_cast<uint32_t>(masks.size()) +
                           entry * static_cast<uint32_t>(palette.size());
  std::string s = "BM";
  Put32(s, offBits + static_cast<uint32_t>(rows.size()));
  Put32(s, 0);
  Put32(s, offBits);
  Put32(s, headerSize);
  if (coreHeader) {
    // The core header has 16-bit fields, so width and height keep only their low 16 bits.
    Put16(s, static_cast<uint32_t>(width));
    Put16(s, static_cast<uint32_t>(height));
    Put16(s, 1);
    Put16(s, static_cast<uint32_t>(bitCount));
  } else {
    Put32(s, static_cast<uint32_t>(width));
    Put32(s, static_cast<uint32_t>(height));
    Put16(s, 1);
    Put16(s, static_cast<uint32_t>(bitCount));
    Put32(s, compression);
    // Image size and palette count are filled from the data given, so an empty palette writes a
    // count of 0.
    Put32(s, static_cast<uint32_t>(rows.size()));
    Put32(s, 0);
    Put32(s, 0);
    Put32(s, static_cast<uint32_t>(palette.size()));
    Put32(s, 0);
  }
  // Masks follow the header directly and come before the palette, matching offBits.
  for (uint32_t m : masks) Put32(s, m);
  for (uint32_t rgb : palette) {  // $RRGGBB
    s += static_cast<char>(rgb & 0xFF);
    s += static_cast<char>((rgb >> 8) & 0xFF);
    s += static_cast<char>((rgb >> 16) & 0xFF);
    // Core-header entries are 3 bytes (B, G, R); info-header entries add a zero fourth byte.
    if (!coreHeader) s += '\0';
  }
  return s + rows;
}

}  // namespace zop_test
