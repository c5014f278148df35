// TBitmap: an image held in memory as 32-bit pixels. The pixel format only
// decides what a saved file holds (4-bit palette, 15-, 24- or 32-bit); in
// memory every pixel is a TColor ($00BBGGRR: low byte red).
//
// The file and stream members read and write BMP, our own codec
// (bmpcodec.h, bitmap_files.cpp), so bitmaps load and save without any
// outside library. JPEG and PNG pictures are their own types in
// platform/imagefiles, which builds on this header and never the reverse.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/progress.h"

namespace Zop_platform {

using TColor = uint32_t;  // $00BBGGRR

// Colours the Parts name.
constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                 clBtnFace = 0xF0F0F0, clBtnShadow = 0xA0A0A0, clBtnHighlight = 0xFFFFFF,
                 cl3DDkShadow = 0x696969, cl3DLight = 0xE3E3E3;

constexpr uint8_t GetRValue(TColor c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t GetGValue(TColor c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t GetBValue(TColor c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }
constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b) {
  return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}

enum TPixelFormat : uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

class TCanvas;
class TStream;

class TBitmap {
 public:
  TBitmap();
  TBitmap(int32_t width, int32_t height);
  ~TBitmap();
  TBitmap(const TBitmap&) = delete;             // copy with Assign, as the Parts do
  TBitmap& operator=(const TBitmap&) = delete;

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  void SetWidth(int32_t w);
  void SetHeight(int32_t h);
  // Resizing keeps the overlapping pixels; new pixels are white. Negative
  // sizes count as 0.
  void SetSize(int32_t w, int32_t h);
  bool Empty() const { return FWidth == 0 || FHeight == 0; }

  TPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TPixelFormat f);

  // Row y (0 = top) of Width() pixels; no bounds check.
  TColor* ScanLine(int32_t y) { return FPixels.data() + static_cast<size_t>(y) * static_cast<size_t>(FWidth); }
  const TColor* ScanLine(int32_t y) const { return FPixels.data() + static_cast<size_t>(y) * static_cast<size_t>(FWidth); }
  TColor* Bits() { return FPixels.data(); }
  const TColor* Bits() const { return FPixels.data(); }

  TCanvas& Canvas();

  // Copies size, pixel format and pixels of `source`.
  void Assign(const TBitmap& source);
  // Like Assign, but takes the pixels of `source` instead of copying them:
  // a decoded image becomes this bitmap without a second buffer. `source`
  // is left empty (0 x 0).
  void MoveFrom(TBitmap& source);
  // Exchanges size and pixels with `other`; each keeps its pixel format,
  // canvas and events. A double buffer's two halves change places without
  // a copy.
  void SwapPixels(TBitmap& other) noexcept;

  // BMP files (by content, whatever the extension); errors raise
  // EInOutError (file) or EInvalidGraphic (damaged content).
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;

  // Called while the file and stream members above load and save:
  // psStarting (0), psRunning at every tenth of the rows, psEnding (100).
  // Sender is this bitmap. Assign does not copy it.
  TProgressEvent OnProgress;

 private:
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  TPixelFormat FPixelFormat = pf24bit;
  std::vector<TColor> FPixels;
  std::unique_ptr<TCanvas> FCanvas;
};

}  // namespace Zop_platform
