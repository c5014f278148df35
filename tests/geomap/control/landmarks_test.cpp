// The map control's landmark list: OnLandMarkAction with its veto, when
// the control paints, and the control's errors.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "map_probe.h"
#include "tests/common/failing_new.h"

using namespace map_test;
using Zop_zopbase::TRectDouble;

namespace {

class LandMarkTest : public MapTest {
 protected:
  ProbeMap map;
  std::vector<int32_t> askedTags;  // Tag of every landmark OnLandMarkAction was raised for
  // Tags that the handler refuses by setting Allowed to false.
  std::vector<int32_t> vetoedTags;

  void SetUp() override {
    // The handler checks that this map is the sender and that Allowed arrives true, records the
    // tag and vetoes it only when the tag is in vetoedTags.
    map.OnLandMarkAction = [this](Zop_platform::TObject* Sender, bool& Allowed, TLandMarkAction,
                                  const TLandMark& lm) {
      EXPECT_EQ(Sender, &map);
      EXPECT_TRUE(Allowed);
      askedTags.push_back(lm.Tag);
      Allowed = std::find(vetoedTags.begin(), vetoedTags.end(), lm.Tag) == vetoedTags.end();
    };
  }
  // n landmarks tagged 1..n along the equator, one degree apart.
  void Fill(int32_t n) {
    for (int32_t i = 1; i <= n; ++i)
      map.AddLandMark(0, i, 0, lmPlus, 0, "", 0, i, 0, 0xFFFFFF, 3, false, 0, 0);
    // Resetting the record and the paint count means each test counts only the events and paints
    // of its own calls.
    askedTags.clear();
    map.Paints = 0;
  }
};

TEST_F(LandMarkTest, AddingRaisesTheEventAndPaintsUnlessVetoed) {
  vetoedTags = {2};
  map.AddLandMark(0, 1, 0, lmPlus, 0, "a", 0, 1, 0, 0, 3, false, 0, 0);
  map.AddLandMark(0, 2, 0, lmPlus, 0, "b", 0, 2, 0, 0, 3, false, 0, 0);
  // Tag 2 is vetoed, so both additions raise the event but only the first is stored and paints.
  EXPECT_EQ(map.NumLandMarks(), 1);
  EXPECT_EQ(map.Paints, 1);
  EXPECT_EQ(askedTags, (std::vector<int32_t>{1, 2}));
  // The short forms take the rest from LandMarkDefault.
  TLandMark def = map.LandMarkDefault();
  def.Tag = 3;
  map.SetLandMarkDefault(def);
  map.AddLandMark(50, 10, 200);
  map.AddLandMark(50, 11, 200, "Gipfel", 45000.5);
  map.AddLandMark(50, 12, 200, "Hütte", 10, 0x0000FF);
  map.AddLandMark(50, 13, 200, "both", 45000.5, "Alm", 10, 0x0000FF);
  EXPECT_EQ(map.NumLandMarks(), 5);
  EXPECT_EQ(map.Paints, 5);
  // Index 1 holds the landmark tagged 1, so the four short-form additions sit at 2 to 5, and each
  // of them painted once, making 5 paints in all.
  EXPECT_EQ(map.LandMarkData(3).Identifier.Str(), "Gipfel");
  EXPECT_EQ(map.LandMarkData(4).Caption.Text.Str(), "Hütte");
  EXPECT_EQ(map.LandMarkData(5).Caption.Text.Str(), "Alm");
  EXPECT_EQ(map.LandMarkData(5).Tag, 3);
}

TEST_F(LandMarkTest, RemovalsPaintWhenTheListHeldLandmarks) {
  struct Case {
    const char* what;
    int32_t landmarks;
    std::vector<int32_t> vetoed;
    std::function<int32_t(DEreVuv&)> remove;
    int32_t result, left, paints, events;
  };
  // On an empty list the removals by index, nearest, radius, rectangle and class neither paint nor
  // raise events, while RemoveLastLandMark and RemoveAllLandMarks paint once even then. On a
  // filled list each removal paints once, even when nothing goes. Removing by class raises one
  // event per landmark (5), removing all raises none. Nearest to longitude 3.2 removes index 3.
  const Case cases[] = {
      {"by index, empty", 0, {}, [](DEreVuv& m) { return m.RemoveLandMark(1); }, 0, 0, 0, 0},
      {"nearest, empty", 0, {}, [](DEreVuv& m) { return m.RemoveLandMark(0, 0, -1); }, 0, 0, 0, 0},
      {"radius, empty", 0, {}, [](DEreVuv& m) { return m.RemoveLandMark(0, 0, -1, 9.0); }, 0, 0, 0, 0},
      {"rectangle, empty", 0, {}, [](DEreVuv& m) { return m.RemoveLandMark(TRectDouble{0, 1, 9, -1}, -1); }, 0, 0,
       0, 0},
      {"class, empty", 0, {}, [](DEreVuv& m) { return m.RemoveAllLandMarks(0), 0; }, 0, 0, 0, 0},
      {"last, empty", 0, {}, [](DEreVuv& m) { return m.RemoveLastLandMark(), 0; }, 0, 0, 1, 0},
      {"all, empty", 0, {}, [](DEreVuv& m) { return m.RemoveAllLandMarks(), 0; }, 0, 0, 1, 0},
      {"by index", 5, {}, [](DEreVuv& m) { return m.RemoveLandMark(2); }, 2, 4, 1, 1},
      {"by index out of range", 5, {}, [](DEreVuv& m) { return m.RemoveLandMark(6); }, 0, 5, 1, 0},
      {"nearest", 5, {}, [](DEreVuv& m) { return m.RemoveLandMark(0, 3.2, -1); }, 3, 4, 1, 1},
      {"radius, all vetoed", 5, {1, 2, 3, 4, 5}, [](DEreVuv& m) { return m.RemoveLandMark(0, 3, -1, 9.0); }, 0, 5,
       1, 5},
      {"rectangle", 5, {}, [](DEreVuv& m) { return m.RemoveLandMark(TRectDouble{1, 1, 4, -1}, 0); }, 2, 3, 1, 2},
      {"class", 5, {}, [](DEreVuv& m) { return m.RemoveAllLandMarks(0), 0; }, 0, 0, 1, 5},
      {"last", 5, {}, [](DEreVuv& m) { return m.RemoveLastLandMark(), 0; }, 0, 4, 1, 1},
      {"all", 5, {}, [](DEreVuv& m) { return m.RemoveAllLandMarks(), 0; }, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The list is cleared with painting suppressed, so the reset adds no paint to the count being
    // checked.
    map.SetSuppressPaint(true);
    map.RemoveAllLandMarks();
    map.SetSuppressPaint(false);
    Fill(c.landmarks);
    // A highlight is set on every filled list, so the check below shows that each removal clears
    // it, even one that removes nothing.
    if (c.landmarks > 0) map.SetHighLightLandMark(1);
    map.Paints = 0;
    vetoedTags = c.vetoed;
    EXPECT_EQ(c.remove(map), c.result);
    EXPECT_EQ(map.NumLandMarks(), c.left);
    EXPECT_EQ(map.Paints, c.paints);
    EXPECT_EQ(static_cast<int32_t>(askedTags.size()), c.events);
    EXPECT_EQ(map.HighLightLandMark(), 0);
    vetoedTags.clear();
  }
}

TEST_F(LandMarkTest, ReplacingALandmarkAndClassVisibility) {
  Fill(2);
  TLandMark lm = map.LandMarkData(1);
  lm.Tag = 42;
  // Indices 0 and 3 lie outside the two landmarks; both calls are expected to be ignored without
  // an error or a paint.
  map.SetLandMarkData(0, lm);
  map.SetLandMarkData(3, lm);
  EXPECT_EQ(map.Paints, 0);
  map.SetLandMarkData(2, lm);
  EXPECT_EQ(map.Paints, 1);
  EXPECT_EQ(map.GetLandMarkData(2).Tag, 42);
  // Replacing a landmark raises no OnLandMarkAction.
  EXPECT_TRUE(askedTags.empty());

  EXPECT_TRUE(map.LMClassVisible(17));
  // Class 17 is visible before anything is set; hiding it paints once.
  map.SetLMClassVisible(17, false);
  EXPECT_FALSE(map.GetClassVisibility(17));
  EXPECT_EQ(map.Paints, 2);
}

// The message the map raises for `call`, or "" when it raises none.
std::string MapError(const std::function<void()>& call) {
  // Only EZOPGeoMapError is caught; any other exception passes on to the test.
  try {
    call();
  } catch (const EZOPGeoMapError& e) {
    return e.what();
  }
  return "";
}

TEST_F(LandMarkTest, AnIndexOutsideTheListIsAnError) {
  map.SetName("GeoMap1");
  Fill(2);
  // The message names the component and the 1..count range; 0 and count + 1 are both rejected, so
  // indices start at 1.
  EXPECT_EQ(MapError([&] { map.GetLandMarkData(3); }), "Component \"GeoMap1\": landmark index 3 outside 1..2");
  EXPECT_EQ(MapError([&] { map.GetLandMarkData(0); }), "Component \"GeoMap1\": landmark index 0 outside 1..2");
}

TEST_F(LandMarkTest, ALandmarkWithoutMemoryIsReportedAndNotStored) {
  map.SetName("GeoMap1");
  map.SetSuppressPaint(true);
  // Fill(1000) leaves the store exactly at its 1000-slot capacity, as the check below confirms, so
  // the next addition must grow it.
  Fill(1000);
  std::string message;
  {
    zop_test::FailLargeAllocations fail(100 * 1000);  // the step to 2000 slots is far larger
    message = MapError([&] { map.AddLandMark(1, 1, 1); });
  }
  // After the failed growth the count, the capacity and the last entry are unchanged, and once the
  // scope ends the same addition succeeds.
  EXPECT_EQ(message, "Component \"GeoMap1\": insufficient memory");
  EXPECT_EQ(map.NumLandMarks(), 1000);
  EXPECT_EQ(map.LandMarks().Capacity(), 1000);
  EXPECT_EQ(map.LandMarkData(1000).Tag, 1000);
  map.AddLandMark(1, 1, 1);
  EXPECT_EQ(map.NumLandMarks(), 1001);
}

TEST_F(LandMarkTest, TheEventCannotAddOrRemoveLandmarks) {
  map.SetName("GeoMap1");
  Fill(2);
  map.OnLandMarkAction = [&](Zop_platform::TObject*, bool&, TLandMarkAction, const TLandMark&) {
    map.RemoveLandMark(1);
  };
  // The handler's call to RemoveLandMark throws from inside AddLandMark, and neither the addition
  // nor the removal takes effect, so two landmarks remain.
  EXPECT_EQ(MapError([&] { map.AddLandMark(1, 1, 1); }),
            "Component \"GeoMap1\": landmarks cannot be added or removed from within OnLandMarkAction");
  EXPECT_EQ(map.NumLandMarks(), 2);
  map.OnLandMarkAction = nullptr;
  map.RemoveLandMark(1);
  EXPECT_EQ(map.NumLandMarks(), 1);
}

TEST_F(LandMarkTest, AssignKeepsTheControlsOwnEvent) {
  ProbeMap src;
  int srcEvents = 0;
  src.OnLandMarkAction = [&](Zop_platform::TObject*, bool&, TLandMarkAction, const TLandMark&) { ++srcEvents; };
  src.AddLandMark(1, 1, 1);
  map.Assign(&src);
  EXPECT_EQ(map.NumLandMarks(), 1);
  // Assign copies the landmarks but not src's handler: this map's handler is raised for the new
  // landmark, src's count stays at the one event from src's own addition, and src keeps its single
  // landmark.
  map.AddLandMark(2, 2, 2);  // this map's handler checks that it is the sender
  EXPECT_EQ(askedTags.size(), 1u);
  EXPECT_EQ(srcEvents, 1);
  EXPECT_EQ(map.NumLandMarks(), 2);
  EXPECT_EQ(src.NumLandMarks(), 1);
}

}  // namespace
