// The map image scaled once to a magnification, standing in for the
// full-resolution image at small magnifications: a paint is then a 1:1
// block copy from it instead of a stretch of the whole image.
#pragma once

#include <memory>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace Zop_geomap {

inline constexpr double MaxCacheMagLimit = 2.0 / 3.0;  // the image cache is never larger than the image

// The whole map image scaled to FCacheMag.
struct TMapImageCache {
  TMapImageCache();
  // Copies the cached pixels (the bitmap's own Assign) and the settings.
  TMapImageCache(const TMapImageCache& other);
  TMapImageCache& operator=(const TMapImageCache& other);
  ~TMapImageCache();

  // The image no longer matches the cache.
  void Invalidate() { FCacheMag = 0.0; }

  std::unique_ptr<Zop_platform::TBitmap> FImgCache;  // 15 bits per pixel
  double FCacheMag = 0.0;                            // 0: no valid cache
  bool FCacheAA = true;                              // anti-aliasing FImgCache was built with
  double FCacheMagLimit = MaxCacheMagLimit;          // the cache serves only magnifications below this
};

// Scales the image of `source` into `cache` when the magnification or the
// anti-aliasing differs from the cache's and the magnification lies below
// the cache's limit; else leaves the cache as it is.
void UpdateImageCache(TMapImageCache& cache, Zop_platform::TCanvas& source, double magnify, bool antiAlias);

}  // namespace Zop_geomap
