// Writes databases through every kind of change for the independent reader
// (check_geodb.py) to examine.
//
// With ZOP_GEODB_SAMPLE_DIR set (as CTest does before running the reader)
// the databases are left in that directory; otherwise they go to a scratch
// directory that is removed again. Either way the test checks what it can
// see through the library itself.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "geodb/geodb.h"

namespace {

namespace fs = std::filesystem;
using namespace Zop_geodb;

class SampleDir {
 public:
  SampleDir() {
    const char* env = std::getenv("ZOP_GEODB_SAMPLE_DIR");
    keep_ = env && *env;
    path_ = keep_ ? fs::path(env) : fs::temp_directory_path() / ("zop_geodb_samples_" + std::to_string(getpid()));
    fs::create_directories(path_);
  }
  ~SampleDir() {
    std::error_code ec;
    if (!keep_) fs::remove_all(path_, ec);
  }
  // A fresh database base name in the directory (old files removed).
  std::string Fresh(const std::string& name) const {
    for (const char* ext : {".zopgds", ".zopgdd", ".zopgi0", ".zopgi1", ".zopgi2", ".zopgi3", ".zopgi4"})
      fs::remove(path_ / (name + ext));
    return (path_ / name).string();
  }
  fs::path Path() const { return path_; }

 private:
  fs::path path_;
  bool keep_ = false;
};

TgdbPolygon Zigzag(float lat, float lon, int n) {
  TgdbPolygon p;
  for (int i = 0; i < n; ++i)
    p.push_back(TSCoords{lat + 0.01f * static_cast<float>(i % 3), lon + 0.02f * static_cast<float>(i)});
  return p;
}

// Each item is found by its ItemId at its own entry.
void ExpectEveryItemFound(const TGeoDB& db) {
  for (int32_t e = 1; e <= db.NumEntries(); ++e)
    EXPECT_EQ(db.SearchForItemID(db.GetSumdata(e).ItemId), e) << "ItemId " << db.GetSumdata(e).ItemId;
}

int64_t DataFileSize(const std::string& base) { return static_cast<int64_t>(fs::file_size(base + ".zopgdd")); }

// Every item kind, replacements, deletions (also of the last entry), a BLOB
// from memory and one from a file, a polygon without points, system data.
void WriteMixed(const std::string& base, const fs::path& dir) {
  TGeoDB db;
  db.SetDBName(base + ".anything");
  ASSERT_EQ(db.DBName(), base);
  db.SetDescription("Sample: every kind of item");
  db.SetRevision(7);
  // Distinct coordinates, so the first two keys of every index differ.
  db.AddTown("Bern", 45000.5, 1, TSCoords{46.948f, 7.4474f}, 540, 1, 11);
  db.AddTown("Zürich", 45000.5, 0, TSCoords{47.3769f, 8.5417f}, 408, 1, 12);
  db.AddBorder("Border of a canton with a long name that is cut at fifty-nine characters", Zigzag(46.5f, 6.9f, 12),
               true, 45001, 0, 0, 0, 0, 0, 0, 3, 13);
  db.AddCity("City", Zigzag(47.1f, 8.1f, 5), false, 45001, 0, 0, 0, 0, 0, 0, 4, 14);
  db.AddLake("Lake", Zigzag(46.7f, 7.6f, 30), 45001, 0, 0, 0, 0, 0, 560, 5, 15);
  db.AddRiver("River", Zigzag(47.4f, 7.2f, 40), 45001, 0, 0, 0, 0, 0, 0, 6, 16);
  db.AddRoad("Road", Zigzag(46.2f, 6.1f, 7), 45001, 0, 0, 0, 0, 0, 0, 7, 17);
  db.AddRoute("Route without points", TgdbPolygon{}, 45001, 0, 0, 0, 0, 0, 0, 8, 18);
  std::vector<uint8_t> payload(40000);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 7);
  TMetaInfo meta;
  meta.Caption = "from memory";
  db.AddBLOB("memory.bin", 45002, 0, 46, 47, 7, 8, 0, 9, 19, meta, payload.data(), static_cast<int32_t>(payload.size()));
  const fs::path file = dir / "sample-blob.txt";
  std::ofstream(file) << "a BLOB taken from a file\n";
  db.AddBLOB(file.string(), 0, 0, 45.5f, 45.6f, 6.5f, 6.6f, 0, 9, 20, meta);
  db.AddTown("To be deleted", 45003, 0, TSCoords{10, 10}, 0, 2, 21);
  db.AddTown("Moves into a freed place", 45003, 0, TSCoords{11, 11}, 0, 2, 22);
  db.AddTown("Last, deleted", 45003, 0, TSCoords{12, 12}, 0, 2, 23);

  ASSERT_EQ(db.NumEntries(), 13);
  db.ReplaceLake(db.SearchForItemID(5), "Lake, replaced", Zigzag(46.6f, 7.5f, 33), 45004, 0, 0, 0, 0, 0, 561, 5, 15);
  db.ReplaceTown(db.SearchForItemID(1), "Bern, replaced", 45004, 0, TSCoords{46.95f, 7.45f}, 541, 1, 11);
  db.ReplaceBLOB(db.SearchForItemID(9), "memory.bin", 45004, 0, 46, 47, 7, 8, 0, 9, 19, meta, payload.data(), 1000);
  db.DeleteData(db.NumEntries());         // the last entry itself
  db.DeleteData(db.SearchForItemID(11));  // the last entry moves into its place
  ASSERT_EQ(db.NumEntries(), 11);
  EXPECT_EQ(db.SearchForItemID(12), 11);
  // Changes after the deletions address the moved entries.
  db.ReplaceTown(db.SearchForItemID(1), "Bern", 45005, 0, TSCoords{46.948f, 7.4474f}, 540, 1, 11);
  db.ReplaceRoad(db.SearchForItemID(7), "Road, replaced", Zigzag(46.3f, 6.2f, 9), 45005, 0, 0, 0, 0, 0, 0, 7, 17);
  ExpectEveryItemFound(db);
  EXPECT_EQ(db.SearchForItemID(11), 0);
  EXPECT_EQ(db.SearchForItemID(13), 0);
  EXPECT_EQ(db.SystemData().HighestID, 13);
}

// A bulk load under LazyWrite with many equal keys, then deletions and
// replacements in the same batch.
void WriteLazy(const std::string& base) {
  TGeoDB db;
  db.SetDBName(base);
  db.SetLazyWrite(true);
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; ++i) {
    // Coordinates on a coarse grid: many ties in every coordinate index.
    const auto lat = static_cast<float>(static_cast<int>(rng() % 40) - 20) * 0.5f;
    const auto lon = static_cast<float>(static_cast<int>(rng() % 60) - 30) * 0.5f;
    if (i % 10 == 0)
      db.AddRiver("River " + std::to_string(i), Zigzag(lat, lon, 1 + i % 9), 45000, 0, 0, 0, 0, 0, 0, 1, i);
    else
      db.AddTown("Town " + std::to_string(i), 45000, 0, TSCoords{lat, lon}, 0, 2, i);
  }
  for (int i = 0; i < 300; ++i) db.DeleteData(1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(db.NumEntries())));
  for (int i = 0; i < 100; ++i) {
    const int32_t e = 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(db.NumEntries()));
    if (db.GetSumdata(e).ItemKind == gitTown) db.ReplaceTown(e, "Moved", 45000, 0, TSCoords{0, 0}, 0, 2, -e);
  }
  db.SetLazyWrite(false);
  EXPECT_EQ(db.NumEntries(), 2700);
  ExpectEveryItemFound(db);
}

TEST(GeoDBFiles, WriteSamples) {
  const SampleDir dir;
  {
    TGeoDB db;
    db.SetDBName(dir.Fresh("empty"));
    EXPECT_EQ(DataFileSize(db.DBName()), 260);
  }
  const std::string mixed = dir.Fresh("mixed");
  WriteMixed(mixed, dir.Path());
  WriteLazy(dir.Fresh("lazy"));

  // The mixed database again, compacted: nothing unreferenced remains.
  const std::string compacted = dir.Fresh("compacted");
  for (const char* ext : {".zopgds", ".zopgdd", ".zopgi0", ".zopgi1", ".zopgi2", ".zopgi3", ".zopgi4"})
    fs::copy_file(mixed + ext, compacted + ext);
  TGeoDB db;
  db.SetDBName(compacted);
  ASSERT_TRUE(db.OpenRepairs().empty());
  db.GarbageCollection();
  int64_t referenced = 260;
  for (int32_t e = 1; e <= db.NumEntries(); ++e) {
    const TgdbData r = db.GetSumdata(e);
    if (r.ItemKind == gitBLOB) referenced += 1024 + r.Size;
    else if (IsPolygonKind(r.ItemKind)) referenced += 8 * r.NumPoints;
  }
  EXPECT_EQ(DataFileSize(compacted), referenced);
  db.RecalcIndexes();
  EXPECT_FALSE(fs::exists(compacted + ".zopgdd.new"));
  EXPECT_FALSE(fs::exists(compacted + ".zopgds.new"));
}

}  // namespace
