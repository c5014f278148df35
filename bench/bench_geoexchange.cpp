// A database of 1 000 000 towns exported to a GeoPackage, beside GDAL's
// ogr2ogr converting the same towns from GeoJSON to a GeoPackage in the same
// run (the GeoJSON written once by our exporter, outside the timing).
//
// Both sides write a complete GeoPackage with a filled R*Tree index; ours
// also writes its index triggers and registrations. Wall time is compared,
// since ogr2ogr runs as a child process. ogr2ogr's time includes reading
// the GeoJSON; to see its GeoPackage writing alone, it also copies our
// GeoPackage into a new one. Our GeoJSON export is measured too.
// The towns lie at random over the globe, so the R*Tree gets no help from
// the order of insertion.
//
// The database is made by writing its record file directly and letting the
// opening rebuild the five indexes (the adds would spend minutes on the
// sorted index insertion of 1 M random keys).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "geodb/geodb.h"
#include "interop/db/dbexchange.h"

namespace {

namespace fs = std::filesystem;
using namespace Zop_geodb;

constexpr int32_t kTowns = 1000000;

struct Workspace {
  fs::path dir;
  std::string base, geojson;
  TGeoDB db;

  Workspace() {
    dir = fs::temp_directory_path() / ("zopgeo-bench-exchange-" + std::to_string(getpid()));
    fs::create_directories(dir);
    base = (dir / "towns").string();
    {
      std::mt19937 rng(42);
      std::uniform_real_distribution<float> lat(-89.0f, 89.0f), lon(-179.9f, 179.9f), alt(0.0f, 4000.0f);
      std::vector<TgdbData> records(kTowns);
      for (int32_t i = 0; i < kTowns; ++i) {
        TgdbData& r = records[static_cast<size_t>(i)];
        ClearGdbData(r);
        r.ItemId = i + 1;
        r.Name = "Town " + std::to_string(i + 1);
        r.ItemKind = gitTown;
        r.LatLow = r.LatHigh = lat(rng);
        r.LongLow = r.LongHigh = lon(rng);
        r.Altitude = alt(rng);
        r.ClassFlag = static_cast<uint8_t>(i % 7);
        r.Tag = i;
        r.Date = 45413.0 + i % 1000;
        r.BlobOffset = -1;
      }
      std::ofstream(base + ".zopgds", std::ios::binary)
          .write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size() * sizeof(TgdbData)));
      TgdbSystemData system;
      system.HighestID = kTowns;
      std::ofstream(base + ".zopgdd", std::ios::binary).write(reinterpret_cast<const char*>(&system), sizeof system);
    }
    db.SetDBName(base);  // rebuilds the missing indexes
    db.SetOnPercDoneEnabled(false);
    geojson = (dir / "towns.geojson").string();
    Zop_interop::ExportGeoJson(db, geojson);
  }
  ~Workspace() {
    db.SetDBName("");
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Workspace& Space() {
  static Workspace w;
  return w;
}

void BM_ZopExportGeoPackage(benchmark::State& state) {
  Workspace& w = Space();
  const std::string out = (w.dir / "zop.gpkg").string();
  for (auto _ : state) {
    const auto r = Zop_interop::ExportGeoPackage(w.db, out);
    if (r.Written.Total() != kTowns) state.SkipWithError("not every town was written");
  }
  state.counters["MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
}

void BM_Ogr2ogrGeoJsonToGeoPackage(benchmark::State& state) {
  Workspace& w = Space();
  const std::string out = (w.dir / "gdal.gpkg").string();
  if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) {
    state.SkipWithError("ogr2ogr is not installed (gdal-bin)");
    return;
  }
  const std::string command = "ogr2ogr -f GPKG '" + out + "' '" + w.geojson + "'";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(out);
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) state.SkipWithError("ogr2ogr failed");
  }
  state.counters["MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
}

// GeoPackage to GeoPackage: GDAL's writer with a cheap reader in front.
void BM_Ogr2ogrGeoPackageToGeoPackage(benchmark::State& state) {
  Workspace& w = Space();
  const std::string in = (w.dir / "zop.gpkg").string(), out = (w.dir / "gdal-copy.gpkg").string();
  if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) {
    state.SkipWithError("ogr2ogr is not installed (gdal-bin)");
    return;
  }
  if (!fs::exists(in)) Zop_interop::ExportGeoPackage(w.db, in);
  const std::string command = "ogr2ogr -f GPKG '" + out + "' '" + in + "' town";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(out);
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) state.SkipWithError("ogr2ogr failed");
  }
}

void BM_ZopExportGeoJson(benchmark::State& state) {
  Workspace& w = Space();
  const std::string out = (w.dir / "zop.geojson").string();
  for (auto _ : state) Zop_interop::ExportGeoJson(w.db, out);
  state.counters["MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
}

BENCHMARK(BM_ZopExportGeoPackage)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Ogr2ogrGeoJsonToGeoPackage)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Ogr2ogrGeoPackageToGeoPackage)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ZopExportGeoJson)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

// Keeps the wall time of every run, for the ratio printed at the end.
class WallReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (!r.error_occurred && r.iterations > 0) wall[r.run_name.function_name] = r.GetAdjustedRealTime();
  }
  std::map<std::string, double> wall;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  WallReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto zop = reporter.wall.find("BM_ZopExportGeoPackage");
  for (const auto& [peer, what] : {std::pair{"BM_Ogr2ogrGeoJsonToGeoPackage", "from GeoJSON"},
                                   std::pair{"BM_Ogr2ogrGeoPackageToGeoPackage", "from GeoPackage"}}) {
    const auto gdal = reporter.wall.find(peer);
    if (zop != reporter.wall.end() && gdal != reporter.wall.end() && zop->second > 0)
      std::printf("1 M towns to GeoPackage, this run: ogr2ogr (%s) / zopgeo (from the database) = %.2f"
                  " (above 1: zopgeo is faster)\n",
                  what, gdal->second / zop->second);
  }
  Space();  // the workspace is removed at exit
  benchmark::Shutdown();
  return 0;
}
