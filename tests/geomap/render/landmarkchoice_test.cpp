// The landmark places' count and choice against the plain rule they stand
// for - every landmark tested with TMapQuadrilateral::Contains, converted
// with the calibration and anchored with CanvasPixelOfMap, one BRandom
// decision after the other - on random lists and views under calibrations
// of three models: crowds spread over the map and beyond it, hidden
// classes, positions the calibration cannot convert, duplicates, points on
// the view's corners and edges, NaN and huge coordinates, and the smallest
// lists. The ratio, the landmarks placed and the generator's state after
// must all be the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "geomap/render/landmarkplaces.h"
#include "render_fixtures.h"
#include "support/math1.h"
#include "tests/geomap/calibration/synthetic_maps.h"

using namespace render_test;
using Zop_math1::BRandomGenerator;
using Zop_math1::TMersenneTwister64;
using Zop_platform::TPoint;

namespace {

struct TChoice {
  double ratio = 1.0;
  std::vector<TPoint> anchors;
  std::vector<uint32_t> indices;
  bool captioned = false;
  TMersenneTwister64 after{0};
};

// The rule, landmark by landmark.
TChoice PlainChoice(const TLandMarkList& list, const TMapCalibration& calib, const TClassVisibility& visible,
                    const TRenderView& view, int32_t limit) {
  TChoice c;
  const TMapQuadrilateral quad(ViewCorners(view, calib));
  int64_t inView = 0;
  for (const TLandMark& lm : list.Entries()) inView += visible[lm.ClassFlag] && quad.Contains(lm.Latitude, lm.Longitude);
  if (limit < inView) c.ratio = static_cast<double>(limit) / static_cast<double>(inView);
  for (int32_t i = 0; i < list.NumLandMarks(); ++i) {
    const TLandMark& lm = list.Entries()[static_cast<size_t>(i)];
    if (!visible[lm.ClassFlag] || !Zop_math1::BRandom(c.ratio)) continue;
    int32_t x = 0, y = 0;
    if (!calib.CalcPixelCoords(lm.Latitude, lm.Longitude, x, y)) continue;
    TPoint p;
    view.CanvasPixelOfMap(x, y, p);
    const int64_t vx = int64_t{p.X} + view.OriginX, vy = int64_t{p.Y} + view.OriginY;
    if (vx < 1 || vx >= view.Width || vy < 1 || vy >= view.Height) continue;
    c.anchors.push_back(p);
    c.indices.push_back(static_cast<uint32_t>(i));
    c.captioned = c.captioned || !lm.Caption.Text.Empty();
  }
  c.after = BRandomGenerator();
  return c;
}

// The same through TLandMarkPlaces, whose symbols must be the landmarks'.
TChoice PlacesChoice(TLandMarkPlaces& places, const TLandMarkList& list, const TMapCalibration& calib,
                     const TClassVisibility& visible, const TRenderView& view, int32_t limit) {
  TChoice c;
  places.Update(list, calib);
  const TLandMarkSample sample = places.Sample(visible, ViewCorners(view, calib), limit);
  c.ratio = sample.Ratio;
  std::vector<TPlacedSymbol> placed(3);  // left over from an earlier paint
  c.indices.assign(5, 7);
  c.captioned = places.Choose(visible, sample, view, placed, c.indices);
  c.after = BRandomGenerator();
  EXPECT_EQ(placed.size(), c.indices.size());
  for (size_t k = 0; k < placed.size() && k < c.indices.size(); ++k) {
    c.anchors.push_back({placed[k].X, placed[k].Y});
    EXPECT_TRUE(places.Symbols().at(placed[k].Symbol) == list.Entries()[c.indices[k]].SymbolProps) << k;
  }
  return c;
}

// Gives the plain choice.
TChoice ExpectSameChoice(TLandMarkPlaces& places, const TLandMarkList& list, const TMapCalibration& calib,
                      const TClassVisibility& visible, const TRenderView& view, int32_t limit,
                      const std::string& what) {
  const TMersenneTwister64 start = BRandomGenerator();
  const TChoice plain = PlainChoice(list, calib, visible, view, limit);
  BRandomGenerator() = start;
  const TChoice fast = PlacesChoice(places, list, calib, visible, view, limit);
  EXPECT_EQ(fast.ratio, plain.ratio) << what;
  EXPECT_EQ(fast.indices, plain.indices) << what;
  EXPECT_EQ(fast.anchors.size(), plain.anchors.size()) << what;
  for (size_t k = 0; k < plain.anchors.size() && k < fast.anchors.size(); ++k) {
    EXPECT_EQ(fast.anchors[k].X, plain.anchors[k].X) << what << ", landmark " << plain.indices[k];
    EXPECT_EQ(fast.anchors[k].Y, plain.anchors[k].Y) << what << ", landmark " << plain.indices[k];
    if (fast.anchors[k].X != plain.anchors[k].X || fast.anchors[k].Y != plain.anchors[k].Y) break;
  }
  EXPECT_EQ(fast.captioned, plain.captioned) << what;
  EXPECT_TRUE(fast.after == plain.after) << what << ": the same number of decisions";
  return plain;
}

struct TModelCase {
  const char* name;
  TCalibModel model;
  TCalibData data;
};

std::vector<TModelCase> Models() {
  calib_test::TSyntheticMap affine;
  affine.ToGeo = [](double x, double y, double& lat, double& lon) {
    lat = 50.0 - 0.001 * y + 0.0001 * x;
    lon = 10.0 + 0.0015 * x + 0.0002 * y;
  };
  return {{"equirectangular", cmEquiRect, EquiRectPoints()},
          {"biquadratic", cmBiquadraticPn, calib_test::GridPoints(affine, 4, 4)},
          {"conic", cmConicConformal, calib_test::GridPoints(calib_test::EquidistantConicMap(), 4, 4)}};
}

TMapCalibration Calibration(const TModelCase& c) {
  TMapCalibration calib;
  calib.SetMapImageSize(1000, 800);
  calib.SetCalibData(c.data);
  calib.SetCalibModel(c.model);
  return calib;
}

// `count` landmarks spread over the map and beyond, of classes 0..5 and
// 250, among them the awkward ones, and those on the corners and edges of
// the quadrilaterals of `views`.
void FillList(TLandMarkList& list, int32_t count, const TMapCalibration& calib, const std::vector<TRenderView>& views,
              std::mt19937_64& rng) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  std::vector<std::pair<double, double>> special = {{nan, 10.5}, {49.6, nan}, {inf, 10.2}, {49.5, -inf},
                                                    {1e300, 1e300}, {-1e300, 10.0}, {1e-300, -1e-300}, {0, 0},
                                                    // far off the map, for views at tiny magnifications
                                                    {50, -150}, {40, -50}, {55, 40}, {-30, -75}, {60, 170}};
  for (const TRenderView& view : views) {
    const TCornerArray corners = ViewCorners(view, calib);
    for (size_t k = 0; k < 4; ++k) {
      const TCoords &a = corners[k], &b = corners[(k + 1) % 4];
      special.push_back({a.Latit, a.Longit});
      for (const double t : {0.5, 0.25, 1.0 / 3.0}) {
        const double lat = a.Latit + t * (b.Latit - a.Latit), lon = a.Longit + t * (b.Longit - a.Longit);
        special.push_back({lat, lon});
        special.push_back({std::nextafter(lat, inf), lon});
        special.push_back({lat, std::nextafter(lon, -inf)});
      }
    }
  }
  std::uniform_real_distribution<double> ux(-400, 1400), uy(-300, 1100), unit(0, 1);
  std::vector<TLandMark> made;
  for (int32_t i = 0; i < count; ++i) {
    TLandMark lm = InitialDefaultLandMark();
    const uint64_t pick = rng() % 100;
    if (pick < 6 && !special.empty()) {
      const auto& [lat, lon] = special[rng() % special.size()];
      lm.Latitude = lat;
      lm.Longitude = lon;
    } else if (pick < 10 && i > 0) {
      const TLandMark& earlier = made[rng() % static_cast<uint64_t>(i)];
      lm.Latitude = earlier.Latitude;
      lm.Longitude = earlier.Longitude;
    } else {
      bool valid = false;
      const TPoint p{static_cast<int32_t>(ux(rng)), static_cast<int32_t>(uy(rng))};
      lm.Latitude = calib.CalcLatitude(p, valid) + (unit(rng) - 0.5) * 1e-3;
      lm.Longitude = calib.CalcLongitude(p, valid) + (unit(rng) - 0.5) * 1e-3;
    }
    lm.ClassFlag = static_cast<uint8_t>(rng() % 7 == 0 ? 250 : rng() % 6);
    lm.SymbolProps.Kind = rng() % 2 ? lmCross : lmSquare;
    lm.SymbolProps.Size = static_cast<int32_t>(rng() % 3 + 2);
    if (rng() % 50 == 0) lm.Caption.Text = "c";
    made.push_back(lm);
  }
  list.RemoveAllLandMarks();
  list.ResizeStorage(count);
  list.AppendLandMarks(made);
}

std::vector<TRenderView> RandomViews(std::mt19937_64& rng, int count) {
  const double mags[] = {0.1, 0.25, 0.3, 0.5, 0.75, 1.0, 1.5, 2.0, 3.3};
  std::vector<TRenderView> views;
  for (int i = 0; i < count; ++i) {
    TRenderView v;
    v.TopLeft = {static_cast<int32_t>(rng() % 1600) - 400, static_cast<int32_t>(rng() % 1300) - 300};
    v.Magnify = mags[rng() % std::size(mags)];
    v.Width = static_cast<int32_t>(rng() % 700) + 2;
    v.Height = static_cast<int32_t>(rng() % 600) + 2;
    if (rng() % 4 == 0) v.OriginX = static_cast<int32_t>(rng() % 200) - 100, v.OriginY = static_cast<int32_t>(rng() % 200);
    views.push_back(v);
  }
  // The whole map at a glance, a view of a quarter of the world, wider
  // than the tables of anchors, and a view far off the map.
  views.push_back({{0, 0}, 0.25, 1000, 800, 0, 0});
  views.push_back({{-60000, -40000}, 1.0 / 128, 700, 600, 0, 0});
  // Views that hold all but a few landmarks at one side or more.
  views.push_back({{-380, -280}, 0.25, 1000, 800, 0, 0});
  views.push_back({{-410, -320}, 0.5, 880, 700, 0, 0});
  views.push_back({{-410, -310}, 0.5, 1000, 800, 0, 0});
  views.push_back({{-100000, 5000}, 1.0, 300, 200, 0, 0});
  return views;
}

}  // namespace

TEST(LandMarkChoice, CountAndChoiceAreThoseOfThePlainRule) {
  std::mt19937_64 rng(11);
  int thinned = 0, captioned = 0;  // cases that are not trivially alike
  for (const TModelCase& model : Models()) {
    const TMapCalibration calib = Calibration(model);
    const std::vector<TRenderView> views = RandomViews(rng, 12);
    for (const int32_t count : {0, 1, 2, 3000, 25000}) {
      TLandMarkList list;
      FillList(list, count, calib, views, rng);
      TLandMarkPlaces places;
      TClassVisibility visible{};
      visible.fill(true);
      for (size_t v = 0; v < views.size(); ++v) {
        // Every third view hides classes 1 and 250; limits from none kept
        // to all.
        visible[1] = visible[250] = v % 3 != 1;
        const int32_t limits[] = {0, 1, count / 20, count / 3, count, 20000};
        const int32_t limit = limits[v % std::size(limits)];
        const TChoice plain =
            ExpectSameChoice(places, list, calib, visible, views[v], limit,
                             std::string(model.name) + ", " + std::to_string(count) + " landmarks, view " +
                                 std::to_string(v) + ", limit " + std::to_string(limit));
        thinned += plain.ratio > 0 && plain.ratio < 1 && !plain.indices.empty();
        captioned += plain.captioned;
      }
    }
  }
  EXPECT_GT(thinned, 10) << "cases thinned with some landmarks placed";
  EXPECT_GT(captioned, 5);
}

TEST(LandMarkChoice, ManyLandMarksOnFewPositionsAndOnAnEdge) {
  // Every landmark on one of a few positions, half of them exactly on a
  // corner or an edge of the view's quadrilateral: cells of one point, and
  // cells that straddle the edge.
  std::mt19937_64 rng(5);
  const TMapCalibration calib = Calibration(Models()[0]);
  const TRenderView view{{200, 150}, 0.5, 300, 200, 0, 0};
  const TCornerArray corners = ViewCorners(view, calib);
  std::vector<TLandMark> made;
  for (int32_t i = 0; i < 5000; ++i) {
    TLandMark lm = InitialDefaultLandMark();
    const TCoords &a = corners[rng() % 4], &b = corners[rng() % 4];
    const double t = i % 2 ? 0.5 : static_cast<double>(rng() % 5) / 4.0;
    lm.Latitude = a.Latit + t * (b.Latit - a.Latit);
    lm.Longitude = a.Longit + t * (b.Longit - a.Longit);
    made.push_back(lm);
  }
  TLandMarkList list;
  list.ResizeStorage(5000);
  list.AppendLandMarks(made);
  TLandMarkPlaces places;
  TClassVisibility visible{};
  visible.fill(true);
  for (const int32_t limit : {10, 100000}) ExpectSameChoice(places, list, calib, visible, view, limit, "few positions");
}
