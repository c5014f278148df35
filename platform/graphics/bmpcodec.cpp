/*
 * Writes a TBitmap as an uncompressed BMP in its pixel format. WriteBmp builds the file and info
 * headers, the 16-bit field masks and the palette in one buffer. It then encodes the rows from the
 * bottom of the image up through EncodeRow and reports progress per row. For 1- and 4-bit formats,
 * a nearest-colour search maps each pixel to an index and is cached across runs of one colour. For
 * 8-bit, each pixel maps straight onto a 6 x 6 x 6 colour cube.
 */
#include "platform/graphics/bmpcodec.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/bmpformat.h"
#include "platform/graphics/progressreport.h"
#include "platform/io/streams.h"

namespace Zop_platform {
namespace {

using namespace bmp;

// pf15bit and pf16bit both store 16 bits; pfDevice, pf24bit, pfCustom and any other value fall
// back to 24.
int BitCountOf(TPixelFormat f) {
  switch (f) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit: case pf16bit: return 16;
    case pf32bit: return 32;
    default: return 24;
  }
}

// 8 bits -> n bits, rounded.
uint32_t Quantize(uint8_t c, uint32_t max) { return (c * max + 127) / 255; }

constexpr int kCubeLevels = 6;  // the 8-bit palette: a 6 x 6 x 6 colour cube

uint8_t CubeIndex(TColor c) {
  // Each channel rounds to the nearest multiple of 51: 128 gives (128+25)/51 = 3, which is 153.
  // r*36+g*6+b follows PaletteFor's loop order, so (255, 128, 0) is entry 5*36+3*6 = 198.
  const auto level = [](uint8_t v) { return static_cast<uint8_t>((v + 25) / 51); };
  return static_cast<uint8_t>(level(GetRValue(c)) * 36 + level(GetGValue(c)) * 6 + level(GetBValue(c)));
}

std::vector<TColor> PaletteFor(TPixelFormat f) {
  if (f == pf1bit) return {clBlack, clWhite};
  if (f == pf4bit) return {StandardPalette16().begin(), StandardPalette16().end()};
  if (f == pf8bit) {
    std::vector<TColor> cube;
    for (int r = 0; r < kCubeLevels; ++r)
      for (int g = 0; g < kCubeLevels; ++g)
        for (int b = 0; b < kCubeLevels; ++b)
          cube.push_back(RGB(static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51), static_cast<uint8_t>(b * 51)));
    return cube;
  }
  // 15-, 16-, 24- and 32-bit files carry no palette.
  return {};
}

// Remembers the last colour looked up: map images hold long runs of one colour.
class TNearestCache {
 public:
  explicit TNearestCache(const std::vector<TColor>& palette) : FPalette(palette) {}
  int Index(TColor c) {
    // FLastIndex starts at -1 so the first lookup is made even for colour 0, the starting
    // FLastColor.
    if (c != FLastColor || FLastIndex < 0) {
      FLastColor = c;
      FLastIndex = NearestPaletteIndex(FPalette.data(), static_cast<int>(FPalette.size()), c);
    }
    return FLastIndex;
  }

 private:
  // Held by reference; in WriteBmp the palette outlives the cache.
  const std::vector<TColor>& FPalette;
  TColor FLastColor = 0;
  int FLastIndex = -1;
};

void EncodeRow(TPixelFormat f, const TColor* src, int32_t w, uint8_t* dst, TNearestCache& nearest) {
  switch (BitCountOf(f)) {
    // Bits and nibbles are ORed in, so the row must be zeroed first. Pixel 0 takes the highest
    // bit, or the high nibble, of byte 0.
    case 1:
      for (int32_t x = 0; x < w; ++x)
        if (nearest.Index(src[x]) != 0) dst[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      break;
    case 4:
      for (int32_t x = 0; x < w; ++x)
        dst[x >> 1] |= static_cast<uint8_t>(nearest.Index(src[x]) << ((x & 1) ? 0 : 4));
      break;
    case 8:
      for (int32_t x = 0; x < w; ++x) dst[x] = CubeIndex(src[x]);
      break;
    case 16:
      for (int32_t x = 0; x < w; ++x) {
        const TColor c = src[x];
        // Example: red 128 becomes (128*31+127)/255 = 16 of 31. 15-bit packs 5-5-5 with red
        // highest; 16-bit packs 5-6-5 to match the masks WriteBmp writes.
        const uint32_t p = f == pf15bit
            ? (Quantize(GetRValue(c), 31) << 10) | (Quantize(GetGValue(c), 31) << 5) | Quantize(GetBValue(c), 31)
            : (Quantize(GetRValue(c), 31) << 11) | (Quantize(GetGValue(c), 63) << 5) | Quantize(GetBValue(c), 31);
        Put16(dst + 2 * x, p);
      }
      break;
    case 32:
      for (int32_t x = 0; x < w; ++x, dst += 4) {
        // BMP stores blue, green and red in that order; the fourth byte of a 32-bit pixel is
        // written as 0.
        dst[0] = GetBValue(src[x]), dst[1] = GetGValue(src[x]), dst[2] = GetRValue(src[x]), dst[3] = 0;
      }
      break;
    default:
      for (int32_t x = 0; x < w; ++x, dst += 3) {
        dst[0] = GetBValue(src[x]), dst[1] = GetGValue(src[x]), dst[2] = GetRValue(src[x]);
      }
      break;
  }
}

}  // namespace

const std::array<TColor, 16>& StandardPalette16() {
  static constexpr std::array<TColor, 16> palette = {clBlack, clMaroon, clGreen, clOlive, clNavy,   clPurple,
                                                     clTeal,  clGray,   clSilver, clRed,  clLime,   clYellow,
                                                     clBlue,  clFuchsia, clAqua,  clWhite};
  return palette;
}

int NearestPaletteIndex(const TColor* palette, int count, TColor c) {
  int best = 0;
  int bestDistance = INT32_MAX;
  // Uses squared RGB distance. On a tie the lower index wins, and an empty palette gives 0.
  for (int i = 0; i < count; ++i) {
    const int dr = GetRValue(c) - GetRValue(palette[i]);
    const int dg = GetGValue(c) - GetGValue(palette[i]);
    const int db = GetBValue(c) - GetBValue(palette[i]);
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

void WriteBmp(const TBitmap& bitmap, TStream& stream, const TProgressEvent& onProgress, void* sender) {
  const TPixelFormat f = bitmap.PixelFormat();
  const int bitCount = BitCountOf(f);
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  const std::vector<TColor> palette = PaletteFor(f);
  const bool fields = f == pf16bit;
  // Rows pad to 4 bytes: width 10 at 24 bits is 30 bytes, and (240+31)/32*4 = 32.
  const int64_t stride = (int64_t{w} * bitCount + 31) / 32 * 4;
  const int64_t offBits = kFileHeaderSize + kInfoHeaderSize + (fields ? 12 : 0) + 4 * int64_t(palette.size());
  const int64_t imageSize = stride * h;
  // The BMP size fields hold 32 bits, so a larger file is refused before anything is written.
  if (offBits + imageSize > UINT32_MAX) throw EInvalidGraphic("Bitmap image is too large for a BMP file");

  std::vector<uint8_t> head(static_cast<size_t>(offBits), 0);
  uint8_t* p = head.data();
  p[0] = 'B', p[1] = 'M';
  Put32(p + 2, static_cast<uint32_t>(offBits + imageSize));
  Put32(p + 10, static_cast<uint32_t>(offBits));
  p += kFileHeaderSize;
  Put32(p, kInfoHeaderSize);
  Put32(p + 4, static_cast<uint32_t>(w));
  Put32(p + 8, static_cast<uint32_t>(h));  // positive: bottom-up
  Put16(p + 12, 1);
  Put16(p + 14, static_cast<uint32_t>(bitCount));
  Put32(p + 16, fields ? kBiBitfields : kBiRgb);
  Put32(p + 20, static_cast<uint32_t>(imageSize));
  Put32(p + 32, static_cast<uint32_t>(palette.size()));
  p += kInfoHeaderSize;
  if (fields) {
    // Only pf16bit writes masks (5-6-5); pf15bit uses the 5-5-5 layout that BI_RGB implies for 16
    // bits.
    Put32(p, 0xF800), Put32(p + 4, 0x07E0), Put32(p + 8, 0x001F);
    p += 12;
  }
  for (TColor c : palette) {
    p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c), p[3] = 0;
    p += 4;
  }
  stream.WriteBuffer(head.data(), offBits);

  TNearestCache nearest(palette);
  TProgressReporter progress(onProgress, sender, h);
  progress.Start();
  std::vector<uint8_t> row(static_cast<size_t>(stride));
  // A positive height means bottom-up rows, so the last scan line goes first; h - y counts the
  // rows done.
  for (int32_t y = h - 1; y >= 0; --y) {
    std::fill(row.begin(), row.end(), uint8_t{0});
    EncodeRow(f, bitmap.ScanLine(y), w, row.data(), nearest);
    stream.WriteBuffer(row.data(), stride);
    progress.Rows(h - y);
  }
  progress.End();
}

}  // namespace Zop_platform
