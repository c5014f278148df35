// The canvas on the work of map-control repaints: a 3-megapixel map image
// (2000 x 1500) stretched into a 1000 x 800 view as the render does it (the
// view's window of the map, view size / magnification, clipped to the map),
// HALFTONE and COLORONCOLOR at magnifications 1/8 .. 8; the exact 2:1
// HALFTONE shrink of the whole map; a 1:1 CopyRect; and 10 000 LineTo
// segments. Each is reported as a multiple of a plain memcpy of the view's
// bytes (the memory-bandwidth limit of filling the view), measured in the
// same run; the ratios use CPU time, which a busy machine disturbs least.
// pixman's separable box filter (box reconstruction, box sampling: the
// same area average) doing the same stretches is the peer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "platform/graphics/canvas.h"

#ifdef ZOP_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

using namespace Zop_platform;

using zop_bench::BM_Memcpy;
using zop_bench::kViewH;
using zop_bench::kViewW;
using zop_bench::RatioReporter;
constexpr int32_t kImageW = zop_bench::kMapW, kImageH = zop_bench::kMapH;
TBitmap& Image() { return zop_bench::MapImage(); }

constexpr double kMags[] = {0.125, 0.25, 0.5, 0.7, 1.5, 2, 8};

std::string MagName(const char* what, double mag) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s_x%g", what, mag);
  return buf;
}

// The map window the view shows at `mag`: view size / magnification from
// the map's top-left corner, as the render computes it.
int32_t Window(int32_t view, double mag) { return static_cast<int32_t>(std::lround(view / mag)); }

void BM_Stretch(benchmark::State& state, double mag, int32_t mode) {
  TBitmap view(kViewW, kViewH);
  view.Canvas().SetStretchBltMode(mode);
  const int32_t sw = Window(kViewW, mag), sh = Window(kViewH, mag);
  for (auto _ : state) {
    StretchBlt(view.Canvas().Handle(), 0, 0, kViewW, kViewH, Image().Canvas().Handle(), 0, 0, sw, sh, SRCCOPY);
    benchmark::DoNotOptimize(view.Bits());
  }
}

#ifdef ZOP_HAVE_PIXMAN
// The same stretch by pixman: the covered part of the view (the map may
// end inside it) from the map window, box reconstruction and box sampling
// at the window's scale.
void BM_PixmanBox(benchmark::State& state, double mag) {
  TBitmap view(kViewW, kViewH);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8b8g8r8, kImageW, kImageH,
                                                 reinterpret_cast<uint32_t*>(Image().Bits()), kImageW * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8b8g8r8, kViewW, kViewH,
                                                 reinterpret_cast<uint32_t*>(view.Bits()), kViewW * 4);
  const double sx = static_cast<double>(Window(kViewW, mag)) / kViewW;
  const double sy = static_cast<double>(Window(kViewH, mag)) / kViewH;
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy));
  pixman_image_set_transform(src, &t);
  int n = 0;
  pixman_fixed_t* params = pixman_filter_create_separable_convolution(
      &n, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy), PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX,
      PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 4, 4);
  pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
  const int w = std::min(kViewW, static_cast<int>(kImageW / sx)), h = std::min(kViewH, static_cast<int>(kImageH / sy));
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, w, h);
    benchmark::DoNotOptimize(view.Bits());
  }
  free(params);
  pixman_image_unref(src);
  pixman_image_unref(dst);
}
#endif

void BM_HalftoneHalfSize(benchmark::State& state) {
  TBitmap view(kViewW, kViewH);
  view.Canvas().SetStretchBltMode(HALFTONE);
  for (auto _ : state) {
    StretchBlt(view.Canvas().Handle(), 0, 0, kImageW / 2, kImageH / 2, Image().Canvas().Handle(), 0, 0, kImageW,
               kImageH, SRCCOPY);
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
  std::vector<std::string> names = {"memcpy_view"};
  const auto add = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMicrosecond)->MinTime(0.3); };
  add(benchmark::RegisterBenchmark("memcpy_view", BM_Memcpy));
  for (const double mag : kMags) {
    names.push_back(MagName("halftone", mag));
    add(benchmark::RegisterBenchmark(names.back().c_str(), BM_Stretch, mag, HALFTONE));
#ifdef ZOP_HAVE_PIXMAN
    names.push_back(MagName("pixman_box", mag));
    add(benchmark::RegisterBenchmark(names.back().c_str(), BM_PixmanBox, mag));
#endif
  }
  for (const double mag : kMags) {
    names.push_back(MagName("coloroncolor", mag));
    add(benchmark::RegisterBenchmark(names.back().c_str(), BM_Stretch, mag, COLORONCOLOR));
  }
  const std::pair<const char*, void (*)(benchmark::State&)> others[] = {
      {"halftone_whole_map_2to1", BM_HalftoneHalfSize},
      {"copyrect_1to1", BM_CopyRect1to1},
      {"lineto_10000", BM_LineTo10000},
  };
  for (const auto& [name, fn] : others) {
    names.push_back(name);
    add(benchmark::RegisterBenchmark(name, fn));
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto base = reporter.times.find("memcpy_view");
  if (base != reporter.times.end() && base->second > 0) {
    std::printf("\nTime as a multiple of memcpy of the %d x %d view (%.1f us):\n", kViewW, kViewH, base->second);
    for (const std::string& name : names) {
      const auto it = reporter.times.find(name);
      if (it == reporter.times.end() || it == base) continue;
      std::printf("  %-26s %8.2f x", name.c_str(), it->second / base->second);
      // HALFTONE against pixman at the same magnification.
      if (name.rfind("halftone_x", 0) == 0) {
        const auto peer = reporter.times.find("pixman_box_x" + name.substr(10));
        if (peer != reporter.times.end()) std::printf("   (pixman %.2f x: %.1f times faster)", peer->second / base->second, peer->second / it->second);
      }
      std::printf("\n");
    }
  }
  benchmark::Shutdown();
  return 0;
}
