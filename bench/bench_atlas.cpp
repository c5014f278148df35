// Choosing the map to zoom to: 10 000 positions against a full atlas of
// 200 registered maps, for zooming in and out. The floor is the same scan
// with a plain latitude/longitude box test in place of the corner
// quadrilateral, the least any choice by extent and resolution must do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "geoatlas/mapshelf.h"

namespace {

using Zop_geoatlas::TMapDefinition;

constexpr int kMaps = Zop_geoatlas::MaxRegMaps;
constexpr int kPositions = 10000;

struct Position {
  double lat, lon, resolution;
};

// 200 slightly rotated maps over Europe, 0.2 to 15 degrees wide, 1000
// pixels across; resolution from the width.
std::vector<TMapDefinition> Shelf() {
  std::mt19937 rng(20260510);
  std::uniform_real_distribution<double> lat(35, 65), lon(-10, 35), size(0.2, 15), skew(-0.02, 0.02);
  std::vector<TMapDefinition> maps(kMaps);
  for (TMapDefinition& m : maps) {
    const double la = lat(rng), lo = lon(rng), w = size(rng), h = w * 0.7, s = skew(rng) * w;
    m.Corners = {{{la + h, lo + s}, {la, lo}, {la - s, lo + w}, {la + h - s, lo + w + s}}};
    m.Resolution = w * 111000.0 * 0.6 / 1000.0;
  }
  return maps;
}

std::vector<Position> Positions() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> lat(35, 65), lon(-10, 35), res(50, 1500);
  std::vector<Position> p(kPositions);
  for (Position& q : p) q = {lat(rng), lon(rng), res(rng)};
  return p;
}

void BM_ChooseZoomIn(benchmark::State& state) {
  const auto maps = Shelf();
  const auto pos = Positions();
  for (auto _ : state) {
    int64_t sum = 0;
    for (const Position& q : pos) sum += Zop_geoatlas::ChooseZoomInMap(maps, q.lat, q.lon, q.resolution, 10.0);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPositions);
}
BENCHMARK(BM_ChooseZoomIn)->Unit(benchmark::kMicrosecond);

void BM_ChooseZoomOut(benchmark::State& state) {
  const auto maps = Shelf();
  const auto pos = Positions();
  for (auto _ : state) {
    int64_t sum = 0;
    for (const Position& q : pos) sum += Zop_geoatlas::ChooseZoomOutMap(maps, q.lat, q.lon, q.resolution);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPositions);
}
BENCHMARK(BM_ChooseZoomOut)->Unit(benchmark::kMicrosecond);

// The floor: the zoom-in scan over precomputed bounding boxes.
void BM_BoxScanFloor(benchmark::State& state) {
  struct Box {
    double latLo, latHi, lonLo, lonHi, resolution;
  };
  std::vector<Box> boxes;
  for (const TMapDefinition& m : Shelf()) {
    Box b{90, -90, 1e9, -1e9, m.Resolution};
    for (const auto& c : m.Corners) {
      b.latLo = std::min(b.latLo, c.Latit);
      b.latHi = std::max(b.latHi, c.Latit);
      b.lonLo = std::min(b.lonLo, c.Longit);
      b.lonHi = std::max(b.lonHi, c.Longit);
    }
    boxes.push_back(b);
  }
  const auto pos = Positions();
  for (auto _ : state) {
    int64_t sum = 0;
    for (const Position& q : pos) {
      double best = 0;
      int chosen = 0;
      for (size_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        if (b.resolution > best && (q.resolution - b.resolution) / q.resolution > 0.1 && q.lat > b.latLo &&
            q.lat < b.latHi && q.lon > b.lonLo && q.lon < b.lonHi) {
          best = b.resolution;
          chosen = static_cast<int>(i) + 1;
        }
      }
      sum += chosen;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPositions);
}
BENCHMARK(BM_BoxScanFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
