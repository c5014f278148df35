// TGeoDB side by side with SQLite at the scale of millions of towns.
//
//   bench_geodb                                  1 000 000 towns
//   ZOP_BENCH_GEODB_TOWNS=10000000 bench_geodb   10 000 000 (minutes; run it
//                                                niced, on its own)
//
// Bulk add: the towns into an empty database, TGeoDB under LazyWrite (index
// files written once at the end), SQLite in one transaction into a table of
// items with an R*Tree on the bounding box (synchronous and journal off and
// a 256 MB page cache, its fastest safe-enough set-up for a bulk load; our
// files are not synced either). 10 000 polygons of 100 points go into a
// database of their own the same way.
// Opening: TGeoDB loads and checks the record list and the five indexes.
// SQLite reads lazily, so it is measured opening and reading every record
// into memory, the nearer equivalent (a bare open would compare nothing).
// The resident memory that an open TGeoDB adds to the process is reported
// beside it, as a multiple of the size of its five index files.
// Lookups, 100 000 per iteration: an item by its id (SearchForItemID against
// a rowid lookup), the first item at or above a latitude (GetClosestLatLowIx
// against a seek in a B-tree index on the southern bound, built outside the
// timing: the R*Tree cannot answer an ordered question), and 1000 boxes of
// one degree square (ListInBox against the R*Tree), each answer's entries
// counted and compared between the two.
//
// After the run a table of time ratios (SQLite / TGeoDB, higher is better
// for TGeoDB) is printed from the figures of this same run.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef ZOP_HAVE_SQLITE
#include <sqlite3.h>
#endif

#include "bench_common.h"
#include "geodb/geodb.h"

namespace {

namespace fs = std::filesystem;
using namespace Zop_geodb;

int32_t TownCount() {
  static const int32_t n = [] {
    const char* text = std::getenv("ZOP_BENCH_GEODB_TOWNS");
    const long v = text ? std::strtol(text, nullptr, 10) : 0;
    return v > 0 ? static_cast<int32_t>(v) : 1000000;
  }();
  return n;
}

constexpr int kPolygons = 10000;
constexpr int kPointsPerPolygon = 100;
constexpr int kLookups = 100000;
constexpr int kBoxes = 1000;

// Town i, the same for every run and both stores, made when needed (ten
// million towns are not kept in memory twice).
struct Town {
  char name[24];
  float lat, lon, altitude;
};

Town TownAt(int32_t i) {
  uint64_t z = static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull + 20261213;  // splitmix64
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  Town t;
  std::snprintf(t.name, sizeof t.name, "Town %d", i);
  t.lat = -60.0f + static_cast<float>(z & 0xFFFFF) / 0xFFFFF * 130.0f;
  t.lon = -180.0f + static_cast<float>((z >> 20) & 0xFFFFF) / 0xFFFFF * 360.0f;
  t.altitude = static_cast<float>((z >> 40) % 3000);
  return t;
}

struct Shape {
  std::string name;
  std::vector<TSCoords> points;
  float latLow, latHigh, longLow, longHigh;
};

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

// Lookup keys: ids of existing items, latitudes across the range, and the
// south-west corners of one-degree boxes.
struct LookupKeys {
  std::vector<int32_t> ids;
  std::vector<double> lats;
  std::vector<std::pair<double, double>> boxes;
};

const LookupKeys& Keys() {
  static const LookupKeys keys = [] {
    std::mt19937 rng(99);
    std::uniform_int_distribution<int32_t> id(1, TownCount());
    std::uniform_real_distribution<double> lat(-65.0, 75.0), south(-60.0, 69.0), west(-180.0, 179.0);
    LookupKeys k;
    for (int i = 0; i < kLookups; ++i) k.ids.push_back(id(rng)), k.lats.push_back(lat(rng));
    for (int i = 0; i < kBoxes; ++i) k.boxes.emplace_back(south(rng), west(rng));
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

// Resident memory of the process, with freed heap returned first.
int64_t ResidentBytes() {
  malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  int64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Entries found by the last box benchmark of each store, to compare.
int64_t geoDBBoxHits = -1, sqliteBoxHits = -1;

// ---------------------------------------------------------------- TGeoDB

void GeoDBAddTowns(TGeoDB& db) {
  for (int32_t i = 0; i < TownCount(); ++i) {
    const Town t = TownAt(i);
    db.AddTown(t.name, 46000.0, 0, TSCoords{t.lat, t.lon}, t.altitude, 1, 0);
  }
}

void GeoDBAddShapes(TGeoDB& db) {
  TgdbPolygon polygon;
  for (const Shape& s : Shapes()) {
    polygon.assign(s.points.begin(), s.points.end());
    db.AddBorder(s.name, polygon, true, 46000.0, 0, 0, 0, 0, 0, 0.0f, 2, 0);
  }
}

// The towns' database, made by the add benchmark or, when that is filtered
// out, on first use.
const fs::path& GeoDBTownsPath() {
  static const fs::path base = WorkDir() / "towns";
  return base;
}
bool geoDBTownsMade = false;

void MakeGeoDBTowns() {
  RemoveFiles(GeoDBTownsPath());
  TGeoDB db;
  db.SetDBName(GeoDBTownsPath().string());
  db.SetLazyWrite(true);
  GeoDBAddTowns(db);
  db.SetLazyWrite(false);
  geoDBTownsMade = true;
}

const std::string& GeoDBTowns() {
  if (!geoDBTownsMade) MakeGeoDBTowns();
  static const std::string name = GeoDBTownsPath().string();
  return name;
}

void BM_GeoDB_AddTowns(benchmark::State& state) {
  for (auto _ : state) MakeGeoDBTowns();
  state.SetItemsProcessed(state.iterations() * TownCount());
}

void BM_GeoDB_AddPolygons(benchmark::State& state) {
  const fs::path base = WorkDir() / "polygons";
  for (auto _ : state) {
    state.PauseTiming();
    RemoveFiles(base);
    state.ResumeTiming();
    TGeoDB db;
    db.SetDBName(base.string());
    db.SetLazyWrite(true);
    GeoDBAddShapes(db);
    db.SetLazyWrite(false);
  }
}

void BM_GeoDB_OpenReadAll(benchmark::State& state) {
  const std::string& name = GeoDBTowns();
  int64_t indexBytes = 0;
  for (int n = 0; n < 5; ++n) indexBytes += static_cast<int64_t>(fs::file_size(name + ".zopgi" + std::to_string(n)));
  int64_t added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const int64_t before = ResidentBytes();
    state.ResumeTiming();
    TGeoDB db;
    db.SetReadOnly(true);
    db.SetDBName(name);
    benchmark::DoNotOptimize(db.NumEntries());
    state.PauseTiming();
    added = ResidentBytes() - before;
    state.ResumeTiming();
  }
  state.counters["index_MB"] = static_cast<double>(indexBytes) / 1e6;
  state.counters["resident_MB"] = static_cast<double>(added) / 1e6;
  state.counters["resident/index"] = static_cast<double>(added) / static_cast<double>(indexBytes);
}

// Each key of `keys` looked up once per iteration by `lookup`.
template <typename Key, int32_t (TGeoDB::*Lookup)(Key) const>
void GeoDBLookups(benchmark::State& state, const std::vector<Key>& keys) {
  TGeoDB db;
  db.SetReadOnly(true);
  db.SetDBName(GeoDBTowns());
  for (auto _ : state) {
    int64_t sum = 0;
    for (Key k : keys) sum += (db.*Lookup)(k);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

void BM_GeoDB_SearchForItemID(benchmark::State& state) {
  GeoDBLookups<int32_t, &TGeoDB::SearchForItemID>(state, Keys().ids);
}
void BM_GeoDB_GetClosestLatLowIx(benchmark::State& state) {
  GeoDBLookups<double, &TGeoDB::GetClosestLatLowIx>(state, Keys().lats);
}

void BM_GeoDB_ListInBox(benchmark::State& state) {
  TGeoDB db;
  db.SetReadOnly(true);
  db.SetDBName(GeoDBTowns());
  std::vector<int32_t> entries;
  const auto start = std::chrono::steady_clock::now();
  db.ListInBox(0, 0, 1, 1, entries);  // the first query files the boxes
  state.counters["first_query_ms"] = Seconds(start) * 1e3;
  for (auto _ : state) {
    int64_t hits = 0;
    for (const auto& [s, w] : Keys().boxes) hits += db.ListInBox(s, w, s + 1, w + 1, entries);
    geoDBBoxHits = hits;
  }
  state.counters["hits"] = static_cast<double>(geoDBBoxHits);
  state.SetItemsProcessed(state.iterations() * kBoxes);
}

// ---------------------------------------------------------------- SQLite
#ifdef ZOP_HAVE_SQLITE

class Sqlite {
 public:
  explicit Sqlite(const std::string& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("sqlite3_open " + file);
    Exec("PRAGMA cache_size = -262144; PRAGMA synchronous = OFF; PRAGMA journal_mode = OFF");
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

void SqliteInsertItem(const SqliteInsert& ins, int64_t id, const char* name, int kind, int klass, float altitude,
                      float latLow, float latHigh, float longLow, float longHigh, bool closed, const void* shape,
                      int shapeBytes) {
  sqlite3_stmt* s = ins.item;
  sqlite3_bind_int64(s, 1, id);
  sqlite3_bind_text(s, 2, name, -1, SQLITE_STATIC);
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

void SqliteAddTowns(const SqliteInsert& ins) {
  for (int32_t i = 0; i < TownCount(); ++i) {
    const Town t = TownAt(i);
    SqliteInsertItem(ins, i + 1, t.name, 1, 1, t.altitude, t.lat, t.lat, t.lon, t.lon, false, nullptr, 0);
  }
}

void SqliteAddShapes(const SqliteInsert& ins) {
  int64_t id = 1;
  for (const Shape& s : Shapes())
    SqliteInsertItem(ins, id++, s.name.c_str(), 0, 2, 0.0f, s.latLow, s.latHigh, s.longLow, s.longHigh, true,
                     s.points.data(), static_cast<int>(s.points.size() * sizeof(TSCoords)));
}

const std::string& SqliteTownsFile() {
  static const std::string file = (WorkDir() / "towns").string() + ".sqlite";
  return file;
}
bool sqliteTownsMade = false;

void MakeSqliteTowns() {
  fs::remove(SqliteTownsFile());
  Sqlite db(SqliteTownsFile());
  db.Exec(kSchema);
  db.Exec("BEGIN");
  SqliteAddTowns(PrepareInsert(db));
  db.Exec("COMMIT");
  sqliteTownsMade = false;  // until the lookup index is built
}

// The towns with the B-tree index on the southern bound as well.
const std::string& SqliteTowns() {
  if (!sqliteTownsMade) {
    if (!fs::exists(SqliteTownsFile())) MakeSqliteTowns();
    Sqlite db(SqliteTownsFile());
    db.Exec("CREATE INDEX IF NOT EXISTS items_latlow ON items(latlow)");
    sqliteTownsMade = true;
  }
  return SqliteTownsFile();
}

void BM_SQLite_AddTowns(benchmark::State& state) {
  for (auto _ : state) MakeSqliteTowns();
  state.SetItemsProcessed(state.iterations() * TownCount());
}

void BM_SQLite_AddPolygons(benchmark::State& state) {
  const fs::path base = WorkDir() / "polygons";
  for (auto _ : state) {
    state.PauseTiming();
    RemoveFiles(base);
    state.ResumeTiming();
    Sqlite db(base.string() + ".sqlite");
    db.Exec(kSchema);
    db.Exec("BEGIN");
    SqliteAddShapes(PrepareInsert(db));
    db.Exec("COMMIT");
  }
}

constexpr const char* kById = "SELECT kind FROM items WHERE id = ?1";
constexpr const char* kByLatLow = "SELECT id FROM items WHERE latlow >= ?1 ORDER BY latlow LIMIT 1";
constexpr const char* kInBox =
    "SELECT count(*) FROM items_box WHERE latlow <= ?3 AND lathigh >= ?1 AND longlow <= ?4 AND longhigh >= ?2";

// Opening and reading every record into memory, as TGeoDB's opening does
// (its indexes are not read: SQLite keeps them on disk).
void BM_SQLite_OpenReadAll(benchmark::State& state) {
  const std::string& file = SqliteTowns();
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
  records = {};
}

template <typename Key, void (*Bind)(sqlite3_stmt*, Key)>
void SqliteLookups(benchmark::State& state, const char* sql, const std::vector<Key>& keys) {
  Sqlite db(SqliteTowns());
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
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

void BindId(sqlite3_stmt* s, int32_t id) { sqlite3_bind_int(s, 1, id); }
void BindLat(sqlite3_stmt* s, double lat) { sqlite3_bind_double(s, 1, lat); }

void BM_SQLite_SearchForItemID(benchmark::State& state) {
  SqliteLookups<int32_t, BindId>(state, kById, Keys().ids);
}
void BM_SQLite_GetClosestLatLowIx(benchmark::State& state) {
  SqliteLookups<double, BindLat>(state, kByLatLow, Keys().lats);
}

void BM_SQLite_ListInBox(benchmark::State& state) {
  Sqlite db(SqliteTowns());
  sqlite3_stmt* s = db.Prepare(kInBox);
  for (auto _ : state) {
    int64_t hits = 0;
    for (const auto& [south, west] : Keys().boxes) {
      sqlite3_bind_double(s, 1, south);
      sqlite3_bind_double(s, 2, west);
      sqlite3_bind_double(s, 3, south + 1);
      sqlite3_bind_double(s, 4, west + 1);
      if (sqlite3_step(s) == SQLITE_ROW) hits += sqlite3_column_int64(s, 0);
      sqlite3_reset(s);
    }
    sqliteBoxHits = hits;
  }
  state.counters["hits"] = static_cast<double>(sqliteBoxHits);
  state.SetItemsProcessed(state.iterations() * kBoxes);
}

#endif  // ZOP_HAVE_SQLITE

// Registration: each operation once per store, in pairs, so the ratio table
// can match them by the part of the name after the store. The large
// operations run once or a few times: at ten million towns one run of a
// bulk add takes minutes.
void Register() {
  using benchmark::RegisterBenchmark;
  using benchmark::kMillisecond;
  RegisterBenchmark("GeoDB/AddTowns", BM_GeoDB_AddTowns)->Unit(kMillisecond)->Iterations(1);
  RegisterBenchmark("GeoDB/AddPolygons", BM_GeoDB_AddPolygons)->Unit(kMillisecond)->Iterations(2);
  RegisterBenchmark("GeoDB/OpenReadAll", BM_GeoDB_OpenReadAll)->Unit(kMillisecond)->Iterations(3);
  RegisterBenchmark("GeoDB/SearchForItemID", BM_GeoDB_SearchForItemID)->Unit(kMillisecond)->MinTime(0.5);
  RegisterBenchmark("GeoDB/GetClosestLatLowIx", BM_GeoDB_GetClosestLatLowIx)->Unit(kMillisecond)->MinTime(0.5);
  RegisterBenchmark("GeoDB/ListInBox", BM_GeoDB_ListInBox)->Unit(kMillisecond)->MinTime(0.5);
#ifdef ZOP_HAVE_SQLITE
  RegisterBenchmark("SQLite/AddTowns", BM_SQLite_AddTowns)->Unit(kMillisecond)->Iterations(1);
  RegisterBenchmark("SQLite/AddPolygons", BM_SQLite_AddPolygons)->Unit(kMillisecond)->Iterations(2);
  RegisterBenchmark("SQLite/OpenReadAll", BM_SQLite_OpenReadAll)->Unit(kMillisecond)->Iterations(3);
  RegisterBenchmark("SQLite/SearchForItemID", BM_SQLite_SearchForItemID)->Unit(kMillisecond)->MinTime(0.5);
  RegisterBenchmark("SQLite/GetClosestLatLowIx", BM_SQLite_GetClosestLatLowIx)->Unit(kMillisecond)->MinTime(0.5);
  RegisterBenchmark("SQLite/ListInBox", BM_SQLite_ListInBox)->Unit(kMillisecond)->MinTime(0.5);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("%d towns (ZOP_BENCH_GEODB_TOWNS)\n", TownCount());
  zop_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nSQLite time / TGeoDB time, this run, CPU (above 1: TGeoDB is faster)\n");
  for (const auto& [name, geo] : reporter.times) {
    if (name.rfind("GeoDB/", 0) != 0) continue;
    const std::string op = name.substr(6);
    const auto peer = reporter.times.find("SQLite/" + op);
    if (peer == reporter.times.end() || geo <= 0) continue;
    std::printf("  %-20s %10.3g\n", op.c_str(), peer->second / geo);
  }
  if (geoDBBoxHits >= 0 && sqliteBoxHits >= 0)
    std::printf("box hits: TGeoDB %lld, SQLite %lld%s\n", static_cast<long long>(geoDBBoxHits),
                static_cast<long long>(sqliteBoxHits), geoDBBoxHits == sqliteBoxHits ? "" : "  DIFFERENT");
  benchmark::Shutdown();
  return 0;
}
