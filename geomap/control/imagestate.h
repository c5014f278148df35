// The map image of the map control: the bitmap at full resolution, its
// file name, its size and the scaled copy that may stand in for it at small
// magnifications.
//
// The size has one source of truth. FMapImgWidth x FMapImgHeight is the
// size of GrafBmp while an image is in use, and 0 x 0 after Unload (no
// image in use; the bitmap keeps its pixels until the next image replaces
// them). Only SetBitmap (or copying a whole state) changes the bitmap, and
// it moves the size and invalidates the cache in the same step; callers
// read the bitmap through a const reference.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "geomap/calibration/generated.h"
#include "geomap/render/imagecache.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/pyramid.h"

namespace Zop_geomap {

class TMapImageState {
 public:
  using TBitmap = Zop_platform::TBitmap;

  // No image: an empty bitmap, no name, size 0 x 0, no valid cache.
  TMapImageState();
  // Copies the pixels of the image and of the cache (the bitmaps' own
  // Assign), the name and the size.
  TMapImageState(const TMapImageState& other);
  TMapImageState& operator=(const TMapImageState& other);
  ~TMapImageState();

  const TBitmap& Bitmap() const { return *GrafBmp; }
  // The canvas to copy the image from (the stretch copies read pixels
  // through a canvas). Drawing on it would leave the cache stale.
  Zop_platform::TCanvas& SourceCanvas() const { return GrafBmp->Canvas(); }
  const std::string& Name() const { return FMapImgName; }
  int32_t Width() const { return FMapImgWidth; }
  int32_t Height() const { return FMapImgHeight; }

  // The new image: GrafBmp takes a copy of Value, the size becomes Value's,
  // the cache is invalidated. The name stays.
  void SetBitmap(const TBitmap& Value);
  // The same, taking the pixels of Value (left empty) instead of copying.
  void SetBitmap(TBitmap&& Value);
  // A new name for the same image (a saved or renamed file).
  void SetName(const std::string& Value) { FMapImgName = Value; }
  // No image in use: no name, size 0 x 0. The bitmap keeps its pixels, and
  // so the cache stays valid for them.
  void Unload();

  // Images beyond the classic pixel limit are shown below full resolution
  // from the levels of an image pyramid instead of the scaled-image cache:
  // a cache of such an image would cost up to half its memory again and a
  // pass over all its pixels at every change of magnification. Images up
  // to the limit keep the cache, and with it the very pixels they always
  // had.
  bool UsesPyramid() const { return int64_t{FMapImgWidth} * FMapImgHeight > PyramidMinPixels; }
  static constexpr int64_t PyramidMinPixels = MaxMapImagePixels;
  // The levels of the image, built when a view first needs one.
  Zop_platform::TImagePyramid& Pyramid() const { return *FPyramid; }

  TMapImageCache FCache;

 private:
  std::unique_ptr<TBitmap> GrafBmp;  // the map image at full resolution
  std::unique_ptr<Zop_platform::TImagePyramid> FPyramid;  // of GrafBmp
  std::string FMapImgName;           // file name of the image
  int32_t FMapImgWidth = 0;
  int32_t FMapImgHeight = 0;
};

}  // namespace Zop_geomap
