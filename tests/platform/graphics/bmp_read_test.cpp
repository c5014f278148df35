// The BMP reader on small hand-built files whose pixels are written out by
// hand: run-length data, 2-bit palettes, wide bit fields, and sizes that a
// file cannot hold.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "image_test_util.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphicerror.h"
#include "platform/io/streams.h"

using namespace Zop_platform;

namespace {

// Palette of the run-length files ($RRGGBB) and the colours it reads as.
const std::vector<uint32_t> kPalette = {0x101010, 0xFF0000, 0x00FF00, 0x0000FF};
const TColor kColours[] = {RGB(0x10, 0x10, 0x10), RGB(0xFF, 0, 0), RGB(0, 0xFF, 0), RGB(0, 0, 0xFF)};

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

void Load(const std::string& file, TBitmap& b) {
  TMemoryStream s;
  zop_test::SetBytes(s, file);
  b.LoadFromStream(s);
}

// The palette indices of the rows, top row first.
void ExpectIndices(const TBitmap& b, const std::vector<std::vector<int>>& rows, const char* what) {
  ASSERT_EQ(b.Height(), static_cast<int32_t>(rows.size())) << what;
  for (size_t y = 0; y < rows.size(); ++y) {
    ASSERT_EQ(b.Width(), static_cast<int32_t>(rows[y].size())) << what;
    for (size_t x = 0; x < rows[y].size(); ++x)
      EXPECT_EQ(b.ScanLine(static_cast<int32_t>(y))[x], kColours[rows[y][x]]) << what << " at " << x << "," << y;
  }
}

// A hand-built file and what reading it gives: the palette indices of its
// rows (top row first), or an error whose message holds `message`.
struct Case {
  const char* what;
  int32_t width, height;
  int bits;
  uint32_t compression;
  std::string data;
  std::vector<std::vector<int>> rows;
  const char* message;

  std::string File() const { return zop_test::BuildBmp(width, height, bits, kPalette, data, compression); }
};

}  // namespace

TEST(BmpRead, RunLengthFilesWithRunsLiteralsMovesAndEnds) {
  const Case cases[] = {
      {"RLE8", 5, 3, 8, 1,
       Bytes({2, 1, 0, 3, 2, 3, 2, 0,  // bottom row: a run of two, three literals and a pad byte
              0, 0,                    // end of row
              0, 2, 1, 0, 1, 3,        // move one right, then one pixel
              0, 0,                    //
              7, 2,                    // a run longer than the row is cut at its edge
              0, 1}),                  // end of bitmap
       {{2, 2, 2, 2, 2}, {0, 3, 0, 0, 0}, {1, 1, 2, 3, 2}}, nullptr},
      {"RLE4", 5, 2, 4, 2,
       Bytes({5, 0x12,                 // a run alternates the two nibbles
              0, 0,                    //
              0, 3, 0x30, 0x10,        // three literal nibbles in two bytes
              0, 2, 1, 0, 1, 0x20,     // move one right, then one pixel
              0, 1}),
       {{3, 0, 1, 0, 2}, {1, 2, 1, 2, 1}}, nullptr},
      {"RLE4 odd literal padded to a word", 7, 1, 4, 2,
       Bytes({0, 5, 0x12, 0x31, 0x20, 0xEE, 2, 0x33, 0, 1}),
       {{1, 2, 3, 1, 2, 3, 3}}, nullptr},
      {"an early end of bitmap leaves index 0", 3, 2, 8, 1, Bytes({3, 1, 0, 1}), {{0, 0, 0}, {1, 1, 1}}, nullptr},
      {"a move up skips whole rows", 2, 3, 8, 1, Bytes({0, 2, 0, 2, 2, 3, 0, 1}), {{3, 3}, {0, 0}, {0, 0}}, nullptr},
      {"a move beyond the top ends the bitmap", 2, 2, 8, 1, Bytes({2, 1, 0, 2, 0, 9}), {{0, 0}, {1, 1}}, nullptr},
      {"data after the last row is ignored", 1, 1, 8, 1, Bytes({1, 2, 0, 0, 5, 5}), {{2}}, nullptr},
  };
  for (const Case& c : cases) {
    TBitmap b;
    Load(c.File(), b);
    ExpectIndices(b, c.rows, c.what);
    EXPECT_EQ(b.PixelFormat(), c.bits == 8 ? pf8bit : pf4bit) << c.what;
  }
  // The stream is left after the last code read (the last case has two
  // bytes more).
  TMemoryStream s;
  zop_test::SetBytes(s, cases[std::size(cases) - 1].File());
  TBitmap b;
  b.LoadFromStream(s);
  EXPECT_EQ(s.Position(), s.Size() - 2);
}

TEST(BmpRead, DamagedRunLengthDataIsRefused) {
  const Case cases[] = {
      {"no data", 2, 2, 8, 1, "", {}, "ends before the end of the bitmap"},
      {"half a code", 2, 2, 8, 1, Bytes({0}), {}, "ends before the end of the bitmap"},
      {"rows missing", 2, 2, 8, 1, Bytes({2, 1, 0, 0}), {}, "ends before the end of the bitmap"},
      {"a cut move", 2, 2, 8, 1, Bytes({0, 2, 1}), {}, "ends inside a move"},
      {"a cut literal run", 4, 1, 8, 1, Bytes({0, 4, 1, 2}), {}, "ends inside a literal run"},
      {"a cut RLE4 literal run", 8, 1, 4, 2, Bytes({0, 8, 0x12, 0x12, 0x12}), {}, "ends inside a literal run"},
      {"RLE8 with 4 bits", 2, 2, 4, 1, Bytes({0, 1}), {}, "RLE8 needs 8 bits"},
      {"RLE4 with 8 bits", 2, 2, 8, 2, Bytes({0, 1}), {}, "RLE4 needs 4 bits"},
      {"top-down", 2, -2, 8, 1, Bytes({0, 1}), {}, "top-down"},
      {"a huge picture from a few bytes", 16384, 16384, 8, 1, Bytes({0, 1}), {}, "run-length data is truncated"},
  };
  for (const Case& c : cases) {
    TMemoryStream s;
    zop_test::SetBytes(s, c.File());
    TBitmap b(3, 3);
    try {
      b.LoadFromStream(s);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EInvalidGraphic& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
    EXPECT_EQ(b.Width(), 3) << c.what << ": the bitmap stays as it was";
  }
}

TEST(BmpRead, TwoBitPalettes) {
  // Pixels 0 1 2 3 1 in the high bits first: 00011011 01000000, padded.
  TBitmap b;
  Load(zop_test::BuildBmp(5, 1, 2, kPalette, Bytes({0x1B, 0x40, 0, 0})), b);
  ExpectIndices(b, {{0, 1, 2, 3, 1}}, "2-bit");
  EXPECT_EQ(b.PixelFormat(), pf4bit);
}

TEST(BmpRead, WideBitFieldsAreRoundedToEightBits) {
  // 10 bits a channel: 7 -> 1.75 -> 2, 3 -> 0.75 -> 1, 1023 -> 255, where
  // dropping the low bits would give 1, 0 and 255.
  const uint32_t pixel = (7u << 20) | (3u << 10) | 1023u;
  TBitmap b;
  const std::string bytes = Bytes({int(pixel & 0xFF), int((pixel >> 8) & 0xFF), int((pixel >> 16) & 0xFF),
                                   int(pixel >> 24)});
  Load(zop_test::BuildBmp(1, 1, 32, {}, bytes, 3, {0x3FF00000, 0x000FFC00, 0x000003FF}), b);
  EXPECT_EQ(b.ScanLine(0)[0], RGB(2, 1, 255));
  // A 12-bit green in 16-bit pixels: 15 of 4095 -> 0.93 -> 1 (dropping the
  // low bits: 0).
  TBitmap g;
  Load(zop_test::BuildBmp(1, 1, 16, {}, Bytes({0xF0, 0x00, 0, 0}), 3, {0, 0xFFF0, 0x000F}), g);
  EXPECT_EQ(g.ScanLine(0)[0], RGB(0, 1, 0));
}

TEST(BmpRead, AZeroSideIsRefusedAtOnce) {
  struct Case {
    int32_t width, height;
    int bits;
    uint32_t compression;
  };
  const Case cases[] = {{0, 2147483647, 24, 0}, {0, -2147483647, 32, 0}, {2147483647, 0, 1, 0},
                        {0, 5, 8, 1},           {5, 0, 4, 2},           {0, 1, 24, 0}};
  for (const Case& c : cases) {
    TMemoryStream s;
    zop_test::SetBytes(s, zop_test::BuildBmp(c.width, c.height, c.bits, {}, "", c.compression));
    const auto start = std::chrono::steady_clock::now();
    TBitmap b;
    try {
      b.LoadFromStream(s);
      ADD_FAILURE() << c.width << " x " << c.height << ": no error";
    } catch (const EInvalidGraphic& e) {
      EXPECT_NE(std::string(e.what()).find("zero width or height"), std::string::npos) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  }
  // 0 x 0 is the empty bitmap, as it is saved.
  TBitmap empty(2, 2);
  Load(zop_test::BuildBmp(0, 0, 24, {}, ""), empty);
  EXPECT_TRUE(empty.Empty());
}

TEST(BmpRead, EverySeedOfTheFuzzCorpusIsAPicture) {
  // The seeds stand for the kinds of file the reader knows; each must load.
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(ZOP_SOURCE_DIR) / "fuzz" /
                                                                "corpus" / "bmp")) {
    TMemoryStream s;
    s.LoadFromFile(entry.path().string());
    TBitmap b;
    EXPECT_NO_THROW(b.LoadFromStream(s)) << entry.path();
    EXPECT_FALSE(b.Empty()) << entry.path();
    ++seeds;
  }
  EXPECT_GE(seeds, 5);
}
