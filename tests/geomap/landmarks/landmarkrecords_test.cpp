// The landmark records: enumeration ordinals, names, short-string limits
// and value semantics.
#include "geomap/landmarks/landmarkrecords.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zop_geomap;

namespace {

// Fixes the ordinals of the first, cross and user-defined symbol kinds and of the remove action.
// The static_assert pins both enumerations to one byte each.
TEST(LandMarkRecords, EnumerationsAndNames) {
  EXPECT_EQ(int(lmPlus), 0);
  EXPECT_EQ(int(lmCross), 8);
  EXPECT_EQ(int(lmUserDef), 9);
  EXPECT_EQ(int(lmaRemove), 1);
  EXPECT_EQ(LMTypeNames[lmArrowFrom], "ArrowFrom");
  EXPECT_EQ(LMTypeNames[lmUserDef], "User-Defined");
  static_assert(sizeof(TLandMarkElement) == 1 && sizeof(TLandMarkAction) == 1);
}

// Assigning an over-long text truncates it instead of failing. The identifier keeps 15 bytes, the
// caption text 80 and the symbol name 43.
TEST(LandMarkRecords, ShortStringsAreCutToTheirCapacity) {
  TLandMark lm;
  lm.Identifier = std::string(20, 'x');
  lm.Caption.Text = std::string(100, 'y');
  TSymbol symbol;
  symbol.Name = std::string(50, 'z');
  EXPECT_EQ(lm.Identifier.Len(), 15);
  EXPECT_EQ(lm.Caption.Text.Len(), 80);
  EXPECT_EQ(symbol.Name.Len(), 43);
  lm.Identifier = "Zürich";  // one Windows-1252 byte for ü
  EXPECT_EQ(lm.Identifier.Len(), 6);
  EXPECT_EQ(lm.Identifier.Str(), "Zürich");
}

// Changing the copy's font name and symbol size leaves the original at its defaults. The record
// copies its strings and nested properties, and operator!= sees the difference.
TEST(LandMarkRecords, CopiesAreValues) {
  TLandMark a = InitialDefaultLandMark();
  TLandMark b = a;
  b.Caption.FontName = "Arial";
  b.SymbolProps.Size = 3;
  EXPECT_EQ(a.Caption.FontName, "MS Sans Serif");
  EXPECT_EQ(a.SymbolProps.Size, 7);
  EXPECT_NE(a, b);
}

// Pins the template that new landmarks start from: a cross with length 10, a caption 8 down,
// centred and transparent, with no text and no font styles.
TEST(LandMarkRecords, InitialDefault) {
  const TLandMark lm = InitialDefaultLandMark();
  EXPECT_EQ(lm.SymbolProps.Kind, lmCross);
  EXPECT_EQ(lm.SymbolProps.FGColor, 0xFF0000u);
  EXPECT_EQ(lm.SymbolProps.Length, 10);
  EXPECT_EQ(lm.Caption.dy, 8);
  EXPECT_TRUE(lm.Caption.Transparent);
  EXPECT_EQ(lm.Caption.HAlignment, Zop_platform::taCenter);
  EXPECT_TRUE(lm.Caption.Text.Empty());
  EXPECT_TRUE(lm.Caption.FontStyles.Empty());
}

}  // namespace
