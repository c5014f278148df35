// The map image state: deep copies of its bitmaps, and the changes that
// keep bitmap, size and cache in step.
#include "geomap/control/imagestate.h"

namespace Zop_geomap {

using Zop_platform::TBitmap;

TMapImageState::TMapImageState() : GrafBmp(std::make_unique<TBitmap>()) {}

TMapImageState::TMapImageState(const TMapImageState& other) : TMapImageState() { *this = other; }

TMapImageState& TMapImageState::operator=(const TMapImageState& other) {
  if (this == &other) return *this;
  FCache = other.FCache;
  GrafBmp->Assign(*other.GrafBmp);
  FMapImgName = other.FMapImgName;
  FMapImgWidth = other.FMapImgWidth;
  FMapImgHeight = other.FMapImgHeight;
  return *this;
}

TMapImageState::~TMapImageState() = default;

void TMapImageState::SetBitmap(const TBitmap& Value) {
  FCache.Invalidate();
  GrafBmp->Assign(Value);
  FMapImgWidth = GrafBmp->Width();
  FMapImgHeight = GrafBmp->Height();
}

void TMapImageState::SetBitmap(TBitmap&& Value) {
  FCache.Invalidate();
  GrafBmp->MoveFrom(Value);
  FMapImgWidth = GrafBmp->Width();
  FMapImgHeight = GrafBmp->Height();
}

void TMapImageState::Unload() {
  FMapImgName.clear();
  FMapImgWidth = 0;
  FMapImgHeight = 0;
}

}  // namespace Zop_geomap
