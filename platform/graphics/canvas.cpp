// The canvas itself: construction, pixel access and the stretch mode.
#include "platform/graphics/canvas.h"

namespace Zop_platform {

TCanvas::TCanvas(TBitmap& bitmap) : FBitmap(&bitmap) {}

TColor TCanvas::Pixels(int32_t x, int32_t y) const {
  // Outside the bitmap this returns $FFFFFFFF, which SetPixels never stores because it keeps only
  // the low 24 bits.
  if (x < 0 || y < 0 || x >= FBitmap->Width() || y >= FBitmap->Height()) return 0xFFFFFFFF;
  return FBitmap->ScanLine(y)[x];
}

void TCanvas::SetPixels(int32_t x, int32_t y, TColor c) {
  if (x < 0 || y < 0 || x >= FBitmap->Width() || y >= FBitmap->Height()) return;
  FBitmap->ScanLine(y)[x] = c & 0xFFFFFF;
}

int32_t TCanvas::SetStretchBltMode(int32_t mode) {
  const int32_t old = FStretchMode;
  // Any other mode, e.g. BLACKONWHITE (1), is stored as COLORONCOLOR (3).
  FStretchMode = mode == HALFTONE ? HALFTONE : COLORONCOLOR;
  return old;
}

// A null handle changes nothing and returns 0.
int32_t SetStretchBltMode(HDC dc, int32_t mode) { return dc ? dc->SetStretchBltMode(mode) : 0; }

int32_t GetStretchBltMode(HDC dc) { return dc ? dc->StretchBltMode() : 0; }

}  // namespace Zop_platform
