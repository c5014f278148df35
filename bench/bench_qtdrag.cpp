// A drag step of the map widget: Qt's mouse move posted to the map control
// through the application queue (which pans and renders the view), the
// widget's paint of the control's surface, and the window shown - beside
// a plain QPainter::drawImage of the same window of the same image, scaled
// into a widget of the same size, as the peer. A 1000 x 800 view over a
// 3-megapixel map, at the magnifications 0.5, 1 and 2, with the image
// scaled with averaging (AA: Qt's smooth transform for the peer) and by
// picking pixels. Reported as a fraction of a 60 Hz frame and as the
// peer's time over ours, in CPU time (on a loaded machine the wall time
// holds the waits for a core as well) and in wall time. The CPU time is
// the whole process's: Qt hands its smooth scaling and its conversions of
// image formats to a pool of threads, whose work the benchmark thread's
// own time would leave out.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench_common.h"
#include "hosts/qt/inputmapping.h"
#include "hosts/qt/mapwidget.h"

namespace {

using zop_bench::kViewH;
using zop_bench::kViewW;
constexpr double kFrameMicros = 1e6 / 60.0;

class CpuAndWallReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred && r.iterations > 0) {
        cpu[r.run_name.function_name] = r.GetAdjustedCPUTime();
        wall[r.run_name.function_name] = r.GetAdjustedRealTime();
      }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> cpu, wall;
};

// The drag positions: the pointer swings between two points 24 pixels
// apart, so that every step shows another window of the map.
QPoint StepPosition(int64_t i) { return i % 2 ? QPoint(512, 412) : QPoint(488, 388); }

void SendMove(QWidget& w, QPoint at, Qt::MouseButtons held) {
  QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(w.mapToGlobal(at)), Qt::NoButton, held, {});
  QCoreApplication::sendEvent(&w, &move);
}

void SendButton(QWidget& w, QEvent::Type type, QPoint at) {
  QMouseEvent e(type, QPointF(at), QPointF(w.mapToGlobal(at)), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
  QCoreApplication::sendEvent(&w, &e);
}

void BM_MapWidgetDrag(benchmark::State& state, double mag, bool aa) {
  Zop_qt::MapWidget w;
  w.resize(kViewW, kViewH);
  w.show();
  QCoreApplication::processEvents();
  Zop_geomap::DEreVuv& map = w.Map();
  map.SetSuppressPaint(true);
  map.SetMapBitMap(zop_bench::MapImage());
  map.SetAntiAlias(aa);
  map.SetMagnification(mag);
  map.SetConfinePanToMapImage(false);
  map.SetTopLeft(Zop_platform::Point(400, 300));
  map.SetSuppressPaint(false);
  w.Refresh();
  const QPoint start(500, 400);
  SendButton(w, QEvent::MouseButtonPress, start);
  SendMove(w, start, Qt::LeftButton);  // the anchor of the drag
  int64_t i = 0;
  for (auto _ : state) {
    SendMove(w, StepPosition(i++), Qt::LeftButton);  // posts the move, pans, renders
    w.repaint();                                     // paints the surface and shows the window
  }
  SendButton(w, QEvent::MouseButtonRelease, StepPosition(i));
}

// The peer: a widget that draws the window of the image that the map
// control would show, scaled with QPainter::drawImage.
class PlainImageWidget : public QWidget {
 public:
  PlainImageWidget(const QImage& image, double mag, bool smooth) : FImage(image), FMag(mag), FSmooth(smooth) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  void DragTo(QPoint p) {
    FLeft = 400 + (FAnchor.x() - p.x()) / FMag;
    FTop = 300 + (FAnchor.y() - p.y()) / FMag;
  }
  QPoint FAnchor{500, 400};

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, FSmooth);
    painter.fillRect(rect(), Qt::white);
    painter.drawImage(QRectF(0, 0, width(), height()), FImage, QRectF(FLeft, FTop, width() / FMag, height() / FMag));
  }

 private:
  const QImage& FImage;
  double FMag;
  bool FSmooth;
  double FLeft = 400, FTop = 300;
};

const QImage& PeerImage() {
  static const QImage image = Zop_qt::CopyOfBitmap(zop_bench::MapImage());
  return image;
}

void BM_PlainDrawImage(benchmark::State& state, double mag, bool aa) {
  PlainImageWidget w(PeerImage(), mag, aa);
  w.resize(kViewW, kViewH);
  w.show();
  QCoreApplication::processEvents();
  int64_t i = 0;
  for (auto _ : state) {
    w.DragTo(StepPosition(i++));
    w.repaint();
  }
}

std::string Name(const char* what, double mag, bool aa) {
  char name[64];
  std::snprintf(name, sizeof name, "%s_mag%.1f_%s", what, mag, aa ? "aa" : "noaa");
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  zop_bench::MapImage();
  PeerImage();
  struct Case {
    double Mag;
    bool AA;
  };
  std::vector<Case> cases;
  for (double mag : {0.5, 1.0, 2.0})
    for (bool aa : {true, false}) cases.push_back({mag, aa});
  std::vector<std::string> names;
  for (const Case& c : cases) {
    names.push_back(Name("drag", c.Mag, c.AA));
    benchmark::RegisterBenchmark(names.back().c_str(), BM_MapWidgetDrag, c.Mag, c.AA)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->MinTime(0.5);
    names.push_back(Name("drawimage", c.Mag, c.AA));
    benchmark::RegisterBenchmark(names.back().c_str(), BM_PlainDrawImage, c.Mag, c.AA)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->MinTime(0.5);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CpuAndWallReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nDrag step of the %d x %d map widget (post the move, paint, show), beside a plain\n"
              "QPainter::drawImage of the same window: fraction of a 60 Hz frame, and drawImage / ours\n",
              kViewW, kViewH);
  for (const auto* times : {&reporter.cpu, &reporter.wall}) {
    std::printf("%s time\n", times == &reporter.cpu ? "CPU" : "wall");
    for (const Case& c : cases) {
      const auto ours = times->find(Name("drag", c.Mag, c.AA));
      const auto peer = times->find(Name("drawimage", c.Mag, c.AA));
      if (ours == times->end() || peer == times->end()) continue;
      std::printf("  mag %.1f %-5s  ours %7.0f us %6.3f frame   drawImage %7.0f us %6.3f frame   ratio %5.2f\n", c.Mag,
                  c.AA ? "AA" : "no AA", ours->second, ours->second / kFrameMicros, peer->second,
                  peer->second / kFrameMicros, peer->second / ours->second);
    }
  }
  benchmark::Shutdown();
  return 0;
}
