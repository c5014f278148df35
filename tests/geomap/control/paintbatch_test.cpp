// A paint batch paints once at its end, keeps a caller's own suspension,
// nests, and leaves nothing suspended when a change inside it raises.
#include <gtest/gtest.h>

#include <stdexcept>

#include "geomap/control/paintbatch.h"
#include "tests/geomap/control/map_probe.h"

namespace map_test {
namespace {

// A map whose renders are counted (Paint is called by every setter; it
// renders only while painting is not suspended).
struct TCountedMap : ProbeMap {
  int Renders = 0;
  TCountedMap() {
    SetWidth(40);
    SetHeight(30);
    SetMapBitMap(TBitmap(400, 300));
    OnBeforeRenderData = [this](Zop_platform::TObject*, Zop_platform::TCanvas&) { ++Renders; };
  }
};

TEST(PaintBatch, ChangesInsideABatchPaintOnceAtItsEnd) {
  TCountedMap m;
  const int before = m.Renders;
  {
    const TPaintBatch batch(m);
    m.SetMagnification(0.5);
    m.SetTopLeft({10, 20});
    m.SetAntiAlias(!m.AntiAlias());
    {
      const TPaintBatch inner(m);
      m.SetTopLeft({30, 40});
    }
    EXPECT_EQ(m.Renders, before);  // the inner batch leaves the outer one suspended
    EXPECT_TRUE(m.SuppressPaint());
  }
  EXPECT_EQ(m.Renders, before + 1);
  EXPECT_FALSE(m.SuppressPaint());
}

TEST(PaintBatch, ACallersOwnSuspensionStays) {
  TCountedMap m;
  m.SetSuppressPaint(true);
  const int before = m.Renders;
  {
    const TPaintBatch batch(m);
    m.SetMagnification(2.0);
  }
  EXPECT_TRUE(m.SuppressPaint());
  EXPECT_EQ(m.Renders, before);
}

TEST(PaintBatch, AChangeThatRaisesLeavesNothingSuspended) {
  TCountedMap m;
  const int before = m.Renders;
  try {
    const TPaintBatch batch(m);
    m.SetMagnification(0.25);
    throw std::runtime_error("a change failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(m.SuppressPaint());
  EXPECT_EQ(m.Renders, before + 1);  // the view shows what was changed before the error
}

TEST(PaintBatch, APaintThatRaisesWhileAnotherErrorUnwindsDoesNotEndTheProgram) {
  TCountedMap m;
  m.OnDataRendered = [](Zop_platform::TObject*, Zop_platform::TCanvas&) { throw std::logic_error("handler"); };
  try {
    const TPaintBatch batch(m);
    throw std::runtime_error("the first error");
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "the first error");
  }
  EXPECT_FALSE(m.SuppressPaint());
  // Outside of an unwinding, the paint's own error reaches the caller.
  EXPECT_THROW({ const TPaintBatch batch(m); }, std::logic_error);
}

}  // namespace
}  // namespace map_test
