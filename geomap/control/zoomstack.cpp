// The zoom history of the map control: a ring buffer of the last 16 views.
// FZStackPoi is the slot written next; relative index k (-15..0) addresses
// slot FZStackPoi + k - 1, wrapped into 1..16, so k = 0 is the newest view.
#include "geomap/control/erevuv.h"

namespace Zop_geomap {

namespace {

bool IsEmptyEntry(const TgmZoomStackEntry& e) { return e == TgmZoomStackEntry{}; }

}  // namespace

void DEreVuv::ZoomStateOnStack() {
  if (ComponentState().Contains(Zop_platform::csLoading)) return;
  FView.FZoomStack[FView.FZStackPoi] = TgmZoomStackEntry{FView.FTopLeft.X, FView.FTopLeft.Y, FView.FMagnify};
  FView.FZStackPoi = FView.FZStackPoi % ZoomStackSize + 1;
}

void DEreVuv::ClearZoomHistory() {
  FView.FZoomStack = {};
  FView.FZStackPoi = 1;
  ZoomStateOnStack();
}

TgmZoomStackEntry DEreVuv::GetZoomStackEntry(int32_t StackIx) const {
  if (StackIx < 1 - ZoomStackSize || StackIx > 0) return TgmZoomStackEntry{};
  int32_t slot = FView.FZStackPoi + StackIx - 1;
  if (slot < 1) slot += ZoomStackSize;
  return FView.FZoomStack[slot];
}

void DEreVuv::ZoomHistory(int32_t Index) {
  if (Index < 1 - ZoomStackSize || Index > 0) return;
  const TgmZoomStackEntry entry = GetZoomStackEntry(Index);
  // An entry with a magnification that is not positive cannot be a view.
  if (IsEmptyEntry(entry) || !(entry.MagF > 0.0)) return;
  FView.FTopLeft = TPoint{entry.Left, entry.Top};
  FView.FMagnify = entry.MagF;
  Paint();
}

}  // namespace Zop_geomap
