// A map that raises while it loads (its image over the pixel limit or
// undecodable, its calibration damaged) leaves the atlas on the map it
// showed before: the current index, the selector and the map control.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "atlas_shelf.h"
#include "geomap/calibration/geomaperror.h"

namespace {

using atlas_test::ThreeMaps;
using Zop_geoatlas::TGeoAtlas;
using Zop_geomap::TCalibData;
using Zop_geomap::TCalibModel;

// Rewrites the calibration `file` to name the image `image` (beside it).
void PointAtImage(const std::string& file, const std::string& image) {
  TCalibData data;
  TCalibModel model = Zop_geomap::cmUndefined;
  ASSERT_TRUE(Zop_geomap::ParseCalibData(file, "", data, model));
  data.MapFName = image;
  Zop_geomap::SaveCalDataToXMLFile(file, "", data, model);
}

// Rewrites the calibration `file` so that its point count claims one point
// more than it holds.
void MiscountPoints(const std::string& file) {
  std::string text = zop_test::ReadBytes(file);
  const size_t at = text.find("<calquads npoints=\"");
  ASSERT_NE(at, std::string::npos);
  const size_t value = at + std::string("<calquads npoints=\"").size();
  const size_t end = text.find('"', value);
  const int count = std::stoi(text.substr(value, end - value));
  text.replace(value, end - value, std::to_string(count + 1));
  zop_test::WriteBytes(file, text);
}

// What the atlas shows, all of which a failed load must leave alone.
struct TShown {
  int32_t Index, Selected, Width, Height;
  std::string Image, Caption;
  TCalibData Data;

  explicit TShown(const TGeoAtlas& atlas)
      : Index(atlas.CurrentMapIdx()),
        Selected(atlas.MapSelector().ItemIndex()),
        Width(atlas.CurrentMap().MapImgWidth()),
        Height(atlas.CurrentMap().MapImgHeight()),
        Image(atlas.CurrentMap().MapImgFile()),
        Caption(atlas.CurrentMap().Caption()),
        Data(atlas.CurrentMap().CalibData()) {}
  void ExpectSame(const TGeoAtlas& atlas) const {
    EXPECT_EQ(atlas.CurrentMapIdx(), Index);
    EXPECT_EQ(atlas.MapSelector().ItemIndex(), Selected);
    EXPECT_EQ(atlas.CurrentMap().MapImgWidth(), Width);
    EXPECT_EQ(atlas.CurrentMap().MapImgHeight(), Height);
    EXPECT_EQ(atlas.CurrentMap().MapImgFile(), Image);
    EXPECT_EQ(atlas.CurrentMap().Caption(), Caption);
    EXPECT_EQ(atlas.CurrentMap().CalibData(), Data);
  }
};

struct TFailure {
  const char* what;
  std::function<void(const ThreeMaps&)> spoil;  // spoils the medium map
};

struct TRoute {
  const char* what;
  std::function<void(TGeoAtlas&)> load;  // loads the medium map
};

TEST(AtlasFailedLoad, EveryKindOfFailureLeavesThePreviousMapCurrentAndShown) {
  const TFailure failures[] = {
      {"image over the pixel limit",
       [](const ThreeMaps& maps) {
         // A PNG header declaring 100000 x 100000 pixels.
         const std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x02\0\0\0", 29);
         zop_test::WriteBytes(maps.dir.File("huge.png"), png + std::string(100, '\0'));
         PointAtImage(maps.medium, "huge.png");
       }},
      {"damaged image",
       [](const ThreeMaps& maps) {
         zop_test::WriteBytes(maps.dir.File("bad.png"), "this is no image at all");
         PointAtImage(maps.medium, "bad.png");
       }},
      {"point count that differs from the points", [](const ThreeMaps& maps) { MiscountPoints(maps.medium); }},
  };
  const TRoute routes[] = {
      {"SelectMap", [](TGeoAtlas& atlas) { atlas.SelectMap(2); }},
      {"selector", [](TGeoAtlas& atlas) { atlas.MapSelector().SelectByUser(1); }},
      {"zoom", [](TGeoAtlas& atlas) { atlas.ZoomIn(46, 10, atlas.GetMapDef(1).Resolution); }},
  };
  for (const TFailure& failure : failures) {
    for (const TRoute& route : routes) {
      SCOPED_TRACE(std::string(failure.what) + " through " + route.what);
      ThreeMaps maps;
      TGeoAtlas atlas(nullptr);
      maps.RegisterAll(atlas);
      ASSERT_TRUE(atlas.SelectMap(1));
      int changes = 0;
      atlas.OnCBoxMapsChange = [&](Zop_platform::TObject*) { ++changes; };
      failure.spoil(maps);
      const TShown before(atlas);
      EXPECT_ANY_THROW(route.load(atlas));
      before.ExpectSame(atlas);
      EXPECT_EQ(changes, 0);
      // The atlas goes on working from there.
      ASSERT_TRUE(atlas.SelectMap(3));
      EXPECT_EQ(atlas.MapSelector().ItemIndex(), 2);
    }
  }
}

TEST(AtlasFailedLoad, AMapThatFailsAfterTheCurrentOneIsRemovedLeavesTheControlEmpty) {
  ThreeMaps maps;
  TGeoAtlas atlas(nullptr);
  maps.RegisterAll(atlas);
  ASSERT_TRUE(atlas.SelectMap(1));
  MiscountPoints(maps.medium);
  // The medium map moves into the place of the removed current one.
  EXPECT_THROW(atlas.UnregisterMap(1), Zop_geomap::EZOPGeoMapError);
  EXPECT_EQ(atlas.CurrentMapIdx(), 0);
  EXPECT_EQ(atlas.MapSelector().ItemIndex(), -1);
  EXPECT_EQ(atlas.CurrentMap().MapImgWidth(), 0);
  EXPECT_EQ(atlas.NumRegMaps(), 2);
}

}  // namespace
