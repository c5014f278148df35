// Cost of a calibration refit over the full 200 calibration points (a refit
// runs after every point edit), and of single conversions.
#include <benchmark/benchmark.h>

#include <cmath>

#include "geomap/calibration/calibration.h"

namespace {

using namespace Zop_geomap;

constexpr double kDeg = 3.141592653589793 / 180.0;

// 200 points (20 × 10) of a Lambert conformal conic map of 1000 × 800
// pixels, 700 m per pixel, standard parallels 44° and 49°.
TMapCalibration LambertMap() {
  const double phi1 = 44 * kDeg, phi2 = 49 * kDeg, scale = 6371000.0 / 700.0;
  const double n = std::log(std::cos(phi1) / std::cos(phi2)) /
                   std::log(std::tan(45 * kDeg + phi2 / 2) / std::tan(45 * kDeg + phi1 / 2));
  const double f = scale * std::cos(phi1) * std::pow(std::tan(45 * kDeg + phi1 / 2), n) / n;
  const double rhoTop = f / std::pow(std::tan(45 * kDeg + 51.2 * kDeg / 2), n);
  TCalibData data;
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 20; ++i) {
      TCalQuad& q = data.CalQuads[++data.NumCalQuads];
      q.MapX = 20 + 960 * i / 19;
      q.MapY = 20 + 760 * j / 9;
      const double dx = q.MapX - 500.0, dy = q.MapY + rhoTop, r = std::hypot(dx, dy);
      q.Latitude = 2 * std::atan(std::pow(f / r, 1 / n)) / kDeg - 90;
      q.Longitude = 2.5 + std::atan2(dx, dy) / n / kDeg;
    }
  TMapCalibration cal;
  cal.SetCalibData(data);
  cal.SetMapImageSize(1000, 800);
  return cal;
}

void BM_ConicRefit200(benchmark::State& state) {
  TMapCalibration cal = LambertMap();
  cal.StoreCalibModel(cmConicConformal);
  for (auto _ : state) {
    cal.CalcConicCalibration();
    benchmark::DoNotOptimize(cal.ConicPars());
  }
}
BENCHMARK(BM_ConicRefit200)->Unit(benchmark::kMicrosecond);

void BM_BiquadraticRefit200(benchmark::State& state) {
  TMapCalibration cal = LambertMap();
  cal.StoreCalibModel(cmBiquadraticPn);
  for (auto _ : state) {
    cal.CalcBiquadraticCalibration();
    benchmark::DoNotOptimize(cal.CalParsPLSP());
  }
}
BENCHMARK(BM_BiquadraticRefit200)->Unit(benchmark::kMicrosecond);

// The whole refit sequence as a point edit runs it: model fit, corners and
// resolution.
void BM_FullRefitConic200(benchmark::State& state) {
  TMapCalibration cal = LambertMap();
  cal.StoreCalibModel(cmConicConformal);
  for (auto _ : state) {
    cal.RecalcCalibration();
    benchmark::DoNotOptimize(cal.CalibData().Resolution);
  }
}
BENCHMARK(BM_FullRefitConic200)->Unit(benchmark::kMicrosecond);

// One pixel -> position -> pixel round trip per iteration.
void BM_ConicRoundTrip(benchmark::State& state) {
  TMapCalibration cal = LambertMap();
  cal.SetCalibModel(cmConicConformal);
  int32_t px = 0;
  for (auto _ : state) {
    bool valid = false;
    const int32_t x = px++ % 1000, y = (px / 1000) % 800;
    const double lat = cal.CalcLatitude(x, y, valid), lon = cal.CalcLongitude(x, y, valid);
    int32_t rx = 0, ry = 0;
    benchmark::DoNotOptimize(cal.CalcPixelCoords(lat, lon, rx, ry));
  }
}
BENCHMARK(BM_ConicRoundTrip);

}  // namespace

BENCHMARK_MAIN();
