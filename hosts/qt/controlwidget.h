// ControlWidget: a QWidget that hosts one of the library's controls (a map
// control, an atlas, any TControl), so that it can be put into a Qt window:
//
//   Zop_qt::MapWidget map;            // a ControlWidget with its own DEreVuv
//   map.Map().LoadCalDataFromXML("alps.xml", "");
//   window.setCentralWidget(&map);
//
// Input: Qt's mouse press, move, release, double click and wheel, and the
// widget's resize, show and hide, are posted to the platform application's
// queue (platform/controls/application.h) and delivered from there, in the
// control's client coordinates, with the keys and buttons held as the
// shift state. A control with children (the atlas) gets each event at the
// child under the pointer, in that child's coordinates; while a button is
// held, the child that got the press gets every event (as a window system
// captures the mouse). Every press is followed by a move to the press
// point: controls that take the anchor of a drag at its first move (the
// map control's pan) then anchor where the button went down, although Qt
// merges quick moves and the first move that comes through may lie far
// from the press.
//
// Painting: the widget shows the control's surface bitmap through a QImage
// over its pixels, after the control's pending paints have run; a control
// with visible children is composed first (PaintTo), once a frame.
//
// A context-menu request (the right button, the menu key) is posted as the
// platform's context popup of the control under the pointer: its
// PopupMenu shows as a QMenu there (hostbridge.h).
//
// The cursor follows the platform screen's cursor for the control under the
// pointer. While widgets exist, the platform clipboard reaches the system
// clipboard and modal waits of controls pump Qt's events (hostbridge.h).
//
// The widget does not own the control it was given; it notices when the
// control is destroyed and then shows nothing.
#pragma once

#include <QImage>
#include <QWidget>

#include "platform/controls/control.h"
#include "platform/graphics/bitmap.h"

namespace Zop_qt {

class ControlWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ControlWidget(Zop_platform::TControl* control, QWidget* parent = nullptr);
  ~ControlWidget() override;
  ControlWidget(const ControlWidget&) = delete;
  ControlWidget& operator=(const ControlWidget&) = delete;

  // The hosted control; nullptr once it was destroyed.
  Zop_platform::TControl* Control() const { return FControl.Get(); }

  // Delivers what waits in the application's queue (unless a modal wait is
  // delivering it), passes a clipboard change on and shows the surface
  // anew: for code that changes the control outside its input.
  void Refresh();

  QSize sizeHint() const override;

 protected:
  // For widgets that make their control after the QWidget: Host once, in
  // their constructor.
  explicit ControlWidget(QWidget* parent);
  void Host(Zop_platform::TControl* control);

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // The control that takes input at widget pixel `p` (a child under it, or
  // the captured one while a button is held) and `p` in its coordinates.
  Zop_platform::TControl* TargetAt(QPoint p, Zop_platform::TPoint& client, bool captured) const;
  void UpdateCursor(Zop_platform::TControl* target);

  Zop_platform::TComponentRef<Zop_platform::TControl> FControl;
  Zop_platform::TComponentRef<Zop_platform::TControl> FCaptured;
  Zop_platform::TBitmap FComposed;  // the control with its children
  QImage FScratch;                  // the painted pixels in Qt's layout
  Zop_platform::TCursor FShownCursor = Zop_platform::crDefault;
};

}  // namespace Zop_qt
