// What the benchmarks that report ratios share: a reporter that keeps the
// CPU time of every run by name, the memcpy of a view's bytes that several
// of them take as their floor, and the synthetic 2000 x 1500 map image.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"

namespace zop_bench {

// A console reporter that also keeps each run's adjusted CPU time by the
// benchmark's function name, for the ratios printed after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  using benchmark::ConsoleReporter::ConsoleReporter;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred && r.iterations > 0) times[r.run_name.function_name] = r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

// A plain memcpy of a 1000 x 800 view of 32-bit pixels: the memory-bandwidth
// limit of filling the view once.
inline constexpr int32_t kViewW = 1000, kViewH = 800;
inline void BM_Memcpy(benchmark::State& state) {
  std::vector<Zop_platform::TColor> from(size_t{kViewW} * kViewH, 0x123456), to(size_t{kViewW} * kViewH);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size() * sizeof(Zop_platform::TColor));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

// A 2000 x 1500 (3-megapixel) image of noise over a product pattern, made
// once: what neither a cache nor a compressor can make cheap.
inline constexpr int32_t kMapW = 2000, kMapH = 1500;
inline Zop_platform::TBitmap& MapImage() {
  static Zop_platform::TBitmap image(kMapW, kMapH);
  static const bool filled = [] {
    std::mt19937 rng(5);
    for (int32_t y = 0; y < kMapH; ++y)
      for (int32_t x = 0; x < kMapW; ++x)
        image.ScanLine(y)[x] = (rng() & 0xFFFFFF) ^ static_cast<Zop_platform::TColor>(x * y);
    return true;
  }();
  (void)filled;
  return image;
}

}  // namespace zop_bench
