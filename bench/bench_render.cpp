// The map control's Paint: a 1000 x 800 view of a 2000 x 1500 map (3
// megapixels) with an equirectangular calibration and the graticule with
// its calibration points shown, at magnifications 0.25, 0.5, 1 and 2, with
// and without anti-aliasing, with 0, 1 000 and 100 000 landmarks spread
// over the map (random thinning on, at the default threshold of 20 000).
// Below 2/3 the paints copy from the scaled-image cache, built by the
// first paint of each case (outside the timing).
//
// Each case is reported as a multiple of a memcpy of the view's bytes and
// as a fraction of a 60 Hz frame (16.7 ms), from CPU times of the same run;
// the landmark layer's choice of the landmarks drawn (the thinning's count
// and the places) is measured apart for the 100 000 landmarks; a refit of
// 200 calibration points (equirectangular, biquadratic and
// conic) is set against the paint of the same view without landmarks at
// magnification 1.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/bench_map.h"
#include "geomap/render/landmarkplaces.h"
#include "geomap/geomap.h"
#include "platform/graphics/canvas.h"

namespace {

using namespace Zop_geomap;
using Zop_platform::TBitmap;
using Zop_platform::TColor;

using zop_bench::BM_Memcpy;
using zop_bench::kMapH;
using zop_bench::kMapW;
using zop_bench::kViewH;
using zop_bench::kViewW;
using zop_bench::MapImage;
using zop_bench::RatioReporter;
constexpr double kFrameMicros = 1e6 / 60.0;

// lat = 50 - 0.0005·y + 0.00003·x, lon = 10 + 0.0008·x + 0.00002·y
void MapToGeo(double x, double y, double& lat, double& lon) {
  lat = 50.0 - 0.0005 * y + 0.00003 * x;
  lon = 10.0 + 0.0008 * x + 0.00002 * y;
}

TCalibData CalibrationPoints(int count) {
  TCalibData data;
  std::mt19937 rng(3);
  std::uniform_int_distribution<int32_t> ux(0, kMapW), uy(0, kMapH);
  for (int i = 0; i < count; ++i) {
    TCalQuad& q = data.CalQuads[++data.NumCalQuads];
    q.MapX = ux(rng);
    q.MapY = uy(rng);
    MapToGeo(q.MapX, q.MapY, q.Latitude, q.Longitude);
    q.Latitude += (rng() % 1000) * 1e-9;  // a little noise, as measured points have
  }
  return data;
}

using zop_bench::BenchMap;

// The scene of a paint case, its first paint not yet made.
void SetUpScene(BenchMap& m, double mag, bool antiAlias, int landmarks) {
  m.SetSuppressPaint(true);
  m.SetBounds(0, 0, kViewW, kViewH);
  m.FImage.SetBitmap(MapImage());
  m.FImage.SetName("bench.bmp");
  m.SetCalibData(CalibrationPoints(9));
  m.SetCalibModel(cmEquiRect);
  m.SetShowGraticule(sgPointsAndLines);
  m.SetAntiAlias(antiAlias);
  m.SetMagnification(mag);
  // The view in the middle of the map where it is smaller than the map.
  m.SetTopLeft({mag >= 1.0 ? 500 : 0, mag >= 1.0 ? 350 : 0});
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> ux(0, kMapW), uy(0, kMapH);
  std::vector<TLandMark> added(static_cast<size_t>(landmarks), m.LandMarkDefault());
  for (TLandMark& lm : added) MapToGeo(ux(rng), uy(rng), lm.Latitude, lm.Longitude);
  m.FLMStore.AppendLandMarks(added);
}

void BM_Paint(benchmark::State& state, double mag, bool antiAlias, int landmarks) {
  BenchMap m;
  SetUpScene(m, mag, antiAlias, landmarks);
  m.SetSuppressPaint(false);  // the first paint builds the cache
  for (auto _ : state) {
    m.Paint();
    benchmark::DoNotOptimize(m.Canvas().Bitmap().Bits());
  }
}

// A paint after the landmark list changed: the positions are converted
// and arranged anew before the landmarks are chosen.
void BM_PaintAfterChange(benchmark::State& state, double mag, int landmarks) {
  BenchMap m;
  SetUpScene(m, mag, true, landmarks);
  m.SetSuppressPaint(false);
  for (auto _ : state) {
    m.FLMStore.SetLandMarkData(1, m.FLMStore.GetLandMarkData(1));  // the same landmark, a new revision
    m.Paint();
    benchmark::DoNotOptimize(m.Canvas().Bitmap().Bits());
  }
}

// The landmark layer's choice of what a paint of the scene draws - the
// thinning's count and the landmarks placed - without the drawing.
void BM_Places(benchmark::State& state, double mag, int landmarks) {
  BenchMap m;
  SetUpScene(m, mag, true, landmarks);
  const TRenderView view{m.TopLeft(), m.Magnification(), kViewW, kViewH, 0, 0};
  const TClassVisibility visible = m.FLMStore.ClassVisibility();
  TLandMarkPlaces places;
  std::vector<TPlacedSymbol> placed;
  std::vector<uint32_t> indices;
  for (auto _ : state) {
    places.Update(m.FLMStore, m.Calibration());
    const TLandMarkSample sample =
        places.Sample(visible, ViewCorners(view, m.Calibration()), m.FLMStore.FLMRandSampleLimit);
    benchmark::DoNotOptimize(places.Choose(visible, sample, view, placed, indices));
  }
}

void BM_Refit(benchmark::State& state, TCalibModel model) {
  const TCalibData data = CalibrationPoints(200);
  TMapCalibration cal;
  cal.SetMapImageSize(kMapW, kMapH);
  cal.SetCalibData(data);
  cal.StoreCalibModel(model);
  for (auto _ : state) {
    cal.RecalcCalibration();
    benchmark::DoNotOptimize(cal.CalibData().Corners);
  }
}

std::string PaintName(double mag, bool aa, int landmarks) {
  char name[64];
  std::snprintf(name, sizeof name, "paint_mag%.2f_%s_lm%d", mag, aa ? "aa" : "noaa", landmarks);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  MapImage();
  std::vector<std::string> paints;
  benchmark::RegisterBenchmark("memcpy_view", BM_Memcpy)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
  for (double mag : {0.25, 0.5, 1.0, 2.0})
    for (bool aa : {true, false})
      for (int landmarks : {0, 1000, 100000}) {
        paints.push_back(PaintName(mag, aa, landmarks));
        benchmark::RegisterBenchmark(paints.back().c_str(), BM_Paint, mag, aa, landmarks)
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.2);
      }
  for (double mag : {0.25, 0.5, 1.0, 2.0}) {
    char name[64];
    std::snprintf(name, sizeof name, "places_mag%.2f_lm100000", mag);
    benchmark::RegisterBenchmark(name, BM_Places, mag, 100000)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
  }
  paints.push_back("paint_mag1.00_aa_lm100000_changed");
  benchmark::RegisterBenchmark(paints.back().c_str(), BM_PaintAfterChange, 1.0, 100000)
      ->Unit(benchmark::kMicrosecond)
      ->MinTime(0.2);
  const std::pair<const char*, TCalibModel> refits[] = {
      {"refit200_equirect", cmEquiRect}, {"refit200_biquadratic", cmBiquadraticPn}, {"refit200_conic", cmConicConformal}};
  for (const auto& [name, model] : refits)
    benchmark::RegisterBenchmark(name, BM_Refit, model)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  const auto base = reporter.times.find("memcpy_view");
  if (base == reporter.times.end() || !(base->second > 0)) return 0;
  std::printf("\nPaint of the %d x %d view: multiple of memcpy of its bytes (%.1f us), fraction of a 60 Hz frame\n",
              kViewW, kViewH, base->second);
  for (const std::string& name : paints) {
    const auto it = reporter.times.find(name);
    if (it != reporter.times.end())
      std::printf("  %-28s %8.1f us %8.2f x %7.3f frame\n", name.c_str(), it->second, it->second / base->second,
                  it->second / kFrameMicros);
  }
  const auto paint = reporter.times.find(PaintName(1.0, true, 0));
  for (const auto& [name, model] : refits) {
    const auto it = reporter.times.find(name);
    if (it != reporter.times.end() && paint != reporter.times.end())
      std::printf("  %-28s %8.1f us %8.3f of one paint (%s)\n", name, it->second, it->second / paint->second,
                  PaintName(1.0, true, 0).c_str());
  }
  benchmark::Shutdown();
  return 0;
}
