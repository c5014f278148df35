// A point edit in the viewer's Calibrate mode with 200 calibration points:
// the removal of the selected point (RemoveCalibPoint) and its restoring
// (RestoreLastDeletedCalPoint), each with the refit, the residual table,
// the model buttons and the window repainted (map, arrows, table) - beside
// a plain Paint of the map control and the same repaint of the window.
// One model after the other, on a 1000 x 800 map in a 1000 x 800 view.
// Reported as a fraction of a 60 Hz frame per edit.
#include <QApplication>
#include <QTableView>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_common.h"
#include "hosts/qt/calibeditor.h"
#include "hosts/qt/mapviewer.h"

namespace {

using namespace Zop_geomap;
constexpr double kFrameMicros = 1e6 / 60.0;

// 200 points on a 20 x 10 grid of a 1000 x 800 map, each clicked up to a
// pixel off; positions in degrees, or as UTM metres, or 25 graticule lines
// of 8 points each.
TCalibData Points(TCalibModel model) {
  TCalibData d;
  uint32_t state = 7;
  const auto jitter = [&state] { return static_cast<int32_t>(((state = state * 1664525u + 1013904223u) >> 16) % 3) - 1; };
  if (model == cmParabolicIp) {
    for (int k = 0; k < 25; ++k) {
      TCalibLine& line = d.CalLines[++d.NumCalLines];
      const bool parallel = k < 13;
      line.LineType = parallel ? gtlParallel : gtlMeridian;
      line.LineValue = parallel ? 48 - 0.15 * k : 8 + 0.25 * (k - 13);
      for (int p = 0; p < 8; ++p) {
        const int32_t along = 40 + 120 * p, across = parallel ? 40 + 60 * k : 40 + 80 * (k - 13);
        line.CalPoints[++line.NumPoints] = parallel ? Zop_platform::Point(along, across + jitter())
                                                    : Zop_platform::Point(across + jitter(), std::min(760, along));
      }
    }
    return d;
  }
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 20; ++i) {
      TCalQuad& q = d.CalQuads[++d.NumCalQuads];
      q.MapX = 25 + 50 * i + jitter();
      q.MapY = 40 + 80 * j + jitter();
      const double lat = 48 - 0.0025 * (40 + 80 * j), lon = 8 + 0.003 * (25 + 50 * i);
      q.Latitude = model == cmUTM ? 5300000 - 280.0 * (40 + 80 * j) : lat;
      q.Longitude = model == cmUTM ? 400000 + 230.0 * (25 + 50 * i) : lon;
    }
  if (model == cmUTM) d.UTMZone = 32;
  return d;
}

struct Viewer {
  std::unique_ptr<Zop_qt::MapViewer> Window;
  Zop_qt::CalibEditor* Editor = nullptr;
};

// The windows, one a model; closed before the application ends.
std::map<int, Viewer> viewers;

Viewer& Open(TCalibModel model) {
  Viewer& v = viewers[model];
  if (v.Window) return v;
  v.Window = std::make_unique<Zop_qt::MapViewer>();
  v.Window->show();
  v.Window->View().resize(zop_bench::kViewW, zop_bench::kViewH);
  DEreVuv& map = v.Window->Map();
  map.SetMapBitMap(zop_bench::MapImage());
  v.Window->StartCalibrating();
  v.Editor = v.Window->Calibrator();
  map.SetCalibData(Points(model));
  map.SetCalibModel(model);
  v.Editor->SetModel(model);  // the table and buttons for it
  QApplication::processEvents();
  return v;
}

void BM_PointEdit(benchmark::State& state, TCalibModel model) {
  Viewer& v = Open(model);
  QTableView* table = v.Editor->Table();
  int64_t edits = 0;
  for (auto _ : state) {
    state.PauseTiming();
    table->selectRow(static_cast<int>(edits % 150));
    state.ResumeTiming();
    v.Editor->DeleteSelected();
    v.Window->repaint();
    v.Editor->Undo();
    v.Window->repaint();
    edits += 2;
  }
  state.SetItemsProcessed(edits);
  state.counters["frames_per_edit"] =
      benchmark::Counter(static_cast<double>(edits), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlainPaint(benchmark::State& state) {
  Viewer& v = Open(cmEquiRect);
  for (auto _ : state) {
    v.Window->Map().Paint();
    v.Window->repaint();
  }
}

class Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred && r.iterations > 0) {
        const double edits = r.run_name.function_name == "paint" ? 1 : 2;
        cpu[r.run_name.function_name] = r.GetAdjustedCPUTime() / edits;
        wall[r.run_name.function_name] = r.GetAdjustedRealTime() / edits;
      }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> cpu, wall;
};

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  zop_bench::MapImage();
  const std::pair<const char*, TCalibModel> models[] = {{"equirect", cmEquiRect},     {"biquadratic", cmBiquadraticPn},
                                                        {"miller", cmMillerCylindrical}, {"utm", cmUTM},
                                                        {"graticule", cmParabolicIp},  {"conic", cmConicConformal}};
  for (const auto& [name, model] : models)
    benchmark::RegisterBenchmark(name, BM_PointEdit, model)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->MinTime(0.5);
  benchmark::RegisterBenchmark("paint", BM_PlainPaint)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime()
      ->MeasureProcessCPUTime()
      ->MinTime(0.5);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nOne point edit (remove or restore) with 200 points, fit, table and window repainted,\n"
              "as a fraction of a 60 Hz frame, beside a plain Paint and repaint (process CPU time; wall time):\n");
  for (const auto& [name, micros] : reporter.cpu)
    std::printf("  %-12s %8.0f us  %5.2f frames   (wall %8.0f us)\n", name.c_str(), micros, micros / kFrameMicros,
                reporter.wall[name]);
  viewers.clear();
  return 0;
}
