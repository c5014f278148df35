// Storage, size and pixel format of TBitmap. The file and stream members live
// with the image file code.
#include "platform/graphics/bitmap.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/graphics/canvas.h"

namespace Zop_platform {

namespace {

// Larger bitmaps (a gigabyte of pixels) are refused rather than attempted.
constexpr int64_t kMaxPixels = int64_t{1} << 28;

}  // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int32_t width, int32_t height) { SetSize(width, height); }

TBitmap::~TBitmap() = default;

void TBitmap::SetWidth(int32_t w) { SetSize(w, FHeight); }

void TBitmap::SetHeight(int32_t h) { SetSize(FWidth, h); }

void TBitmap::SetSize(int32_t w, int32_t h) {
  // Negative sizes clamp to 0, so SetSize(-5, 10) gives an empty 0 x 10 bitmap.
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (w == FWidth && h == FHeight) return;
  // The product is taken in 64 bits; 2^28 pixels at 4 bytes each is 1 GiB.
  if (int64_t{w} * h > kMaxPixels)
    throw std::length_error("TBitmap: " + std::to_string(w) + " x " + std::to_string(h) +
                            " pixels is too large");
  std::vector<TColor> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), clWhite);
  // Only the overlap survives: going from 4 x 3 to 2 x 5 keeps the left 2 columns of the 3 old
  // rows, and rows 3 and 4 stay white.
  const int32_t keepW = std::min(w, FWidth);
  const int32_t keepH = std::min(h, FHeight);
  for (int32_t y = 0; y < keepH; ++y)
    std::copy_n(ScanLine(y), keepW, pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w));
  // The new buffer is filled before anything changes, so a failed allocation or the size check
  // leaves the bitmap as it was.
  FPixels.swap(pixels);
  FWidth = w;
  FHeight = h;
}

void TBitmap::SetPixelFormat(TPixelFormat f) { FPixelFormat = f; }

TCanvas& TBitmap::Canvas() {
  // Created on first use and bound to this bitmap.
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>(*this);
  return *FCanvas;
}

void TBitmap::Assign(const TBitmap& source) {
  if (&source == this) return;
  FPixels = source.FPixels;
  FWidth = source.FWidth;
  FHeight = source.FHeight;
  FPixelFormat = source.FPixelFormat;
}

void TBitmap::MoveFrom(TBitmap& source) {
  if (&source == this) return;
  FPixels = std::move(source.FPixels);
  // Guarantees the source's vector is empty, since a moved-from vector is only guaranteed to be
  // valid.
  source.FPixels.clear();
  FWidth = std::exchange(source.FWidth, 0);
  FHeight = std::exchange(source.FHeight, 0);
  FPixelFormat = source.FPixelFormat;
}

void TBitmap::SwapPixels(TBitmap& other) noexcept {
  FPixels.swap(other.FPixels);
  std::swap(FWidth, other.FWidth);
  std::swap(FHeight, other.FHeight);
}

}  // namespace Zop_platform
