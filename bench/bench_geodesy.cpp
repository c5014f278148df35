// Geodesy conversions side by side with GeographicLib and PROJ, on the same
// one million random points in one run: UTM forward and inverse, geographic
// <-> Earth-centred, and the Helmert datum shift, by our scalar forms (one
// call a point) and our array forms (one call for all the points; PROJ's
// proj_trans_generic is given the same arrays). Each benchmark converts all
// points once per iteration; the summary at the end gives nanoseconds per
// point (the best of three repetitions, CPU time) and each peer's time as a
// multiple of ours.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "geobasics/geobasics.h"

#ifdef ZOP_HAVE_GEOGRAPHICLIB
#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/UTMUPS.hpp>
#endif
#ifdef ZOP_HAVE_PROJ
#include <proj.h>
#endif

namespace {

using namespace Zop_geobasics;

// Every benchmark converts this many points per iteration, and the per-point figures in PerPoint
// and SummaryReporter divide by it; 1e6 also turns milliseconds straight into nanoseconds per
// point.
constexpr size_t kPoints = 1000000;
// Multiplying by this turns degrees into radians for PROJ's inputs, and dividing by it turns
// PROJ's radians back into degrees in PrintAgreement.
constexpr double kDeg = 3.14159265358979323846 / 180;

// The shared input: geographic points in UTM zone 32 (6..12 E, 80 S..84 N;
// north of 72 N the Svalbard rule moves some into zones 31 and 33), heights
// from -100 to 3000 m, and points in Great Britain for the datum shift.
struct Points {
  // Parallel arrays indexed by point: lat, lon and h are the UTM-zone points, and gbLat and gbLon
  // are the separate Great Britain points, which reuse h as their heights.
  std::vector<double> lat, lon, h, gbLat, gbLon;
  // Our own forward results, the input of the inverse benchmarks.
  std::vector<int32_t> zone;
  // The Earth-centred X, Y, Z here are the inputs of the CartesianToGeo benchmarks.
  std::vector<double> easting, northing, X, Y, Z;

  Points() {
    // A fixed seed gives the same points on every run, so timings from separate runs compare like
    // with like.
    std::mt19937_64 rng(20261212);
    std::uniform_real_distribution<double> ulat(-80, 84), ulon(6, 12), uh(-100, 3000), gblat(50, 58),
        gblon(-6, 2);
    // Each pass draws lat, lon, h, gbLat and gbLon in turn from the one engine, so reordering
    // these draws changes every point.
    for (size_t i = 0; i < kPoints; ++i) {
      lat.push_back(ulat(rng));
      lon.push_back(ulon(rng));
      h.push_back(uh(rng));
      gbLat.push_back(gblat(rng));
      gbLon.push_back(gblon(rng));
    }
    // Sized up front so the scalar calls below can write through references into each element.
    zone.resize(kPoints);
    easting.resize(kPoints);
    northing.resize(kPoints);
    X.resize(kPoints);
    Y.resize(kPoints);
    Z.resize(kPoints);
    for (size_t i = 0; i < kPoints; ++i) {
      // The forward results are made once with our scalar forms, outside any timed region; the
      // inverse benchmarks and PrintAgreement rely on these values.
      LatLongToUTM(lat[i], lon[i], gelWGS84, zone[i], easting[i], northing[i]);
      GeoToCartesian(lat[i], lon[i], h[i], gelWGS84, X[i], Y[i], Z[i]);
    }
  }
};

// The points are built on the first call and then shared; main calls this before registering
// benchmarks so that building them is not timed inside the first benchmark.
const Points& P() {
  static const Points points;
  return points;
}

// Output buffers, written by every benchmark so that nothing is optimised away.
std::vector<double> out1(kPoints), out2(kPoints), out3(kPoints);

void PerPoint(benchmark::State& state) {
  // Items per second then counts points, not iterations.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
  // With the iteration-invariant rate the library multiplies kPoints by the iteration count and
  // divides by time, and kInvert flips that to seconds per point.
  state.counters["per_point"] =
      benchmark::Counter(static_cast<double>(kPoints), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

// --- ours -------------------------------------------------------------------

void ZopUTMForward(benchmark::State& state) {
  const Points& p = P();
  int32_t zone;
  for (auto _ : state) {
    // zone is overwritten on every call, so only the last point's zone survives; DoNotOptimize
    // below keeps those writes from being dropped.
    for (size_t i = 0; i < kPoints; ++i) LatLongToUTM(p.lat[i], p.lon[i], gelWGS84, zone, out1[i], out2[i]);
    benchmark::DoNotOptimize(zone);
    // Forces the stores to out1 and out2 to happen, so the loop cannot be removed as dead code.
    benchmark::ClobberMemory();
  }
  PerPoint(state);
}

void ZopUTMInverse(benchmark::State& state) {
  const Points& p = P();
  for (auto _ : state) {
    // Whether a point is southern is taken from its original latitude, because UTM easting and
    // northing alone do not carry the hemisphere.
    for (size_t i = 0; i < kPoints; ++i)
      UTMToLatLong(p.easting[i], p.northing[i], p.zone[i], p.lat[i] < 0, gelWGS84, out1[i], out2[i]);
    benchmark::ClobberMemory();
  }
  PerPoint(state);
}

void ZopGeoToCartesian(benchmark::State& state) {
  const Points& p = P();
  for (auto _ : state) {
    for (size_t i = 0; i < kPoints; ++i) GeoToCartesian(p.lat[i], p.lon[i], p.h[i], gelWGS84, out1[i], out2[i], out3[i]);
    benchmark::ClobberMemory();
  }
  PerPoint(state);
}

void ZopCartesianToGeo(benchmark::State& state) {
  const Points& p = P();
  for (auto _ : state) {
    for (size_t i = 0; i < kPoints; ++i) CartesianToGeo(p.X[i], p.Y[i], p.Z[i], gelWGS84, out1[i], out2[i], out3[i]);
    benchmark::ClobberMemory();
  }
  PerPoint(state);
}

void ZopHelmert(benchmark::State& state) {
  const Points& p = P();
  for (auto _ : state) {
    // The datum arguments 183 and 269 must match those of the array form and of PrintAgreement, so
    // that all of them time the same conversion.
    for (size_t i = 0; i < kPoints; ++i) HelmertTransform(183, p.gbLat[i], p.gbLon[i], p.h[i], 269, out1[i], out2[i], out3[i]);
    benchmark::ClobberMemory();
  }
  PerPoint(state);
}

// --- ours, the array forms ----------------------------------------------------

std::vector<int32_t> zonesOut(kPoints);
// Per-point status written by the array Helmert form; it is kept only so that the call has
// somewhere to write it.
std::vector<int32_t> statusOut(kPoints);

void ZopBatchUTMForward(benchmark::State& state) {
  const Points& p = P();
  for (auto _ : state) {
    LatLongToUTM(p.lat, p.lon, gelWGS84, zonesOut, out1, out2);
    benchmark::ClobberMemory();
  }
  PerPoint(state);
}

// Every point is forced into zone 32, with no zone choice per point; this matches PROJ's fixed
// +zone=32, including for points the Svalbard rule would place in zones 31 or 33.
void ZopBatchUTMForwardZone32(benchmark::State& state) {
  const Points& p = P();
  for (auto _ : state) {
    LatLongToUTM(p.lat, p.lon, 32, gelWGS84, out1, out2);
    benchmark::ClobberMemory();
  }
  PerPoint(state);
}

void ZopBatchUTMInverse(benchmark::State& state) {
  const Points& p = P();
  // The hemisphere flags are built once, on the first run of this benchmark and before its timed
  // loop, and a bool array is used because it can be viewed through std::span, which
  // std::vector<bool> cannot.
  static const std::unique_ptr<bool[]> south = [&] {
    std::unique_ptr<bool[]> s(new bool[kPoints]);
    for (size_t i = 0; i < kPoints; ++i) s[i] = p.lat[i] < 0;
    return s;
  }();
  for (auto _ : state) {
    UTMToLatLong(p.easting, p.northing, p.zone, std::span<const bool>(south.get(), kPoints), gelWGS84, out1, out2);
    benchmark::ClobberMemory();
  }
  PerPoint(state);
}

void ZopBatchGeoToCartesian(benchmark::State& state) {
  const Points& p = P();
  for (auto _ : state) {
    GeoToCartesian(p.lat, p.lon, p.h, gelWGS84, out1, out2, out3);
    benchmark::ClobberMemory();
  }
  PerPoint(state);
}

void ZopBatchCartesianToGeo(benchmark::State& state) {
  const Points& p = P();
  for (auto _ : state) {
    CartesianToGeo(p.X, p.Y, p.Z, gelWGS84, out1, out2, out3);
    benchmark::ClobberMemory();
  }
  PerPoint(state);
}

void ZopBatchHelmert(benchmark::State& state) {
  const Points& p = P();
  for (auto _ : state) {
    HelmertTransform(183, p.gbLat, p.gbLon, p.h, 269, out1, out2, out3, statusOut);
    benchmark::ClobberMemory();
  }
  PerPoint(state);
}

// --- GeographicLib -----------------------------------------------------------

#ifdef ZOP_HAVE_GEOGRAPHICLIB
void GeographicLibUTMForward(benchmark::State& state) {
  const Points& p = P();
  int zone;
  bool northp;
  for (auto _ : state) {
    // GeographicLib picks the zone itself, UPS included, so like ours it pays for the zone choice
    // on each point.
    for (size_t i = 0; i < kPoints; ++i) GeographicLib::UTMUPS::Forward(p.lat[i], p.lon[i], zone, northp, out1[i], out2[i]);
    benchmark::DoNotOptimize(zone);
    benchmark::ClobberMemory();
  }
  PerPoint(state);
}

void GeographicLibUTMInverse(benchmark::State& state) {
  const Points& p = P();
  for (auto _ : state) {
    for (size_t i = 0; i < kPoints; ++i)
      GeographicLib::UTMUPS::Reverse(p.zone[i], p.lat[i] >= 0, p.easting[i], p.northing[i], out1[i], out2[i]);
    benchmark::ClobberMemory();
  }
  PerPoint(state);
}

void GeographicLibGeoToCartesian(benchmark::State& state) {
  const Points& p = P();
  // A shared WGS84 instance, fetched outside the timed loop.
  const GeographicLib::Geocentric& g = GeographicLib::Geocentric::WGS84();
  for (auto _ : state) {
    for (size_t i = 0; i < kPoints; ++i) g.Forward(p.lat[i], p.lon[i], p.h[i], out1[i], out2[i], out3[i]);
    benchmark::ClobberMemory();
  }
  PerPoint(state);
}

void GeographicLibCartesianToGeo(benchmark::State& state) {
  const Points& p = P();
  const GeographicLib::Geocentric& g = GeographicLib::Geocentric::WGS84();
  for (auto _ : state) {
    for (size_t i = 0; i < kPoints; ++i) g.Reverse(p.X[i], p.Y[i], p.Z[i], out1[i], out2[i], out3[i]);
    benchmark::ClobberMemory();
  }
  PerPoint(state);
}
#endif

// --- PROJ ----------------------------------------------------------------------

#ifdef ZOP_HAVE_PROJ
// A PROJ operation from a proj-string, run with proj_trans_generic over the
// whole array in one call (PROJ's fastest path). Angles are radians for such
// operations; the inputs are converted before timing, and the in-place
// arrays are refilled outside the timed region.
class ProjOperation {
 public:
  // Each operation gets its own context, which the destructor frees after the PJ made in it.
  explicit ProjOperation(const char* definition) : ctx_(proj_context_create()) {
    pj_ = proj_create(ctx_, definition);
    // A failed definition is only reported here; callers check Valid before using the operation.
    if (!pj_) std::fprintf(stderr, "PROJ could not create \"%s\"\n", definition);
  }
  ~ProjOperation() {
    proj_destroy(pj_);
    proj_context_destroy(ctx_);
  }
  // Copying is deleted because two copies would free the same context and PJ twice.
  ProjOperation(const ProjOperation&) = delete;
  ProjOperation& operator=(const ProjOperation&) = delete;

  bool Valid() const { return pj_ != nullptr; }
  // PROJ transforms the arrays in place with a stride of one double; a null z passes stride and
  // count 0, so the operation runs in two dimensions.
  void Run(PJ_DIRECTION direction, std::vector<double>& x, std::vector<double>& y, std::vector<double>* z) {
    proj_trans_generic(pj_, direction, x.data(), sizeof(double), x.size(), y.data(), sizeof(double), y.size(),
                       z ? z->data() : nullptr, z ? sizeof(double) : 0, z ? z->size() : 0, nullptr, 0, 0);
  }

 private:
  PJ_CONTEXT* ctx_;
  PJ* pj_;
};

// Returns a new vector and leaves the input in degrees untouched.
std::vector<double> Radians(const std::vector<double>& degrees) {
  std::vector<double> r(degrees.size());
  for (size_t i = 0; i < degrees.size(); ++i) r[i] = degrees[i] * kDeg;
  return r;
}

// Times `op` on inputs (a, b[, c]) copied afresh before every iteration.
void TimeProj(benchmark::State& state, const char* definition, PJ_DIRECTION direction, const std::vector<double>& a,
              const std::vector<double>& b, const std::vector<double>* c) {
  // The operation is created before the timed loop, so building it from the string is not counted.
  ProjOperation op(definition);
  if (!op.Valid()) {
    state.SkipWithError("PROJ operation not available");
    return;
  }
  std::vector<double> x, y, z;
  for (auto _ : state) {
    // The copies are needed because Run overwrites its inputs: without them the second iteration
    // would transform already-transformed values.
    state.PauseTiming();
    x = a;
    y = b;
    if (c) z = *c;
    state.ResumeTiming();
    op.Run(direction, x, y, c ? &z : nullptr);
    benchmark::ClobberMemory();
  }
  PerPoint(state);
}

// Zone 32 without +south means the northern-hemisphere form only, so southern points get northings
// measured from the equator instead of with the false northing.
const char* const kProjUTM = "+proj=utm +zone=32 +ellps=WGS84";
const char* const kProjUTMApprox = "+proj=utm +zone=32 +ellps=WGS84 +approx";
const char* const kProjCart = "+proj=cart +ellps=WGS84";
const char* const kProjHelmert =
    "+proj=pipeline +step +proj=cart +ellps=airy "
    "+step +proj=helmert +x=446.448 +y=-125.157 +z=542.06 +s=-20.49 +rx=0.15 +ry=0.247 +rz=0.8421 "
    "+convention=position_vector +step +inv +proj=cart +ellps=WGS84";

struct ProjInputs {
  // PROJ takes x as longitude and y as latitude, hence the lon-then-lat order of the inputs; x,y
  // and xa,ya are the forward results of the exact and +approx forms, and lonOut, latOut, hOut are
  // not filled here.
  std::vector<double> lonRad, latRad, gbLonRad, gbLatRad, x, y, xa, ya, lonOut, latOut, hOut;
  ProjInputs() {
    const Points& p = P();
    lonRad = Radians(p.lon);
    latRad = Radians(p.lat);
    gbLonRad = Radians(p.gbLon);
    gbLatRad = Radians(p.gbLat);
    // PROJ's own forward results feed its inverse.
    x = lonRad, y = latRad;
    // The temporary operation runs once and is destroyed at the end of the statement.
    ProjOperation(kProjUTM).Run(PJ_FWD, x, y, nullptr);
    xa = lonRad, ya = latRad;
    ProjOperation(kProjUTMApprox).Run(PJ_FWD, xa, ya, nullptr);
  }
};

// Built on first use; main calls it before registration so the conversions here are not timed.
const ProjInputs& PI() {
  static const ProjInputs inputs;
  return inputs;
}

void ProjUTMForward(benchmark::State& s) { TimeProj(s, kProjUTM, PJ_FWD, PI().lonRad, PI().latRad, nullptr); }
void ProjApproxUTMForward(benchmark::State& s) { TimeProj(s, kProjUTMApprox, PJ_FWD, PI().lonRad, PI().latRad, nullptr); }
void ProjUTMInverse(benchmark::State& s) { TimeProj(s, kProjUTM, PJ_INV, PI().x, PI().y, nullptr); }
void ProjApproxUTMInverse(benchmark::State& s) { TimeProj(s, kProjUTMApprox, PJ_INV, PI().xa, PI().ya, nullptr); }
void ProjGeoToCartesian(benchmark::State& s) { TimeProj(s, kProjCart, PJ_FWD, PI().lonRad, PI().latRad, &P().h); }
// The Earth-centred inputs are already in metres, so they need no conversion to radians.
void ProjCartesianToGeo(benchmark::State& s) { TimeProj(s, kProjCart, PJ_INV, P().X, P().Y, &P().Z); }
// The GB points are paired with the heights drawn for the UTM points.
void ProjHelmert(benchmark::State& s) { TimeProj(s, kProjHelmert, PJ_FWD, PI().gbLonRad, PI().gbLatRad, &P().h); }

// How far our results are from PROJ's on the benchmark points (northern
// hemisphere for UTM, where PROJ's zone 32 without +south applies).
void PrintAgreement() {
  const Points& p = P();
  // Copies, because Run overwrites its arrays in place.
  std::vector<double> x = PI().lonRad, y = PI().latRad, hx = PI().gbLonRad, hy = PI().gbLatRad, hz = p.h;
  ProjOperation(kProjUTM).Run(PJ_FWD, x, y, nullptr);
  ProjOperation(kProjHelmert).Run(PJ_FWD, hx, hy, &hz);
  double utm = 0, helmert = 0;
  for (size_t i = 0; i < kPoints; ++i) {
    // Only northern points that our code placed in zone 32 are compared, since PROJ's definition
    // is fixed to zone 32 north; the result is the largest easting or northing difference in
    // metres.
    if (p.lat[i] >= 0 && p.zone[i] == 32) utm = std::max({utm, std::fabs(x[i] - p.easting[i]), std::fabs(y[i] - p.northing[i])});
    double lat, lon, h;
    HelmertTransform(183, p.gbLat[i], p.gbLon[i], p.h[i], 269, lat, lon, h);
    // The degree differences are scaled to rough metres: about 111 km per degree of latitude, and
    // about 70 km per degree of longitude near the 50..58 N band of the GB points.
    helmert = std::max({helmert, std::fabs(lat - hy[i] / kDeg) * 111000, std::fabs(lon - hx[i] / kDeg) * 70000,
                        std::fabs(h - hz[i])});
  }
  std::printf("agreement with PROJ on these points: UTM %.2g m, Helmert 183 -> 269 %.2g m\n\n", utm, helmert);
}
#endif

// --- the run and its summary ---------------------------------------------------

struct Entry {
  // The label printed in the operation column; entries with the same label are grouped in the
  // summary.
  const char* operation;
  const char* peer;
  // The benchmark body that main registers under Name(e).
  void (*fn)(benchmark::State&);
};

// The order here is both the registration order and the order of the summary, and each operation's
// "zop" row must come before its other rows for PrintSummary's ratios.
const std::vector<Entry>& Entries() {
  static const std::vector<Entry> entries = {
    {"LatLongToUTM", "zop", ZopUTMForward},
    {"LatLongToUTM", "zop array form", ZopBatchUTMForward},
    {"LatLongToUTM", "zop array form, zone 32", ZopBatchUTMForwardZone32},
#ifdef ZOP_HAVE_GEOGRAPHICLIB
    {"LatLongToUTM", "GeographicLib UTMUPS::Forward", GeographicLibUTMForward},
#endif
#ifdef ZOP_HAVE_PROJ
    {"LatLongToUTM", "PROJ utm", ProjUTMForward},
    {"LatLongToUTM", "PROJ utm +approx", ProjApproxUTMForward},
#endif
    {"UTMToLatLong", "zop", ZopUTMInverse},
    {"UTMToLatLong", "zop array form", ZopBatchUTMInverse},
#ifdef ZOP_HAVE_GEOGRAPHICLIB
    {"UTMToLatLong", "GeographicLib UTMUPS::Reverse", GeographicLibUTMInverse},
#endif
#ifdef ZOP_HAVE_PROJ
    {"UTMToLatLong", "PROJ utm", ProjUTMInverse},
    {"UTMToLatLong", "PROJ utm +approx", ProjApproxUTMInverse},
#endif
    {"GeoToCartesian", "zop", ZopGeoToCartesian},
    {"GeoToCartesian", "zop array form", ZopBatchGeoToCartesian},
#ifdef ZOP_HAVE_GEOGRAPHICLIB
    {"GeoToCartesian", "GeographicLib Geocentric", GeographicLibGeoToCartesian},
#endif
#ifdef ZOP_HAVE_PROJ
    {"GeoToCartesian", "PROJ cart", ProjGeoToCartesian},
#endif
    {"CartesianToGeo", "zop", ZopCartesianToGeo},
    {"CartesianToGeo", "zop array form", ZopBatchCartesianToGeo},
#ifdef ZOP_HAVE_GEOGRAPHICLIB
    {"CartesianToGeo", "GeographicLib Geocentric", GeographicLibCartesianToGeo},
#endif
#ifdef ZOP_HAVE_PROJ
    {"CartesianToGeo", "PROJ cart", ProjCartesianToGeo},
#endif
    {"HelmertTransform 183->269", "zop", ZopHelmert},
    {"HelmertTransform 183->269", "zop array form", ZopBatchHelmert},
#ifdef ZOP_HAVE_PROJ
    {"HelmertTransform 183->269", "PROJ pipeline", ProjHelmert},
#endif
  };
  return entries;
}

// Shows each repetition and records, per benchmark, the smallest CPU time
// per point over its repetitions: on a shared machine the least disturbed
// run is the best estimate of the cost (wall time would count the waits).
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  // Keyed by the registered benchmark name, which main builds with Name(e), so that PrintSummary
  // can look each entry up.
  std::map<std::string, double> nsPerPoint;
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;  // the aggregates add nothing here
      shown.push_back(r);
      // Failed or empty runs still appear on the console but are left out of the summary.
      if (r.error_occurred || r.iterations == 0) continue;
      // The adjusted time is per iteration in the benchmark's unit, milliseconds as set in main;
      // for example, 12 ms gives 12 * 1e6 / 1e6 = 12 ns per point.
      const double ns = r.GetAdjustedCPUTime() * 1e6 / static_cast<double>(kPoints);  // ms -> ns
      // The first repetition inserts its value; later repetitions keep only the smaller one.
      auto [it, fresh] = nsPerPoint.try_emplace(r.run_name.function_name, ns);
      if (!fresh) it->second = std::min(it->second, ns);
    }
    // Skipping an empty batch avoids printing a header with no rows under it.
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }
};

// Used both to register a benchmark and to find its result, so both must build the same string.
std::string Name(const Entry& e) { return std::string(e.operation) + " / " + e.peer; }

void PrintSummary(const SummaryReporter& reporter) {
  std::printf("\n%-27s %-31s %9s %8s %9s\n", "operation", "implementation", "ns/point", "vs zop", "vs array");
  double ours = 0, array = 0;
  for (const Entry& e : Entries()) {
    const auto it = reporter.nsPerPoint.find(Name(e));
    if (it == reporter.nsPerPoint.end()) continue;
    // A "zop" row starts a new operation: it sets the scalar base and clears the array base, so
    // that no array time carries over from the previous operation.
    if (std::string(e.peer) == "zop") ours = it->second, array = 0;
    if (std::string(e.peer) == "zop array form") array = it->second;
    // For example, with zop at 20 ns, our array form at 5 ns and a peer at 30 ns, the peer's row
    // shows 1.50x and 6.00x; a ratio prints as 0.00x when its base is not yet set.
    std::printf("%-27s %-31s %9.1f %7.2fx %8.2fx\n", e.operation, e.peer, it->second, ours > 0 ? it->second / ours : 0.0,
                array > 0 ? it->second / array : 0.0);
  }
  std::printf("(\"vs zop\", \"vs array\": the implementation's time as a multiple of our scalar form's and of our\n"
              " array form's; above 1 means ours is faster)\n");
}

}  // namespace

int main(int argc, char** argv) {
  // The shared inputs are built before any benchmark is registered or run.
  P();
#ifdef ZOP_HAVE_PROJ
  PI();
  // The agreement line is printed before the benchmark output starts.
  PrintAgreement();
#endif
  for (const Entry& e : Entries())
    benchmark::RegisterBenchmark(Name(e).c_str(), e.fn)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(3);
  benchmark::Initialize(&argc, argv);
  // Any argument the library did not use ends the run with status 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The summary reads the minimums that the reporter gathered during the run.
  PrintSummary(reporter);
  benchmark::Shutdown();
  return 0;
}
