/*
 * Implements a speed button that can belong to a group of sibling buttons in which at most one is
 * down. Group rules are applied by SetDown, SetGroupIndex and SetParent. These find the other
 * members through ForEachInGroup and change them through SetDownState, which is the plain setter.
 * The mouse handlers track FPressed. Paint combines FPressed and FDown into a sunk look and picks
 * the glyph picture from GlyphIndex.
 */
#include "platform/controls/frame3d.h"
#include "platform/controls/stdctrls.h"

#include <algorithm>

namespace Zop_platform {

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 23, 22); }

// Calls fn on every other speed button under the same parent that has the same non-zero group
// index. It does nothing for group 0 or when the button has no parent.
template <typename Fn>
void TSpeedButton::ForEachInGroup(Fn fn) const {
  if (FGroupIndex == 0 || !Parent()) return;
  for (int32_t i = 0; i < Parent()->ControlCount(); ++i) {
    auto* b = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
    if (b && b != this && b->FGroupIndex == FGroupIndex) fn(*b);
  }
}

// Stores and repaints without applying any group rule. The public setters decide when it is
// called.
void TSpeedButton::SetDownState(bool Value) {
  if (Value == FDown) return;
  FDown = Value;
  Invalidate();
}

void TSpeedButton::SetParent(TWinControl* AParent) {
  TGraphicControl::SetParent(AParent);
  // Only a button that is down can conflict with a sibling in its group.
  if (!FDown) return;
  bool taken = false;
  ForEachInGroup([&taken](TSpeedButton& b) { taken = taken || b.FDown; });
  if (taken) SetDownState(false);
}

void TSpeedButton::SetGroupIndex(int32_t Value) {
  if (Value == FGroupIndex) return;
  FGroupIndex = Value;
  // Leaving all groups puts the button up. A down button joining a group puts that group's other
  // buttons up and stays down itself.
  if (FGroupIndex == 0) {
    SetDownState(false);
  } else if (FDown) {
    ForEachInGroup([](TSpeedButton& b) { b.SetDownState(false); });
  }
}

void TSpeedButton::SetDown(bool Value) {
  // A button with group index 0 can only be set up.
  if (FGroupIndex == 0) Value = false;
  if (Value == FDown) return;
  if (!Value) {
    if (!FAllowAllUp) return;  // the group keeps its down button
    SetDownState(false);
    return;
  }
  // Other members are released first, so at most one button is down at any moment.
  ForEachInGroup([](TSpeedButton& b) { b.SetDownState(false); });
  SetDownState(true);
}

void TSpeedButton::SetAllowAllUp(bool Value) {
  FAllowAllUp = Value;
  // Copied directly into every member, without repainting.
  ForEachInGroup([Value](TSpeedButton& b) { b.FAllowAllUp = Value; });
}

void TSpeedButton::SetFlat(bool Value) {
  if (Value != FFlat) { FFlat = Value; Invalidate(); }
}

void TSpeedButton::SetGlyph(const TBitmap& Value) {
  FGlyph.Assign(Value);
  // For example, a 64 x 16 glyph gives 4 pictures. An 80 x 16 glyph (5 pictures) or a 20 x 16
  // glyph keeps the current count. The height test avoids dividing by zero.
  if (FGlyph.Height() > 0 && FGlyph.Width() % FGlyph.Height() == 0) {
    const int32_t n = FGlyph.Width() / FGlyph.Height();
    if (n >= 1 && n <= 4) FNumGlyphs = n;
  }
  Invalidate();
}

void TSpeedButton::SetNumGlyphs(int32_t Value) {
  Value = std::clamp(Value, 1, 4);
  if (Value != FNumGlyphs) { FNumGlyphs = Value; Invalidate(); }
}

int32_t TSpeedButton::GlyphIndex() const {
  int32_t i = 0;
  // Priority is disabled, then pressed, then down. With 2 pictures, a pressed button gets index 2,
  // which falls back to 0.
  if (!EnabledInChain()) i = 1;
  else if (FPressed) i = 2;
  else if (FDown) i = 3;
  return i < FNumGlyphs ? i : 0;
}

void TSpeedButton::Click() {
  // A down button with AllowAllUp comes up. Otherwise the button is pressed down, which changes
  // nothing if it is already down.
  if (FGroupIndex != 0) SetDown(!(FDown && FAllowAllUp));
  TGraphicControl::Click();
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (Button == mbLeft && !FPressed) {
    FPressed = true;
    Invalidate();
  }
  TGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (Button == mbLeft && FPressed) {
    FPressed = false;
    Invalidate();
  }
  TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TSpeedButton::Paint() {
  TCanvas& c = Canvas();
  TRect r = ClientRect();
  c.Brush().SetColor(Color());
  c.FillRect(r);
  const bool sunk = FDown || FPressed;
  if (sunk)
    Frame3D(c, r, clBtnShadow, clBtnHighlight, 1);
  else if (!FFlat) {
    // An up, non-flat button gets two rings. A flat button that is up gets no frame.
    Frame3D(c, r, clBtnHighlight, cl3DDkShadow, 1);
    Frame3D(c, r, Color(), clBtnShadow, 1);
  }
  const bool enabled = EnabledInChain();
  const int32_t shift = sunk ? 1 : 0;

  const int32_t gw = FGlyph.Empty() ? 0 : FGlyph.Width() / FNumGlyphs;
  const int32_t gh = FGlyph.Empty() ? 0 : FGlyph.Height();
  const int32_t tw = Caption().empty() ? 0 : c.TextWidth(Caption());
  const int32_t th = Caption().empty() ? 0 : c.TextHeight(Caption());
  const int32_t spacing = (gw > 0 && tw > 0) ? 4 : 0;
  // Glyph, gap and text are centred as one block. A 16-wide glyph without text in a button 23 wide
  // starts at x 3, or at 4 when sunk.
  int32_t x = (Width() - (gw + spacing + tw)) / 2 + shift;

  if (gw > 0) {
    const int32_t index = GlyphIndex();
    // Greys out the up picture only when there is no disabled picture to show.
    const bool greyed = !enabled && index == 0;
    // The bottom-left pixel of the whole strip, which lies in picture 0, is the transparent colour
    // for every picture.
    const TColor transparent = FGlyph.ScanLine(gh - 1)[0];
    const int32_t y0 = (Height() - gh) / 2 + shift;
    for (int32_t y = 0; y < gh; ++y) {
      const TColor* row = FGlyph.ScanLine(y) + index * gw;
      for (int32_t gx = 0; gx < gw; ++gx)
        if (row[gx] != transparent) c.SetPixels(x + gx, y0 + y, greyed ? clBtnShadow : row[gx]);
    }
    x += gw + spacing;
  }
  if (tw > 0) {
    c.Brush().SetStyle(bsClear);
    c.Font().SetColor(enabled ? clBlack : clGray);
    c.TextOut(x, (Height() - th) / 2 + shift, Caption());
    c.Brush().SetStyle(bsSolid);
  }
}

}  // namespace Zop_platform
