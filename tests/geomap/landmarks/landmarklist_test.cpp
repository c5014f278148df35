// The landmark list: adding from the template, the veto, growth in steps
// of 1000, the nearest landmark, and removal of one landmark and of sets.
#include "geomap/landmarks/landmarklist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/failing_new.h"

using namespace Zop_geomap;
using Zop_zopbase::TRectDouble;

namespace {

// A list with the storage a map control gives it, recording every question
// asked of the veto.
struct Recorded {
  TLandMarkAction Action;
  int32_t Tag;
  int32_t CountAtTheTime;
};

class ListTest : public ::testing::Test {
 protected:
  TLandMarkList list;
  std::vector<Recorded> asked;
  std::set<int32_t> vetoedTags;  // landmarks (by Tag) whose change is vetoed

  void SetUp() override {
    list.ResizeStorage(0);
    list.OnAction = [this](TLandMarkAction action, const TLandMark& lm) {
      asked.push_back({action, lm.Tag, list.NumLandMarks()});
      return !vetoedTags.count(lm.Tag);
    };
  }

  // Landmarks tagged 1, 2, ... at the given positions (lat, long) and classes.
  void Fill(const std::vector<std::pair<double, double>>& positions, const std::vector<uint8_t>& classes = {}) {
    for (size_t i = 0; i < positions.size(); ++i) {
      TLandMark lm;
      lm.Latitude = positions[i].first;
      lm.Longitude = positions[i].second;
      lm.Tag = static_cast<int32_t>(list.NumLandMarks() + 1);
      lm.ClassFlag = i < classes.size() ? classes[i] : 0;
      ASSERT_TRUE(list.AddLandMark(lm));
    }
    asked.clear();
  }
  // The tags in list order.
  std::vector<int32_t> Tags() const {
    std::vector<int32_t> tags;
    for (int32_t i = 1; i <= list.NumLandMarks(); ++i) tags.push_back(list.GetLandMarkData(i).Tag);
    return tags;
  }
};

// ------------------------------------------------------------ adding

TEST_F(ListTest, EachAddingFormTakesItsFieldsAndTheRestFromTheTemplate) {
  TLandMark def = InitialDefaultLandMark();
  def.ClassFlag = 4;
  def.Tag = 40;
  def.Identifier = "template";
  def.Time = 1000.5;
  def.Caption.Text = "default caption";
  list.SetLandMarkDefault(def);

  list.AddLandMark(1, 2, 3);
  list.AddLandMark(1, 2, 3, "id-16-characters", 45000.25);
  list.AddLandMark(1, 2, 3, std::string(100, 'c'), 12, 0x00FF00);
  list.AddLandMark(1, 2, 3, "both", 45001.0, "caption", 9, 0x0000FF);
  list.AddLandMark(1, 2, 3, lmArrowTo, 200, "long", 45002.0, 77, 0x111111, 0x222222, 5, true, 90, 30);
  ASSERT_EQ(list.NumLandMarks(), 5);

  // What each form sets; every other field must equal the template's.
  std::vector<TLandMark> expected(5, def);
  for (TLandMark& e : expected) e.Latitude = 1, e.Longitude = 2, e.Altitude = 3;
  expected[1].Identifier = "id-16-character";  // cut to 15
  expected[1].Time = 45000.25;
  expected[2].Caption.Text = std::string(80, 'c');
  expected[2].Caption.Size = 12;
  expected[2].Caption.FGColor = 0x00FF00;
  expected[3].Identifier = "both";
  expected[3].Time = 45001.0;
  expected[3].Caption.Text = "caption";
  expected[3].Caption.Size = 9;
  expected[3].Caption.FGColor = 0x0000FF;
  expected[4].SymbolProps = TSymbolProperties{lmArrowTo, 5, 0x111111, 0x222222, true, 90, 30};
  expected[4].ClassFlag = 200;
  expected[4].Identifier = "long";
  expected[4].Time = 45002.0;
  expected[4].Tag = 77;
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(list.GetLandMarkData(i + 1), expected[static_cast<size_t>(i)]) << i;
}

TEST_F(ListTest, AVetoedAdditionChangesNothing) {
  Fill({{1, 1}});
  vetoedTags = {9};
  TLandMark lm;
  lm.Tag = 9;
  EXPECT_FALSE(list.AddLandMark(lm));
  EXPECT_EQ(list.NumLandMarks(), 1);
  // The veto saw the record before it was in the list.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Action, lmaAdd);
  EXPECT_EQ(asked[0].CountAtTheTime, 1);
  lm.Tag = 10;
  EXPECT_TRUE(list.AddLandMark(lm));
  EXPECT_EQ(list.GetLandMarkData(2).Tag, 10);
}

TEST_F(ListTest, StorageGrowsInStepsOfAThousandAtThe1001stLandmark) {
  std::vector<std::pair<int32_t, int32_t>> growths;  // (count reached, new capacity)
  int32_t capacity = list.Capacity();
  EXPECT_EQ(capacity, 1000);
  for (int32_t i = 1; i <= 3001; ++i) {
    list.AddLandMark(0, 0, 0);
    if (list.Capacity() != capacity) growths.push_back({i, capacity = list.Capacity()});
  }
  const std::vector<std::pair<int32_t, int32_t>> expected = {{1001, 2000}, {2001, 3000}, {3001, 4000}};
  EXPECT_EQ(growths, expected);
}

TEST_F(ListTest, ALandmarkThatFindsNoMemoryIsNotStored) {
  for (int32_t i = 0; i < 1000; ++i) list.AddLandMark(i, 0, 0);
  TLandMark lm;
  lm.Tag = 1001;
  {
    // The step to 2000 slots is one allocation far larger than this.
    zop_test::FailLargeAllocations fail(100 * 1000);
    EXPECT_THROW(list.AddLandMark(lm), std::bad_alloc);
  }
  EXPECT_EQ(list.NumLandMarks(), 1000);
  EXPECT_EQ(list.Capacity(), 1000);
  EXPECT_EQ(list.GetLandMarkData(1000).Latitude, 999.0);
  EXPECT_TRUE(list.AddLandMark(lm));  // with memory again
  EXPECT_EQ(list.GetLandMarkData(1001).Tag, 1001);
  EXPECT_EQ(list.Capacity(), 2000);
}

TEST_F(ListTest, ABulkAppendThatFindsNoMemoryStoresNoneOfItsLandmarks) {
  Fill({{1, 1}, {2, 2}});
  std::vector<TLandMark> read(1500);
  for (size_t i = 0; i < read.size(); ++i) read[i].Tag = static_cast<int32_t>(i + 3);
  const uint64_t revision = list.Revision();
  {
    zop_test::FailLargeAllocations fail(100 * 1000);
    EXPECT_THROW(list.AppendLandMarks(read), std::bad_alloc);
  }
  EXPECT_EQ(Tags(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(list.Capacity(), 1000);
  EXPECT_EQ(list.Revision(), revision);
  list.AppendLandMarks(read);  // with memory again
  EXPECT_EQ(list.NumLandMarks(), 1502);
  EXPECT_EQ(list.GetLandMarkData(1502).Tag, 1502);
  EXPECT_TRUE(asked.empty());
}

TEST_F(ListTest, AnEntryOfTheListCanBeAddedAgainAcrossAGrowth) {
  for (int32_t i = 0; i < 1000; ++i) list.AddLandMark(i, 0, 0);
  EXPECT_TRUE(list.AddLandMark(list.Entries()[999]));  // its storage moves while it is copied
  EXPECT_EQ(list.GetLandMarkData(1001).Latitude, 999.0);
}

// ------------------------------------------------------------ finding

TEST_F(ListTest, FindTakesTheNearestOfTheClassAndTheLowestIndexOnTies) {
  EXPECT_EQ(list.FindLandMark(0, 0, -1), 0);  // empty
  // 1 and 2 at equal distance 1 from the origin, 3 nearer but class 5.
  Fill({{1, 0}, {0, -1}, {0.5, 0}, {3, 4}}, {0, 0, 5, 0});
  struct Case {
    double lat, lon;
    int32_t classFlag;
    int32_t expected;
  };
  const Case cases[] = {
      {0, 0, 0, 1},       // tie: the lower index
      {0, 0, -1, 3},      // any class
      {0, 0, 300, 3},     // outside -1..255: any class
      {0, 0, -7, 3},      // likewise
      {0, 0, 5, 3},       // class 5 only
      {0, 0, 9, 0},       // no landmark of class 9
      {3, 4.1, 0, 4},
      {1e6, 0, -1, 0},    // everything 1e5 degrees or more away counts as none
      {0, std::nan(""), -1, 0},  // not a position
  };
  for (const Case& c : cases)
    EXPECT_EQ(list.FindLandMark(c.lat, c.lon, c.classFlag), c.expected) << c.lat << " " << c.classFlag;
  EXPECT_TRUE(asked.empty());
}

// ------------------------------------------------------------ removing one

TEST_F(ListTest, RemovingOneMovesTheLastEntryIntoTheHole) {
  Fill({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
  list.SetHighLightLandMark(3);
  EXPECT_EQ(list.RemoveLandMark(2), 2);
  EXPECT_EQ(Tags(), (std::vector<int32_t>{1, 5, 3, 4}));
  EXPECT_EQ(list.HighLightLandMark(), 0);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Action, lmaRemove);
  EXPECT_EQ(asked[0].Tag, 2);

  // Out of range: nothing removed and no question asked, but the highlight goes.
  for (int32_t index : {0, -1, 5, 6}) {
    list.SetHighLightLandMark(1);
    EXPECT_EQ(list.RemoveLandMark(index), 0) << index;
    EXPECT_EQ(list.HighLightLandMark(), 0);
  }
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(list.RemoveLandMark(4), 4);  // the last one: nothing moves
  EXPECT_EQ(Tags(), (std::vector<int32_t>{1, 5, 3}));
}

TEST_F(ListTest, RemovingTheNearestAndTheLast) {
  Fill({{0, 0}, {1, 1}, {2, 2}}, {0, 3, 0});
  EXPECT_EQ(list.RemoveLandMark(0.9, 0.9, 0), 1);  // class 0: (0, 0) is nearer than (2, 2)
  EXPECT_EQ(Tags(), (std::vector<int32_t>{3, 2}));
  EXPECT_EQ(list.RemoveLandMark(0.9, 0.9, 7), 0);  // no landmark of class 7
  list.RemoveLastLandMark();
  EXPECT_EQ(Tags(), (std::vector<int32_t>{3}));
  vetoedTags = {3};
  list.RemoveLastLandMark();
  EXPECT_EQ(list.RemoveLandMark(1), 0);
  EXPECT_EQ(Tags(), (std::vector<int32_t>{3}));
  vetoedTags.clear();
  list.RemoveLastLandMark();
  EXPECT_EQ(list.NumLandMarks(), 0);
}

TEST_F(ListTest, AnEmptyListAsksNothing) {
  EXPECT_EQ(list.RemoveLandMark(1), 0);
  EXPECT_EQ(list.RemoveLandMark(0, 0, -1), 0);
  EXPECT_EQ(list.RemoveLandMark(0, 0, -1, 10), 0);
  EXPECT_EQ(list.RemoveLandMark(TRectDouble{-10, 10, 10, -10}, -1), 0);
  list.RemoveAllLandMarks(0);
  list.RemoveLastLandMark();
  list.RemoveAllLandMarks();
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(list.Capacity(), 1000);
}

// ------------------------------------------------------------ removing sets

TEST_F(ListTest, RemovingTheFirstAndThirdOfFiveGivesTheLastFirst) {
  Fill({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, {7, 0, 7, 0, 0});  // A, B, C, D, E
  list.RemoveAllLandMarks(7);
  EXPECT_EQ(Tags(), (std::vector<int32_t>{5, 2, 4}));  // E, B, D
}

TEST_F(ListTest, SetRemovalFillsHolesFromTheEndAndLeavesTheOthersInPlace) {
  // Checked against what the rule means rather than how it runs: the
  // survivors are exactly the unremoved; a survivor that fits below the new
  // end keeps its place; the holes below the end, lowest first, take the
  // survivors above it, highest first.
  std::mt19937 random(12345);
  for (int round = 0; round < 300; ++round) {
    list.RemoveAllLandMarks();
    const int32_t n = 1 + static_cast<int32_t>(random() % 12);
    std::vector<std::pair<double, double>> positions(static_cast<size_t>(n), {0, 0});
    std::vector<uint8_t> classes;
    for (int32_t i = 0; i < n; ++i) classes.push_back(static_cast<uint8_t>(random() % 2));
    Fill(positions, classes);
    list.RemoveAllLandMarks(1);

    std::vector<int32_t> kept;  // tags 1..n
    for (int32_t t = 1; t <= n; ++t)
      if (classes[static_cast<size_t>(t - 1)] == 0) kept.push_back(t);
    const auto m = static_cast<int32_t>(kept.size());
    std::vector<int32_t> expected(static_cast<size_t>(m));
    std::vector<int32_t> movers;  // survivors above the new end, highest first
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
      if (*it > m) movers.push_back(*it);
    size_t next = 0;
    for (int32_t k = 1; k <= m; ++k)
      expected[static_cast<size_t>(k - 1)] = classes[static_cast<size_t>(k - 1)] == 0 ? k : movers[next++];
    ASSERT_EQ(Tags(), expected) << "round " << round;
  }
}

TEST_F(ListTest, RadiusRemovalKeepsTheBorder) {
  // Distances from (10, 20): 5 exactly (3-4-5), just inside, just outside,
  // 0, and 5 exactly again.
  struct Case {
    double radius;
    int32_t classFlag;
    int32_t removed;
    std::vector<int32_t> left;
  };
  const Case cases[] = {
      {0, -1, 0, {1, 2, 3, 4, 5}},   // a radius of 0 encloses nothing, not even the centre
      {-6, -1, 0, {1, 2, 3, 4, 5}},  // nor does a negative one
      {5, -1, 2, {1, 5, 3}},         // the two at distance 5 stay
      {5.0000001, 0, 3, {5, 3}},     // class 0: the one at (7, 16) is class 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    list.RemoveAllLandMarks();
    Fill({{13, 24}, {10, 24.999}, {10, 25.001}, {10, 20}, {7, 16}}, {0, 0, 0, 0, 2});
    EXPECT_EQ(list.RemoveLandMark(10, 20, c.classFlag, c.radius), c.removed);
    EXPECT_EQ(Tags(), c.left);
  }
}

TEST_F(ListTest, RectangleRemovalKeepsTheBorder) {
  const TRectDouble rect{10, 50, 20, 40};  // west, north, east, south
  // Inside, then on each edge and a corner, then outside.
  Fill({{45, 15}, {50, 15}, {40, 15}, {45, 10}, {45, 20}, {50, 20}, {45, 21}, {51, 15}, {45, 15}},
       {0, 0, 0, 0, 0, 0, 0, 0, 3});
  EXPECT_EQ(list.RemoveLandMark(rect, 0), 1);
  EXPECT_EQ(Tags(), (std::vector<int32_t>{9, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(list.RemoveLandMark(rect, 300), 1);  // any class
  EXPECT_EQ(list.NumLandMarks(), 7);
  // A rectangle given the wrong way round holds nothing.
  EXPECT_EQ(list.RemoveLandMark(TRectDouble{20, 40, 10, 50}, -1), 0);
}

TEST_F(ListTest, AVetoStopsOneLandmark) {
  Fill({{0, 0}, {0, 0.1}, {0, 0.2}, {5, 5}});
  vetoedTags = {2};
  EXPECT_EQ(list.RemoveLandMark(0, 0, -1, 1.0), 2);
  EXPECT_EQ(Tags(), (std::vector<int32_t>{4, 2}));
  // Asked in list order, once for each candidate, before anything moved.
  ASSERT_EQ(asked.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(asked[i].Tag, static_cast<int32_t>(i + 1));
    EXPECT_EQ(asked[i].CountAtTheTime, 4);
  }
  // Everything vetoed: nothing removed, but the highlight goes.
  vetoedTags = {2, 4};
  list.SetHighLightLandMark(2);
  EXPECT_EQ(list.RemoveLandMark(TRectDouble{-180, 90, 180, -90}, -1), 0);
  EXPECT_EQ(Tags(), (std::vector<int32_t>{4, 2}));
  EXPECT_EQ(list.HighLightLandMark(), 0);
}

TEST_F(ListTest, RemovingEverythingAsksNothingAndResetsTheStorage) {
  for (int32_t i = 0; i < 1500; ++i) list.AddLandMark(0, 0, 0);
  asked.clear();
  EXPECT_EQ(list.Capacity(), 2000);
  list.SetHighLightLandMark(7);
  list.RemoveAllLandMarks();
  EXPECT_EQ(list.NumLandMarks(), 0);
  EXPECT_EQ(list.HighLightLandMark(), 0);
  EXPECT_EQ(list.Capacity(), 1000);
  EXPECT_TRUE(asked.empty());
  // A set removal that takes the last landmark resets the storage too.
  for (int32_t i = 0; i < 1500; ++i) list.AddLandMark(0, 0, 0);
  list.RemoveAllLandMarks(0);
  EXPECT_EQ(list.NumLandMarks(), 0);
  EXPECT_EQ(list.Capacity(), 1000);
}

// ------------------------------------------------------------ one landmark, copies

TEST_F(ListTest, ReplacingAndReadingOneLandmark) {
  Fill({{1, 1}, {2, 2}});
  TLandMark lm;
  lm.Tag = 99;
  EXPECT_FALSE(list.SetLandMarkData(0, lm));
  EXPECT_FALSE(list.SetLandMarkData(3, lm));
  EXPECT_EQ(Tags(), (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(list.SetLandMarkData(2, lm));
  EXPECT_EQ(Tags(), (std::vector<int32_t>{1, 99}));
  EXPECT_TRUE(asked.empty());
  EXPECT_THROW(list.GetLandMarkData(0), std::out_of_range);
  EXPECT_THROW(list.GetLandMarkData(3), std::out_of_range);
  list.SetClassVisibility(200, false);
  EXPECT_FALSE(list.GetClassVisibility(200));
  EXPECT_TRUE(list.GetClassVisibility(199));
}

TEST_F(ListTest, TheVetoCannotChangeTheListItIsAskedAbout) {
  Fill({{0, 0}, {0, 0}, {0, 0}});
  int refused = 0;
  list.OnAction = [&](TLandMarkAction, const TLandMark&) {
    try {
      list.AddLandMark(1, 1, 1);
    } catch (const ELandMarkListBusy&) {
      ++refused;
    }
    EXPECT_THROW(list.RemoveAllLandMarks(), ELandMarkListBusy);
    return true;
  };
  EXPECT_EQ(list.RemoveLandMark(0, 0, -1, 1.0), 3);
  EXPECT_EQ(refused, 3);
  EXPECT_EQ(list.NumLandMarks(), 0);
  list.OnAction = nullptr;
  EXPECT_TRUE(list.AddLandMark(1, 1, 1));  // outside the callback all is well again
}

TEST_F(ListTest, CopiesKeepTheirOwnVeto) {
  Fill({{1, 1}, {2, 2}});
  TLandMarkList copy(list);
  EXPECT_FALSE(copy.OnAction);
  EXPECT_EQ(copy.NumLandMarks(), 2);
  int asksOfOther = 0;
  TLandMarkList other;
  other.OnAction = [&](TLandMarkAction, const TLandMark&) { return ++asksOfOther, false; };
  other = list;
  EXPECT_FALSE(other.AddLandMark(0, 0, 0));
  EXPECT_EQ(asksOfOther, 1);
  EXPECT_EQ(other.NumLandMarks(), 2);
}

}  // namespace

TEST(LandMarkListRevision, EveryChangeOfTheEntriesGivesANewOne) {
  TLandMarkList list;
  std::set<uint64_t> seen{list.Revision()};
  const auto changed = [&](const char* what) { EXPECT_TRUE(seen.insert(list.Revision()).second) << what; };
  list.AddLandMark(1.0, 2.0, 0.0);
  changed("add");
  list.AddLandMark(3.0, 4.0, 0.0);
  changed("second add");
  TLandMark moved = list.GetLandMarkData(1);
  moved.Latitude = 5.0;
  list.SetLandMarkData(1, moved);
  changed("set");
  list.RemoveLandMark(1);
  changed("remove one");
  list.AddLandMark(1.0, 2.0, 0.0);
  list.RemoveLandMark(TRectDouble{0.0, 10.0, 10.0, 0.0}, LMAnyClass);
  changed("remove a set");
  list.AddLandMark(1.0, 2.0, 0.0);
  list.RemoveAllLandMarks();
  changed("remove all");
  list.ResizeStorage(3000);
  changed("storage");
  list.RemoveLastLandMark();
  changed("storage reset on removing from an empty list");
  list.AddLandMark(1.0, 2.0, 0.0);
  list.AddLandMark(1.5, 2.0, 0.0);
  changed("add");
  list.RemoveLandMark(1.5, 2.0, LMAnyClass);
  changed("remove the nearest");
  list.AddLandMark(1.0, 2.0, 0.0);
  list.RemoveLandMark(1.0, 2.0, LMAnyClass, 0.5);
  changed("remove within a radius");
  list.AddLandMark(1.0, 2.0, 0.0);
  list.RemoveAllLandMarks(0);
  changed("remove a class");
  list.AddLandMark(1.0, 2.0, 0.0);
  list.RemoveLastLandMark();
  changed("remove the last");
  std::vector<TLandMark> read(2, InitialDefaultLandMark());
  list.AppendLandMarks(read);
  changed("append");
  list.RemoveAllLandMarks();

  // Unchanged entries keep it: reading, finding, visibility.
  const uint64_t before = list.Revision();
  list.AddLandMark(1.0, 2.0, 0.0);
  const uint64_t added = list.Revision();
  (void)list.GetLandMarkData(1);
  (void)list.FindLandMark(1.0, 2.0, LMAnyClass);
  list.SetClassVisibility(3, false);
  (void)list.Entries();
  std::vector<TLandMark> none;
  list.AppendLandMarks(none);
  list.OnAction = [](TLandMarkAction, const TLandMark&) { return false; };
  EXPECT_FALSE(list.AddLandMark(5.0, 5.0, 0.0));  // vetoed: nothing changed
  list.OnAction = nullptr;
  EXPECT_NE(added, before);
  EXPECT_EQ(list.Revision(), added);

  // A copy is a list of its own: its revision is no other list's, also
  // when assigned over a list of the same count and storage.
  TLandMarkList other;
  other.AddLandMark(7.0, 8.0, 0.0);
  const uint64_t otherBefore = other.Revision();
  other = list;
  EXPECT_NE(other.Revision(), list.Revision());
  EXPECT_NE(other.Revision(), otherBefore);
  const TLandMarkList copy(list);
  EXPECT_NE(copy.Revision(), list.Revision());
}
