/*
 * Holds a popup menu's items as owned objects and pops the menu up. Popup records the point,
 * counts the popup, and lets OnPopup adjust the items. It then passes the menu to the shared host
 * hook.
 */
#include "platform/controls/menus.h"

namespace Zop_platform {

std::function<void(TPopupMenu& Menu, TPoint ScreenPos)> TPopupMenu::OnShowMenu;

void TMenuItem::Click() {
  // Separators, disabled and hidden items ignore clicks.
  if (FEnabled && FVisible && !IsLine() && OnClick) OnClick(this);
}

TMenuItem* TPopupMenu::Add(const std::string& Caption, TNotifyEvent OnClick) {
  FItems.push_back(std::make_unique<TMenuItem>(Caption));
  FItems.back()->OnClick = std::move(OnClick);
  return FItems.back().get();
}

TMenuItem* TPopupMenu::Items(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FItems[static_cast<size_t>(Index)].get();
}

TMenuItem* TPopupMenu::Find(const std::string& Caption) const {
  for (const auto& item : FItems)
    if (item->Caption() == Caption) return item.get();
  return nullptr;
}

void TPopupMenu::Popup(int32_t X, int32_t Y) {
  FPopupPoint = Point(X, Y);
  ++FPopupCount;
  // The handler may fill or change the items for this popup.
  if (OnPopup) OnPopup(this);
  // Runs after OnPopup, so the hook sees the items as it left them.
  if (OnShowMenu) OnShowMenu(*this, FPopupPoint);
}

}  // namespace Zop_platform
