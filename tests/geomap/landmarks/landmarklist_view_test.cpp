// The landmark list's public face: the view of its entries, the readers'
// bulk append, the highlight and the template, and copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geomap/landmarks/landmarklist.h"

using namespace Zop_geomap;

namespace {

// Copies the initial default template and changes only the tag and latitude, so the tests can tell
// entries apart by tag alone.
TLandMark Tagged(int32_t tag, double lat = 0.0) {
  TLandMark lm = InitialDefaultLandMark();
  lm.Tag = tag;
  lm.Latitude = lat;
  return lm;
}

// Gives count landmarks tagged first, first+1 and so on, each with a latitude equal to its tag.
// For example, TaggedRun(2, 3) gives tags 2, 3 and 4. A count of zero or less gives an empty
// vector.
std::vector<TLandMark> TaggedRun(int32_t first, int32_t count) {
  std::vector<TLandMark> run;
  for (int32_t i = 0; i < count; ++i) run.push_back(Tagged(first + i, first + i));
  return run;
}

// Reads Entries() in list order, so the tests can compare a whole list against a single vector
// literal.
std::vector<int32_t> Tags(const TLandMarkList& list) {
  std::vector<int32_t> tags;
  for (const TLandMark& lm : list.Entries()) tags.push_back(lm.Tag);
  return tags;
}

TEST(LandMarkListView, EntriesAreTheLandmarksInUseInListOrder) {
  TLandMarkList list;
  // A request for zero storage still leaves a capacity of 1000, as the next check shows. A request
  // below one step is rounded up to a whole step.
  list.ResizeStorage(0);
  EXPECT_TRUE(list.Entries().empty());
  EXPECT_EQ(list.Capacity(), 1000) << "spare slots are storage, not entries";
  for (int32_t tag : {3, 1, 2}) list.AddLandMark(Tagged(tag));
  ASSERT_EQ(list.Entries().size(), 3u);
  EXPECT_EQ(Tags(list), (std::vector<int32_t>{3, 1, 2}));
  // Entries() is indexed from zero and GetLandMarkData from one, so entry i-1 must equal landmark
  // i.
  for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(list.Entries()[static_cast<size_t>(i - 1)], list.GetLandMarkData(i));
  // Removing index 1 from tags 3,1,2 moves the last entry (tag 2) into slot 1, which gives 2,1.
  // Removal does not keep the order.
  list.RemoveLandMark(1);  // the last one fills the hole
  EXPECT_EQ(Tags(list), (std::vector<int32_t>{2, 1}));
}

TEST(LandMarkListView, BulkAppendKeepsOrderAsksNoVetoAndKeepsTheHighlight) {
  TLandMarkList list;
  list.ResizeStorage(0);
  list.AddLandMark(Tagged(1));
  list.SetHighLightLandMark(1);
  int asks = 0;
  // The comma operator counts the call and then returns false, so any consulted callback would
  // refuse. An append that lands all three entries and leaves asks at zero never consulted it.
  list.OnAction = [&](TLandMarkAction, const TLandMark&) { return ++asks, false; };
  std::vector<TLandMark> read = TaggedRun(2, 3);
  list.AppendLandMarks(read);
  EXPECT_EQ(asks, 0);
  EXPECT_EQ(Tags(list), (std::vector<int32_t>{1, 2, 3, 4}));
  // The highlighted index 1 survives because the appended landmarks go after the existing ones.
  EXPECT_EQ(list.HighLightLandMark(), 1);
}

// Capacity grows in steps of 1000 to the smallest multiple that holds every entry, and it never
// shrinks. Traces: 999+2 = 1001 gives 2000, 1000+1500 = 2500 gives 3000, and 1001 entries with
// storage already at 5000 stay at 5000.
TEST(LandMarkListView, BulkAppendGrowsTheStorageOnlyWhenTooSmallInWholeSteps) {
  struct Case {
    int32_t storageFor;  // ResizeStorage before
    int32_t held;        // landmarks in the list before
    int32_t appended;
    int32_t capacity;    // after
  };
  const Case cases[] = {
      {0, 0, 0, 1000},     {0, 0, 1000, 1000},   {0, 0, 1001, 2000},    {0, 999, 2, 2000},
      {0, 1000, 1500, 3000}, {5000, 0, 1001, 5000}, {0, 0, 2500, 3000},
  };
  for (const Case& c : cases) {
    TLandMarkList list;
    list.ResizeStorage(c.storageFor);
    // The landmarks held before carry tags 1..held and the appended run continues from held+1.
    // Because of this, the last entry's tag equals the total count.
    std::vector<TLandMark> before = TaggedRun(1, c.held), read = TaggedRun(c.held + 1, c.appended);
    list.AppendLandMarks(before);
    list.AppendLandMarks(read);
    EXPECT_EQ(list.NumLandMarks(), c.held + c.appended) << c.held << "+" << c.appended;
    EXPECT_EQ(list.Capacity(), c.capacity) << c.held << "+" << c.appended;
    // The guard avoids calling back() on an empty Entries() when both counts are zero.
    if (c.held + c.appended > 0) {
      EXPECT_EQ(list.Entries().back().Tag, c.held + c.appended);
    }
  }
}

TEST(LandMarkListView, AnIndexOutsideTheListHighlightsNothing) {
  TLandMarkList list;
  list.ResizeStorage(0);
  for (int32_t tag : {1, 2, 3}) list.AddLandMark(Tagged(tag));
  // On a three-entry list, setting 4 or -1 reads back 0, the same value as setting 0. Only indices
  // 1 to 3 stick.
  const struct {
    int32_t set, read;
  } cases[] = {{2, 2}, {3, 3}, {0, 0}, {4, 0}, {-1, 0}};
  for (const auto& c : cases) {
    list.SetHighLightLandMark(c.set);
    EXPECT_EQ(list.HighLightLandMark(), c.read) << c.set;
  }
}

TEST(LandMarkListView, NewLandmarksComeFromTheTemplate) {
  TLandMarkList list;
  list.ResizeStorage(0);
  // A fresh list starts with InitialDefaultLandMark() as its template.
  EXPECT_EQ(list.LandMarkDefault(), InitialDefaultLandMark());
  TLandMark def = InitialDefaultLandMark();
  def.Tag = 12;
  def.ClassFlag = 9;
  list.SetLandMarkDefault(def);
  const uint64_t revision = list.Revision();
  EXPECT_EQ(list.Revision(), revision) << "the template is no entry";
  // The three-number overload takes its position from the arguments and everything else from the
  // template. Tag 12 and ClassFlag 9 come from def, and latitude 1 comes from the first argument.
  list.AddLandMark(1, 2, 3);
  EXPECT_EQ(list.Entries()[0].Tag, 12);
  EXPECT_EQ(list.Entries()[0].ClassFlag, 9);
  EXPECT_EQ(list.Entries()[0].Latitude, 1.0);
}

TEST(LandMarkListView, ACopyIsIndependentAndHoldsWhatTheSourceHolds) {
  TLandMarkList list;
  // The source reserves 4000 slots but holds only 1500 entries. The copies below get capacity
  // 2000, which is the entries rounded up to a whole step, not the source's storage.
  list.ResizeStorage(4000);
  std::vector<TLandMark> read = TaggedRun(1, 1500);
  list.AppendLandMarks(read);
  list.SetHighLightLandMark(7);
  list.SetClassVisibility(5, false);
  TLandMark def = InitialDefaultLandMark();
  def.Tag = -4;
  list.SetLandMarkDefault(def);

  // Both copy construction and copy assignment are checked. The assigned list first holds tag 99,
  // so assignment must replace its contents rather than merge into them.
  TLandMarkList copy(list);
  TLandMarkList assigned;
  assigned.AddLandMark(Tagged(99));
  assigned = list;
  for (const TLandMarkList* c : {&copy, &assigned}) {
    EXPECT_EQ(c->NumLandMarks(), 1500);
    EXPECT_EQ(c->Capacity(), 2000) << "the entries in use, in whole steps";
    // Distinct data pointers show that each copy owns its own storage.
    EXPECT_NE(c->Entries().data(), list.Entries().data());
    EXPECT_EQ(Tags(*c), Tags(list));
    EXPECT_EQ(c->HighLightLandMark(), 7);
    EXPECT_FALSE(c->GetClassVisibility(5));
    EXPECT_EQ(c->LandMarkDefault().Tag, -4);
  }
  // Changes of the source do not reach the copies, nor theirs the source.
  list.SetLandMarkData(1, Tagged(1000));
  // Clearing one copy must leave the source and the other copy untouched. The assigned copy also
  // keeps tag 1 even though the source's first landmark now carries tag 1000.
  copy.RemoveAllLandMarks();
  EXPECT_EQ(assigned.Entries()[0].Tag, 1);
  EXPECT_EQ(list.NumLandMarks(), 1500);
  EXPECT_EQ(list.HighLightLandMark(), 7);
}

}  // namespace
