#include "platform/graphics/bmpcodec.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/graphicerror.h"
#include "platform/graphics/progressreport.h"
#include "platform/io/streams.h"

namespace Zop_platform {
namespace {

// Compression codes of the info header.
constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiJpeg = 4, kBiPng = 5,
                   kBiAlphaBitfields = 6;
constexpr int kFileHeaderSize = 14;
constexpr int kCoreHeaderSize = 12;
constexpr int kInfoHeaderSize = 40;
// The largest bitmap a file may describe (as TBitmap allows).
constexpr int64_t kMaxPixels = int64_t{1} << 28;

[[noreturn]] void Invalid(const std::string& what) { throw EInvalidGraphic("Bitmap image is not valid: " + what); }

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

void ReadExactly(TStream& stream, uint8_t* buffer, int64_t count, const char* where) {
  if (count > 0 && stream.Read(buffer, count) != count) Invalid(std::string("the file ends inside ") + where);
}

// One colour channel held in a bit field of a 16- or 32-bit pixel, scaled
// to 8 bits.
class TChannel {
 public:
  explicit TChannel(uint32_t mask) {
    if (mask == 0) return;
    FShift = __builtin_ctz(mask);
    const int span = 32 - __builtin_clz(mask) - FShift;  // gaps in the mask stay inside the span
    FMask = mask;
    if (span > 8) {
      FDown = span - 8;
    } else {
      const uint32_t max = (1u << span) - 1;
      FLut.resize(max + 1);
      for (uint32_t v = 0; v <= max; ++v) FLut[v] = static_cast<uint8_t>((v * 255 + max / 2) / max);
    }
  }
  uint8_t Get(uint32_t pixel) const {
    if (FMask == 0) return 0;
    const uint32_t v = (pixel & FMask) >> FShift;
    return FLut.empty() ? static_cast<uint8_t>(v >> FDown) : FLut[v];
  }

 private:
  uint32_t FMask = 0;
  int FShift = 0;
  int FDown = 0;
  std::vector<uint8_t> FLut;
};

struct TBmpHeader {
  int32_t Width = 0;
  int32_t Height = 0;  // rows, always positive here
  bool TopDown = false;
  int BitCount = 0;
  uint32_t Compression = kBiRgb;
  uint32_t Masks[3] = {0, 0, 0};  // red, green, blue
  std::vector<TColor> Palette;
};

// Reads the headers, the masks and the palette, and skips to the pixel data.
TBmpHeader ReadHeaders(TStream& stream) {
  uint8_t fh[kFileHeaderSize];
  ReadExactly(stream, fh, kFileHeaderSize, "its header");
  if (fh[0] != 'B' || fh[1] != 'M') Invalid("no BMP signature");
  const uint32_t offBits = Le32(fh + 10);

  uint8_t ih[124] = {};
  ReadExactly(stream, ih, 4, "its header");
  const uint32_t headerSize = Le32(ih);
  const bool core = headerSize == kCoreHeaderSize;
  if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 64 &&
      headerSize != 108 && headerSize != 124)
    Invalid("unknown header size " + std::to_string(headerSize));
  ReadExactly(stream, ih + 4, headerSize - 4, "its header");

  TBmpHeader h;
  int64_t height = 0;
  uint32_t colorsUsed = 0;
  if (core) {
    h.Width = Le16(ih + 4);
    height = Le16(ih + 6);
    h.BitCount = Le16(ih + 10);
  } else {
    h.Width = static_cast<int32_t>(Le32(ih + 4));
    height = static_cast<int32_t>(Le32(ih + 8));
    h.BitCount = Le16(ih + 14);
    h.Compression = Le32(ih + 16);
    colorsUsed = Le32(ih + 32);
  }
  if (h.Width < 0) Invalid("negative width");
  h.TopDown = height < 0;
  height = height < 0 ? -height : height;
  if (height > INT32_MAX) Invalid("impossible height");
  h.Height = static_cast<int32_t>(height);
  if (int64_t{h.Width} * h.Height > kMaxPixels)
    Invalid(std::to_string(h.Width) + " x " + std::to_string(h.Height) + " pixels is too large");

  switch (h.Compression) {
    case kBiRgb: break;
    case kBiBitfields:
    case kBiAlphaBitfields:
      if (h.BitCount != 16 && h.BitCount != 32) Invalid("bit fields need 16 or 32 bits per pixel");
      break;
    case kBiRle8: case kBiRle4: Invalid("run-length compression is not supported");
    case kBiJpeg: case kBiPng: Invalid("embedded JPEG or PNG data is not supported");
    default: Invalid("unknown compression " + std::to_string(h.Compression));
  }
  if (h.BitCount != 1 && h.BitCount != 4 && h.BitCount != 8 && h.BitCount != 16 && h.BitCount != 24 &&
      h.BitCount != 32)
    Invalid("unsupported " + std::to_string(h.BitCount) + " bits per pixel");
  if (h.TopDown && core) Invalid("negative height");

  int64_t consumed = kFileHeaderSize + headerSize;
  if (h.Compression != kBiRgb) {
    if (headerSize >= 52) {
      for (int i = 0; i < 3; ++i) h.Masks[i] = Le32(ih + 40 + 4 * i);
    } else {
      // The masks follow a 40-byte header (and the alpha mask, when named).
      const int count = h.Compression == kBiAlphaBitfields ? 4 : 3;
      uint8_t m[16];
      ReadExactly(stream, m, 4 * count, "its colour masks");
      for (int i = 0; i < 3; ++i) h.Masks[i] = Le32(m + 4 * i);
      consumed += 4 * count;
    }
  } else if (h.BitCount == 16) {
    h.Masks[0] = 0x7C00, h.Masks[1] = 0x03E0, h.Masks[2] = 0x001F;
  } else if (h.BitCount == 32) {
    h.Masks[0] = 0xFF0000, h.Masks[1] = 0x00FF00, h.Masks[2] = 0x0000FF;
  }

  if (h.BitCount <= 8) {
    const uint32_t full = 1u << h.BitCount;
    if (colorsUsed > 256) Invalid("palette of " + std::to_string(colorsUsed) + " colours");
    uint32_t count = colorsUsed == 0 ? full : colorsUsed;
    const int entrySize = core ? 3 : 4;
    // A core header cannot state its palette size; writers that store a
    // short palette say so through the pixel data offset.
    if (core && offBits > consumed) count = std::min<uint32_t>(full, static_cast<uint32_t>((offBits - consumed) / 3));
    std::vector<uint8_t> raw(static_cast<size_t>(count) * entrySize);
    ReadExactly(stream, raw.data(), static_cast<int64_t>(raw.size()), "its palette");
    consumed += static_cast<int64_t>(raw.size());
    // Indices beyond a short palette read as black.
    h.Palette.assign(full, clBlack);
    for (uint32_t i = 0; i < std::min(count, full); ++i) {
      const uint8_t* e = raw.data() + i * entrySize;
      h.Palette[i] = RGB(e[2], e[1], e[0]);
    }
  }

  if (offBits != 0) {
    if (offBits < consumed) Invalid("pixel data overlaps the headers");
    const int64_t skip = offBits - consumed;
    if (skip > stream.Size() - stream.Position()) Invalid("pixel data offset beyond the end of the file");
    stream.Seek(skip, soCurrent);
  }
  return h;
}

void DecodeRow(const TBmpHeader& h, const uint8_t* src, TColor* dst, const TChannel* channels) {
  const int32_t w = h.Width;
  switch (h.BitCount) {
    case 1:
      for (int32_t x = 0; x < w; ++x) dst[x] = h.Palette[(src[x >> 3] >> (7 - (x & 7))) & 1];
      break;
    case 4:
      for (int32_t x = 0; x < w; ++x) dst[x] = h.Palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
      break;
    case 8:
      for (int32_t x = 0; x < w; ++x) dst[x] = h.Palette[src[x]];
      break;
    case 16:
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t p = Le16(src + 2 * x);
        dst[x] = RGB(channels[0].Get(p), channels[1].Get(p), channels[2].Get(p));
      }
      break;
    case 24:
      for (int32_t x = 0; x < w; ++x, src += 3) dst[x] = RGB(src[2], src[1], src[0]);
      break;
    case 32:
      if (h.Compression == kBiRgb) {
        for (int32_t x = 0; x < w; ++x, src += 4) dst[x] = RGB(src[2], src[1], src[0]);
      } else {
        for (int32_t x = 0; x < w; ++x) {
          const uint32_t p = Le32(src + 4 * x);
          dst[x] = RGB(channels[0].Get(p), channels[1].Get(p), channels[2].Get(p));
        }
      }
      break;
    default: break;
  }
}

TPixelFormat FormatOf(const TBmpHeader& h) {
  switch (h.BitCount) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 16: return h.Masks[0] == 0x7C00 && h.Masks[1] == 0x03E0 && h.Masks[2] == 0x001F ? pf15bit : pf16bit;
    case 24: return pf24bit;
    default: return pf32bit;
  }
}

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
  return {};
}

// Remembers the last colour looked up: map images hold long runs of one colour.
class TNearestCache {
 public:
  explicit TNearestCache(const std::vector<TColor>& palette) : FPalette(palette) {}
  int Index(TColor c) {
    if (c != FLastColor || FLastIndex < 0) {
      FLastColor = c;
      FLastIndex = NearestPaletteIndex(FPalette.data(), static_cast<int>(FPalette.size()), c);
    }
    return FLastIndex;
  }

 private:
  const std::vector<TColor>& FPalette;
  TColor FLastColor = 0;
  int FLastIndex = -1;
};

void EncodeRow(TPixelFormat f, const TColor* src, int32_t w, uint8_t* dst, TNearestCache& nearest) {
  switch (BitCountOf(f)) {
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
        const uint32_t p = f == pf15bit
            ? (Quantize(GetRValue(c), 31) << 10) | (Quantize(GetGValue(c), 31) << 5) | Quantize(GetBValue(c), 31)
            : (Quantize(GetRValue(c), 31) << 11) | (Quantize(GetGValue(c), 63) << 5) | Quantize(GetBValue(c), 31);
        Put16(dst + 2 * x, p);
      }
      break;
    case 32:
      for (int32_t x = 0; x < w; ++x, dst += 4) {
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

void ReadBmp(TStream& stream, TBitmap& bitmap, const TProgressEvent& onProgress, void* sender) {
  const TBmpHeader h = ReadHeaders(stream);
  const int64_t rowBits = int64_t{h.Width} * h.BitCount;
  const int64_t stride = (rowBits + 31) / 32 * 4;
  // The last row may lack its padding; anything shorter is truncated.
  const int64_t needed = h.Height == 0 || h.Width == 0 ? 0 : stride * (h.Height - 1) + (rowBits + 7) / 8;
  const int64_t available = stream.Size() - stream.Position();
  if (available < needed)
    Invalid("the pixel data is truncated (" + std::to_string(std::max<int64_t>(available, 0)) + " of " +
            std::to_string(needed) + " bytes)");

  std::vector<uint8_t> data(static_cast<size_t>(std::min(stride * h.Height, available)));
  ReadExactly(stream, data.data(), static_cast<int64_t>(data.size()), "its pixel data");
  const TChannel channels[3] = {TChannel(h.Masks[0]), TChannel(h.Masks[1]), TChannel(h.Masks[2])};

  bitmap.SetSize(h.Width, h.Height);
  bitmap.SetPixelFormat(FormatOf(h));
  TProgressReporter progress(onProgress, sender, h.Height);
  progress.Start();
  for (int32_t row = 0; row < h.Height; ++row) {
    const int32_t y = h.TopDown ? row : h.Height - 1 - row;
    DecodeRow(h, data.data() + stride * row, bitmap.ScanLine(y), channels);
    progress.Rows(row + 1);
  }
  progress.End();
}

void WriteBmp(const TBitmap& bitmap, TStream& stream, const TProgressEvent& onProgress, void* sender) {
  const TPixelFormat f = bitmap.PixelFormat();
  const int bitCount = BitCountOf(f);
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  const std::vector<TColor> palette = PaletteFor(f);
  const bool fields = f == pf16bit;
  const int64_t stride = (int64_t{w} * bitCount + 31) / 32 * 4;
  const int64_t offBits = kFileHeaderSize + kInfoHeaderSize + (fields ? 12 : 0) + 4 * int64_t(palette.size());
  const int64_t imageSize = stride * h;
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
  for (int32_t y = h - 1; y >= 0; --y) {
    std::fill(row.begin(), row.end(), uint8_t{0});
    EncodeRow(f, bitmap.ScanLine(y), w, row.data(), nearest);
    stream.WriteBuffer(row.data(), stride);
    progress.Rows(h - y);
  }
  progress.End();
}

}  // namespace Zop_platform
