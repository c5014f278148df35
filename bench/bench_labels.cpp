// Decluttered captions on a world map: 100 000 captioned landmarks in
// clusters (as towns gather) over a 2000 x 1500 world map, drawn in a
// 1000 x 800 view at magnification 0.5 (the whole world).
//
// - paint_own_offsets: Paint with each caption at its landmark's own
//   offset, thinned out at random to the default threshold of 20 000;
// - paint_declutter: Paint with the decluttered layout, made once;
// - paint_declutter_zoomed: Paint after a change of magnification, which
//   lays out all 100 000 landmarks anew;
// - pan_step_declutter: a one-pixel pan at magnification 2 (the view shows
//   a part of the map), the layout made before;
// - layout: the layout alone of the same scene (symbol and caption boxes
//   measured before), beside the same greedy placement over Boost.Geometry's
//   rtree (quadratic, 16 entries a node), the peer.
//
// Printed at the end: each decluttered paint as a multiple of the paint
// with own offsets, the pan step as a fraction of a 60 Hz frame, and the
// layout beside its peer with the number of captions each placed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/bench_map.h"
#include "geomap/geomap.h"
#include "geomap/landmarks/captionlayout.h"
#include "geomap/landmarks/landmarkboxes.h"
#include "platform/graphics/canvas.h"

#ifdef ZOP_HAVE_BOOST_GEOMETRY
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#endif

namespace {

using namespace Zop_geomap;
using zop_bench::kMapH;
using zop_bench::kMapW;
using zop_bench::kViewH;
using zop_bench::kViewW;
using zop_bench::MapImage;
using zop_bench::RatioReporter;
constexpr double kFrameMicros = 1e6 / 60.0;
constexpr int kLandMarks = 100000;
constexpr double kWorldMag = 0.5;

// lon = -180 + 360 x / width, lat = 85 - 170 y / height.
void MapToGeo(double x, double y, double& lat, double& lon) {
  lon = -180.0 + 360.0 * x / kMapW;
  lat = 85.0 - 170.0 * y / kMapH;
}

TCalibData WorldCorners() {
  TCalibData data;
  for (const auto& [x, y] : {std::pair{0, 0}, {kMapW, 0}, {0, kMapH}, {kMapW, kMapH}, {kMapW / 2, kMapH / 2}}) {
    TCalQuad& q = data.CalQuads[++data.NumCalQuads];
    q.MapX = x;
    q.MapY = y;
    MapToGeo(x, y, q.Latitude, q.Longitude);
  }
  return data;
}

using zop_bench::BenchMap;

// Map pixels of the landmarks: 60 clusters of towns and a few spread wide.
std::vector<std::pair<double, double>> TownPixels() {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> ux(0, kMapW), uy(kMapH * 0.1, kMapH * 0.8);
  std::vector<std::pair<double, double>> centres;
  for (int k = 0; k < 60; ++k) centres.emplace_back(ux(rng), uy(rng));
  std::normal_distribution<double> near(0.0, 25.0);
  std::vector<std::pair<double, double>> pixels;
  for (int i = 0; i < kLandMarks; ++i) {
    if (i % 10 == 0) {
      pixels.emplace_back(ux(rng), uy(rng));
      continue;
    }
    const auto& c = centres[static_cast<size_t>(i) % centres.size()];
    pixels.emplace_back(std::clamp(c.first + near(rng), 0.0, kMapW - 1.0),
                        std::clamp(c.second + near(rng), 0.0, kMapH - 1.0));
  }
  return pixels;
}

void SetUpWorld(BenchMap& m, double mag, TCaptionLayoutMode mode) {
  m.SetSuppressPaint(true);
  m.SetBounds(0, 0, kViewW, kViewH);
  m.FImage.SetBitmap(MapImage());
  m.FImage.SetName("world.bmp");
  m.SetCalibData(WorldCorners());
  m.SetCalibModel(cmEquiRect);
  m.SetMagnification(mag);
  m.SetTopLeft({mag > kWorldMag ? 600 : 0, mag > kWorldMag ? 400 : 0});
  m.SetLMCaptionLayout(mode);
  const auto pixels = TownPixels();
  std::vector<TLandMark> towns;
  towns.reserve(kLandMarks);
  for (int i = 0; i < kLandMarks; ++i) {
    TLandMark lm = m.LandMarkDefault();
    MapToGeo(pixels[static_cast<size_t>(i)].first, pixels[static_cast<size_t>(i)].second, lm.Latitude, lm.Longitude);
    lm.ClassFlag = static_cast<uint8_t>(i % 8);
    lm.SymbolProps.Kind = lmCircle;
    lm.SymbolProps.Size = 2;
    char text[16];
    std::snprintf(text, sizeof text, "Town%05d", i);
    lm.Caption.Text = text;
    towns.push_back(lm);
  }
  m.FLMStore.AppendLandMarks(towns);
  m.SetSuppressPaint(false);  // the first paint: cache, places and layout
}

void BM_Paint(benchmark::State& state, TCaptionLayoutMode mode) {
  BenchMap m;
  SetUpWorld(m, kWorldMag, mode);
  for (auto _ : state) {
    m.Paint();
    benchmark::DoNotOptimize(m.Canvas().Bitmap().Bits());
  }
  state.counters["captions"] = static_cast<double>(m.PlacedCaptions().size());
}

// A change of magnification (and back) paints with a new layout each time.
void BM_PaintZoomed(benchmark::State& state) {
  BenchMap m;
  SetUpWorld(m, kWorldMag, clmDeclutter);
  bool other = false;
  for (auto _ : state) {
    other = !other;
    m.SetMagnification(other ? kWorldMag * (1 + 1e-9) : kWorldMag);
    benchmark::DoNotOptimize(m.Canvas().Bitmap().Bits());
  }
}

void BM_PanStep(benchmark::State& state) {
  BenchMap m;
  SetUpWorld(m, 2.0, clmDeclutter);
  const Zop_platform::TPoint start = m.TopLeft();
  int step = 0;
  for (auto _ : state) {
    ++step;
    m.SetTopLeft({start.X + (step % 2), start.Y});
    benchmark::DoNotOptimize(m.Canvas().Bitmap().Bits());
  }
  state.counters["captions"] = static_cast<double>(m.PlacedCaptions().size());
}

// The scene's sites in the layout's frame at the world magnification.
const std::vector<TCaptionSite>& WorldSites() {
  static const std::vector<TCaptionSite> sites = [] {
    BenchMap m;
    SetUpWorld(m, kWorldMag, clmDeclutter);
    Zop_platform::TBitmap scratch(4, 4);
    Zop_platform::TCanvas canvas(scratch);
    std::vector<TCaptionSite> out;
    for (int32_t i = 1; i <= m.NumLandMarks(); ++i) {
      const TLandMark lm = m.GetLandMarkData(i);
      int32_t x = 0, y = 0;
      if (!m.CalcPixelCoords(lm.Latitude, lm.Longitude, x, y)) continue;
      canvas.Font().SetSize(lm.Caption.Size);
      canvas.Font().SetName(lm.Caption.FontName);
      canvas.Font().SetStyle(lm.Caption.FontStyles);
      const Zop_platform::TPoint size = canvas.TextExtent(lm.Caption.Text.Str());
      TCaptionSite s;
      s.X = x * kWorldMag;
      s.Y = y * kWorldMag;
      s.Symbol = SymbolBox(lm.SymbolProps);
      s.Caption = CaptionGeometry(lm.Caption, size.X, size.Y).Box;
      s.Class = lm.ClassFlag;
      out.push_back(s);
    }
    return out;
  }();
  return sites;
}

size_t Placed(const std::vector<TCaptionPlacement>& p) {
  size_t n = 0;
  for (const TCaptionPlacement& q : p) n += q.Candidate != NoCandidate;
  return n;
}

std::map<std::string, size_t> gPlaced;

void BM_Layout(benchmark::State& state) {
  const std::vector<TCaptionSite>& sites = WorldSites();
  TCaptionLayouter layouter;
  std::vector<TCaptionPlacement> placements;
  for (auto _ : state) {
    layouter.Layout(sites, {}, placements);
    benchmark::DoNotOptimize(placements.data());
  }
  gPlaced["layout"] = Placed(placements);
}

#ifdef ZOP_HAVE_BOOST_GEOMETRY
namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using BPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BBox = bg::model::box<BPoint>;
using BValue = std::pair<BBox, uint32_t>;

// The same greedy placement (importance order, the same candidates, the
// same clearance, every symbol an obstacle) with the boxes in an rtree.
void BM_BoostRtreeGreedy(benchmark::State& state) {
  const std::vector<TCaptionSite>& sites = WorldSites();
  const TClassImportance importance = DefaultClassImportance();
  std::vector<TCaptionPlacement> placements;
  constexpr double clearance = 1.0 - 1e-9;  // closed boxes: a gap of one pixel is no hit
  for (auto _ : state) {
    placements.assign(sites.size(), TCaptionPlacement{});
    std::vector<uint32_t> order(sites.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      return importance[sites[a].Class] < importance[sites[b].Class];
    });
    bgi::rtree<BValue, bgi::quadratic<16>> tree;
    const auto frame = [&](const TCaptionSite& s, const TLayoutBox& b) {
      return BBox(BPoint(s.X + b.X0, s.Y + b.Y0), BPoint(s.X + b.X1, s.Y + b.Y1));
    };
    for (uint32_t i = 0; i < sites.size(); ++i) {
      placements[i].Shown = true;
      if (!sites[i].Symbol.Empty()) tree.insert({frame(sites[i], sites[i].Symbol), i});
    }
    for (const uint32_t i : order) {
      const TCaptionSite& s = sites[i];
      if (s.Caption.Empty()) continue;
      for (int k = 0; k < CaptionCandidates; ++k) {
        const BBox b = frame(s, CandidateBox(s.Caption, s.Symbol, k));
        const BBox q(BPoint(b.min_corner().get<0>() - clearance, b.min_corner().get<1>() - clearance),
                     BPoint(b.max_corner().get<0>() + clearance, b.max_corner().get<1>() + clearance));
        bool hit = false;
        for (auto it = tree.qbegin(bgi::intersects(q)); it != tree.qend() && !hit; ++it) hit = it->second != i;
        if (hit) continue;
        placements[i].Candidate = static_cast<int8_t>(k);
        tree.insert({b, i});
        break;
      }
    }
    benchmark::DoNotOptimize(placements.data());
  }
  gPlaced["boost_rtree_greedy"] = Placed(placements);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  MapImage();
  const auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->MinTime(0.5); };
  ms(benchmark::RegisterBenchmark("paint_own_offsets", BM_Paint, clmOwnOffset));
  ms(benchmark::RegisterBenchmark("paint_declutter", BM_Paint, clmDeclutter));
  ms(benchmark::RegisterBenchmark("paint_declutter_zoomed", BM_PaintZoomed));
  ms(benchmark::RegisterBenchmark("pan_step_declutter", BM_PanStep));
  ms(benchmark::RegisterBenchmark("layout", BM_Layout));
#ifdef ZOP_HAVE_BOOST_GEOMETRY
  ms(benchmark::RegisterBenchmark("boost_rtree_greedy", BM_BoostRtreeGreedy));
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  const auto t = [&](const char* name) {
    const auto it = reporter.times.find(name);
    return it == reporter.times.end() ? 0.0 : it->second;
  };
  const double own = t("paint_own_offsets");
  std::printf("\n%d landmarks, %d x %d view of the world map:\n", kLandMarks, kViewW, kViewH);
  if (own > 0) {
    std::printf("  paint_declutter         %6.2f x the paint with own offsets (at most 2)\n",
                t("paint_declutter") / own);
    std::printf("  paint_declutter_zoomed  %6.2f x the paint with own offsets\n", t("paint_declutter_zoomed") / own);
  }
  std::printf("  pan_step_declutter      %6.3f of a 60 Hz frame (at most 1)\n",
              t("pan_step_declutter") * 1e3 / kFrameMicros);
  for (const auto& [name, placed] : gPlaced)
    std::printf("  %-22s %8.2f ms, %zu captions placed\n", name.c_str(), t(name.c_str()), placed);
  if (t("boost_rtree_greedy") > 0)
    std::printf("  layout / boost_rtree_greedy = %.2f\n", t("layout") / t("boost_rtree_greedy"));
  return 0;
}
