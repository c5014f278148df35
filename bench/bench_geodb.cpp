// TGeoDB side by side with SQLite on the same items.
//
// Bulk add: 100 000 towns, and 10 000 polygons of 100 points, into an empty
// database; TGeoDB under LazyWrite (index files written once at the end),
// SQLite in one transaction into a table of items with an R*Tree index on
// the bounding box (polygon points as a BLOB column).
// Opening: TGeoDB loads the record list and the five indexes of the
// 110 000-item database. SQLite reads lazily, so it is measured twice:
// Open opens it and prepares the two lookup statements (which reads the
// schema); OpenReadAll opens it and reads every record into memory, the
// nearer equivalent of TGeoDB's opening (GeoDB/OpenReadAll repeats
// GeoDB/Open for the pairing).
// Lookups, 100 000 per iteration: an item by its id (SearchForItemID against
// a rowid lookup) and the first item at or above a latitude
// (GetClosestLatLowIx against a seek in a B-tree index on the southern bound;
// the R*Tree cannot answer an ordered question, so the lookup database gets
// that index as well, built outside the timing).
//
// After the run a table of time ratios (SQLite / TGeoDB, higher is better
// for TGeoDB) is printed from the figures of this same run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef ZOP_HAVE_SQLITE
#include <sqlite3.h>
#endif

#include "geodb/geodb.h"

namespace {

namespace fs = std::filesystem;
using namespace Zop_geodb;

constexpr int kTowns = 100000;
constexpr int kPolygons = 10000;
constexpr int kPointsPerPolygon = 100;
constexpr int kLookups = 100000;

struct Town {
  std::string name;
  float lat, lon, altitude;
};

struct Shape {
  std::string name;
  std::vector<TSCoords> points;
  float latLow, latHigh, longLow, longHigh;
};

// The same pseudo-random items for every run and both stores.
const std::vector<Town>& Towns() {
  static const std::vector<Town> towns = [] {
    std::mt19937 rng(20261212);
    std::uniform_real_distribution<float> lat(-60.0f, 70.0f), lon(-180.0f, 180.0f), alt(0.0f, 3000.0f);
    std::vector<Town> t;
    t.reserve(kTowns);
    for (int i = 0; i < kTowns; ++i) t.push_back({"Town " + std::to_string(i), lat(rng), lon(rng), alt(rng)});
    return t;
  }();
  return towns;
}

const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> shapes = [] {
    std::mt19937 rng(4711);
    std::uniform_real_distribution<float> lat(-60.0f, 70.0f), lon(-170.0f, 170.0f), step(-0.05f, 0.05f);
    std::vector<Shape> s;
    s.reserve(kPolygons);
    for (int i = 0; i < kPolygons; ++i) {
      Shape shape{"Border " + std::to_string(i), {}, 90.0f, -90.0f, 180.0f, -180.0f};
      float la = lat(rng), lo = lon(rng);
      for (int j = 0; j < kPointsPerPolygon; ++j) {
        la += step(rng), lo += step(rng);
        shape.points.push_back(TSCoords{la, lo});
        shape.latLow = std::min(shape.latLow, la), shape.latHigh = std::max(shape.latHigh, la);
        shape.longLow = std::min(shape.longLow, lo), shape.longHigh = std::max(shape.longHigh, lo);
      }
      s.push_back(std::move(shape));
    }
    return s;
  }();
  return shapes;
}

// Lookup keys: ids of existing items and latitudes across the range.
struct LookupKeys {
  std::vector<int32_t> ids;
  std::vector<double> lats;
};

const LookupKeys& Keys() {
  static const LookupKeys keys = [] {
    std::mt19937 rng(99);
    std::uniform_int_distribution<int32_t> id(1, kTowns + kPolygons);
    std::uniform_real_distribution<double> lat(-65.0, 75.0);
    LookupKeys k;
    for (int i = 0; i < kLookups; ++i) k.ids.push_back(id(rng)), k.lats.push_back(lat(rng));
    return k;
  }();
  return keys;
}

// A scratch directory for the benchmark's files, removed at exit.
const fs::path& WorkDir() {
  static const struct Dir {
    fs::path path;
    Dir() : path(fs::temp_directory_path() / ("zop_bench_geodb_" + std::to_string(getpid()))) {
      fs::create_directories(path);
    }
    ~Dir() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } dir;
  return dir.path;
}

void RemoveFiles(const fs::path& base) {
  for (const char* ext : {".zopgds", ".zopgdd", ".zopgi0", ".zopgi1", ".zopgi2", ".zopgi3", ".zopgi4", ".sqlite",
                          ".sqlite-journal"}) {
    std::error_code ec;
    fs::remove(fs::path(base.string() + ext), ec);
  }
}

// ---------------------------------------------------------------- TGeoDB

void GeoDBAddTowns(TGeoDB& db) {
  for (const Town& t : Towns()) db.AddTown(t.name, 46000.0, 0, TSCoords{t.lat, t.lon}, t.altitude, 1, 0);
}

void GeoDBAddShapes(TGeoDB& db) {
  TgdbPolygon polygon;
  for (const Shape& s : Shapes()) {
    polygon.assign(s.points.begin(), s.points.end());
    db.AddBorder(s.name, polygon, true, 46000.0, 0, 0, 0, 0, 0, 0.0f, 2, 0);
  }
}

template <void (*Fill)(TGeoDB&)>
void BM_GeoDB_Add(benchmark::State& state) {
  const fs::path base = WorkDir() / "add";
  for (auto _ : state) {
    state.PauseTiming();
    RemoveFiles(base);
    state.ResumeTiming();
    TGeoDB db;
    db.SetDBName(base.string());
    db.SetLazyWrite(true);
    Fill(db);
    db.SetLazyWrite(false);
    db.SetDBName("");
  }
}

// The database that the open and lookup benchmarks share: every town and
// every polygon.
const fs::path& GeoDBFull() {
  static const fs::path base = [] {
    const fs::path b = WorkDir() / "full";
    RemoveFiles(b);
    TGeoDB db;
    db.SetDBName(b.string());
    db.SetLazyWrite(true);
    GeoDBAddTowns(db);
    GeoDBAddShapes(db);
    db.SetLazyWrite(false);
    return b;
  }();
  return base;
}

void BM_GeoDB_Open(benchmark::State& state) {
  const std::string name = GeoDBFull().string();
  for (auto _ : state) {
    TGeoDB db;
    db.SetDBName(name);
    benchmark::DoNotOptimize(db.NumEntries());
  }
}

// Each key of `keys` looked up once per iteration by `lookup`.
template <typename Key, int32_t (TGeoDB::*Lookup)(Key) const>
void GeoDBLookups(benchmark::State& state, const std::vector<Key>& keys) {
  TGeoDB db;
  db.SetDBName(GeoDBFull().string());
  for (auto _ : state) {
    int64_t sum = 0;
    for (Key k : keys) sum += (db.*Lookup)(k);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_GeoDB_SearchForItemID(benchmark::State& state) {
  GeoDBLookups<int32_t, &TGeoDB::SearchForItemID>(state, Keys().ids);
}
void BM_GeoDB_GetClosestLatLowIx(benchmark::State& state) {
  GeoDBLookups<double, &TGeoDB::GetClosestLatLowIx>(state, Keys().lats);
}

// ---------------------------------------------------------------- SQLite
#ifdef ZOP_HAVE_SQLITE

class Sqlite {
 public:
  explicit Sqlite(const std::string& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("sqlite3_open " + file);
  }
  ~Sqlite() {
    for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
    sqlite3_close(db_);
  }
  Sqlite(const Sqlite&) = delete;
  Sqlite& operator=(const Sqlite&) = delete;

  void Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      const std::string text = message ? message : "?";
      sqlite3_free(message);
      throw std::runtime_error(std::string("sqlite: ") + sql + ": " + text);
    }
  }
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("sqlite prepare: ") + sqlite3_errmsg(db_));
    statements_.push_back(s);
    return s;
  }
  static void Done(sqlite3_stmt* s) {
    if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error("sqlite step");
    sqlite3_reset(s);
  }

 private:
  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> statements_;
};

// The same fields as a TGeoDB record; the points of a polygon in `shape`.
constexpr const char* kSchema =
    "CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT, kind INTEGER, class INTEGER, tag INTEGER,"
    " date REAL, state INTEGER, altitude REAL, latlow REAL, lathigh REAL, longlow REAL, longhigh REAL,"
    " closed INTEGER, shape BLOB);"
    "CREATE VIRTUAL TABLE items_box USING rtree(id, latlow, lathigh, longlow, longhigh);";

struct SqliteInsert {
  sqlite3_stmt* item;
  sqlite3_stmt* box;
};

SqliteInsert PrepareInsert(Sqlite& db) {
  return {db.Prepare("INSERT INTO items(id, name, kind, class, tag, date, state, altitude, latlow, lathigh,"
                     " longlow, longhigh, closed, shape) VALUES(?1, ?2, ?3, ?4, 0, 46000.0, 0, ?5, ?6, ?7, ?8, ?9,"
                     " ?10, ?11)"),
          db.Prepare("INSERT INTO items_box VALUES(?1, ?2, ?3, ?4, ?5)")};
}

void SqliteInsertItem(const SqliteInsert& ins, int64_t id, const std::string& name, int kind, int klass,
                      float altitude, float latLow, float latHigh, float longLow, float longHigh, bool closed,
                      const void* shape, int shapeBytes) {
  sqlite3_stmt* s = ins.item;
  sqlite3_bind_int64(s, 1, id);
  sqlite3_bind_text(s, 2, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
  sqlite3_bind_int(s, 3, kind);
  sqlite3_bind_int(s, 4, klass);
  sqlite3_bind_double(s, 5, altitude);
  sqlite3_bind_double(s, 6, latLow);
  sqlite3_bind_double(s, 7, latHigh);
  sqlite3_bind_double(s, 8, longLow);
  sqlite3_bind_double(s, 9, longHigh);
  sqlite3_bind_int(s, 10, closed ? 1 : 0);
  if (shape)
    sqlite3_bind_blob(s, 11, shape, shapeBytes, SQLITE_STATIC);
  else
    sqlite3_bind_null(s, 11);
  Sqlite::Done(s);
  sqlite3_stmt* b = ins.box;
  sqlite3_bind_int64(b, 1, id);
  sqlite3_bind_double(b, 2, latLow);
  sqlite3_bind_double(b, 3, latHigh);
  sqlite3_bind_double(b, 4, longLow);
  sqlite3_bind_double(b, 5, longHigh);
  Sqlite::Done(b);
}

int64_t SqliteAddTowns(const SqliteInsert& ins, int64_t firstId) {
  for (const Town& t : Towns())
    SqliteInsertItem(ins, firstId++, t.name, 1, 1, t.altitude, t.lat, t.lat, t.lon, t.lon, false, nullptr, 0);
  return firstId;
}

int64_t SqliteAddShapes(const SqliteInsert& ins, int64_t firstId) {
  for (const Shape& s : Shapes())
    SqliteInsertItem(ins, firstId++, s.name, 0, 2, 0.0f, s.latLow, s.latHigh, s.longLow, s.longHigh, true,
                     s.points.data(), static_cast<int>(s.points.size() * sizeof(TSCoords)));
  return firstId;
}

template <int64_t (*Fill)(const SqliteInsert&, int64_t)>
void BM_SQLite_Add(benchmark::State& state) {
  const fs::path base = WorkDir() / "add";
  for (auto _ : state) {
    state.PauseTiming();
    RemoveFiles(base);
    state.ResumeTiming();
    Sqlite db(base.string() + ".sqlite");
    db.Exec(kSchema);
    db.Exec("BEGIN");
    Fill(PrepareInsert(db), 1);
    db.Exec("COMMIT");
  }
}

constexpr const char* kById = "SELECT kind FROM items WHERE id = ?1";
constexpr const char* kByLatLow = "SELECT id FROM items WHERE latlow >= ?1 ORDER BY latlow LIMIT 1";

const std::string& SqliteFull() {
  static const std::string file = [] {
    const fs::path b = WorkDir() / "full_sqlite";
    RemoveFiles(b);
    Sqlite db(b.string() + ".sqlite");
    db.Exec(kSchema);
    db.Exec("BEGIN");
    const SqliteInsert ins = PrepareInsert(db);
    SqliteAddShapes(ins, SqliteAddTowns(ins, 1));
    db.Exec("COMMIT");
    db.Exec("CREATE INDEX items_latlow ON items(latlow)");
    return b.string() + ".sqlite";
  }();
  return file;
}

void BM_SQLite_Open(benchmark::State& state) {
  const std::string& file = SqliteFull();
  for (auto _ : state) {
    Sqlite db(file);
    benchmark::DoNotOptimize(db.Prepare(kById));
    benchmark::DoNotOptimize(db.Prepare(kByLatLow));
  }
}

// Opening and reading every record into memory, as TGeoDB's opening does
// (its indexes are not read: SQLite keeps them on disk).
void BM_SQLite_OpenReadAll(benchmark::State& state) {
  const std::string& file = SqliteFull();
  std::vector<TgdbData> records;
  for (auto _ : state) {
    Sqlite db(file);
    sqlite3_stmt* s = db.Prepare(
        "SELECT id, name, kind, class, tag, date, state, altitude, latlow, lathigh, longlow, longhigh, closed,"
        " length(shape) FROM items");
    records.clear();
    while (sqlite3_step(s) == SQLITE_ROW) {
      TgdbData r;
      r.ItemId = sqlite3_column_int(s, 0);
      r.Name = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
      r.ItemKind = static_cast<TgdbItem>(sqlite3_column_int(s, 2));
      r.ClassFlag = static_cast<uint8_t>(sqlite3_column_int(s, 3));
      r.Tag = sqlite3_column_int(s, 4);
      r.Date = sqlite3_column_double(s, 5);
      r.StateFlag = sqlite3_column_int(s, 6);
      r.Altitude = static_cast<float>(sqlite3_column_double(s, 7));
      r.LatLow = static_cast<float>(sqlite3_column_double(s, 8));
      r.LatHigh = static_cast<float>(sqlite3_column_double(s, 9));
      r.LongLow = static_cast<float>(sqlite3_column_double(s, 10));
      r.LongHigh = static_cast<float>(sqlite3_column_double(s, 11));
      r.Closed = sqlite3_column_int(s, 12) != 0;
      r.NumPoints = sqlite3_column_int(s, 13) / 8;
      records.push_back(r);
    }
    benchmark::DoNotOptimize(records.data());
  }
}

template <typename Key, void (*Bind)(sqlite3_stmt*, Key)>
void SqliteLookups(benchmark::State& state, const char* sql, const std::vector<Key>& keys) {
  Sqlite db(SqliteFull());
  sqlite3_stmt* s = db.Prepare(sql);
  for (auto _ : state) {
    int64_t sum = 0;
    for (Key k : keys) {
      Bind(s, k);
      if (sqlite3_step(s) == SQLITE_ROW) sum += sqlite3_column_int64(s, 0);
      sqlite3_reset(s);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}

void BindId(sqlite3_stmt* s, int32_t id) { sqlite3_bind_int(s, 1, id); }
void BindLat(sqlite3_stmt* s, double lat) { sqlite3_bind_double(s, 1, lat); }

void BM_SQLite_SearchForItemID(benchmark::State& state) {
  SqliteLookups<int32_t, BindId>(state, kById, Keys().ids);
}
void BM_SQLite_GetClosestLatLowIx(benchmark::State& state) {
  SqliteLookups<double, BindLat>(state, kByLatLow, Keys().lats);
}

#endif  // ZOP_HAVE_SQLITE

// Registration: each operation once per store, in pairs, so the ratio table
// can match them by the part of the name after the store.
void Register() {
  using benchmark::RegisterBenchmark;
  using benchmark::kMillisecond;
  RegisterBenchmark("GeoDB/AddTowns", BM_GeoDB_Add<GeoDBAddTowns>)->Unit(kMillisecond)->Iterations(2);
  RegisterBenchmark("GeoDB/AddPolygons", BM_GeoDB_Add<GeoDBAddShapes>)->Unit(kMillisecond)->Iterations(2);
  RegisterBenchmark("GeoDB/Open", BM_GeoDB_Open)->Unit(kMillisecond)->MinTime(0.3);
  RegisterBenchmark("GeoDB/OpenReadAll", BM_GeoDB_Open)->Unit(kMillisecond)->MinTime(0.3);
  RegisterBenchmark("GeoDB/SearchForItemID", BM_GeoDB_SearchForItemID)->Unit(kMillisecond)->MinTime(0.5);
  RegisterBenchmark("GeoDB/GetClosestLatLowIx", BM_GeoDB_GetClosestLatLowIx)->Unit(kMillisecond)->MinTime(0.5);
#ifdef ZOP_HAVE_SQLITE
  RegisterBenchmark("SQLite/AddTowns", BM_SQLite_Add<SqliteAddTowns>)->Unit(kMillisecond)->Iterations(2);
  RegisterBenchmark("SQLite/AddPolygons", BM_SQLite_Add<SqliteAddShapes>)->Unit(kMillisecond)->Iterations(2);
  RegisterBenchmark("SQLite/Open", BM_SQLite_Open)->Unit(kMillisecond)->MinTime(0.3);
  RegisterBenchmark("SQLite/OpenReadAll", BM_SQLite_OpenReadAll)->Unit(kMillisecond)->MinTime(0.3);
  RegisterBenchmark("SQLite/SearchForItemID", BM_SQLite_SearchForItemID)->Unit(kMillisecond)->MinTime(0.5);
  RegisterBenchmark("SQLite/GetClosestLatLowIx", BM_SQLite_GetClosestLatLowIx)->Unit(kMillisecond)->MinTime(0.5);
#endif
}

// Prints the runs as usual and keeps their times for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_None) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (!r.error_occurred)
        times_[r.run_name.function_name] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
  }
  void PrintRatios() const {
    std::printf("\nSQLite time / TGeoDB time, this run (above 1: TGeoDB is faster)\n");
    std::printf("  %-20s %10s %10s\n", "operation", "wall", "cpu");
    for (const auto& [name, geo] : times_) {
      if (name.rfind("GeoDB/", 0) != 0) continue;
      const std::string op = name.substr(6);
      const auto peer = times_.find("SQLite/" + op);
      if (peer == times_.end() || geo.wall <= 0 || geo.cpu <= 0) continue;
      std::printf("  %-20s %10.3g %10.3g\n", op.c_str(), peer->second.wall / geo.wall, peer->second.cpu / geo.cpu);
    }
  }

 private:
  struct Times {
    double wall, cpu;
  };
  std::map<std::string, Times> times_;
};

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
