// The landmark layer's fast way against its general way (the rule
// landmark by landmark), through RenderMap on scenes made without a
// control, on every instruction set the kernels dispatch to: crowds
// thinned and not, symbols with and without stamps, captions, hidden
// classes, views magnified and shifted, a hook raised for each landmark,
// and positions kept from one render to the next. The pixels and the
// random generator's state after must be the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "geomap/render/landmarklayer.h"
#include "geomap/render/mapscene.h"
#include "platform/graphics/bitmap.h"
#include "render_fixtures.h"
#include "support/math1.h"
#include "tests/common/vectortargets.h"

using namespace render_test;
using Zop_math1::BRandomGenerator;
using Zop_math1::TMersenneTwister64;
using Zop_platform::TBitmap;
using Zop_platform::TColor;

namespace {

// A calibrated 1000 x 800 map with `count` landmarks spread over it and
// beyond it, of mixed kinds (circles, which have no stamp, among them when
// `circles`) and classes, class 3 hidden; a few with captions when
// `captions`.
struct CrowdedMap {
  TBitmap image{1000, 800};
  TMapCalibration calib;
  TLandMarkList list;
  TMapStyle style;
  TLandMarkLayer layer;  // kept between the fast renders

  CrowdedMap(int count, bool circles, bool captions) {
    image.Canvas().Brush().SetColor(kPaper);
    image.Canvas().FillRect(Zop_platform::Rect(0, 0, 1000, 800));
    calib.SetMapImageSize(1000, 800);
    calib.SetCalibData(EquiRectPoints());
    calib.SetCalibModel(cmEquiRect);
    style.FFrameStyle = Zop_zopbase::fsSimple;
    std::mt19937 rng(17);
    const TLandMarkElement kinds[] = {lmCross, lmPlus, lmSquare, lmCrossBox, circles ? lmCircle : lmPlus};
    std::vector<TLandMark> crowd;
    for (int i = 0; i < count; ++i) {
      const double x = static_cast<double>(rng() % 1400) - 200, y = static_cast<double>(rng() % 1100) - 150;
      TLandMark lm = InitialDefaultLandMark();
      lm.Latitude = 50.0 - 0.001 * y;
      lm.Longitude = 10.0 + 0.0015 * x;
      lm.SymbolProps.Kind = kinds[rng() % 5];
      lm.SymbolProps.FGColor = static_cast<TColor>(rng() & 0xFFFFFF);
      lm.SymbolProps.Size = static_cast<int32_t>(rng() % 6);
      lm.SymbolProps.Transparent = rng() % 3 == 0;
      lm.ClassFlag = static_cast<uint8_t>(rng() % 5);
      if (captions && i % 997 == 10) {
        lm.Caption.Text = "Caption " + std::to_string(i);
        lm.Caption.Direction = i % 2 ? 30 : 0;
      }
      crowd.push_back(lm);
    }
    list.AppendLandMarks(crowd);
    list.SetClassVisibility(3, false);
  }

  TMapScene Scene(int32_t limit, TLandMarkPath path) {
    TMapScene scene;
    scene.Image = {&image.Canvas(), nullptr, true};
    scene.Calibration = &calib;
    scene.Style = &style;
    scene.LandMarks.List = &list;
    scene.LandMarks.SampleLimit = limit;
    scene.LandMarks.Highlight = 5;
    scene.LandMarks.Layer = &layer;
    scene.LandMarks.Path = path;
    return scene;
  }
};

std::vector<TColor> Render(const TMapScene& scene, const TRenderView& view) {
  TBitmap picture(view.Width, view.Height);
  RenderMap(scene, view, picture.Canvas());
  std::vector<TColor> pixels;
  for (int32_t y = 0; y < view.Height; ++y)
    for (int32_t x = 0; x < view.Width; ++x) pixels.push_back(picture.Canvas().Pixels(x, y));
  return pixels;
}

// Renders both ways from the same state of the generator; with `hooked`
// a hook counts the landmarks it is raised for (the same on both ways).
void ExpectBothWaysAlike(CrowdedMap& map, const TRenderView& view, int32_t limit, bool hooked,
                         const std::string& what) {
  int raised[2] = {0, 0};
  std::vector<TColor> pictures[2];
  TMersenneTwister64 after[2]{TMersenneTwister64(0), TMersenneTwister64(0)};
  const TMersenneTwister64 start = BRandomGenerator();
  for (int way = 0; way < 2; ++way) {
    BRandomGenerator() = start;
    TMapScene scene = map.Scene(limit, way == 0 ? TLandMarkPath::Fast : TLandMarkPath::General);
    if (hooked)
      scene.Hooks.DrawLandMark = [&raised, way](bool&, Zop_platform::TCanvas&, Zop_platform::TPoint,
                                                const TLandMark&) { ++raised[way]; };
    pictures[way] = Render(scene, view);
    after[way] = BRandomGenerator();
  }
  EXPECT_TRUE(after[0] == after[1]) << what << ": the same number of decisions";
  EXPECT_EQ(raised[0], raised[1]) << what;
  if (hooked) {
    EXPECT_GT(raised[0], 0) << what;
  }
  ASSERT_EQ(pictures[0].size(), pictures[1].size());
  int differing = 0, drawn = 0;
  for (size_t i = 0; i < pictures[0].size(); ++i) {
    differing += pictures[0][i] != pictures[1][i];
    drawn += pictures[1][i] != kPaper;
  }
  EXPECT_EQ(differing, 0) << what;
  EXPECT_GT(drawn, 100) << what << ": landmarks were drawn";
}

struct ViewCase {
  const char* name;
  TRenderView view;
};

const ViewCase kViews[] = {
    {"whole map", {{0, 0}, 0.25, 250, 200, 0, 0}},
    {"magnified", {{300, 250}, 1.5, 250, 200, 0, 0}},
    {"panned beyond the map", {{-150, -100}, 0.5, 300, 240, 0, 0}},
};

}  // namespace

TEST(LandMarkPaths, FastAndGeneralWaysDrawAlikeOnEveryInstructionSet) {
  zop_test::ForEachVectorTarget([&] {
    for (const bool circles : {false, true}) {
      CrowdedMap map(30000, circles, false);
      for (const ViewCase& v : kViews)
        for (const int32_t limit : {20000, 50000})
          ExpectBothWaysAlike(map, v.view, limit, false,
                              std::string(v.name) + (circles ? ", with circles" : ", stamps only") + ", limit " +
                                  std::to_string(limit));
    }
  });
}

TEST(LandMarkPaths, CaptionsAndHooksDrawAlikeOnEveryInstructionSet) {
  zop_test::ForEachVectorTarget([&] {
    CrowdedMap map(3000, false, true);
    for (const ViewCase& v : kViews)
      for (const bool hooked : {false, true})
        for (const int32_t limit : {1200, 20000})
          ExpectBothWaysAlike(map, v.view, limit, hooked,
                              std::string(v.name) + (hooked ? ", hooked" : "") + ", limit " + std::to_string(limit));
  });
}

TEST(LandMarkPaths, KeptPositionsFollowAChangedList) {
  CrowdedMap map(2000, false, false);
  const TRenderView view = kViews[0].view;
  // A first fast render keeps the positions; then every landmark moves.
  Render(map.Scene(20000, TLandMarkPath::Fast), view);
  for (int32_t i = 1; i <= map.list.NumLandMarks(); ++i) {
    TLandMark lm = map.list.GetLandMarkData(i);
    lm.Latitude -= 0.05;
    map.list.SetLandMarkData(i, lm);
  }
  const TMersenneTwister64 start = BRandomGenerator();
  const std::vector<TColor> fast = Render(map.Scene(20000, TLandMarkPath::Fast), view);
  BRandomGenerator() = start;
  EXPECT_EQ(fast, Render(map.Scene(20000, TLandMarkPath::General), view));
}

TEST(LandMarkPaths, TheGeneralWayCountsAsTheRuleSays) {
  CrowdedMap map(5000, false, false);
  const TRenderView view = kViews[0].view;
  // The view shows the whole map; of the visible classes (four of five)
  // about 1000 x 800 / (1400 x 1100) of the landmarks lie inside it.
  const double all = PlainSampleRatio(map.list, map.calib, view, 10);
  EXPECT_GT(all, 10.0 / 2400);
  EXPECT_LT(all, 10.0 / 1800);
  EXPECT_EQ(PlainSampleRatio(map.list, map.calib, view, 5000), 1.0) << "a limit at the count: no thinning";
  EXPECT_EQ(PlainSampleRatio(map.list, map.calib, view, 4999), 1.0) << "more than the limit in the list, fewer in view";
}
