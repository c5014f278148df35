/*
 * Pins down the base types the controls depend on. The error type is caught as std::runtime_error
 * and keeps its message, and each listed enum fits in one byte with fixed ordinals. A default
 * colored point has no flags, and event callbacks take the sender first and test false when
 * unassigned.
 */
#include "support/zopbase.h"

#include <gtest/gtest.h>

#include <array>

TEST(EZOPError, CarriesItsMessage) {
  try {
    throw Zop_zopbase::EZOPError("Component \"Map\": insufficient memory");
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Component \"Map\": insufficient memory");
  }
}

TEST(BaseTypes, OrdinalsTheControlsRelyOn) {
  using namespace Zop_zopbase;
  // The build fails unless each of these enums occupies a single byte.
  static_assert(sizeof(TMouseActMode) == 1 && sizeof(TZoomState) == 1 && sizeof(TMouseBoxState) == 1 &&
                sizeof(TVerticalAlignment) == 1 && sizeof(TDegreeFormat) == 1 && sizeof(TLanguage) == 1);
  const int modes[] = {maNone, maPan, maPanHoriz, maPanVert, maRubberBand, maZoomWindow, maZoomDrag,
                       maSelectRect, maMouseTrace};
  // The ordinals skip 4, 6, 8 and 10 to 15, so a mode's value is not its position in this list.
  const int expected[] = {0, 1, 2, 3, 5, 7, 9, 16, 17};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(modes[i], expected[i]);
  EXPECT_EQ(int{zsIdle} + int{zsDraggingWindow}, 1);
  EXPECT_EQ((std::array{int{mbsIdle}, int{mbsArmed}, int{mbsDragging}, int{mbsFinished}}), (std::array{0, 1, 2, 3}));
  EXPECT_EQ((std::array{int{vaTop}, int{vaCenter}, int{vaBottom}}), (std::array{0, 1, 2}));
  EXPECT_EQ((std::array{int{dfDegrees}, int{dfDegreesMinutes}, int{dfDegreesMinutesSeconds}}), (std::array{0, 1, 2}));
  EXPECT_EQ(int{lgEnglish}, 0);
  EXPECT_EQ(cpInvalid, 0xFFFF);
  const TColoredPoint p;
  EXPECT_EQ(p.Flags, 0);
  // North lies above south, so latitude 50 is Top and 40 is Bottom; Top exceeds Bottom, unlike a
  // screen rectangle.
  const TRectDouble r{-10.0, 50.0, 20.0, 40.0};  // west, north, east, south
  EXPECT_LT(r.Left, r.Right);
  EXPECT_GT(r.Top, r.Bottom);
}

TEST(BaseTypes, EventsTakeTheSenderFirst) {
  Zop_zopbase::TOnPercentDoneEvent onPercent;
  EXPECT_FALSE(onPercent);  // unassigned
  int32_t seen = -1;
  onPercent = [&](Zop_platform::TObject* sender, int32_t percent) { seen = sender == nullptr ? percent : -2; };
  onPercent(nullptr, 42);
  EXPECT_EQ(seen, 42);
  Zop_zopbase::TSelectRectEvent onSelect = [&](Zop_platform::TObject*, int32_t kind, double a, double, double,
                                               double d) { seen = kind + static_cast<int32_t>(a + d); };
  // Kind 1 plus the truncated sum of the first and last coordinates, 10 + 5, gives 16.
  onSelect(nullptr, 1, 10.0, 0.0, 0.0, 5.0);
  EXPECT_EQ(seen, 16);
}
