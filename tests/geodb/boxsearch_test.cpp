// ListInBox against the plain test of every record's box.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "db_fixture.h"

using namespace Zop_geodb;
using namespace geodb_test;

namespace {

class BoxSearch : public DbTest {};

std::vector<int32_t> Expected(const TGeoDB& db, double s, double w, double n, double e) {
  std::vector<int32_t> entries;
  for (int32_t i = 1; i <= db.NumEntries(); ++i) {
    const TgdbData r = db.GetSumdata(i);
    if (r.LatLow <= n && r.LatHigh >= s && r.LongLow <= e && r.LongHigh >= w) entries.push_back(i);
  }
  return entries;
}

void ExpectQueries(const TGeoDB& db, std::mt19937& rng, int count) {
  std::uniform_real_distribution<double> lat(-95, 95), lon(-185, 185), size(0, 30);
  std::vector<int32_t> got;
  for (int q = 0; q < count; ++q) {
    const double s = lat(rng), w = lon(rng);
    const double n = s + (q % 4 == 0 ? 0 : size(rng)), e = w + (q % 5 == 0 ? 0 : size(rng));
    const int32_t found = db.ListInBox(s, w, n, e, got);
    EXPECT_EQ(found, static_cast<int32_t>(got.size()));
    ASSERT_EQ(got, Expected(db, s, w, n, e)) << s << " " << w << " " << n << " " << e;
  }
}

TEST_F(BoxSearch, FindsWhatTheTestOfEveryBoxFinds) {
  TGeoDB db;
  Open(db);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> lat(-60, 70), lon(-180, 180), step(-0.5f, 0.5f);
  db.SetLazyWrite(true);
  for (int i = 0; i < 3000; ++i) AddTownAt(db, "t", lat(rng), lon(rng));
  // Clusters: many towns on one point and along one parallel.
  for (int i = 0; i < 300; ++i) AddTownAt(db, "c", 10, 10);
  for (int i = 0; i < 300; ++i) AddTownAt(db, "p", 45, lon(rng));
  // Polygons small and large, a border around the world, an empty polygon
  // (whose box is inverted: south 90, north -90).
  for (int i = 0; i < 200; ++i) {
    TgdbPolygon points;
    float la = lat(rng), lo = lon(rng);
    const int n = 2 + i % 20;
    const float scale = i % 10 == 0 ? 40.0f : 1.0f;
    for (int k = 0; k < n; ++k) points.push_back({la += scale * step(rng), lo += scale * step(rng)});
    db.AddRoad("r", points, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  }
  db.AddBorder("world", Points({{-89, -179}, {89, 179}}), true, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  db.AddBorder("empty", {}, true, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  db.SetLazyWrite(false);
  ExpectQueries(db, rng, 300);

  std::vector<int32_t> got;
  // The empty polygon meets only a box that reaches both poles and both
  // sides of the 180th meridian.
  EXPECT_EQ(db.ListInBox(-90, -180, 90, 180, got), db.NumEntries());
  EXPECT_EQ(db.ListInBox(-89.9, -180, 90, 180, got), db.NumEntries() - 1);
  db.ListInBox(10, 10, 10, 10, got);
  EXPECT_EQ(got, Expected(db, 10, 10, 10, 10));
  EXPECT_GE(got.size(), 301u);
  EXPECT_EQ(db.ListInBox(11, 10, 10, 12, got), 0);  // south above north
  EXPECT_EQ(db.ListInBox(NAN, 0, 10, 10, got), 0);
  EXPECT_TRUE(got.empty());

  // Changes drop the grid: deleted, replaced, updated and new items.
  db.DeleteData(1);
  db.DeleteData(db.NumEntries());
  db.ReplaceTown(5, "moved", 0, 0, TSCoords{-50, 100}, 0, 0, 0);
  TgdbData rec = db.GetSumdata(6);
  rec.LatLow = rec.LatHigh = 66, rec.LongLow = rec.LongHigh = -66;
  db.UpdateBasicData(6, rec);
  AddTownAt(db, "new", 1, 1);
  ExpectQueries(db, rng, 100);
  db.ListInBox(-50, 100, -50, 100, got);
  EXPECT_EQ(got, Expected(db, -50, 100, -50, 100));
  EXPECT_NE(std::find(got.begin(), got.end(), 5), got.end());
}

TEST_F(BoxSearch, EmptyAndSingleItemDatabases) {
  TGeoDB db;
  std::vector<int32_t> got{7};
  EXPECT_EQ(db.ListInBox(-90, -180, 90, 180, got), 0);  // closed
  EXPECT_TRUE(got.empty());
  Open(db);
  EXPECT_EQ(db.ListInBox(-90, -180, 90, 180, got), 0);
  AddTownAt(db, "one", 5, 5);
  EXPECT_EQ(db.ListInBox(5, 5, 5, 5, got), 1);
  EXPECT_EQ(db.ListInBox(5.5, 5, 6, 6, got), 0);
}

}  // namespace
