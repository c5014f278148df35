// Popup menus: a list of items that pops up at a point, as a control's
// PopupMenu or by code.
//
// The controls are headless: Popup raises OnPopup, remembers the point and
// the component it was shown for, and hands the menu to the host's hook
// (TPopupMenu::OnShowMenu), which shows it in its window system and, when
// the user chooses an item, runs the item's Click. Without a hook (tests,
// the command-line tool) nothing is shown; code acting for the user then
// calls Click on the item it chooses.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/input.h"
#include "platform/core/component.h"
#include "platform/graphics/geometry.h"

namespace Zop_platform {

class TMenuItem : public TObject {
 public:
  explicit TMenuItem(const std::string& ACaption = {}) : FCaption(ACaption) {}

  // "-" draws a separator line.
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value) { FCaption = Value; }
  bool IsLine() const { return FCaption == "-"; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value) { FChecked = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }

  // OnClick(this) when the item is enabled, visible and not a line.
  void Click();
  TNotifyEvent OnClick;

 private:
  std::string FCaption;
  bool FEnabled = true;
  bool FChecked = false;
  bool FVisible = true;
};

class TPopupMenu : public TComponent {
 public:
  explicit TPopupMenu(TComponent* AOwner) : TComponent(AOwner) {}

  // The items, owned by the menu, in the order added.
  TMenuItem* Add(const std::string& Caption, TNotifyEvent OnClick = {});
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // 0-based; nullptr out of range.
  TMenuItem* Items(int32_t Index) const;
  // The first item of that caption, or nullptr.
  TMenuItem* Find(const std::string& Caption) const;
  void Clear() { FItems.clear(); }

  // A context-menu request of the control pops the menu up only while true.
  bool AutoPopup() const { return FAutoPopup; }
  void SetAutoPopup(bool Value) { FAutoPopup = Value; }

  // OnPopup, then the host's hook, at (X, Y) in the coordinates of the
  // top-level control (the headless screen) of PopupComponent.
  virtual void Popup(int32_t X, int32_t Y);
  // The component of the last popup (the control whose request it was);
  // nullptr once that is destroyed.
  TComponent* PopupComponent() const { return FPopupComponent.Get(); }
  void SetPopupComponent(TComponent* Value) { FPopupComponent = Value; }
  TPoint PopupPoint() const { return FPopupPoint; }
  // How often the menu popped up.
  int32_t PopupCount() const { return FPopupCount; }

  TNotifyEvent OnPopup;

  // The host's way of showing a menu; unset, nothing is shown.
  static std::function<void(TPopupMenu& Menu, TPoint ScreenPos)> OnShowMenu;

 private:
  std::vector<std::unique_ptr<TMenuItem>> FItems;
  bool FAutoPopup = true;
  TComponentRef<TComponent> FPopupComponent;
  TPoint FPopupPoint{0, 0};
  int32_t FPopupCount = 0;
};

}  // namespace Zop_platform
