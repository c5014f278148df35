/*
 * Reads only the header of a map image to describe it as GDAL will see it: width, height, band
 * count, sample depth and palette. ReadImageLayout reads up to the first megabyte and picks BMP,
 * JPEG or PNG by its leading bytes. BMP files are reopened and parsed by the platform codec; JPEG
 * and PNG are parsed from the buffer. The result is rejected when it has no pixels.
 */
#include "interop/calibration/imagelayout.h"

#include <fstream>
#include <iterator>

#include "geomap/calibration/geomaperror.h"
#include "platform/graphics/bmpcodec.h"
#include "platform/graphics/graphicerror.h"
#include "platform/imagefiles/jpegframe.h"
#include "platform/io/errors.h"
#include "platform/io/streams.h"

namespace Zop_interop {

using Zop_geomap::EZOPGeoMapError;

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t BigEndian(const Bytes& b, size_t at, int size) {
  uint32_t v = 0;
  // Reads `size` bytes most significant first. The caller must make sure at + size lies within b.
  for (int i = 0; i < size; ++i) v = (v << 8) | b[at + i];
  return v;
}

[[noreturn]] void Damaged(const std::string& file, const std::string& what) {
  throw EZOPGeoMapError("the image " + file + " is damaged: " + what);
}

// Read by the same code as the map control reads the file, so that the
// two agree on every file. GDAL reads BMP files of up to 8 bits as one
// palette band and deeper ones as three colour bands.
TImageLayout BmpLayout(const std::string& file) {
  Zop_platform::TBmpLayout bmp;
  try {
    Zop_platform::TFileStream stream(file, Zop_platform::fmOpenRead);
    bmp = Zop_platform::ReadBmpLayout(stream);
  } catch (const Zop_platform::EInvalidGraphic& e) {
    Damaged(file, e.what());
  } catch (const Zop_platform::EInOutError& e) {
    throw EZOPGeoMapError("cannot read the image " + file + ": " + e.what());
  }
  TImageLayout layout;
  layout.Width = bmp.Width;
  layout.Height = bmp.Height;
  // For example, a 24-bit BMP gives three bands, and an 8-bit one gives a single band with its
  // palette.
  layout.Bands = bmp.BitCount > 8 ? 3 : 1;
  for (const Zop_platform::TColor c : bmp.Palette)
    layout.Palette.push_back(uint32_t{Zop_platform::GetRValue(c)} << 16 | uint32_t{Zop_platform::GetGValue(c)} << 8 |
                             Zop_platform::GetBValue(c));
  return layout;
}

// The frame header as libjpeg finds it, which the map control decodes with.
TImageLayout JpegLayout(const Bytes& b, const std::string& file) {
  std::string failure;
  const auto frame = Zop_platform::FindJpegFrame(b.data(), b.size(), failure);
  if (!frame) Damaged(file, failure.empty() ? std::string("no frame header") : failure);
  if (!frame->Decodable())
    throw EZOPGeoMapError("the JPEG image " + file + " is neither baseline nor progressive with 8-bit samples");
  TImageLayout layout;
  layout.Height = frame->Height;
  layout.Width = frame->Width;
  layout.Bands = frame->Components;
  // Component counts other than 1 and 3 are rejected, because the VRT writer names colours only
  // for grey and RGB JPEGs.
  if (layout.Bands != 1 && layout.Bands != 3)
    throw EZOPGeoMapError("the JPEG image " + file + " has " + std::to_string(layout.Bands) +
                          " colour components; only grey and RGB images are supported");
  return layout;
}

TImageLayout PngLayout(const Bytes& b, const std::string& file) {
  // 33 bytes are the 8-byte signature plus the IHDR chunk: length 4, type 4, data 13 and CRC 4.
  // Width, height, bit depth and colour type follow at offsets 16, 20, 24 and 25.
  if (b.size() < 33 || std::string(b.begin() + 12, b.begin() + 16) != "IHDR") Damaged(file, "no header chunk");
  TImageLayout layout;
  layout.Width = static_cast<int32_t>(BigEndian(b, 16, 4));
  layout.Height = static_cast<int32_t>(BigEndian(b, 20, 4));
  layout.SixteenBit = b[24] == 16;
  // The PNG colour types are 0 grey, 2 RGB, 3 palette, 4 grey with alpha and 6 RGBA.
  switch (b[25]) {
    case 0: layout.Bands = 1; break;
    case 2: layout.Bands = 3; break;
    case 4: layout.Bands = 2; break;
    case 6: layout.Bands = 4; break;
    case 3: {
      layout.Bands = 1;
      // The walk goes from chunk to chunk after the signature. Each step skips length + 12 bytes:
      // 4 for length, 4 for type and 4 for the CRC.
      for (size_t at = 8; at + 8 <= b.size();) {
        const uint32_t length = BigEndian(b, at, 4);
        if (std::string(b.begin() + at + 4, b.begin() + at + 8) == "PLTE") {
          // A PLTE chunk cut off by the buffer ends the search and is reported as a missing
          // palette.
          if (at + 8 + length > b.size()) break;
          for (uint32_t i = 0; i + 3 <= length; i += 3)
            layout.Palette.push_back(uint32_t{b[at + 8 + i]} << 16 | uint32_t{b[at + 9 + i]} << 8 | b[at + 10 + i]);
          return layout;
        }
        at += 12 + length;
      }
      // Damaged never returns, so this case does not fall through into default.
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
  // The formats are recognised by their magic bytes: "BM", the JPEG start-of-image marker FF D8,
  // and the PNG signature.
  if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') layout = BmpLayout(imageFile);
  else if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xD8) layout = JpegLayout(b, imageFile);
  else if (b.size() >= 8 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') layout = PngLayout(b, imageFile);
  else throw EZOPGeoMapError("the image " + imageFile + " is neither BMP, JPEG nor PNG");
  // This also catches a PNG header that declares a width or height of 0.
  if (layout.Width < 1 || layout.Height < 1) Damaged(imageFile, "no pixels");
  return layout;
}

}  // namespace Zop_interop
