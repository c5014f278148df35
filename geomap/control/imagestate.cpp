// The map image state: deep copies of its bitmaps, and the changes that
// keep bitmap, size and cache in step.
#include "geomap/control/imagestate.h"

namespace Zop_geomap {

using Zop_platform::TBitmap;

TMapImageState::TMapImageState()
    : GrafBmp(std::make_unique<TBitmap>()), FPyramid(std::make_unique<Zop_platform::TImagePyramid>()) {}

TMapImageState::TMapImageState(const TMapImageState& other) : TMapImageState() { *this = other; }

TMapImageState& TMapImageState::operator=(const TMapImageState& other) {
  if (this == &other) return *this;
  FCache = other.FCache;
  GrafBmp->Assign(*other.GrafBmp);
  FPyramid->Reset(GrafBmp.get());  // built again when a view needs it
  FMapImgName = other.FMapImgName;
  FMapImgWidth = other.FMapImgWidth;
  FMapImgHeight = other.FMapImgHeight;
  return *this;
}

TMapImageState::~TMapImageState() = default;

void TMapImageState::SetBitmap(const TBitmap& Value) {
  FCache.Invalidate();
  GrafBmp->Assign(Value);
  FPyramid->Reset(GrafBmp.get());
  FMapImgWidth = GrafBmp->Width();
  FMapImgHeight = GrafBmp->Height();
}

void TMapImageState::SetBitmap(TBitmap&& Value) {
  FCache.Invalidate();
  GrafBmp->MoveFrom(Value);
  FPyramid->Reset(GrafBmp.get());
  FMapImgWidth = GrafBmp->Width();
  FMapImgHeight = GrafBmp->Height();
}

void TMapImageState::Unload() {
  FMapImgName.clear();
  FMapImgWidth = 0;
  FMapImgHeight = 0;
}

}  // namespace Zop_geomap
