// Choosing the map to zoom to, on shelves written as tables.
#include <gtest/gtest.h>

#include <vector>

#include "geoatlas/mapshelf.h"

namespace {

using Zop_geoatlas::ChooseZoomInMap;
using Zop_geoatlas::ChooseZoomOutMap;
using Zop_geoatlas::TMapDefinition;

// A map covering latitudes lat0..lat1 and longitudes lon0..lon1.
TMapDefinition Map(double res, double lat0 = 40, double lon0 = 0, double lat1 = 50, double lon1 = 20) {
  // Corners run anticlockwise from the north-west corner: north-west, south-west, south-east,
  // north-east.
  TMapDefinition m;
  m.Resolution = res;
  m.Corners = {{{lat1, lon0}, {lat0, lon0}, {lat0, lon1}, {lat1, lon1}}};
  return m;
}

// Far from the test position (45, 10).
TMapDefinition Elsewhere(double res) { return Map(res, -10, -80, 0, -60); }

// One shelf and the choice expected in each direction.
struct ZoomCase {
  const char* what;
  std::vector<TMapDefinition> shelf;
  double currentRes;
  // The gain in resolution, in percent, that a zoom-in map must exceed.
  double minResDiff;
  int32_t zoomIn;   // expected 1-based choice, 0 for none
  int32_t zoomOut;
};

class ZoomChoice : public testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomChoice, PicksTheNextMapByResolution) {
  const ZoomCase& c = GetParam();
  // Both choices are asked at the same position (45, 10), which the default extent of Map
  // contains.
  EXPECT_EQ(ChooseZoomInMap(c.shelf, 45, 10, c.currentRes, c.minResDiff), c.zoomIn) << c.what;
  EXPECT_EQ(ChooseZoomOutMap(c.shelf, 45, 10, c.currentRes), c.zoomOut) << c.what;
}

// With a current 100 m/px and minResDiff 10, a map qualifies for zooming in only when it is more
// than 10 % finer, so 89 qualifies and 90 does not; among qualifying maps the coarser wins, and
// zooming out takes the finest map that is coarser than the current one.
INSTANTIATE_TEST_SUITE_P(
    Shelves, ZoomChoice,
    testing::Values(
        ZoomCase{"95 m/px gains only 5 %, 89 m/px 11 %", {Map(95), Map(89)}, 100, 10, 2, 0},
        ZoomCase{"exactly 10 % is not more than 10 %", {Map(90)}, 100, 10, 0, 0},
        ZoomCase{"between 50 and 80 m/px the coarser", {Map(50), Map(80)}, 100, 10, 2, 0},
        ZoomCase{"out: 150 before 400 m/px", {Map(400), Map(150)}, 100, 10, 0, 2},
        ZoomCase{"maps without the position are ignored", {Elsewhere(80), Elsewhere(150), Map(60), Map(300)}, 100,
                 10, 3, 4},
        ZoomCase{"equal resolutions: the first registered", {Map(200), Map(70), Map(70), Map(200)}, 100, 10, 2, 1},
        ZoomCase{"resolution 0 or less is never zoomed into", {Map(0), Map(-5)}, 100, 10, 0, 0},
        ZoomCase{"1e10 m/px and more are never zoomed out to", {Map(1e10), Map(2e10)}, 100, 10, 0, 0},
        ZoomCase{"MinResDiff 0: any finer map", {Map(99.9)}, 100, 0, 1, 0},
        ZoomCase{"the same resolution is neither in nor out", {Map(100)}, 100, 0, 0, 0},
        ZoomCase{"no current resolution: nothing finer", {Map(50)}, 0, 10, 0, 1},
        ZoomCase{"an empty shelf", {}, 100, 10, 0, 0}));

TEST(ZoomChoice, APositionOnAMapEdgeIsOutside) {
  // The southern edge of the first map is latitude 45 and the position sits on it, so only the
  // second map counts.
  const std::vector<TMapDefinition> shelf = {Map(50, 45, 0, 50, 20), Map(60)};
  // (45, 10) lies on the bottom edge of the first map.
  EXPECT_EQ(ChooseZoomInMap(shelf, 45, 10, 100, 10), 2);
}

TEST(MapFileKey, IgnoresTheCaseOfLettersOnly) {
  // Only A to Z are lowered; bytes above 127 pass unchanged.
  EXPECT_EQ(Zop_geoatlas::MapFileKey("/Data/Maps/Wien.XML"), "/data/maps/wien.xml");
  EXPECT_EQ(Zop_geoatlas::MapFileKey("\xC3\x84rz.xml"), "\xC3\x84rz.xml");  // bytes beyond ASCII kept
}

}  // namespace
