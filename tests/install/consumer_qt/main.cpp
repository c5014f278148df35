// An application of the installed Qt widgets: a map widget with a
// generated map, zoomed about a pixel as the wheel would.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "hosts/qt/mapwidget.h"
#include "hosts/qt/mapzoom.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  Zop_qt::MapWidget view;
  view.resize(400, 300);
  view.Map().CreateEmptyMapInMemory(46, 6, 48, 10, 0.5, 1, 1000, 700, true, {});
  Zop_qt::ZoomAbout(view.Map(), {200, 150}, 2.0);
  std::printf("%d %.1f\n", view.Map().MapImgWidth(), view.Map().Magnification());
  return 0;
}
