// TJPEGImage: a JPEG picture, decoded and encoded with libjpeg-turbo.
//
// The picture is held decoded (24-bit colour); saving compresses it with
// CompressionQuality (1..100, default 90) and 4:2:0 chroma subsampling.
// Grayscale, colour and CMYK files (ink stored inverted, as Adobe writes
// it) are read, baseline or progressive; arithmetic-coded and 12-bit
// files are refused. Damaged or truncated content raises EInvalidGraphic
// (a file that ends early is an error, not a picture padded with gray);
// file failures raise EInOutError. No more memory is taken than the size of
// the data can justify: a file of n bytes may describe at most 512 n pixels
// (every 8 x 8 block costs at least one bit).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/io/progress.h"

namespace Zop_platform {

class TStream;

class TJPEGImage {
 public:
  static constexpr int DefaultQuality = 90;

  TJPEGImage() = default;
  TJPEGImage(const TJPEGImage&) = delete;
  TJPEGImage& operator=(const TJPEGImage&) = delete;

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }
  // True when the picture was read from a grayscale file; saving then
  // writes a grayscale file as well. Assigning a bitmap clears it.
  bool Grayscale() const { return FGrayscale; }
  void SetGrayscale(bool g) { FGrayscale = g; }

  int CompressionQuality() const { return FQuality; }
  // Values outside 1..100 are clamped.
  void SetCompressionQuality(int quality);

  // The JPEG data at the stream's position, up to the end of the stream.
  void LoadFromStream(TStream& stream);
  void LoadFromFile(const std::string& fileName);
  void SaveToStream(TStream& stream) const;
  void SaveToFile(const std::string& fileName) const;

  // Takes the pixels of `bitmap`.
  void Assign(const TBitmap& bitmap);
  // Gives `bitmap` this picture's size and pixels, pixel format pf24bit.
  void AssignTo(TBitmap& bitmap) const;

  // Called while loading and saving: psStarting (0), psRunning at every
  // tenth of the rows, psEnding (100). Sender is this image.
  TProgressEvent OnProgress;

 private:
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  bool FGrayscale = false;
  int FQuality = DefaultQuality;
  std::vector<TColor> FPixels;  // rows top-down, $00BBGGRR
};

// Decodes the JPEG file straight into `bitmap` (pf24bit): the pixels are
// written once, where they stay, with no decoded copy beside them. A
// `scaleDenom` of 2, 4 or 8 decodes at that fraction of the size (each
// side rounded up) with libjpeg-turbo's scaled inverse DCT, at a fraction
// of the time. Progress as TJPEGImage reports it, with `sender`. Errors as
// TJPEGImage's; `bitmap` may then hold part of the picture.
void LoadJpegIntoBitmap(const std::string& fileName, TBitmap& bitmap, const TProgressEvent& onProgress = {},
                        void* sender = nullptr, int scaleDenom = 1);

// Encodes `bitmap` as TJPEGImage saves a colour picture, reading its
// pixels where they are (no copy of the picture), and writes the file.
void SaveBitmapToJpeg(const TBitmap& bitmap, const std::string& fileName, int quality = TJPEGImage::DefaultQuality,
                      const TProgressEvent& onProgress = {}, void* sender = nullptr);

}  // namespace Zop_platform
