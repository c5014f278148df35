// The standard controls a composite control needs: a panel, a speed button
// and a combo box. They are headless: each paints its picture on its own
// surface (frame, face, caption or glyph) and takes its input from the
// application's messages, or from code acting for the user.
#pragma once

#include <cstdint>
#include <string>

#include "platform/controls/control.h"
#include "platform/controls/strings.h"
#include "platform/graphics/alignment.h"
#include "platform/graphics/bitmap.h"

namespace Zop_platform {

enum TBevelCut : uint8_t { bvNone, bvLowered, bvRaised, bvSpace };

// A container with an optional bevelled frame and a caption.
class TPanel : public TCustomControl {
 public:
  // 185 x 41, raised outer bevel of width 1, button-face colour, caption
  // centred.
  explicit TPanel(TComponent* AOwner);

  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value);
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut Value);
  int32_t BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int32_t Value);  // at least 1
  int32_t BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int32_t Value);  // at least 0
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);

  // Fill with Color; outer bevel, border gap, inner bevel; the caption in
  // the font of the canvas, vertically centred.
  void Paint() override;

 private:
  TBevelCut FBevelOuter = bvRaised;
  TBevelCut FBevelInner = bvNone;
  int32_t FBevelWidth = 1;
  int32_t FBorderWidth = 0;
  TAlignment FAlignment = taCenter;
};

// A button that shows a glyph (and a caption) and may stay down.
//
// Buttons of one parent with the same non-zero GroupIndex form a group in
// which at most one is down; unless AllowAllUp, one stays down once a
// button of the group was pressed. A button with GroupIndex 0 never stays
// down. A click (the mouse pressed and released on the button, or Click
// called by code) first presses a grouped button (or, with AllowAllUp,
// releases it when it is down), then raises OnClick: handlers see the new
// state.
//
// Glyph: NumGlyphs pictures of equal width side by side: up, disabled,
// clicked, down. Assigning a glyph whose width is a multiple (1 to 4) of
// its height sets NumGlyphs. The colour of the bottom-left pixel is
// transparent. A disabled button without its own picture shows the up
// picture's opaque pixels in the shadow colour.
class TSpeedButton : public TGraphicControl {
 public:
  // 23 x 22.
  explicit TSpeedButton(TComponent* AOwner);

  int32_t GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int32_t Value);
  bool Down() const { return FDown; }
  // Down in a group releases the other buttons of the group; releasing the
  // down button of a group that does not allow all up is ignored; a button
  // with GroupIndex 0 stays up.
  void SetDown(bool Value);
  bool AllowAllUp() const { return FAllowAllUp; }
  // Applies to the whole group.
  void SetAllowAllUp(bool Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);

  TBitmap& Glyph() { return FGlyph; }
  const TBitmap& Glyph() const { return FGlyph; }
  void SetGlyph(const TBitmap& Value);
  int32_t NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int32_t Value);  // clamped to 1..4

  // The picture in use now: 0 up, 1 disabled, 2 clicked, 3 down (falling
  // back to 0 when the glyph has fewer pictures).
  int32_t GlyphIndex() const;
  // The mouse is pressed on the button (it shows sunk).
  bool Pressed() const { return FPressed; }

  // A down button that joins a parent whose group already has a down button
  // comes up.
  void SetParent(TWinControl* AParent) override;

  void Paint() override;
  void Click() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

 private:
  template <typename Fn>
  void ForEachInGroup(Fn fn) const;
  void SetDownState(bool Value);

  int32_t FGroupIndex = 0;
  bool FDown = false;
  bool FAllowAllUp = false;
  bool FFlat = false;
  bool FPressed = false;
  TBitmap FGlyph;
  int32_t FNumGlyphs = 1;
};

enum TComboBoxStyle : uint8_t { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// A drop-down selector of items.
//
// ItemIndex is -1 (nothing chosen) or the 0-based index of the chosen item.
// Setting it by code raises no event; an index out of range chooses
// nothing. Clearing the items chooses nothing; deleting or inserting items
// keeps the chosen item chosen (deleting it chooses nothing).
//
// Text: in csDropDownList style always the chosen item (empty for none);
// in the editable styles the text in the edit field, which choosing an
// item replaces.
//
// The user's choice: SelectByUser(i), as the user picking item i from the
// open list (post it with Application().Post(combo, ...) to have it
// arrive as input). When it changes the chosen item, OnChange is raised,
// then OnSelect.
class TComboBox : public TCustomControl {
 public:
  // 145 x 21, csDropDown style, white.
  explicit TComboBox(TComponent* AOwner);

  TStrings& Items() { return FItems; }
  const TStrings& Items() const { return FItems; }

  int32_t ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int32_t Value);
  const std::string& Text() const { return FText; }
  // Editable styles: the edit text (choosing the matching item, if any,
  // else none). csDropDownList: chooses the matching item; a text matching
  // no item is ignored.
  void SetText(const std::string& Value);

  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle Value);
  int32_t DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int32_t Value) { FDropDownCount = Value < 1 ? 1 : Value; }
  bool DroppedDown() const { return FDroppedDown; }
  // Opening raises OnDropDown, closing OnCloseUp.
  void SetDroppedDown(bool Value);

  // The user picks item `Index` (closing the list). An index out of range
  // is ignored; picking the chosen item again raises nothing.
  void SelectByUser(int32_t Index);

  // Sunken white field with the text, and the drop-down button at the
  // right.
  void Paint() override;
  // A left press opens or closes the list.
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;

 private:
  void ItemsChanged(TStringsChange Change, int32_t Index);
  void Choose(int32_t Index);

  TStrings FItems;
  int32_t FItemIndex = -1;
  std::string FText;
  TComboBoxStyle FStyle = csDropDown;
  int32_t FDropDownCount = 8;
  bool FDroppedDown = false;
};

}  // namespace Zop_platform
