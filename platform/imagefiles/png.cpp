#include "platform/imagefiles/png.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/graphics/graphicerror.h"
#include "platform/io/streams.h"

namespace Zop_platform {
namespace {

// Deflate expands at most about 1032-fold, and a pixel takes at least one
// bit of filtered data: n bytes describe at most 8 * 1032 * n pixels.
constexpr int64_t kMaxPixelsPerByte = 8 * 1032;
constexpr int64_t kMaxPixels = int64_t{1} << 28;  // as TBitmap allows

// Releases what libpng holds for a png_image, however we leave.
struct TImageGuard {
  png_image* Image;
  ~TImageGuard() { png_image_free(Image); }
};

}  // namespace

void SaveBitmapToPngStream(const TBitmap& bitmap, TStream& stream) {
  if (bitmap.Empty()) throw EInvalidGraphic("PNG image cannot be written: the bitmap is empty");
  const size_t w = static_cast<size_t>(bitmap.Width()), h = static_cast<size_t>(bitmap.Height());
  std::vector<uint8_t> rgb(w * h * 3);
  uint8_t* d = rgb.data();
  for (size_t y = 0; y < h; ++y) {
    const TColor* src = bitmap.ScanLine(static_cast<int32_t>(y));
    for (size_t x = 0; x < w; ++x, d += 3) d[0] = GetRValue(src[x]), d[1] = GetGValue(src[x]), d[2] = GetBValue(src[x]);
  }

  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGB;
  TImageGuard guard{&image};
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr))
    throw EInvalidGraphic(std::string("PNG image cannot be written: ") + image.message);
  std::vector<uint8_t> encoded(size);
  if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, rgb.data(), 0, nullptr))
    throw EInvalidGraphic(std::string("PNG image cannot be written: ") + image.message);
  stream.WriteBuffer(encoded.data(), static_cast<int64_t>(size));
}

void SaveBitmapToPng(const TBitmap& bitmap, const std::string& fileName) {
  TMemoryStream encoded;
  SaveBitmapToPngStream(bitmap, encoded);
  encoded.SaveToFile(fileName);
}

void LoadBitmapFromPngStream(TBitmap& bitmap, TStream& stream) {
  const int64_t size = std::max<int64_t>(stream.Size() - stream.Position(), 0);
  std::vector<uint8_t> data(static_cast<size_t>(size));
  stream.ReadBuffer(data.data(), size);

  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  TImageGuard guard{&image};
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
    throw EInvalidGraphic(std::string("PNG image is not valid: ") + image.message);
  const int64_t pixels = int64_t{image.width} * image.height;
  if (pixels > kMaxPixels || pixels > kMaxPixelsPerByte * size)
    throw EInvalidGraphic("PNG image is not valid: " + std::to_string(image.width) + " x " +
                          std::to_string(image.height) + " pixels cannot be held in " + std::to_string(size) +
                          " bytes");
  image.format = PNG_FORMAT_RGB;
  png_color white{255, 255, 255};
  // libpng writes 3 bytes a pixel into the front of the bitmap's own
  // pixels, which are then spread to 4 bytes from the last pixel back (a
  // pixel's new place never lies before its old one): no second copy of
  // the picture.
  TBitmap loaded(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
  auto* bytes = reinterpret_cast<uint8_t*>(loaded.Bits());
  if (!png_image_finish_read(&image, &white, bytes, 0, nullptr))
    throw EInvalidGraphic(std::string("PNG image is not valid: ") + image.message);
  for (size_t i = static_cast<size_t>(loaded.Width()) * static_cast<size_t>(loaded.Height()); i-- > 0;) {
    const uint8_t* s = bytes + 3 * i;
    loaded.Bits()[i] = RGB(s[0], s[1], s[2]);
  }
  bitmap.MoveFrom(loaded);
  bitmap.SetPixelFormat(pf24bit);
}

void LoadBitmapFromPng(TBitmap& bitmap, const std::string& fileName) {
  TMemoryStream stream;
  stream.LoadFromFile(fileName);
  LoadBitmapFromPngStream(bitmap, stream);
}

}  // namespace Zop_platform
