/*
 * Draws a stretched copy from a pyramid level of the scene image instead of from its full bitmap,
 * when the copy qualifies, and gives false when it does not, having drawn nothing.
 */
#include "geomap/render/pyramidcopy.h"

#include <algorithm>

#include "platform/graphics/pyramid.h"

namespace Zop_geomap {

bool StretchFromPyramid(Zop_platform::TCanvas& target, const TStretchCopy& copy, const TSceneImage& image) {
  if (!image.Pyramid || !image.Source || copy.Source != image.Source) return false;
  if (copy.Mode != Zop_platform::HALFTONE || copy.Fit != TStretchFit::Centres) return false;
  if (copy.WD <= 0 || copy.HD <= 0 || copy.WS <= 0 || copy.HS <= 0) return false;
  // The larger of the two axis ratios picks the level: copying 400x400 to 100x50 gives max(0.25,
  // 0.125) = 0.25.
  const double scale = std::max(static_cast<double>(copy.WD) / copy.WS, static_cast<double>(copy.HD) / copy.HS);
  Zop_platform::TImagePyramid& pyramid = *image.Pyramid;
  const int32_t level = pyramid.LevelFor(scale);
  // Levels below 1 are refused, with nothing drawn.
  if (level < 1) return false;
  return Zop_platform::StretchCentredFromLevel(target, copy.XD, copy.YD, copy.WD, copy.HD, pyramid, level,
                                               image.Source->Bitmap(), copy.XS, copy.YS, copy.WS, copy.HS);
}

}  // namespace Zop_geomap
