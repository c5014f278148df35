/*
 * Paints a panel as a filled rectangle with up to two bevel rings and a caption. The outer bevel
 * is drawn on the client rectangle, the rectangle is then inset by the border width, and the inner
 * bevel and the caption use what is left. Each setter stores its value and repaints only when the
 * value changes.
 */
#include "platform/controls/frame3d.h"
#include "platform/controls/stdctrls.h"

#include <algorithm>

namespace Zop_platform {

namespace {

// Draws one bevel ring on r, which is passed by reference. Raised passes the highlight colour
// first and lowered the shadow colour first. bvSpace draws nothing and only insets r by the width.
void Bevel(TCanvas& canvas, TRect& r, TBevelCut cut, int32_t width) {
  switch (cut) {
    case bvRaised: Frame3D(canvas, r, clBtnHighlight, clBtnShadow, width); break;
    case bvLowered: Frame3D(canvas, r, clBtnShadow, clBtnHighlight, width); break;
    case bvSpace: r = Rect(r.Left + width, r.Top + width, r.Right - width, r.Bottom - width); break;
    case bvNone: break;
  }
}

}  // namespace

// Default size is 185 x 41.
TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 185, 41); }

void TPanel::SetBevelOuter(TBevelCut Value) {
  if (Value != FBevelOuter) { FBevelOuter = Value; Invalidate(); }
}

void TPanel::SetBevelInner(TBevelCut Value) {
  if (Value != FBevelInner) { FBevelInner = Value; Invalidate(); }
}

void TPanel::SetBevelWidth(int32_t Value) {
  // Clamped to at least 1, so 0 or -3 become 1.
  Value = std::max(Value, 1);
  if (Value != FBevelWidth) { FBevelWidth = Value; Invalidate(); }
}

void TPanel::SetBorderWidth(int32_t Value) {
  Value = std::max(Value, 0);
  if (Value != FBorderWidth) { FBorderWidth = Value; Invalidate(); }
}

void TPanel::SetAlignment(TAlignment Value) {
  if (Value != FAlignment) { FAlignment = Value; Invalidate(); }
}

void TPanel::Paint() {
  TCanvas& c = Canvas();
  TRect r = ClientRect();
  c.Brush().SetColor(Color());
  c.FillRect(r);
  Bevel(c, r, FBevelOuter, FBevelWidth);
  r = Rect(r.Left + FBorderWidth, r.Top + FBorderWidth, r.Right - FBorderWidth, r.Bottom - FBorderWidth);
  Bevel(c, r, FBevelInner, FBevelWidth);
  // A caption is skipped when the bevels and the border have used up the whole rectangle.
  if (Caption().empty() || r.Width() <= 0 || r.Height() <= 0) return;
  const int32_t tw = c.TextWidth(Caption()), th = c.TextHeight(Caption());
  // Centred by default: for a rectangle 100 wide and text 40 wide, x is Left + 30.
  int32_t x = r.Left + (r.Width() - tw) / 2;
  if (FAlignment == taLeftJustify) x = r.Left + 1;
  if (FAlignment == taRightJustify) x = r.Right - 1 - tw;
  c.Brush().SetStyle(bsClear);
  c.Font().SetColor(Enabled() ? clBlack : clGray);
  c.TextOut(x, r.Top + (r.Height() - th) / 2, Caption());
  c.Brush().SetStyle(bsSolid);
}

}  // namespace Zop_platform
