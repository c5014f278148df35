/*
 * Module-level state shared by all widgets: the widget count, the nesting depth of waits, a quit
 * flag set by aboutToQuit, the clipboard sequence number last passed on, and the widget of the
 * current menu request. Attach installs the wait and menu hooks for the first widget, and Detach
 * removes them for the last. The wait hook, menu actions and widget refreshes all call
 * SyncClipboard, which copies a changed platform clipboard to Qt's.
 */
#include "hosts/qt/hostbridge.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <cstdint>

#include "hosts/qt/inputmapping.h"
#include "platform/controls/application.h"
#include "platform/controls/clipboard.h"
#include "platform/controls/menus.h"

namespace Zop_qt {

namespace {

int gWidgets = 0;
int gWaitDepth = 0;
bool gQuitting = false;
uint32_t gClipboardSeen = 0;

QPointer<QWidget> gMenuWidget;

void ShowMenu(Zop_platform::TPopupMenu& menu, Zop_platform::TPoint at) {
  // Held as a QPointer: if the widget is deleted while the menu is open, the triggered handler
  // skips the repaint and the menu loses its parent.
  QPointer<QWidget> owner = gMenuWidget;
  auto* shown = new QMenu(owner);
  shown->setAttribute(Qt::WA_DeleteOnClose);
  // The index and a component ref are captured rather than the item, so a menu destroyed before
  // the click is delivered is skipped. The index counts hidden and separator items too, so it
  // stays the item's own index.
  const Zop_platform::TComponentRef<Zop_platform::TPopupMenu> ref = &menu;
  for (int32_t i = 0; i < menu.Count(); ++i) {
    const Zop_platform::TMenuItem& item = *menu.Items(i);
    if (!item.Visible()) continue;
    if (item.IsLine()) {
      shown->addSeparator();
      continue;
    }
    QAction* action = shown->addAction(QString::fromStdString(item.Caption()));
    action->setEnabled(item.Enabled());
    action->setCheckable(item.Checked());
    action->setChecked(item.Checked());
    QObject::connect(action, &QAction::triggered, [ref, i, owner] {
      Zop_platform::Application().Post([ref, i] {
        if (Zop_platform::TPopupMenu* m = ref.Get())
          if (Zop_platform::TMenuItem* chosen = m->Items(i)) chosen->Click();
      });
      if (!HostBridge::InsideWait()) Zop_platform::Application().ProcessMessages();
      HostBridge::SyncClipboard();
      if (owner) owner->update();
    });
  }
  // The point is in the owner's coordinates.
  shown->popup(owner ? owner->mapToGlobal(QPoint(at.X, at.Y)) : QCursor::pos());
}

bool WaitForQtEvents() {
  if (gQuitting || !QCoreApplication::instance() || QCoreApplication::closingDown()) return false;
  // Decrements on every way out, so nested waits keep the count right.
  struct Depth {
    Depth() { ++gWaitDepth; }
    ~Depth() { --gWaitDepth; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
  } depth;
  // Blocks until at least one event has arrived.
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  HostBridge::SyncClipboard();
  // False once Qt is quitting or the last widget has gone.
  return !gQuitting && gWidgets > 0;
}

}  // namespace

void HostBridge::Attach() {
  // The post-increment lets only the change from 0 to 1 go on.
  if (gWidgets++ > 0) return;
  gQuitting = false;
  // Records the current state, so what the platform clipboard already holds is not pushed to the
  // system clipboard.
  gClipboardSeen = Zop_platform::Clipboard().SequenceNumber();
  Zop_platform::Application().OnWaitForHostEvents = WaitForQtEvents;
  Zop_platform::TPopupMenu::OnShowMenu = ShowMenu;
  // Remembers the connected application, so attaching again after a detach adds no second
  // connection, while a new application gets its own.
  static QCoreApplication* connected = nullptr;
  auto* app = QCoreApplication::instance();
  if (app && app != connected) {
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { gQuitting = true; });
    connected = app;
  }
}

void HostBridge::Detach() {
  // An unmatched Detach leaves the count at 0 instead of going negative.
  if (gWidgets <= 0 || --gWidgets > 0) return;
  Zop_platform::Application().OnWaitForHostEvents = nullptr;
  Zop_platform::TPopupMenu::OnShowMenu = nullptr;
}

void HostBridge::SetMenuWidget(QWidget* widget) { gMenuWidget = widget; }

bool HostBridge::InsideWait() { return gWaitDepth > 0; }

void HostBridge::SyncClipboard() {
  Zop_platform::TClipboard& platform = Zop_platform::Clipboard();
  if (gWidgets == 0 || platform.SequenceNumber() == gClipboardSeen) return;
  gClipboardSeen = platform.SequenceNumber();
  QClipboard* system = QGuiApplication::clipboard();
  if (!system) return;
  // A bitmap is preferred when both formats are present.
  if (platform.HasFormat(Zop_platform::CF_BITMAP)) {
    Zop_platform::TBitmap image;
    platform.GetBitmap(image);
    system->setImage(CopyOfBitmap(image));
  } else if (platform.HasFormat(Zop_platform::CF_TEXT)) {
    system->setText(QString::fromStdString(platform.AsText()));
  } else {
    system->clear();
  }
}

}  // namespace Zop_qt
