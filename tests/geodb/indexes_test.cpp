// The sorted indexes: insertion rule, bisection, deferred ordering.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "db_fixture.h"
#include "geodb/indexes.h"

using namespace Zop_geodb;
using namespace geodb_test;

namespace {

TEST(SortedInsertion, EqualKeyGoesBeforeTheEqualEntryMet) {
  TIxLLRecArray ix = {{1.0f, 10}, {2.0f, 11}, {3.0f, 12}};
  ix.push_back({});  // the free slot
  SortIxInto(ix, {2.0f, 99});
  ASSERT_EQ(ix.size(), 4u);
  EXPECT_EQ(ix[1].index, 99);
  EXPECT_EQ(ix[2].index, 11);
  EXPECT_EQ(ix[3].index, 12);
}

TEST(SortedInsertion, NewEntryMayBeTheFreeSlotItself) {
  TIxItemIDRecArray ix = {{5, 0}, {9, 1}};
  ix.push_back({1, 2});
  SortIxItemIDInto(ix, ix.back());
  EXPECT_EQ(ix[0].ItemID, 1);
  EXPECT_EQ(ix[1].ItemID, 5);
  EXPECT_EQ(ix[2].ItemID, 9);
  EXPECT_EQ(ix[0].index, 2);
}

TEST(SortedInsertion, BisectionCases) {
  const TIxItemIDRec ids[] = {{1, 0}, {3, 1}, {5, 2}};
  const struct {
    int32_t key, pos;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {9, 3}, {INT32_MIN, 0}, {INT32_MAX, 3}};
  for (const auto& c : cases) EXPECT_EQ(BisectIndex(ids, 3, c.key), c.pos) << c.key;
  EXPECT_EQ(BisectIndex(ids, 0, 7), 0);
  // Single keys compared after widening: 0.1f is not 0.1.
  const TIxLLRec ll[] = {{0.1f, 0}};
  EXPECT_EQ(BisectIndex(ll, 1, 0.1), static_cast<double>(0.1f) < 0.1 ? 1 : 0);
  EXPECT_EQ(BisectIndex(ll, 1, static_cast<double>(0.1f)), 0);
}

// Deferred insertion gives the same keys in the same order as insertion
// one by one, and names every record once.
TEST(DeferredOrdering, MatchesImmediateInsertionUpToTies) {
  std::mt19937 rng(7);
  std::vector<TgdbData> records(3000);
  for (size_t i = 0; i < records.size(); ++i) {
    records[i].ItemId = static_cast<int32_t>(i + 1);
    records[i].LatLow = static_cast<float>(rng() % 50) / 4;  // many ties
    records[i].LatHigh = records[i].LatLow + 1;
    records[i].LongLow = static_cast<float>(rng() % 1000) - 500;
    records[i].LongHigh = records[i].LongLow;
  }
  TGdbIndexSet immediate, deferred;
  for (size_t i = 0; i < records.size(); ++i) {
    immediate.Insert(static_cast<int32_t>(i), records[i], false);
    deferred.Insert(static_cast<int32_t>(i), records[i], true);
    if (i == 1000) (void)deferred.Coords(1);  // a read in between settles part of the batch
  }
  for (int n = 1; n <= 4; ++n) {
    const auto& a = immediate.Coords(n);
    const auto& b = deferred.Coords(n);
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k) ASSERT_EQ(a[k].LLValue, b[k].LLValue) << n << " " << k;
    std::string why;
    EXPECT_TRUE(deferred.Verify(n, records, why)) << why;
    EXPECT_TRUE(immediate.Verify(n, records, why)) << why;
  }
  std::string why;
  EXPECT_TRUE(deferred.Verify(0, records, why)) << why;
}

TEST(DeferredOrdering, RemovalAndRenumberingWhileEntriesWait) {
  std::vector<TgdbData> records(4);
  const float lats[] = {3, 1, 4, 2};
  for (int i = 0; i < 4; ++i) {
    records[i].ItemId = i + 1;
    records[i].LatLow = lats[i];
  }
  TGdbIndexSet ix;
  for (int i = 0; i < 4; ++i) ix.Insert(i, records[i], true);
  // Delete record 1 the way a deletion does: the last record moves there.
  ix.Remove(1);
  ix.Renumber(3, 1);
  records[1] = records[3];
  records.pop_back();
  std::string why;
  for (int n = 0; n < 5; ++n) EXPECT_TRUE(ix.Verify(n, records, why)) << n << ": " << why;
  EXPECT_EQ(ix.Coords(1)[0].LLValue, 2.0f);
}

TEST(Verification, FindsEachKindOfDisagreement) {
  std::vector<TgdbData> records(2);
  records[0].ItemId = 1;
  records[1].ItemId = 2;
  TGdbIndexSet ix;
  const TIxItemIDRec cases[][2] = {
      {{1, 0}, {2, 5}},  // names a record that does not exist
      {{1, 0}, {2, 0}},  // names record 0 twice
      {{1, 0}, {3, 1}},  // key differs from the record
      {{2, 1}, {1, 0}},  // out of order
  };
  const char* expected[] = {"does not exist", "named twice", "differs", "out of order"};
  for (int c = 0; c < 4; ++c) {
    ix.LoadFile(0, cases[c], sizeof cases[c]);
    std::string why;
    EXPECT_FALSE(ix.Verify(0, records, why));
    EXPECT_NE(why.find(expected[c]), std::string::npos) << why;
  }
  const TIxItemIDRec good[] = {{1, 0}, {2, 1}};
  ix.LoadFile(0, good, sizeof good - 3);  // a trailing partial entry is ignored
  std::string why;
  EXPECT_FALSE(ix.Verify(0, records, why));
  EXPECT_NE(why.find("1 entries for 2 records"), std::string::npos) << why;
}

class IndexFiles : public DbTest {};

TEST_F(IndexFiles, LazyBatchSavesTheSameFilesAsOneByOne) {
  std::mt19937 rng(11);
  std::vector<TSCoords> towns(400);
  for (auto& t : towns) t = {static_cast<float>(rng() % 1800) / 10 - 90, static_cast<float>(rng() % 3600) / 10 - 180};
  {
    TGeoDB eager;
    eager.SetDBName(Path("eager"));
    for (const auto& t : towns) eager.AddTown("t", 0, 0, t, 0, 0, 0);
    TGeoDB lazy;
    lazy.SetDBName(Path("lazy"));
    lazy.SetLazyWrite(true);
    for (const auto& t : towns) lazy.AddTown("t", 0, 0, t, 0, 0, 0);
  }
  for (const char* ext : {".zopgds", ".zopgi0"})
    EXPECT_EQ(ReadBytes(Path("eager") + ext), ReadBytes(Path("lazy") + ext)) << ext;
  // Coordinate indexes: same keys in the same order (ties may differ).
  for (const char* ext : {".zopgi1", ".zopgi2", ".zopgi3", ".zopgi4"}) {
    const auto a = ReadBytes(Path("eager") + ext);
    const auto b = ReadBytes(Path("lazy") + ext);
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); k += 8) EXPECT_EQ(ValueAt<float>(a, k), ValueAt<float>(b, k)) << ext << k;
  }
}

TEST_F(IndexFiles, UnderLazyWriteEqualKeysStandInTheOrderTheyWereAdded) {
  TGeoDB db;
  db.SetDBName(Path("ties"));
  AddTownAt(db, "before", 5, 5);  // inserted at once
  db.SetLazyWrite(true);
  for (int i = 0; i < 6; ++i) AddTownAt(db, "batch", i % 2 ? 5.0f : 1.0f, 5);
  db.ReplaceTown(1, "replaced", 0, 0, TSCoords{5, 5}, 0, 0, 0);  // added anew
  db.SetLazyWrite(false);
  // Latitude 5: entries 3, 5, 7 of the batch, then the replaced entry 1.
  const int32_t first5 = db.GetClosestLatLowIx(4.5);
  std::vector<int32_t> order;
  for (int32_t k = first5; k <= db.NumEntries(); ++k) order.push_back(db.GetIxLatLow(k).index);
  EXPECT_EQ(order, (std::vector<int32_t>{3, 5, 7, 1}));
  // Ties across all four coordinate indexes (longitude 5 for all seven).
  std::vector<int32_t> byLong;
  for (int32_t k = 1; k <= db.NumEntries(); ++k) byLong.push_back(db.GetIxLongLow(k).index);
  EXPECT_EQ(byLong, (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 1}));
}

}  // namespace
