// An image pyramid: the picture at 1/2, 1/4, 1/8 ... of its resolution, so
// that a view of a large picture at a small magnification reads a few
// times its own pixels instead of the whole picture on every copy.
//
// Level k (k >= 1) holds ceil(W / 2^k) x ceil(H / 2^k) pixels; its pixel
// (x, y) is the rounded mean (halves up) of the full-resolution pixels in
// the block [x 2^k, (x + 1) 2^k) x [y 2^k, (y + 1) 2^k) that lie inside the
// picture. Each level is built from the full-resolution picture itself,
// never from the level before, so no rounding adds up from level to level.
// A level is built the first time it is asked for: the first view waits
// for its own level only. All levels together hold at most about a third
// of the picture's pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/bitmap.h"

namespace Zop_platform {

class TCanvas;

class TImagePyramid {
 public:
  TImagePyramid() = default;
  TImagePyramid(const TImagePyramid&) = delete;
  TImagePyramid& operator=(const TImagePyramid&) = delete;
  ~TImagePyramid();

  // The levels of `image` from now on (nullptr: none). The image is not
  // owned; it must stay unchanged while levels are asked for, and every
  // change of it must be told by Reset. Levels built before are dropped.
  void Reset(const TBitmap* image);

  // The number of levels beyond the full resolution: up to the level whose
  // longer side is 1 pixel. 0 without an image.
  int32_t LevelCount() const;
  // Level k, 1 <= k <= LevelCount(), built now when it is not yet.
  TBitmap& Level(int32_t k);
  bool Built(int32_t k) const;
  // Bytes of pixels the built levels hold.
  size_t BytesHeld() const;

  // The coarsest level that still has at least `scale` times the full
  // resolution (2^-k >= scale), within 0..LevelCount(); 0 for a scale of 1
  // and above, or one that is not a positive number.
  int32_t LevelFor(double scale) const;

 private:
  const TBitmap* FImage = nullptr;
  std::vector<std::unique_ptr<TBitmap>> FLevels;  // [k - 1]; null until built
};

// Block means of `image` over blocks of 2^k x 2^k pixels as the pyramid
// defines them, into `level` (sized here). Exposed for the pyramid's tests.
void BuildPyramidLevel(const TBitmap& image, int32_t k, TBitmap& level);

// HALFTONE with centred spans (StretchBltCentred) of the full-resolution
// rectangle (xs, ys, ws, hs) of the picture into (xd, yd, wd, hd) of
// `dest`, read from pyramid level `k` of `pyramid` instead of the picture:
// each view pixel averages the level pixels under its span, each weighted
// by the part of it the span covers (and a level pixel of the picture's
// right or bottom edge only over the part of it that lies in the picture).
// Where a view pixel's span begins or ends inside a level pixel, that
// level pixel's mean stands in for the part it covers, which is where the
// result may differ from the average of the full-resolution pixels. Only
// SRCCOPY, positive extents; false when nothing was copied for these
// reasons.
bool StretchCentredFromLevel(TCanvas& dest, int32_t xd, int32_t yd, int32_t wd, int32_t hd, TImagePyramid& pyramid,
                             int32_t k, const TBitmap& image, int32_t xs, int32_t ys, int32_t ws, int32_t hs);

}  // namespace Zop_platform
