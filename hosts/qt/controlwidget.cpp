/*
 * Each Qt handler below finds the receiving control and its client point with TargetAt, posts the
 * matching platform message, then calls Refresh, which delivers the queue and schedules a repaint;
 * paintEvent then runs the control's pending paints and copies its pixels. FCaptured is shared
 * between the handlers: the first press sets it, and it is cleared when the last button is
 * released or the widget is hidden. Resize, show and hide are posted as closures holding a
 * component ref, so they do nothing if the control is gone by delivery.
 */
#include "hosts/qt/controlwidget.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "hosts/qt/hostbridge.h"
#include "hosts/qt/inputmapping.h"
#include "platform/controls/application.h"
#include "platform/graphics/canvas.h"

namespace Zop_qt {

using namespace Zop_platform;

namespace {

// Floors rather than truncates: while captured, a pointer at -0.5 left of the widget maps to pixel
// -1, not 0.
QPoint PixelOf(QPointF p) { return QPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))); }

// Only a TWinControl can have children, and only visible ones count, so a control whose children
// are all hidden paints straight from its own surface.
bool HasVisibleChildren(const TControl& c) {
  const auto* w = dynamic_cast<const TWinControl*>(&c);
  if (!w) return false;
  for (int32_t i = 0; i < w->ControlCount(); ++i)
    if (w->Controls(i)->Visible()) return true;
  return false;
}

// Runs the paints the control and its children asked for.
void RunPendingPaints(TControl& c) {
  // The parent's paints run before its children's, depth first.
  c.Update();
  if (auto* w = dynamic_cast<TWinControl*>(&c))
    for (int32_t i = 0; i < w->ControlCount(); ++i) RunPendingPaints(*w->Controls(i));
}

}  // namespace

// Delegates so that HostBridge::Attach has run before the control is hosted.
ControlWidget::ControlWidget(TControl* control, QWidget* parent) : ControlWidget(parent) { Host(control); }

ControlWidget::ControlWidget(QWidget* parent) : QWidget(parent) {
  // The surface covers the widget: Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // Counted: each widget's destructor balances it with Detach.
  HostBridge::Attach();
}

ControlWidget::~ControlWidget() { HostBridge::Detach(); }

void ControlWidget::Host(TControl* control) {
  FControl = control;
  if (control) {
    // The widget is the control's window: its position within it is 0, 0.
    control->SetBounds(0, 0, control->Width(), control->Height());
    // The resize reaches resizeEvent, which posts SetBounds with this same size.
    resize(control->Width(), control->Height());
  }
}

QSize ControlWidget::sizeHint() const {
  if (const TControl* c = Control()) return QSize(c->Width(), c->Height());
  return QWidget::sizeHint();
}

void ControlWidget::Refresh() {
  // Inside a modal wait the waiting loop delivers the queue itself, so only the clipboard and the
  // repaint are handled here.
  if (!HostBridge::InsideWait()) Application().ProcessMessages();
  HostBridge::SyncClipboard();
  update();
}

TControl* ControlWidget::TargetAt(QPoint p, TPoint& client, bool captured) const {
  TControl* root = Control();
  if (!root) return nullptr;
  // A captured control that was destroyed gives nullptr, and the control under the pointer is used
  // instead.
  TControl* target = captured ? FCaptured.Get() : nullptr;
  if (!target) {
    target = root;
    if (const auto* w = dynamic_cast<const TWinControl*>(root))
      if (TControl* child = w->ControlAtPos(Point(p.x(), p.y()), false, true)) target = child;
  }
  // Goes through screen coordinates, so a child at 100, 50 in the root gets widget pixel 110, 60
  // as 10, 10; a captured control may get points outside itself, negative ones included.
  client = target->ScreenToClient(root->ClientToScreen(Point(p.x(), p.y())));
  return target;
}

void ControlWidget::UpdateCursor(TControl* target) {
  const TCursor cursor = target ? Screen().ActiveCursor(target) : crDefault;
  // Qt's cursor is set only on a change, not on every move.
  if (cursor == FShownCursor) return;
  FShownCursor = cursor;
  setCursor(QtCursor(cursor));
}

void ControlWidget::mousePressEvent(QMouseEvent* event) {
  TMouseButton button;
  if (!PlatformButton(event->button(), button)) return QWidget::mousePressEvent(event);
  TPoint at;
  TControl* target = TargetAt(PixelOf(event->position()), at, true);
  if (!target) return;
  // A second button pressed while one is held keeps the first target's capture.
  if (!FCaptured) FCaptured = target;
  const TShiftState shift = ShiftStateOf(event->modifiers(), event->buttons());
  Application().PostMouseDown(target, button, shift, at.X, at.Y);
  Application().PostMouseMove(target, shift, at.X, at.Y);
  Refresh();
  UpdateCursor(target);
}

void ControlWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends press, release, double click, release: the double click is
  // the platform's second press, marked ssDouble.
  TMouseButton button;
  if (!PlatformButton(event->button(), button)) return QWidget::mouseDoubleClickEvent(event);
  TPoint at;
  TControl* target = TargetAt(PixelOf(event->position()), at, true);
  if (!target) return;
  if (!FCaptured) FCaptured = target;
  TShiftState shift = ShiftStateOf(event->modifiers(), event->buttons());
  // Only the press carries ssDouble; the following move carries the plain shift state.
  Application().PostMouseDown(target, button, shift + TShiftState{ssDouble}, at.X, at.Y);
  Application().PostMouseMove(target, shift, at.X, at.Y);
  Refresh();
}

void ControlWidget::mouseMoveEvent(QMouseEvent* event) {
  TPoint at;
  // Capture applies only while some button is held; otherwise the control under the pointer gets
  // the move.
  TControl* target = TargetAt(PixelOf(event->position()), at, event->buttons() != Qt::NoButton);
  if (!target) return;
  Application().PostMouseMove(target, ShiftStateOf(event->modifiers(), event->buttons()), at.X, at.Y);
  Refresh();
  UpdateCursor(target);
}

void ControlWidget::mouseReleaseEvent(QMouseEvent* event) {
  TMouseButton button;
  if (!PlatformButton(event->button(), button)) return QWidget::mouseReleaseEvent(event);
  TPoint at;
  TControl* target = TargetAt(PixelOf(event->position()), at, true);
  // After a release, buttons() holds the buttons still down, so capture ends with the last one.
  // The target was already found, so this release still goes to the captured control.
  if (event->buttons() == Qt::NoButton) FCaptured = {};
  if (!target) return;
  Application().PostMouseUp(target, button, ShiftStateOf(event->modifiers(), event->buttons()), at.X, at.Y);
  Refresh();
}

void ControlWidget::wheelEvent(QWheelEvent* event) {
  TPoint at;
  TControl* target = TargetAt(PixelOf(event->position()), at, false);
  // Passed on unscaled; Qt commonly reports 120 per wheel notch. A purely horizontal scroll has y
  // 0 and goes to Qt's default handling.
  const int delta = event->angleDelta().y();
  if (!target || delta == 0) return QWidget::wheelEvent(event);
  Application().PostMouseWheel(target, ShiftStateOf(event->modifiers(), event->buttons()), delta, at.X, at.Y);
  Refresh();
  event->accept();
}

void ControlWidget::contextMenuEvent(QContextMenuEvent* event) {
  TPoint at;
  TControl* target = TargetAt(event->pos(), at, false);
  if (!target) return QWidget::contextMenuEvent(event);
  // A request from the menu key has no meaningful pointer position, so -1, -1 is posted instead.
  if (event->reason() == QContextMenuEvent::Keyboard) at = Point(-1, -1);
  Application().PostContextPopup(target, at.X, at.Y);
  // ShowMenu reads the menu widget while Refresh delivers the popup; it is cleared afterwards so
  // that a menu shown from elsewhere pops up at the pointer.
  HostBridge::SetMenuWidget(this);
  Refresh();
  HostBridge::SetMenuWidget(nullptr);
  event->accept();
}

void ControlWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int32_t w = width(), h = height();
  // The size is taken now; the ref is captured by value, so a control destroyed before delivery is
  // skipped.
  Application().Post(Control(), [ref = FControl, w, h] {
    if (TControl* c = ref.Get()) c->SetBounds(0, 0, w, h);
  });
  Refresh();
}

void ControlWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Application().Post(Control(), [ref = FControl] {
    if (TControl* c = ref.Get()) c->Show();
  });
  Refresh();
}

void ControlWidget::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A release may never arrive once hidden, so capture is dropped here.
  FCaptured = {};
  Application().Post(Control(), [ref = FControl] {
    if (TControl* c = ref.Get()) c->Hide();
  });
  Refresh();
}

void ControlWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Pixels replace what is there instead of being blended.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  TControl* c = Control();
  QRect shown;
  if (c) {
    RunPendingPaints(*c);
    const TBitmap* pixels = &c->Surface();
    if (HasVisibleChildren(*c)) {
      // Sized on every paint, because the control may have been resized since the last one.
      FComposed.SetSize(c->Width(), c->Height());
      c->PaintTo(FComposed.Canvas(), 0, 0);
      pixels = &FComposed;
    }
    // Qt would convert our pixel layout on every paint, spread over its
    // thread pool; one pass of our own over just the repainted part is
    // cheaper, and Qt then copies the result as it is.
    shown = DrawBitmap(painter, *pixels, event->rect(), FScratch);
  }
  // Where the surface does not reach yet (a resize still queued).
  const QRegion rest = QRegion(event->rect()) - QRegion(shown);
  // For example, a widget grown to 800 x 600 over a 640 x 480 surface fills the L-shaped strip
  // with the window colour.
  for (const QRect& r : rest) painter.fillRect(r, palette().window());
}

}  // namespace Zop_qt
