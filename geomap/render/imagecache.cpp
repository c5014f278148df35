// The scaled copy of the map image: its deep copies and its rebuild.
#include "geomap/render/imagecache.h"

#include "geomap/calibration/pixelround.h"
#include "geomap/render/stretch.h"

namespace Zop_geomap {

using Zop_platform::TBitmap;

TMapImageCache::TMapImageCache() : FImgCache(std::make_unique<TBitmap>()) {
  FImgCache->SetPixelFormat(Zop_platform::pf15bit);
}

TMapImageCache::TMapImageCache(const TMapImageCache& other) : TMapImageCache() { *this = other; }

TMapImageCache& TMapImageCache::operator=(const TMapImageCache& other) {
  if (this == &other) return *this;
  FImgCache->Assign(*other.FImgCache);
  FCacheMag = other.FCacheMag;
  FCacheAA = other.FCacheAA;
  FCacheMagLimit = other.FCacheMagLimit;
  return *this;
}

TMapImageCache::~TMapImageCache() = default;

void UpdateImageCache(TMapImageCache& cache, Zop_platform::TCanvas& source, double magnify, bool antiAlias) {
  if ((cache.FCacheMag == magnify && cache.FCacheAA == antiAlias) || !(cache.FCacheMagLimit > magnify)) return;
  const TBitmap& image = source.Bitmap();
  // Below the limit (at most 2/3) the scaled image is smaller than the image.
  const int32_t w = RoundToPixelSaturated(image.Width() * magnify);
  const int32_t h = RoundToPixelSaturated(image.Height() * magnify);
  cache.FImgCache->SetSize(w, h);
  if (w > 0 && h > 0 && !image.Empty())
    StretchWith(cache.FImgCache->Canvas(), StretchModeFor(antiAlias), 0, 0, w, h, source, 0, 0, image.Width(),
                image.Height(), TStretchFit::Centres);
  cache.FCacheMag = magnify;
  cache.FCacheAA = antiAlias;
}

}  // namespace Zop_geomap
