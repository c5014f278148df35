#include "hosts/qt/hostbridge.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <cstdint>

#include "hosts/qt/inputmapping.h"
#include "platform/controls/application.h"
#include "platform/controls/clipboard.h"

namespace Zop_qt {

namespace {

int gWidgets = 0;
int gWaitDepth = 0;
bool gQuitting = false;
uint32_t gClipboardSeen = 0;

bool WaitForQtEvents() {
  if (gQuitting || !QCoreApplication::instance() || QCoreApplication::closingDown()) return false;
  struct Depth {
    Depth() { ++gWaitDepth; }
    ~Depth() { --gWaitDepth; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
  } depth;
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  HostBridge::SyncClipboard();
  return !gQuitting && gWidgets > 0;
}

}  // namespace

void HostBridge::Attach() {
  if (gWidgets++ > 0) return;
  gQuitting = false;
  gClipboardSeen = Zop_platform::Clipboard().SequenceNumber();
  Zop_platform::Application().OnWaitForHostEvents = WaitForQtEvents;
  static QCoreApplication* connected = nullptr;
  auto* app = QCoreApplication::instance();
  if (app && app != connected) {
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { gQuitting = true; });
    connected = app;
  }
}

void HostBridge::Detach() {
  if (gWidgets <= 0 || --gWidgets > 0) return;
  Zop_platform::Application().OnWaitForHostEvents = nullptr;
}

bool HostBridge::InsideWait() { return gWaitDepth > 0; }

void HostBridge::SyncClipboard() {
  Zop_platform::TClipboard& platform = Zop_platform::Clipboard();
  if (gWidgets == 0 || platform.SequenceNumber() == gClipboardSeen) return;
  gClipboardSeen = platform.SequenceNumber();
  QClipboard* system = QGuiApplication::clipboard();
  if (!system) return;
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
