// TSymbolRepository: the table, its default entries, backup and copying.
#include "geomap/landmarks/symbolrepository.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/core/object.h"

using namespace Zop_geomap;

namespace {

// Colours, transparency, direction and length all differ from DefaultSymbolRecord, so each
// comparison shows which record a slot holds.
TSymbol MakeSymbol(TLandMarkElement kind, int32_t size, const char* name, int32_t category) {
  TSymbol s;
  s.Properties = TSymbolProperties{kind, size, 0x123456, 0x00FF00, true, -30, 25};
  s.Name = name;
  s.Category = category;
  return s;
}

TEST(SymbolRepository, DefaultSymbolRecord) {
  const TSymbol d = DefaultSymbolRecord();
  EXPECT_EQ(d.Properties, (TSymbolProperties{lmCross, 8, 0x000000, 0x0000FF, false, 90, 40}));
  EXPECT_TRUE(d.Name.Empty());
  EXPECT_EQ(d.Category, 0);
}

// A fresh table has no entries but room for 1000; an index beyond the count reads as the default
// record.
TEST(SymbolRepository, FreshRepository) {
  TSymbolRepository r(nullptr);
  EXPECT_EQ(r.NumEntries(), 0);
  EXPECT_EQ(r.NumBackupEntries(), 0);
  EXPECT_EQ(r.Capacity(), 1000);
  EXPECT_EQ(r.Symbols(1), DefaultSymbolRecord());
}

TEST(SymbolRepository, IndicesOutsideTheTable) {
  TSymbolRepository r(nullptr);
  r.SetNumEntries(3);
  // Setting the count sets the capacity to exactly that count, down from 1000.
  EXPECT_EQ(r.Capacity(), 3);
  const TSymbol s = MakeSymbol(lmSpade, 5, "Spade", 7);
  r.SetValues(2, s);
  EXPECT_EQ(r.GetValues(2), s);
  // Writes outside 1..count are ignored and reads there return the default, even at the int32
  // extremes, and leave the count and the stored entries unchanged.
  for (const int32_t ix : {0, 4, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
    r.SetSymbols(ix, MakeSymbol(lmPlus, 1, "x", 1));
    EXPECT_EQ(r.GetValues(ix), DefaultSymbolRecord()) << ix;
  }
  EXPECT_EQ(r.NumEntries(), 3);
  EXPECT_EQ(r.GetValues(1), DefaultSymbolRecord());
  EXPECT_EQ(r.GetValues(2), s);
  EXPECT_EQ(r.GetValues(3), DefaultSymbolRecord());
}

TEST(SymbolRepository, EnlargedTablesGainDefaultEntries) {
  TSymbolRepository r(nullptr);
  r.SetNumEntries(2);
  r.SetValues(1, MakeSymbol(lmCircle, 4, "keep", 1));
  r.SetValues(2, MakeSymbol(lmCircle, 4, "dropped", 2));
  r.SetNumEntries(1);
  // A negative count is ignored, so the earlier shrink to 1 stands.
  r.SetNumEntries(-5);  // ignored
  EXPECT_EQ(r.NumEntries(), 1);
  r.SetNEntries(4);
  EXPECT_EQ(r.Capacity(), 4);
  EXPECT_EQ(r.GetValues(1).Name.Str(), "keep");
  // Growing again gives default entries: "dropped" does not return once the shrink removed it.
  for (int32_t ix = 2; ix <= 4; ++ix) EXPECT_EQ(r.GetValues(ix), DefaultSymbolRecord()) << ix;
}

TEST(SymbolRepository, ClearKeepsTheCount) {
  TSymbolRepository r(nullptr);
  r.SetNumEntries(3);
  for (int32_t ix = 1; ix <= 3; ++ix) r.SetValues(ix, MakeSymbol(lmSquare, ix, "s", ix));
  // Clear resets every entry to the default but keeps the count.
  r.Clear();
  EXPECT_EQ(r.NumEntries(), 3);
  for (int32_t ix = 1; ix <= 3; ++ix) EXPECT_EQ(r.GetValues(ix), DefaultSymbolRecord());
}

TEST(SymbolRepository, BackupAndRestore) {
  TSymbolRepository r(nullptr);
  r.SetNumEntries(2);
  r.SetValues(1, MakeSymbol(lmTriangle, 3, "one", 1));
  r.SetValues(2, MakeSymbol(lmArrowTo, 9, "two", 2));
  r.Backup();
  EXPECT_EQ(r.NumBackupEntries(), 2);
  r.SetValues(1, MakeSymbol(lmPlus, 1, "changed", 5));
  r.SetNumEntries(7);
  // Restore brings back the count and capacity of the backup (2), not those of the grown table
  // (7).
  r.Restore();
  EXPECT_EQ(r.NumEntries(), 2);
  EXPECT_EQ(r.Capacity(), 2);
  EXPECT_EQ(r.GetValues(1), MakeSymbol(lmTriangle, 3, "one", 1));
  EXPECT_EQ(r.GetValues(2), MakeSymbol(lmArrowTo, 9, "two", 2));
  // Restoring a fresh backup empties the table.
  TSymbolRepository fresh(nullptr);
  fresh.SetNumEntries(4);
  // The backup of a fresh repository holds no entries, so restoring it empties the table.
  fresh.Restore();
  EXPECT_EQ(fresh.NumEntries(), 0);
}

TEST(SymbolRepository, AssignGivesAnIndependentCopy) {
  TSymbolRepository a(nullptr), b(nullptr);
  a.SetNumEntries(2);
  a.SetValues(1, MakeSymbol(lmCrossBox, 6, "box", 3));
  a.Backup();
  a.SetNumEntries(3);
  // Assign copies the entries and the backup too: b reports the source's 3 entries and its 2
  // backed-up ones.
  b.Assign(&a);
  EXPECT_EQ(b.NumEntries(), 3);
  EXPECT_EQ(b.NumBackupEntries(), 2);
  a.SetValues(1, MakeSymbol(lmPlus, 1, "other", 0));
  EXPECT_EQ(b.GetValues(1), MakeSymbol(lmCrossBox, 6, "box", 3));
  b.Restore();
  EXPECT_EQ(b.NumEntries(), 2);
  EXPECT_EQ(b.GetValues(1).Name.Str(), "box");

  // AssignTo a repository is the same copy.
  TSymbolRepository c(nullptr);
  a.AssignTo(&c);
  EXPECT_EQ(c.GetValues(1).Name.Str(), "other");
  // Assigning a repository to itself leaves its count at 2.
  b.Assign(&b);  // a copy of itself changes nothing
  EXPECT_EQ(b.NumEntries(), 2);
}

TEST(SymbolRepository, AssignFromAnotherClassFails) {
  TSymbolRepository r(nullptr);
  const Zop_platform::TPersistent other;
  // Any source other than a repository, null included, throws EConvertError.
  EXPECT_THROW(r.Assign(&other), Zop_platform::EConvertError);
  EXPECT_THROW(r.Assign(nullptr), Zop_platform::EConvertError);
  Zop_platform::TPersistent target;
  EXPECT_THROW(r.AssignTo(&target), Zop_platform::EConvertError);
}

TEST(SymbolRepository, IsAComponentOfItsOwner) {
  Zop_platform::TComponent owner(nullptr);
  auto* r = new TSymbolRepository(&owner);
  r->SetName("Palette");
  // FindComponent finds the name regardless of case.
  EXPECT_EQ(owner.FindComponent("palette"), r);
}

}  // namespace
