// World files: exact for the affine models, checked against the
// calibration points themselves; least-squares for the others.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "exchange_fixtures.h"
#include "interop/calibration/worldfile.h"
#include "geomap/calibration/calfile.h"
#include "geomap/calibration/geomaperror.h"
#include "tests/common/tempdir.h"

namespace {

using namespace Zop_interop;
using namespace Zop_geomap;

// X and Y of the world file at a position in our (corner) coordinates.
void Apply(const TWorldFile& w, double u, double v, double& x, double& y) {
  const double column = u - 0.5, row = v - 0.5;  // a world file counts pixel centres
  x = w.A * column + w.B * row + w.C;
  y = w.D * column + w.E * row + w.F;
}

TEST(WorldFile, AffineModelsAreExactAtTheirPoints) {
  for (const TMapCalibration& cal : {zop_test::EquirectMap(), zop_test::UTMMap(), zop_test::UTMMap(56, true)}) {
    const TWorldFileFit fit = FitWorldFile(cal);
    EXPECT_TRUE(fit.Exact);
    EXPECT_LT(fit.MaxResidual, 1e-6);
    const double tolerance = cal.CalibModel() == cmUTM ? 1e-6 : 1e-11;
    for (int32_t i = 1; i <= cal.CalibData().NumCalQuads; ++i) {
      const TCalQuad& q = cal.CalibData().CalQuads[i];
      double x = 0, y = 0;
      Apply(fit.World, q.MapX, q.MapY, x, y);
      EXPECT_NEAR(x, q.Longitude, tolerance) << "point " << i;
      EXPECT_NEAR(y, q.Latitude, tolerance) << "point " << i;
    }
  }
  // 0.0075 degrees a column, -0.005 a row, the centre of the first pixel.
  const TWorldFile w = FitWorldFile(zop_test::EquirectMap()).World;
  EXPECT_NEAR(w.A, 0.0075, 1e-15);
  EXPECT_NEAR(w.E, -0.005, 1e-15);
  EXPECT_NEAR(w.B, 0, 1e-15);
  EXPECT_NEAR(w.D, 0, 1e-15);
  EXPECT_NEAR(w.C, 5.00375, 1e-12);
  EXPECT_NEAR(w.F, 47.9975, 1e-12);
}

// The biquadratic fit of an affine map is affine too, so its least-squares
// approximation must come out as the exact world file of the equirect fit.
TEST(WorldFile, LeastSquaresRecoversAnAffineMap) {
  const TWorldFileFit exact = FitWorldFile(zop_test::EquirectMap());
  const TWorldFileFit approx = FitWorldFile(zop_test::EquirectMap(cmBiquadraticPn));
  EXPECT_FALSE(approx.Exact);
  EXPECT_LT(approx.MaxResidual, 1e-6);
  for (auto [a, b] : {std::pair{exact.World.A, approx.World.A}, {exact.World.B, approx.World.B},
                      {exact.World.C, approx.World.C}, {exact.World.D, approx.World.D},
                      {exact.World.E, approx.World.E}, {exact.World.F, approx.World.F}})
    EXPECT_NEAR(a, b, 1e-9);
}

// A conic map bends: the affine approximation misses by pixels, most at the
// edge of the image, and the residual reported is no smaller than the miss
// at any calibration point.
TEST(WorldFile, CurvedModelsReportTheirLargestResidual) {
  for (const TCalibModel model : {cmConicConformal, cmBiquadraticPn, cmMillerCylindrical}) {
    const TMapCalibration cal = zop_test::LambertMap(model);
    const TWorldFileFit fit = FitWorldFile(cal);
    EXPECT_FALSE(fit.Exact);
    EXPECT_GT(fit.MaxResidual, 1.0) << CalibModelNames[model];
    EXPECT_LT(fit.MaxResidual, 100.0) << CalibModelNames[model];
    EXPECT_TRUE(fit.WorstX == 0 || fit.WorstX == 1000 || fit.WorstY == 0 || fit.WorstY == 800)
        << fit.WorstX << "," << fit.WorstY;
    const TWorldFile& w = fit.World;
    const double det = w.A * w.E - w.B * w.D;
    for (int32_t i = 1; i <= cal.CalibData().NumCalQuads; ++i) {
      const TCalQuad& q = cal.CalibData().CalQuads[i];
      bool ok = false;
      const double lat = cal.CalcLatitude(q.MapX, q.MapY, ok), lon = cal.CalcLongitude(q.MapX, q.MapY, ok);
      double x = 0, y = 0;
      Apply(w, q.MapX, q.MapY, x, y);
      const double du = (w.E * (x - lon) - w.B * (y - lat)) / det, dv = (w.A * (y - lat) - w.D * (x - lon)) / det;
      EXPECT_LE(std::hypot(du, dv), fit.MaxResidual + 1e-9);
    }
  }
}

TEST(WorldFile, RefusesWhatHasNoAffineMap) {
  TMapCalibration undefined = zop_test::EquirectMap(cmUndefined);
  TMapCalibration noSize = zop_test::EquirectMap();
  noSize.SetMapImageSize(0, 0);
  TMapCalibration miller = zop_test::EquirectMap();
  miller.StoreCalibModel(cmMillerCylindrical);  // never fitted: no positions
  for (const TMapCalibration* cal : {&undefined, &noSize, &miller}) EXPECT_THROW(FitWorldFile(*cal), EZOPGeoMapError);
}

TEST(WorldFile, TextReadsBackExactly) {
  zop_test::TempDir dir;
  const TWorldFile w = FitWorldFile(zop_test::LambertMap(cmConicConformal)).World;
  SaveWorldFile(dir.File("map.jgw"), w);
  std::ifstream in(dir.File("map.jgw"));
  double v[6];
  for (double& x : v) ASSERT_TRUE(in >> x);
  EXPECT_EQ(v[0], w.A);
  EXPECT_EQ(v[1], w.D);
  EXPECT_EQ(v[2], w.B);
  EXPECT_EQ(v[3], w.E);
  EXPECT_EQ(v[4], w.C);
  EXPECT_EQ(v[5], w.F);
  std::string rest;
  EXPECT_FALSE(in >> rest);
}

TEST(WorldFile, NamesFollowTheImage) {
  const std::pair<const char*, const char*> cases[] = {
      {"maps/vienna.jpg", "maps/vienna.jgw"}, {"a.JPEG", "a.jgw"}, {"b.bmp", "b.bpw"}, {"c.png", "c.pgw"},
      {"d.tif", "d.tfw"},                     {"e.gif", "e.gfw"},   {"f.ecw", "f.wld"}, {"noext", "noext.wld"}};
  for (const auto& [image, world] : cases) EXPECT_EQ(WorldFileNameFor(image), world);
}

}  // namespace
