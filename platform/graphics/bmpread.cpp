// Reading BMP files: the headers, uncompressed rows and run-length data.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/bmpcodec.h"
#include "platform/graphics/bmpformat.h"
#include "platform/graphics/progressreport.h"
#include "platform/io/streams.h"

namespace Zop_platform {
namespace {

using namespace bmp;

// The largest bitmap a file may describe (as TBitmap allows).
constexpr int64_t kMaxPixels = int64_t{1} << 28;
// Run-length data skips pixels with delta codes (up to 255 columns and 255
// rows for 4 bytes) and ends early with an end-of-bitmap code. Real files
// stay far below this many pixels per byte of data; a header claiming more
// would make a tiny file cost a huge bitmap.
constexpr int64_t kMaxRlePixelsPerByte = 65536;

void ReadExactly(TStream& stream, uint8_t* buffer, int64_t count, const char* where) {
  if (count > 0 && stream.Read(buffer, count) != count) Invalid(std::string("the file ends inside ") + where);
}

// One colour channel held in a bit field of a 16- or 32-bit pixel, scaled
// to 8 bits with rounding (a 10-bit 1023 is 255, 512 is 128).
class TChannel {
 public:
  explicit TChannel(uint32_t mask) {
    if (mask == 0) return;
    FShift = __builtin_ctz(mask);
    const int span = 32 - __builtin_clz(mask) - FShift;  // gaps in the mask stay inside the span
    FMask = mask;
    FMax = span >= 32 ? UINT32_MAX : (1u << span) - 1;
    if (span <= 8) {
      FLut.resize(FMax + 1);
      for (uint32_t v = 0; v <= FMax; ++v) FLut[v] = Scale(v);
    }
  }
  uint8_t Get(uint32_t pixel) const {
    if (FMask == 0) return 0;
    const uint32_t v = (pixel & FMask) >> FShift;
    return FLut.empty() ? Scale(v) : FLut[v];
  }

 private:
  uint8_t Scale(uint32_t v) const {
    return static_cast<uint8_t>((uint64_t{v} * 255 + FMax / 2) / FMax);
  }

  uint32_t FMask = 0;
  int FShift = 0;
  uint32_t FMax = 1;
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

  bool RunLength() const { return Compression == kBiRle8 || Compression == kBiRle4; }
};

void CheckCompression(const TBmpHeader& h, bool core) {
  switch (h.Compression) {
    case kBiRgb: break;
    case kBiBitfields:
    case kBiAlphaBitfields:
      if (h.BitCount != 16 && h.BitCount != 32) Invalid("bit fields need 16 or 32 bits per pixel");
      break;
    case kBiRle8:
      if (h.BitCount != 8) Invalid("run-length compression RLE8 needs 8 bits per pixel");
      break;
    case kBiRle4:
      if (h.BitCount != 4) Invalid("run-length compression RLE4 needs 4 bits per pixel");
      break;
    case kBiJpeg: case kBiPng: Invalid("embedded JPEG or PNG data is not supported");
    default: Invalid("unknown compression " + std::to_string(h.Compression));
  }
  if (h.BitCount != 1 && h.BitCount != 2 && h.BitCount != 4 && h.BitCount != 8 && h.BitCount != 16 &&
      h.BitCount != 24 && h.BitCount != 32)
    Invalid("unsupported " + std::to_string(h.BitCount) + " bits per pixel");
  if (h.TopDown && core) Invalid("negative height");
  if (h.TopDown && h.RunLength()) Invalid("a top-down bitmap cannot be run-length encoded");
}

// Reads the headers, the masks and the palette (the colours the file
// stores), and skips to the pixel data. `limited`: refuses a size over
// kMaxPixels before reading on.
TBmpHeader ReadHeaders(TStream& stream, bool limited) {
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
  // 0 x 0 is the empty bitmap (what an empty bitmap is saved as); a single
  // zero side would still have rows or columns to walk through.
  if ((h.Width == 0) != (h.Height == 0)) Invalid("zero width or height");
  if (limited && int64_t{h.Width} * h.Height > kMaxPixels)
    Invalid(std::to_string(h.Width) + " x " + std::to_string(h.Height) + " pixels is too large");
  CheckCompression(h, core);

  int64_t consumed = kFileHeaderSize + headerSize;
  if (h.Compression == kBiBitfields || h.Compression == kBiAlphaBitfields) {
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
    h.Palette.resize(std::min(count, full));
    for (uint32_t i = 0; i < h.Palette.size(); ++i) {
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
    case 2:
      for (int32_t x = 0; x < w; ++x) dst[x] = h.Palette[(src[x >> 2] >> (6 - 2 * (x & 3))) & 3];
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
    case 2: case 4: return pf4bit;
    case 8: return pf8bit;
    case 16: return h.Masks[0] == 0x7C00 && h.Masks[1] == 0x03E0 && h.Masks[2] == 0x001F ? pf15bit : pf16bit;
    case 24: return pf24bit;
    default: return pf32bit;
  }
}

// Uncompressed rows, bottom-up or top-down, each padded to 4 bytes.
void ReadRows(TStream& stream, const TBmpHeader& h, TBitmap& bitmap, TProgressReporter& progress) {
  const int64_t rowBits = int64_t{h.Width} * h.BitCount;
  const int64_t stride = (rowBits + 31) / 32 * 4;
  // The last row may lack its padding; anything shorter is truncated.
  const int64_t needed = h.Height == 0 ? 0 : stride * (h.Height - 1) + (rowBits + 7) / 8;
  const int64_t available = stream.Size() - stream.Position();
  if (available < needed)
    Invalid("the pixel data is truncated (" + std::to_string(std::max<int64_t>(available, 0)) + " of " +
            std::to_string(needed) + " bytes)");

  const TChannel channels[3] = {TChannel(h.Masks[0]), TChannel(h.Masks[1]), TChannel(h.Masks[2])};

  bitmap.SetSize(h.Width, h.Height);
  bitmap.SetPixelFormat(FormatOf(h));
  progress.Start();
  // The rows are read a batch at a time, so that reading a large file
  // costs the bitmap and a small buffer, not a second copy of the picture.
  constexpr int64_t kBatchBytes = 1 << 20;
  const int64_t batchRows = std::max<int64_t>(kBatchBytes / std::max<int64_t>(stride, 1), 1);
  std::vector<uint8_t> data;
  for (int32_t row = 0; row < h.Height;) {
    const int64_t rows = std::min<int64_t>(batchRows, h.Height - row);
    const int64_t bytes = std::min(stride * rows, available - stride * row);
    data.resize(static_cast<size_t>(stride * rows));
    ReadExactly(stream, data.data(), bytes, "its pixel data");
    for (int64_t r = 0; r < rows; ++r, ++row) {
      const int32_t y = h.TopDown ? row : h.Height - 1 - row;
      DecodeRow(h, data.data() + stride * r, bitmap.ScanLine(y), channels);
      progress.Rows(row + 1);
    }
  }
}

// Run-length data (RLE8, RLE4), always bottom-up. A code of two bytes
// (n, c) with n > 0 paints n pixels: index c (RLE8), or the two nibbles of
// c in turn (RLE4). A code (0, c) is an escape: 0 ends the row, 1 ends the
// bitmap, 2 moves right and up by the next two bytes, 3 and more are a run
// of c literal indices, padded to an even byte count. Pixels that no code
// paints (skipped by a move, an early end of row or bitmap) take palette
// index 0; pixels beyond the right edge are dropped.
void ReadRunLength(TStream& stream, const TBmpHeader& h, TBitmap& bitmap, TProgressReporter& progress) {
  const int64_t available = std::max<int64_t>(stream.Size() - stream.Position(), 0);
  if (int64_t{h.Width} * h.Height > std::max<int64_t>(available, 1) * kMaxRlePixelsPerByte)
    Invalid("the run-length data is truncated (" + std::to_string(available) + " bytes for " +
            std::to_string(int64_t{h.Width} * h.Height) + " pixels)");
  std::vector<uint8_t> data(static_cast<size_t>(available));
  ReadExactly(stream, data.data(), available, "its pixel data");

  bitmap.SetSize(h.Width, h.Height);
  bitmap.SetPixelFormat(FormatOf(h));
  progress.Start();
  const TColor background = h.Palette[0];
  for (int32_t y = 0; y < h.Height; ++y) std::fill_n(bitmap.ScanLine(y), h.Width, background);

  const bool four = h.Compression == kBiRle4;
  const size_t n = data.size();
  int64_t x = 0, row = 0;  // row 0 is the bottom one
  // Paints `count` pixels from column x on, the i-th of index(i).
  const auto paint = [&](int count, auto index) {
    TColor* line = bitmap.ScanLine(h.Height - 1 - static_cast<int32_t>(row));
    for (int i = 0; i < count && x + i < h.Width; ++i) line[x + i] = h.Palette[index(i)];
    x += count;
  };
  size_t pos = 0;
  bool ended = false;
  while (row < h.Height) {
    if (pos + 2 > n) Invalid("the run-length data ends before the end of the bitmap");
    const uint8_t count = data[pos], code = data[pos + 1];
    pos += 2;
    if (count > 0) {
      paint(count, [&](int i) { return four ? (i & 1 ? code & 0x0F : code >> 4) : code; });
      continue;
    }
    switch (code) {
      case 0:  // end of row
        x = 0;
        ++row;
        progress.Rows(static_cast<int32_t>(row));
        break;
      case 1:  // end of bitmap
        ended = true;
        break;
      case 2: {  // move right and up
        if (pos + 2 > n) Invalid("the run-length data ends inside a move");
        x += data[pos];
        row += data[pos + 1];
        pos += 2;
        progress.Rows(static_cast<int32_t>(std::min<int64_t>(row, h.Height)));
        break;
      }
      default: {  // literal indices
        const size_t bytes = four ? (code + 1u) / 2 : code;
        if (pos + bytes > n) Invalid("the run-length data ends inside a literal run");
        const uint8_t* literal = data.data() + pos;
        paint(code, [&](int i) { return four ? (i & 1 ? literal[i / 2] & 0x0F : literal[i / 2] >> 4) : literal[i]; });
        pos += (bytes + 1) & ~size_t{1};
        break;
      }
    }
    if (ended) break;
  }
  // Whatever follows the last code is not ours.
  stream.Seek(static_cast<int64_t>(pos) - static_cast<int64_t>(n), soCurrent);
}

}  // namespace

void ReadBmp(TStream& stream, TBitmap& bitmap, const TProgressEvent& onProgress, void* sender) {
  TBmpHeader h = ReadHeaders(stream, true);
  // Indices beyond a short palette read as black.
  if (h.BitCount <= 8) h.Palette.resize(size_t{1} << h.BitCount, clBlack);
  TProgressReporter progress(onProgress, sender, h.Height);
  if (h.RunLength()) {
    ReadRunLength(stream, h, bitmap, progress);
  } else {
    ReadRows(stream, h, bitmap, progress);
  }
  progress.End();
}

TBmpLayout ReadBmpLayout(TStream& stream) {
  TBmpHeader h = ReadHeaders(stream, false);
  return TBmpLayout{h.Width, h.Height, h.BitCount, std::move(h.Palette)};
}

}  // namespace Zop_platform
