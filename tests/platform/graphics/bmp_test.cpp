/*
 * Round-trips bitmaps through a memory stream and checks size, pixel format and per-channel error
 * for each format, then reads hand-built files from BuildBmp to check palettes, row order, bit
 * fields and the 12-byte core header. Truncated, byte-flipped and impossible files must raise only
 * EInvalidGraphic, and a failed load must leave the target bitmap as it was. The last test checks
 * the progress events of a save and of a load. RoundTrip is shared by most tests: it rewinds
 * before loading and expects the reader to stop exactly at the end of the saved bytes.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "image_test_util.h"
#include "platform/graphics/bmpcodec.h"
#include "platform/graphics/graphicerror.h"
#include "platform/io/errors.h"

using namespace Zop_platform;
using zop_test::Get16;
using zop_test::Get32;

namespace {

// Largest absolute difference over R, G and B: RGB(10,20,30) against RGB(12,15,30) gives
// max(2,5,0) = 5.
int ChannelError(TColor a, TColor b) {
  return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                   std::abs(GetBValue(a) - GetBValue(b))});
}

void RoundTrip(const TBitmap& source, TBitmap& loaded) {
  TMemoryStream stream;
  source.SaveToStream(stream);
  // Without the rewind the load would start after the bytes just written.
  stream.SetPosition(0);
  loaded.LoadFromStream(stream);
  // The reader must consume the whole file, neither stopping short nor reading beyond it.
  EXPECT_EQ(stream.Position(), stream.Size());
}

}  // namespace

TEST(Bmp, RoundTripKeepsSizeFormatAndPixels) {
  struct Case { TPixelFormat format; int maxError; };
  // 15- and 16-bit pixels keep 5 or 6 bits a channel, so a channel may land up to 4 levels away;
  // 24 and 32 bits must be exact.
  const Case cases[] = {{pf24bit, 0}, {pf32bit, 0}, {pf15bit, 4}, {pf16bit, 4}};
  for (const auto& c : cases) {
    // At 24 bits these widths give rows of 3, 9, 12, 93 and 99 bytes, which need 1, 3, 0, 3 and 1
    // padding bytes.
    for (int32_t w : {1, 3, 4, 31, 33}) {  // every row padding
      TBitmap source(w, 7);
      // Each width and format gets its own seed, so every case draws different pixels.
      zop_test::FillRandom(source, static_cast<uint32_t>(w * 100 + c.format));
      source.SetPixelFormat(c.format);
      TBitmap loaded;
      RoundTrip(source, loaded);
      ASSERT_EQ(loaded.Width(), w);
      ASSERT_EQ(loaded.Height(), 7);
      EXPECT_EQ(loaded.PixelFormat(), c.format);
      int worst = 0;
      for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < w; ++x) worst = std::max(worst, ChannelError(source.ScanLine(y)[x], loaded.ScanLine(y)[x]));
      EXPECT_LE(worst, c.maxError) << "format " << int(c.format) << " width " << w;
      // A second trip changes nothing: quantised colours are stable.
      TBitmap again;
      RoundTrip(loaded, again);
      for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < w; ++x) ASSERT_EQ(again.ScanLine(y)[x], loaded.ScanLine(y)[x]);
    }
  }
}

TEST(Bmp, FourBitMapsToTheStandardPalette) {
  const auto& pal = StandardPalette16();
  TBitmap source(21, 2);
  source.SetPixelFormat(pf4bit);
  // Row 0 holds all 16 palette entries in order; width 21 makes each row 21 nibbles, which is 11
  // bytes.
  for (int32_t x = 0; x < 16; ++x) source.ScanLine(0)[x] = pal[static_cast<size_t>(x)];
  // Off-palette colours go to the nearest entry.
  const TColor offPalette[] = {RGB(200, 190, 185), RGB(250, 10, 5), RGB(100, 100, 100), RGB(20, 20, 120), RGB(130, 125, 0)};
  const TColor expected[] = {clSilver, clRed, clGray, clNavy, clOlive};
  for (int32_t x = 0; x < 5; ++x) source.ScanLine(1)[x] = offPalette[x];

  TBitmap loaded;
  RoundTrip(source, loaded);
  EXPECT_EQ(loaded.PixelFormat(), pf4bit);
  for (int32_t x = 0; x < 16; ++x) EXPECT_EQ(loaded.ScanLine(0)[x], pal[static_cast<size_t>(x)]) << x;
  // Entry 8 of the standard palette is silver; the file checks below rely on the same position.
  EXPECT_EQ(loaded.ScanLine(0)[8], clSilver);
  for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(loaded.ScanLine(1)[x], expected[x]) << x;

  // The file itself: 4 bits per pixel, 16 palette entries, silver at 8.
  TMemoryStream stream;
  source.SaveToStream(stream);
  const std::string b = zop_test::StreamBytes(stream);
  // Offset 28 is the bit count: 14 bytes of file header plus 14 bytes into the 40-byte info
  // header.
  EXPECT_EQ(Get16(b, 28), 4u);
  // Offset 46 is the palette entry count.
  EXPECT_EQ(Get32(b, 46), 16u);
  // The palette starts at 54 and holds 4 bytes an entry, so entry 8 is at 86; its B,G,R,0 bytes
  // read little-endian give 0x00C0C0C0.
  EXPECT_EQ(Get32(b, 54 + 8 * 4), 0xC0C0C0u);
  // Pixel data begins after the 54 header bytes and 16 × 4 palette bytes.
  EXPECT_EQ(Get32(b, 10), 54u + 64u);
  EXPECT_EQ(b.size(), 54u + 64u + 2 * 12u);  // rows of 11 bytes padded to 12
}

TEST(Bmp, OtherFormatsWrittenAndRead) {
  TBitmap source(9, 3);
  zop_test::FillRandom(source, 5);
  source.ScanLine(0)[0] = clBlack;
  source.ScanLine(0)[1] = clWhite;
  source.ScanLine(0)[2] = RGB(200, 200, 200);
  source.ScanLine(0)[3] = RGB(50, 40, 60);
  source.SetPixelFormat(pf1bit);
  TBitmap loaded;
  RoundTrip(source, loaded);
  EXPECT_EQ(loaded.PixelFormat(), pf1bit);
  EXPECT_EQ(loaded.ScanLine(0)[0], clBlack);
  EXPECT_EQ(loaded.ScanLine(0)[1], clWhite);
  // A mid-light grey goes to white and a dark colour to black in the two-colour format.
  EXPECT_EQ(loaded.ScanLine(0)[2], clWhite);
  EXPECT_EQ(loaded.ScanLine(0)[3], clBlack);

  // Cube levels are 255 / 5 = 51 apart, so the nearest level is within 25.5; hence the bound of
  // 26.
  source.SetPixelFormat(pf8bit);  // the 6 x 6 x 6 cube: within half a step
  RoundTrip(source, loaded);
  EXPECT_EQ(loaded.PixelFormat(), pf8bit);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 9; ++x) EXPECT_LE(ChannelError(source.ScanLine(y)[x], loaded.ScanLine(y)[x]), 26);

  TBitmap empty;
  // An empty bitmap must save to a stream that loads back as empty.
  RoundTrip(empty, loaded);
  EXPECT_TRUE(loaded.Empty());
}

TEST(Bmp, ReadsHandBuiltFiles) {
  // 8-bit palettised, top-down (negative height), 3 x 2, rows padded to 4.
  {
    // Each row is three indices and one padding byte; with a negative height the first stored row
    // is the top one, so row 1 is indices 2, 2, 1 and its last pixel is red.
    const std::string rows = std::string("\x00\x01\x02\x00", 4) + std::string("\x02\x02\x01\x00", 4);
    TMemoryStream s;
    zop_test::SetBytes(s, zop_test::BuildBmp(3, -2, 8, {0x112233, 0xFF0000, 0x00FF00}, rows));
    TBitmap b;
    b.LoadFromStream(s);
    ASSERT_EQ(b.Width(), 3);
    ASSERT_EQ(b.Height(), 2);
    EXPECT_EQ(b.PixelFormat(), pf8bit);
    EXPECT_EQ(b.ScanLine(0)[0], RGB(0x11, 0x22, 0x33));
    EXPECT_EQ(b.ScanLine(0)[1], clRed);
    EXPECT_EQ(b.ScanLine(0)[2], clLime);
    EXPECT_EQ(b.ScanLine(1)[2], clRed);
  }
  // 24-bit bottom-up: the first stored row is the bottom one.
  {
    // Stored pixels are B, G, R: the first row (00 00 FF) is red and goes to the bottom, the
    // second (FF 00 00) is blue at the top.
    const std::string rows = std::string("\x00\x00\xFF\x00", 4) + std::string("\xFF\x00\x00\x00", 4);
    TMemoryStream s;
    zop_test::SetBytes(s, zop_test::BuildBmp(1, 2, 24, {}, rows));
    TBitmap b;
    b.LoadFromStream(s);
    EXPECT_EQ(b.ScanLine(0)[0], clBlue);
    EXPECT_EQ(b.ScanLine(1)[0], clRed);
  }
  // 32-bit bit fields in ARGB order, alpha ignored; 16-bit 5-6-5.
  {
    std::string rows;
    // Put32 stores little-endian, so the masks take red from bits 16–23, green from 8–15 and blue
    // from 0–7.
    zop_test::Put32(rows, 0x80FF8000);  // A=80 R=FF G=80 B=00
    TMemoryStream s;
    zop_test::SetBytes(s, zop_test::BuildBmp(1, 1, 32, {}, rows, 3, {0x00FF0000, 0x0000FF00, 0x000000FF}));
    TBitmap b;
    b.LoadFromStream(s);
    EXPECT_EQ(b.PixelFormat(), pf32bit);
    EXPECT_EQ(b.ScanLine(0)[0], RGB(0xFF, 0x80, 0x00));

    std::string rows16;
    // Full red (31) and full green (63) with no blue make yellow; the second Put16 pads the 2-byte
    // row to 4.
    zop_test::Put16(rows16, (31u << 11) | (63u << 5));  // yellow
    zop_test::Put16(rows16, 0);
    // SetBytes empties the stream first, so reusing it and the bitmap starts from a clean file.
    zop_test::SetBytes(s, zop_test::BuildBmp(1, 1, 16, {}, rows16, 3, {0xF800, 0x07E0, 0x001F}));
    b.LoadFromStream(s);
    EXPECT_EQ(b.PixelFormat(), pf16bit);
    EXPECT_EQ(b.ScanLine(0)[0], clYellow);
  }
  // Core header, 4-bit with a 3-byte palette; the last row lacks its padding.
  {
    // Two 4-bit pixels fit one byte: bottom row 0x01 is black then silver, top row 0x10 is silver
    // then black, stored with no padding.
    const std::string rows = std::string("\x01\x00\x00\x00", 4) + std::string("\x10", 1);
    TMemoryStream s;
    zop_test::SetBytes(s, zop_test::BuildBmp(2, 2, 4, {0x000000, 0xC0C0C0}, rows, 0, {}, true));
    TBitmap b;
    b.LoadFromStream(s);
    EXPECT_EQ(b.PixelFormat(), pf4bit);
    EXPECT_EQ(b.ScanLine(1)[1], clSilver);  // bottom row, second pixel
    EXPECT_EQ(b.ScanLine(0)[0], clSilver);
    EXPECT_EQ(b.ScanLine(0)[1], clBlack);
    EXPECT_EQ(b.ScanLine(1)[0], clBlack);
  }
}

TEST(Bmp, FilesAndTheirErrors) {
  zop_test::TempDir dir;
  TBitmap source(40, 30);
  zop_test::FillRandom(source, 77);
  source.SetPixelFormat(pf24bit);
  source.SaveToFile(dir.File("a.bmp"));
  // 40 pixels × 3 bytes = 120 a row, already a multiple of 4, so the file is the 54-byte header
  // plus 30 unpadded rows.
  EXPECT_EQ(zop_test::ReadBytes(dir.File("a.bmp")).size(), 54u + 30u * 120u);
  TBitmap loaded;
  loaded.LoadFromFile(dir.File("a.bmp"));
  EXPECT_EQ(loaded.ScanLine(29)[39], source.ScanLine(29)[39]);

  EXPECT_THROW(loaded.LoadFromFile(dir.File("missing.bmp")), EInOutError);
  EXPECT_THROW(source.SaveToFile(dir.File("no/dir/a.bmp")), EInOutError);
  zop_test::WriteBytes(dir.File("text.bmp"), "not a picture at all");
  EXPECT_THROW(loaded.LoadFromFile(dir.File("text.bmp")), EInvalidGraphic);
  EXPECT_EQ(loaded.Width(), 40);  // a failed load leaves the bitmap alone
}

TEST(Bmp, DamagedFilesRaiseAndNeverCrash) {
  TBitmap source(13, 11);
  zop_test::FillRandom(source, 3);
  for (TPixelFormat f : {pf4bit, pf16bit, pf24bit}) {
    source.SetPixelFormat(f);
    TMemoryStream good;
    source.SaveToStream(good);
    const std::string bytes = zop_test::StreamBytes(good);

    // Every truncation; only the padding of the last row may be missing.
    const size_t rowBytes = (13 * (f == pf4bit ? 4 : f == pf16bit ? 16 : 24) + 7) / 8;
    const size_t padding = (4 - rowBytes % 4) % 4;
    for (size_t n = 0; n < bytes.size(); ++n) {
      TMemoryStream s;
      zop_test::SetBytes(s, bytes.substr(0, n));
      TBitmap b(2, 2);
      // Cuts that remove only the final row's padding must still load the full 13-pixel width.
      if (n >= bytes.size() - padding) {
        b.LoadFromStream(s);
        EXPECT_EQ(b.Width(), 13);
        continue;
      }
      EXPECT_THROW(b.LoadFromStream(s), EInvalidGraphic) << "cut at " << n;
      EXPECT_EQ(b.Width(), 2);
    }
    // Random byte changes: a picture or EInvalidGraphic, nothing else.
    zop_test::Rng rng(static_cast<uint32_t>(f) + 11);
    for (int i = 0; i < 3000; ++i) {
      std::string damaged = bytes;
      const int flips = 1 + static_cast<int>(rng.Next() % 4);
      for (int k = 0; k < flips; ++k) {
        // Mostly the headers, where a change matters most.
        const size_t at = rng.Next() % 3 ? rng.Next() % std::min<size_t>(damaged.size(), 128) : rng.Next() % damaged.size();
        damaged[at] = static_cast<char>(rng.Next());
      }
      TMemoryStream s;
      zop_test::SetBytes(s, damaged);
      TBitmap b;
      try {
        b.LoadFromStream(s);
        // Whatever loads must stay within 2^28 pixels.
        EXPECT_LE(int64_t{b.Width()} * b.Height(), int64_t{1} << 28);
      } catch (const EInvalidGraphic&) {
      }
    }
  }
}

TEST(Bmp, ImpossibleHeadersAreRefusedBeforeAllocating) {
  struct Case { int32_t w, h; int bits; uint32_t compression; const char* why; };
  // 20000 × 10000 pixels at 4 bytes claims 800,000,000 bytes while the file carries 64.
  const Case cases[] = {
      {60000, 60000, 24, 0, "too large"},
      {20000, -10000, 32, 0, "truncated"},  // 800 MB claimed by a tiny file
      {-5, 5, 24, 0, "negative width"},
      {4, 4, 7, 0, "unsupported"},
      {4, 4, 24, 1, "run-length"},  // RLE8 needs 8 bits per pixel
      {4, 4, 24, 3, "bit fields"},
      {4, 4, 24, 99, "unknown compression"},
  };
  for (const auto& c : cases) {
    TMemoryStream s;
    // 64 zero bytes stand as pixel data for every case, so only the header decides the outcome.
    zop_test::SetBytes(s, zop_test::BuildBmp(c.w, c.h, c.bits, {}, std::string(64, '\0'), c.compression));
    TBitmap b;
    try {
      b.LoadFromStream(s);
      FAIL() << c.why;
    } catch (const EInvalidGraphic& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
  }
  // A palette that claims more than 256 colours.
  std::string bytes = zop_test::BuildBmp(2, 2, 8, {0, 0}, std::string(8, '\0'));
  // Bytes 46 and 47 form the low half of the little-endian palette count: 0x0101 = 257.
  bytes[46] = '\x01', bytes[47] = '\x01';  // biClrUsed = 257
  TMemoryStream s;
  zop_test::SetBytes(s, bytes);
  TBitmap b;
  EXPECT_THROW(b.LoadFromStream(s), EInvalidGraphic);
}

TEST(Bmp, ReportsProgressWhileLoadingAndSaving) {
  TBitmap source(8, 50);
  zop_test::FillRandom(source, 8);
  std::vector<std::pair<TProgressStage, int>> seen;
  const void* expectedSender = &source;
  // The lambda captures by reference, so changing expectedSender before the load changes what it
  // checks.
  const TProgressEvent record = [&](void* sender, TProgressStage stage, uint8_t percent, const std::string&) {
    EXPECT_EQ(sender, expectedSender);
    seen.emplace_back(stage, percent);
  };
  source.OnProgress = record;
  TMemoryStream s;
  source.SaveToStream(s);
  // For 50 rows the events come in tenths: one start at 0, nine running steps 10 to 90 and an end
  // at 100, the same for save and load.
  const std::vector<std::pair<TProgressStage, int>> tenths = {
      {psStarting, 0},  {psRunning, 10}, {psRunning, 20}, {psRunning, 30}, {psRunning, 40}, {psRunning, 50},
      {psRunning, 60}, {psRunning, 70}, {psRunning, 80}, {psRunning, 90}, {psEnding, 100}};
  EXPECT_EQ(seen, tenths);

  TBitmap loaded;
  loaded.OnProgress = record;
  expectedSender = &loaded;
  seen.clear();
  s.SetPosition(0);
  loaded.LoadFromStream(s);
  EXPECT_EQ(seen, tenths);
}
