/*
 * TComboBox keeps the selected index FItemIndex into FItems and the shown text FText. Choose sets
 * both, and ItemsChanged, wired to the list's OnChanged in the constructor, keeps the index on the
 * same item as the list is edited. In csDropDownList style the text only ever comes from an item;
 * other styles also hold free text. SelectByUser is the user's path: it closes the list, chooses
 * the item, then raises OnChange and OnSelect. After each event it checks a self reference,
 * because handlers may destroy the box.
 */
#include "platform/controls/frame3d.h"
#include "platform/controls/stdctrls.h"

#include <algorithm>

namespace Zop_platform {

TComboBox::TComboBox(TComponent* AOwner) : TCustomControl(AOwner) {
  SetColor(clWhite);
  SetBounds(0, 0, 145, 21);
  FItems.OnChanged = [this](TStringsChange change, int32_t index) { ItemsChanged(change, index); };
}

void TComboBox::Choose(int32_t Index) {
  // Out of range (-5, or Count) means no selection; outside csDropDownList the typed text is kept.
  if (Index < 0 || Index >= FItems.Count()) Index = -1;
  FItemIndex = Index;
  if (Index >= 0)
    FText = FItems[Index];
  else if (FStyle == csDropDownList)
    FText.clear();
  Invalidate();
}

void TComboBox::ItemsChanged(TStringsChange Change, int32_t Index) {
  switch (Change) {
    case scClear:
      FItemIndex = -1;
      FText.clear();
      break;
    case scInsert:
      // An insert at or before the selection shifts it: selected 2, insert at 2 gives 3, insert at
      // 3 leaves 2. A selection of -1 stays -1.
      if (FItemIndex >= Index && FItemIndex >= 0) ++FItemIndex;
      break;
    case scDelete:
      // Deleting the selected item clears the selection; deleting an earlier one moves the
      // selection up by one.
      if (Index == FItemIndex) {
        FItemIndex = -1;
        if (FStyle == csDropDownList) FText.clear();
      } else if (Index < FItemIndex) {
        --FItemIndex;
      }
      break;
    case scReplace:
      if (Index == FItemIndex) FText = FItems[Index];
      break;
  }
  Invalidate();
}

void TComboBox::SetItemIndex(int32_t Value) { Choose(Value); }

void TComboBox::SetText(const std::string& Value) {
  const int32_t match = FItems.IndexOf(Value);
  // In list style, text that matches no item is ignored. Otherwise the text is kept, with index -1
  // when no item matches.
  if (FStyle == csDropDownList) {
    if (match >= 0) Choose(match);
    return;
  }
  FItemIndex = match;
  FText = Value;
  Invalidate();
}

void TComboBox::SetStyle(TComboBoxStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  if (FStyle == csDropDownList && FItemIndex < 0) FText.clear();
  Invalidate();
}

void TComboBox::SetDroppedDown(bool Value) {
  if (Value == FDroppedDown) return;
  FDroppedDown = Value;
  Invalidate();
  // OnDropDown may destroy the box, so OnCloseUp is only raised while `self` still holds it.
  const TComponentRef<TControl> self(this);
  if (Value && OnDropDown) OnDropDown(this);
  if (!Value && self && OnCloseUp) OnCloseUp(this);
}

void TComboBox::SelectByUser(int32_t Index) {
  if (Index < 0 || Index >= FItems.Count()) return;
  const TComponentRef<TControl> self(this);
  SetDroppedDown(false);
  // Picking the item already selected just closes the list, without OnChange.
  if (!self || Index == FItemIndex) return;
  Choose(Index);
  if (OnChange) OnChange(this);
  if (self && OnSelect) OnSelect(this);
}

void TComboBox::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  const TComponentRef<TControl> self(this);
  if (Button == mbLeft) SetDroppedDown(!FDroppedDown);
  if (self) TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TComboBox::Paint() {
  TCanvas& c = Canvas();
  TRect r = ClientRect();
  const bool enabled = EnabledInChain();
  c.Brush().SetColor(enabled ? Color() : clBtnFace);
  c.FillRect(r);
  // Text first: the frame and the button drawn over it cut a long text.
  if (!FText.empty()) {
    c.Brush().SetStyle(bsClear);
    c.Font().SetColor(enabled ? clBlack : clGray);
    c.TextOut(4, (Height() - c.TextHeight(FText)) / 2, FText);
    c.Brush().SetStyle(bsSolid);
  }
  Frame3D(c, r, clBtnShadow, clBtnHighlight, 1);
  Frame3D(c, r, cl3DDkShadow, cl3DLight, 1);

  // The drop-down button fills the right end of the field.
  const int32_t bw = std::clamp(r.Height(), 0, std::min(17, std::max(r.Width(), 0)));
  TRect button = Rect(r.Right - bw, r.Top, r.Right, r.Bottom);
  if (bw > 0 && button.Height() > 0) {
    c.Brush().SetColor(clBtnFace);
    c.FillRect(button);
    if (FDroppedDown)
      Frame3D(c, button, clBtnShadow, clBtnShadow, 1);
    else {
      Frame3D(c, button, cl3DLight, cl3DDkShadow, 1);
      Frame3D(c, button, clBtnHighlight, clBtnShadow, 1);
    }
    // A small downward triangle in the middle of the button.
    const int32_t cx = (button.Left + button.Right) / 2, cy = (button.Top + button.Bottom) / 2;
    const TColor arrow = enabled ? clBlack : clBtnShadow;
    c.Pen().SetColor(arrow);
    c.Brush().SetColor(arrow);
    // For a 145 x 21 box the button spans 128..145, so the triangle is (133, 9), (139, 9), (136,
    // 12).
    c.Polygon({Point(cx - 3, cy - 1), Point(cx + 3, cy - 1), Point(cx, cy + 2)});
  }
}

}  // namespace Zop_platform
