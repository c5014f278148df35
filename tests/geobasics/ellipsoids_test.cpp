/*
 * Checks the ellipsoid catalogue: its size, identifiers and names, and axis values. It tests the
 * derived parameters (eccentricity squared, reciprocal flattening and minor axis) through both the
 * catalogue and the raw-number overloads, the exact exception messages for invalid arguments, and
 * lookup by identifier or by decimal ordinal.
 */
#include "geobasics/geobasics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>

using namespace Zop_geobasics;

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();
}

TEST(Ellipsoids, CatalogueLayoutAndKeys) {
  // The catalogue holds 61 entries of 16 bytes each, the enum fits in one byte, and its last
  // ordinal is 60.
  static_assert(sizeof(GeoEllipsoidData) == 61 * 16);
  static_assert(sizeof(TGeoEllipsoid) == 1 && gelNahrwan29 == 60);
  EXPECT_EQ(GeoEllipsoidId[gelWGS84], "gelWGS84");
  EXPECT_EQ(GeoEllipsoidId[gelNahrwan29], "gelNahrwan29");
  EXPECT_EQ(GeoEllipsoidName[gelSphere], "Normal Sphere");
  EXPECT_EQ(GeoEllipsoidName[gelWGS84], "WGS 1984");
  EXPECT_EQ(GeoEllipsoidData[gelClrk80RGS].SemiMajorAxis, 6378249.145);
  EXPECT_EQ(GeoEllipsoidData[gelNahrwan29].SemiMinorAxis, 6356566.42744);
  std::set<std::string> ids;
  // Collecting the identifiers in a set proves all 61 are distinct.
  for (int i = 0; i < GeoEllipsoidCount; ++i) {
    ids.insert(GeoEllipsoidId[i]);
    EXPECT_GE(GeoEllipsoidData[i].SemiMajorAxis, GeoEllipsoidData[i].SemiMinorAxis) << i;
    EXPECT_FALSE(GeoEllipsoidName[i].empty()) << i;
  }
  EXPECT_EQ(ids.size(), 61u);
  // Spheres report 0 for both parameters rather than an infinite reciprocal flattening.
  for (TGeoEllipsoid sphere : {gelSphere, gelAuthSph, gelInt24AuthSph, gelPopVisSphere}) {
    EXPECT_EQ(GeoEllipsoidData[sphere].SemiMajorAxis, GeoEllipsoidData[sphere].SemiMinorAxis);
    EXPECT_EQ(RecipFlattening(sphere), 0);
    EXPECT_EQ(GeoEllEccSquared(sphere), 0);
  }
}

TEST(Ellipsoids, ParametersOfTheCatalogue) {
  EXPECT_NEAR(GeoEllEccSquared(gelWGS84), 0.00669438, 5e-9);
  // e² = 1 − (b/a)²; for WGS 84 this is 1 − (6356752.314245 / 6378137)² ≈ 0.00669438.
  EXPECT_NEAR(GeoEllEccSquared(gelWGS84), 1 - std::pow(6356752.314245 / 6378137, 2), 2e-16);
  EXPECT_NEAR(RecipFlattening(gelWGS84), 298.257223560, 1e-6);
  EXPECT_NEAR(RecipFlattening(gelAiry30), 299.3249753, 1e-6);
  EXPECT_NEAR(RecipFlattening(gelInt24), 297.0, 1e-6);
  EXPECT_NEAR(RecipFlattening(gelClrk66), 294.9786982, 1e-6);
}

TEST(Ellipsoids, ParameterFunctions) {
  // The two-axis overload accepts the axes in either order. The one-argument overload takes a
  // reciprocal flattening and returns e², with 0 standing for a sphere.
  EXPECT_EQ(GeoEllEccSquared(6356752.314245, 6378137.0), GeoEllEccSquared(6378137.0, 6356752.314245));
  EXPECT_EQ(GeoEllEccSquared(6378137.0, 6356752.314245), GeoEllEccSquared(gelWGS84));
  EXPECT_EQ(GeoEllEccSquared(0.0), 0);
  EXPECT_NEAR(GeoEllEccSquared(298.257223563), 0.0066943799901, 1e-12);
  EXPECT_EQ(RecipFlattening(0.0), 0);
  // The one-argument RecipFlattening takes e²: e² = 1 means f = 1, so the result is 1, and 0 means
  // a sphere.
  EXPECT_EQ(RecipFlattening(1.0), 1);
  EXPECT_NEAR(RecipFlattening(GeoEllEccSquared(298.257223563)), 298.257223563, 1e-6);
  EXPECT_EQ(RecipFlattening(6378137.0, 6378137.0), 0);
  // RecipFlattening by axes does not reorder them.
  EXPECT_LT(RecipFlattening(6356752.314245, 6378137.0), 0);
  // A reciprocal flattening of 0 means a sphere, so b = a. From eccentricity, b = a·√(1 − e²), so
  // e² = 1 gives 0.
  EXPECT_EQ(EllipsoidMinAxFlat(6378137, 0), 6378137);
  EXPECT_NEAR(EllipsoidMinAxFlat(6378137, 298.257223563), 6356752.314245, 1e-6);
  EXPECT_EQ(EllipsoidMinAxEcc(6378137, 0), 6378137);
  EXPECT_NEAR(EllipsoidMinAxEcc(6378137, GeoEllEccSquared(gelWGS84)), 6356752.314245, 1e-6);
  EXPECT_EQ(EllipsoidMinAxEcc(6378137, 1), 0);
}

// e² must lie in [0, 1] and a reciprocal flattening must be non-negative; NaN fails both checks.
TEST(Ellipsoids, InvalidArgumentsRaiseTheExactMessages) {
  struct Case {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[] { RecipFlattening(1.5); }, "invalid eccentricity"},
      {[] { RecipFlattening(-0.1); }, "invalid eccentricity"},
      {[] { RecipFlattening(kNaN); }, "invalid eccentricity"},
      {[] { EllipsoidMinAxFlat(6378137, -1); }, "invalid reciprocal flattening"},
      {[] { EllipsoidMinAxFlat(6378137, kNaN); }, "invalid reciprocal flattening"},
      {[] { EllipsoidMinAxEcc(6378137, -0.01); }, "invalid eccentricity"},
      {[] { EllipsoidMinAxEcc(6378137, 1.01); }, "invalid eccentricity"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no exception, expected " << c.message;
    } catch (const EZOPGeoBasicsError& e) {
      EXPECT_STREQ(e.what(), c.message);
      // This line compiles only if the geobasics exception derives from the base exception type.
      const Zop_zopbase::EZOPError& base = e;  // derives from the base exception
      (void)base;
    }
  }
}

// Lookup ignores case, takes a decimal ordinal 0..60, and rejects trailing spaces, negatives, 61
// and names without the prefix.
TEST(Ellipsoids, FindByIdentifierOrOrdinal) {
  TGeoEllipsoid e = gelWGS84;
  EXPECT_TRUE(FindGeoEllipsoid("gelAiry30", e));
  EXPECT_EQ(e, gelAiry30);
  EXPECT_TRUE(FindGeoEllipsoid("GELINT24", e));
  EXPECT_EQ(e, gelInt24);
  EXPECT_TRUE(FindGeoEllipsoid("60", e));
  EXPECT_EQ(e, gelNahrwan29);
  for (const char* bad : {"61", "", "-1", "wgs84", "gelWGS84 ", "100"}) EXPECT_FALSE(FindGeoEllipsoid(bad, e)) << bad;
}
