// Image layouts read from file headers: BMP of every depth our bitmaps
// write, PNG colour types and JPEG frames, and files that are none.
#include <gtest/gtest.h>

#include "interop/calibration/imagelayout.h"
#include "geomap/calibration/geomaperror.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphicerror.h"
#include "platform/imagefiles/jpeg.h"
#include "tests/common/tempdir.h"

namespace {

using namespace Zop_interop;

// Saves a 37 × 21 bitmap in each pixel format and reads its header. The 4-bit file must report one
// band and a 16-colour palette, and the others three bands and no palette; none is sixteen-bit.
TEST(ImageLayout, BitmapsOfEveryDepth) {
  zop_test::TempDir dir;
  struct Case {
    Zop_platform::TPixelFormat format;
    int32_t bands;
    size_t paletteSize;
  };
  for (const Case c : {Case{Zop_platform::pf4bit, 1, 16}, Case{Zop_platform::pf15bit, 3, 0},
                       Case{Zop_platform::pf24bit, 3, 0}, Case{Zop_platform::pf32bit, 3, 0}}) {
    Zop_platform::TBitmap bmp;
    bmp.SetSize(37, 21);
    bmp.SetPixelFormat(c.format);
    bmp.SaveToFile(dir.File("a.bmp"));
    const TImageLayout layout = ReadImageLayout(dir.File("a.bmp"));
    EXPECT_EQ(layout.Width, 37);
    EXPECT_EQ(layout.Height, 21);
    EXPECT_EQ(layout.Bands, c.bands);
    EXPECT_EQ(layout.Palette.size(), c.paletteSize);
    EXPECT_FALSE(layout.SixteenBit);
  }
}

// Builds a PNG signature and IHDR chunk. Width and height are written big-endian, four bytes each,
// by shifting down from 24; for 70000 (0x11170) the bytes are 00 01 11 70. After depth and colour
// type, seven zero bytes follow.
std::string PngHeader(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType) {
  std::string b = "\x89PNG\r\n\x1a\n";
  b += std::string("\0\0\0\x0dIHDR", 8);
  for (const uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>(v >> shift & 0xFF);
  b += static_cast<char>(depth);
  b += static_cast<char>(colourType);
  b += std::string("\0\0\0\0\0\0\0", 7);  // compression, filter, interlace, CRC
  return b;
}

TEST(ImageLayout, PngColourTypes) {
  zop_test::TempDir dir;
  struct Case {
    uint8_t depth, colourType;
    int32_t bands;
  };
  // Each case gives the bands expected for its colour type: 0 gives 1, 2 gives 3, 4 gives 2 and 6
  // gives 4. A width of 70000 needs more than 16 bits, so all four width bytes must be read.
  for (const Case c : {Case{8, 0, 1}, Case{8, 2, 3}, Case{16, 2, 3}, Case{8, 4, 2}, Case{8, 6, 4}}) {
    zop_test::WriteBytes(dir.File("a.png"), PngHeader(70000, 3, c.depth, c.colourType));
    const TImageLayout layout = ReadImageLayout(dir.File("a.png"));
    EXPECT_EQ(layout.Width, 70000);
    EXPECT_EQ(layout.Height, 3);
    EXPECT_EQ(layout.Bands, c.bands);
    EXPECT_EQ(layout.SixteenBit, c.depth == 16);
  }
  // A palette image: the PLTE chunk after the header gives the colours.
  zop_test::WriteBytes(dir.File("p.png"), PngHeader(5, 6, 8, 3) + std::string("\0\0\0\x06PLTE\xff\x00\x00\x00\x80\x40", 14) +
                                              std::string(4, '\0'));
  const TImageLayout palette = ReadImageLayout(dir.File("p.png"));
  EXPECT_EQ(palette.Bands, 1);
  // A palette image has one band, and its palette holds the colours of the PLTE chunk as the two
  // values shown.
  EXPECT_EQ(palette.Palette, (std::vector<uint32_t>{0xFF0000, 0x008040}));
}

// The width, height and component count come from the frame header, for both baseline and
// progressive frames; the band count must equal the number of components.
TEST(ImageLayout, JpegFrames) {
  zop_test::TempDir dir;
  // SOI, an APP0 segment, then a baseline or progressive frame header.
  for (const char sof : {'\xC0', '\xC2'})
    for (const char components : {'\x01', '\x03'}) {
      std::string b("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF", 9);
      b += sof;
      b += std::string("\x00\x11\x08\x02\x58\x03\x20", 7) + components + std::string(12, '\0');
      zop_test::WriteBytes(dir.File("a.jpg"), b);
      const TImageLayout layout = ReadImageLayout(dir.File("a.jpg"));
      EXPECT_EQ(layout.Width, 800);
      EXPECT_EQ(layout.Height, 600);
      EXPECT_EQ(layout.Bands, components);
    }
}

TEST(ImageLayout, OtherFilesAreRefused) {
  zop_test::TempDir dir;
  const std::string cases[] = {
      "",                                                     // empty
      "GIF89a....",                                           // another format
      std::string("BM\0\0\0\0\0\0\0\0\0\0\0\0\x07\0\0\0", 18),  // unknown BMP header size
      PngHeader(0, 10, 8, 2),                                 // no pixels
      PngHeader(10, 10, 8, 3),                                // palette type without palette
      PngHeader(10, 10, 8, 5),                                // no such colour type
      std::string("\xFF\xD8\xFF\xE0\x00\x04\x00\x00", 8),     // JPEG without a frame
  };
  for (const std::string& bytes : cases) {
    zop_test::WriteBytes(dir.File("x.img"), bytes);
    // The byte count names the failing case, because the strings hold NULs and binary bytes that
    // would not print.
    EXPECT_THROW(ReadImageLayout(dir.File("x.img")), Zop_geomap::EZOPGeoMapError) << bytes.size() << " bytes";
  }
  // A file that does not exist is refused in the same way.
  EXPECT_THROW(ReadImageLayout(dir.File("missing.bmp")), Zop_geomap::EZOPGeoMapError);
}

// What the map control shows, ReadImageLayout reads alike, and what the
// control refuses, it refuses: the same BMP header code, and the JPEG
// markers walked as libjpeg walks them.
TEST(ImageLayout, AgreesWithTheMapControl) {
  // A real JPEG of a 40 × 20 bitmap is the base that every JPEG case below changes.
  zop_test::TempDir dir;
  Zop_platform::TBitmap picture(40, 20);
  Zop_platform::TJPEGImage encoder;
  encoder.Assign(picture);
  encoder.SaveToFile(dir.File("plain.jpg"));
  const std::string jpeg = zop_test::ReadBytes(dir.File("plain.jpg"));
  ASSERT_EQ(jpeg[2], '\xFF');
  // second is the offset of the segment after the first one that follows SOI: 4 plus that
  // segment's big-endian length, which counts its own two bytes. For example, a length of 16 gives
  // 20.
  const size_t second = 4 + (static_cast<uint8_t>(jpeg[4]) << 8 | static_cast<uint8_t>(jpeg[5]));
  const auto frameAt = jpeg.find("\xFF\xC0");
  ASSERT_NE(frameAt, std::string::npos);
  // Builds a copy with the frame marker at frameAt + 1 replaced and the sample precision at
  // frameAt + 4 replaced; the precision comes after the marker and the two length bytes.
  const auto withFrame = [&](char marker, char precision) {
    std::string b = jpeg;
    b[frameAt + 1] = marker;
    b[frameAt + 4] = precision;
    return b;
  };
  // The core header of 12 bytes and 8 bits a pixel, with a palette of two
  // colours (red, blue) that the pixel data offset tells.
  std::string bmp("BM\x28\0\0\0\0\0\0\0\x20\0\0\0", 14);
  bmp += std::string("\x0c\0\0\0\x03\0\x02\0\x01\0\x08\0", 12);
  bmp += std::string("\0\0\xff\xff\0\0", 6) + std::string("\0\x01\0\0\x01\0\x01\0", 8);
  struct TCase {
    const char* name;
    std::string bytes;
    bool shown;
  };
  // shown is whether the control's own decoders accept the bytes. Stray, fill, stuffed and restart
  // bytes before segments are accepted, while a second SOI, an unknown marker and lossless,
  // arithmetic or 12-bit frames are refused.
  const TCase cases[] = {
      {"plain.jpg", jpeg, true},
      {"stray.jpg", jpeg.substr(0, second) + "\x17" + jpeg.substr(second), true},
      {"start.jpg", jpeg.substr(0, 2) + "\x17\x17" + jpeg.substr(2), true},
      {"fill.jpg", jpeg.substr(0, frameAt) + "\xFF\xFF" + jpeg.substr(frameAt), true},
      {"stuffed.jpg", jpeg.substr(0, 2) + std::string("\xFF\0", 2) + jpeg.substr(2), true},
      {"restart.jpg", jpeg.substr(0, 2) + "\xFF\xD3" + jpeg.substr(2), true},
      {"twostarts.jpg", jpeg.substr(0, 2) + jpeg, false},
      {"unknown.jpg", jpeg.substr(0, 2) + "\xFF\xF3\0\x02" + jpeg.substr(2), false},
      {"lossless.jpg", withFrame('\xC3', 8), false},
      {"arithmetic.jpg", withFrame('\xC9', 8), false},
      {"twelvebit.jpg", withFrame('\xC1', 12), false},
      {"core.bmp", bmp, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    zop_test::WriteBytes(dir.File(c.name), c.bytes);
    Zop_platform::TBitmap shown;
    bool decoded = true;
    try {
      // A first byte of 'B' sends the file to the bitmap loader; every other case goes through the
      // JPEG decoder into a bitmap, as the control would show it.
      if (c.bytes[0] == 'B') {
        shown.LoadFromFile(dir.File(c.name));
      } else {
        Zop_platform::TJPEGImage decoder;
        decoder.LoadFromFile(dir.File(c.name));
        decoder.AssignTo(shown);
      }
    } catch (const Zop_platform::EInvalidGraphic&) {
      decoded = false;
    }
    EXPECT_EQ(decoded, c.shown);
    // A file the control refuses must also be refused by ReadImageLayout, and one it shows must be
    // read with the same width and height.
    if (!c.shown) {
      EXPECT_THROW(ReadImageLayout(dir.File(c.name)), Zop_geomap::EZOPGeoMapError);
      continue;
    }
    const TImageLayout layout = ReadImageLayout(dir.File(c.name));
    EXPECT_EQ(layout.Width, shown.Width());
    EXPECT_EQ(layout.Height, shown.Height());
  }
  // The core header yields one band and the two palette colours that the header's comment gives as
  // red and blue.
  const TImageLayout core = ReadImageLayout(dir.File("core.bmp"));
  EXPECT_EQ(core.Bands, 1);
  EXPECT_EQ(core.Palette, (std::vector<uint32_t>{0xFF0000, 0x0000FF}));
}

}  // namespace
