// The canvas on the work of one map-control repaint: a 2000 x 1500 image
// into a 1000 x 800 view. HALFTONE shrink to half size, COLORONCOLOR
// stretch at magnification 2, a 1:1 CopyRect, and 10 000 LineTo segments.
// Each is reported as a multiple of a plain memcpy of the view's bytes
// (the memory-bandwidth limit of filling the view), measured in the same run;
// the ratios use CPU time, which a busy machine disturbs least.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "platform/graphics/canvas.h"

namespace {

using namespace Zop_platform;

using zop_bench::BM_Memcpy;
using zop_bench::kViewH;
using zop_bench::kViewW;
using zop_bench::RatioReporter;
constexpr int32_t kImageW = zop_bench::kMapW, kImageH = zop_bench::kMapH;
TBitmap& Image() { return zop_bench::MapImage(); }

void BM_HalftoneHalfSize(benchmark::State& state) {
  TBitmap view(kViewW, kViewH);
  view.Canvas().SetStretchBltMode(HALFTONE);
  for (auto _ : state) {
    StretchBlt(view.Canvas().Handle(), 0, 0, kImageW / 2, kImageH / 2, Image().Canvas().Handle(), 0, 0, kImageW,
               kImageH, SRCCOPY);
    benchmark::DoNotOptimize(view.Bits());
  }
}

// Magnifications that are not whole ratios take the general area-weighted path.
void BM_HalftoneMag(benchmark::State& state, double mag) {
  TBitmap view(kViewW, kViewH);
  view.Canvas().SetStretchBltMode(HALFTONE);
  const int32_t sw = static_cast<int32_t>(kViewW / mag), sh = static_cast<int32_t>(kViewH / mag);
  for (auto _ : state) {
    StretchBlt(view.Canvas().Handle(), 0, 0, kViewW, kViewH, Image().Canvas().Handle(), 0, 0, sw, sh, SRCCOPY);
    benchmark::DoNotOptimize(view.Bits());
  }
}
void BM_HalftoneMag1_5(benchmark::State& state) { BM_HalftoneMag(state, 1.5); }
void BM_HalftoneMag0_6(benchmark::State& state) { BM_HalftoneMag(state, 0.6); }

void BM_ColorOnColorMag2(benchmark::State& state) {
  TBitmap view(kViewW, kViewH);
  view.Canvas().SetStretchBltMode(COLORONCOLOR);
  for (auto _ : state) {
    StretchBlt(view.Canvas().Handle(), 0, 0, kViewW, kViewH, Image().Canvas().Handle(), 300, 200, kViewW / 2,
               kViewH / 2, SRCCOPY);
    benchmark::DoNotOptimize(view.Bits());
  }
}

void BM_CopyRect1to1(benchmark::State& state) {
  TBitmap view(kViewW, kViewH);
  for (auto _ : state) {
    view.Canvas().CopyRect(Rect(0, 0, kViewW, kViewH), Image().Canvas(), Rect(500, 300, 500 + kViewW, 300 + kViewH));
    benchmark::DoNotOptimize(view.Bits());
  }
}

void BM_LineTo10000(benchmark::State& state) {
  TBitmap view(kViewW, kViewH);
  std::mt19937 rng(9);
  std::uniform_int_distribution<int32_t> ux(-50, kViewW + 50), uy(-50, kViewH + 50);
  std::vector<TPoint> pts(10001);
  for (TPoint& p : pts) p = Point(ux(rng), uy(rng));
  TCanvas& c = view.Canvas();
  c.Pen().SetColor(clRed);
  for (auto _ : state) {
    c.MoveTo(pts[0].X, pts[0].Y);
    for (size_t i = 1; i < pts.size(); ++i) c.LineTo(pts[i].X, pts[i].Y);
    benchmark::DoNotOptimize(view.Bits());
  }
}

}  // namespace

int main(int argc, char** argv) {
  Image();
  const std::pair<const char*, void (*)(benchmark::State&)> entries[] = {
      {"memcpy_view", BM_Memcpy},           {"halftone_half_size", BM_HalftoneHalfSize},
      {"coloroncolor_mag2", BM_ColorOnColorMag2}, {"copyrect_1to1", BM_CopyRect1to1},
      {"halftone_mag_1.5", BM_HalftoneMag1_5},    {"halftone_mag_0.6", BM_HalftoneMag0_6},
      {"lineto_10000", BM_LineTo10000},
  };
  for (const auto& [name, fn] : entries)
    benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMicrosecond)->MinTime(0.3);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto base = reporter.times.find("memcpy_view");
  if (base != reporter.times.end() && base->second > 0) {
    std::printf("\nTime as a multiple of memcpy of the %d x %d view (%.1f us):\n", kViewW, kViewH, base->second);
    for (const auto& [name, fn] : entries) {
      const auto it = reporter.times.find(name);
      if (it != reporter.times.end() && it != base)
        std::printf("  %-20s %8.2f x\n", name, it->second / base->second);
    }
  }
  benchmark::Shutdown();
  return 0;
}
