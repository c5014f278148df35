// What ties the platform layer to a running Qt application while at least
// one control widget exists:
//
// - the platform application's window system hook
//   (TApplication::OnWaitForHostEvents): a modal wait of a control (the map
//   control's MouseBox) runs Qt's event loop, so the windows stay alive and
//   their input reaches the wait;
// - the clipboard: what the platform clipboard receives (a view copied as
//   an image, a text) is put on the system clipboard, so that it can be
//   pasted into other programs;
// - popup menus (TPopupMenu::OnShowMenu): a menu that pops up is shown as
//   a QMenu at its point within the widget that asked for it (else at the
//   pointer); a chosen item's Click is posted to the application and
//   delivered at once.
#pragma once

class QWidget;

namespace Zop_qt {

class HostBridge {
 public:
  // Counted by the widgets: the first attaches the hook, the last removes
  // it again (the headless behaviour returns).
  static void Attach();
  static void Detach();
  // True while the hook waits in Qt's event loop: input that arrives then
  // is only posted, and the waiting loop delivers it.
  static bool InsideWait();
  // Puts a change of the platform clipboard on the system clipboard.
  static void SyncClipboard();
  // The widget whose context-menu request is being delivered: the menu's
  // point lies in it, and it is repainted after an item was chosen.
  static void SetMenuWidget(QWidget* widget);
};

}  // namespace Zop_qt
