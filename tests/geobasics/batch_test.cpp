// The array forms against the scalar forms, point by point, on random
// points mixed with the awkward ones: zone and band edges, the poles, the
// polar axis, NaN, infinities and out-of-range values.
#include "geobasics/geobasics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "tests/common/vectortargets.h"

using namespace Zop_geobasics;

using zop_test::ForEachVectorTarget;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// On x86-64 the array forms repeat the scalar arithmetic to the bit; the
// promise everywhere is 1 micrometre and 1e-11 degree.
void ExpectSame(double scalar, double batch, double tolerance, const char* what, size_t i) {
  // A NaN result only has to be a NaN in the other form as well; its payload and sign are not
  // compared.
  if (std::isnan(scalar)) {
    EXPECT_TRUE(std::isnan(batch)) << what << " of point " << i;
    return;
  }
#if defined(__x86_64__)
  // The bitwise comparison also tells +0.0 from -0.0, which EXPECT_NEAR and == would let through.
  EXPECT_EQ(std::memcmp(&scalar, &batch, sizeof scalar), 0)
      << what << " of point " << i << ": " << scalar << " vs " << batch;
#endif
  // Infinities are compared with ==, because EXPECT_NEAR would subtract them and get NaN, which
  // fails even when both sides agree.
  if (std::isinf(scalar))
    EXPECT_EQ(scalar, batch) << what << " of point " << i;
  else
    EXPECT_NEAR(scalar, batch, tolerance) << what << " of point " << i;
}
constexpr double kMetre = 1e-6, kDegreeTol = 1e-11;

// Random latitudes and longitudes over the globe (a little beyond it), with
// the special values spread among them so that they land in every lane
// position and in the tail.
void GeoPoints(std::vector<double>& lat, std::vector<double>& lon) {
  // A fixed seed makes the point list, and so any reported point index, the same in every run and
  // for every target.
  std::mt19937_64 rng(20261213);
  std::uniform_real_distribution<double> ulat(-95, 95), ulon(-200, 200);
  const double specials[][2] = {
      {-80, 0},     {84, 0},      {84.0001, 3}, {-80.0001, 3},  {0, 180},   {0, -180},   {0, 179.99999999999997},
      {60, 3},      {60, 2.999999}, {60, 12},   {56, 5},      {64, 5},    {55.99999, 5}, {72, 8.9},
      {75, 9},      {75, 21},     {75, 42},     {75, 41.9999},  {90, 0},    {-90, 0},    {90, 135},
      {-90, -45},   {89.999999, 10}, {0, 0},    {-0.0, -0.0},   {-0.0001, 3}, {kNaN, 0},  {0, kNaN},
      {kInf, 0},    {0, -kInf},   {400, 0},     {0, 1000},      {-300, 5},  {1e300, 1e300}, {229, 0},
      {45, 230},    {-45, -229.1}};
  // The specials lead the list, so the first of them take the first lane positions.
  for (const auto& s : specials) lat.push_back(s[0]), lon.push_back(s[1]);
  for (int i = 0; i < 3000; ++i) {
    lat.push_back(ulat(rng));
    lon.push_back(ulon(rng));
    // With i = 0, 97, ..., 2910 this adds 31 specials, cycling from the first; with the 37 leading
    // specials and the 3000 random points the list holds 3068 points.
    if (i % 97 == 0) {  // the specials again, at other lane positions
      const auto& s = specials[(i / 97) % std::size(specials)];
      lat.push_back(s[0]), lon.push_back(s[1]);
    }
  }
}

const TGeoEllipsoid kEllipsoids[] = {gelWGS84, gelClrk66, gelSphere, gelAiry30};

}  // namespace

TEST(BatchConversions, LatLongToUTMWithZonePerPoint) {
  // GeoPoints restarts its seed on each call, so every target sees the same points.
  ForEachVectorTarget([&] {
    std::vector<double> lat, lon;
    GeoPoints(lat, lon);
    const size_t n = lat.size();
    for (TGeoEllipsoid ell : kEllipsoids) {
      // Zones start at -1, so a slot the array form never writes is caught unless the scalar form
      // also gives -1.
      std::vector<int32_t> zone(n, -1);
      std::vector<double> e(n), no(n);
      LatLongToUTM(lat, lon, ell, zone, e, no);
      for (size_t i = 0; i < n; ++i) {
        int32_t z;
        double se, sn;
        LatLongToUTM(lat[i], lon[i], ell, z, se, sn);
        EXPECT_EQ(z, zone[i]) << "zone of point " << i << " (" << lat[i] << ", " << lon[i] << ")";
        ExpectSame(se, e[i], kMetre, "easting", i);
        ExpectSame(sn, no[i], kMetre, "northing", i);
      }
    }
  });
}

TEST(BatchConversions, LatLongToUTMInOneZone) {
  ForEachVectorTarget([&] {
    std::vector<double> lat, lon;
    GeoPoints(lat, lon);
    const size_t n = lat.size();
    // The fixed zones include 0, 61 and -5, outside 1 to 60, where the array form must still do
    // whatever the scalar form does.
    for (int32_t zone : {31, 1, 60, 0, 61, -5}) {
      std::vector<double> e(n), no(n);
      LatLongToUTM(lat, lon, zone, gelWGS84, e, no);
      for (size_t i = 0; i < n; ++i) {
        double se, sn;
        LatLongToUTM(lat[i], lon[i], zone, gelWGS84, se, sn);
        ExpectSame(se, e[i], kMetre, "easting", i);
        ExpectSame(sn, no[i], kMetre, "northing", i);
      }
    }
  });
}

TEST(BatchConversions, UTMToLatLong) {
  ForEachVectorTarget([&] {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> ue(-100000, 1100000), un(-1000000, 11000000);
    // Zones -1 to 62 reach past both ends of 1 to 60.
    std::uniform_int_distribution<int32_t> uz(-1, 62);
    std::vector<double> e, no;
    std::vector<int32_t> zone;
    std::vector<char> southChars;
    const double specials[][2] = {{500000, 0},     {500000, 9999999}, {0, 9300000}, {kNaN, 0}, {0, kNaN},
                                  {kInf, 5e6},     {5e5, 1e9},        {5e5, -1e9},  {1e12, 0}, {500000, 10000000}};
    for (int i = 0; i < 3000; ++i) {
      // Every 53rd point takes a special pair instead of random values, 57 in all, cycling through
      // the ten; the ternaries draw from rng only for the other points.
      const bool special = i % 53 == 0;
      const auto& s = specials[(i / 53) % std::size(specials)];
      e.push_back(special ? s[0] : ue(rng));
      no.push_back(special ? s[1] : un(rng));
      zone.push_back(uz(rng));
      southChars.push_back(static_cast<char>(rng() & 1));
    }
    const size_t n = e.size();
    // std::vector<bool> packs its bits and has no bool array that a std::span<const bool> could
    // view, so the flags are copied into a plain bool array.
    std::unique_ptr<bool[]> south(new bool[n]);
    for (size_t i = 0; i < n; ++i) south[i] = southChars[i] != 0;
    for (TGeoEllipsoid ell : kEllipsoids) {
      std::vector<double> lat(n), lon(n);
      UTMToLatLong(e, no, zone, std::span<const bool>(south.get(), n), ell, lat, lon);
      std::vector<double> lat33(n), lon33(n);
      // The overload with one zone and one hemisphere for all points, here zone 33 south, is
      // checked against the scalar form in the same loop.
      UTMToLatLong(e, no, 33, true, ell, lat33, lon33);
      for (size_t i = 0; i < n; ++i) {
        double sl, sm;
        UTMToLatLong(e[i], no[i], zone[i], south[i], ell, sl, sm);
        ExpectSame(sl, lat[i], kDegreeTol, "latitude", i);
        ExpectSame(sm, lon[i], kDegreeTol, "longitude", i);
        UTMToLatLong(e[i], no[i], 33, true, ell, sl, sm);
        ExpectSame(sl, lat33[i], kDegreeTol, "latitude in zone 33", i);
        ExpectSame(sm, lon33[i], kDegreeTol, "longitude in zone 33", i);
      }
    }
  });
}

TEST(BatchConversions, GeoToCartesianAndBack) {
  ForEachVectorTarget([&] {
    std::vector<double> lat, lon;
    GeoPoints(lat, lon);
    const size_t n = lat.size();
    std::vector<double> h(n);
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> uh(-11000, 40000);
    // Every 89th point, starting from index 5, gets a NaN height, and the point after it gets a
    // height of 1e305.
    for (size_t i = 0; i < n; ++i) h[i] = i % 89 == 5 ? kNaN : i % 89 == 6 ? 1e305 : uh(rng);
    for (TGeoEllipsoid ell : kEllipsoids) {
      std::vector<double> X(n), Y(n), Z(n);
      GeoToCartesian(lat, lon, h, ell, X, Y, Z);
      for (size_t i = 0; i < n; ++i) {
        double sx, sy, sz;
        GeoToCartesian(lat[i], lon[i], h[i], ell, sx, sy, sz);
        ExpectSame(sx, X[i], kMetre, "X", i);
        ExpectSame(sy, Y[i], kMetre, "Y", i);
        ExpectSame(sz, Z[i], kMetre, "Z", i);
      }
      // Back again, with points on the polar axis, the centre and NaNs mixed in.
      for (size_t i = 0; i < n; i += 41) X[i] = Y[i] = 0;
      // Point 7 sits at the centre with negative zeros, point 8 lies on the negative X axis with a
      // negative-zero Y, and points 9 and 10 get a NaN and an infinity.
      X[7] = -0.0, Y[7] = -0.0, Z[7] = 0;
      Y[8] = -0.0, X[8] = -6378137;
      Z[9] = kNaN;
      X[10] = kInf;
      std::vector<double> la(n), lo(n), he(n);
      CartesianToGeo(X, Y, Z, ell, la, lo, he);
      for (size_t i = 0; i < n; ++i) {
        double sla, slo, she;
        CartesianToGeo(X[i], Y[i], Z[i], ell, sla, slo, she);
        ExpectSame(sla, la[i], kDegreeTol, "latitude", i);
        ExpectSame(slo, lo[i], kDegreeTol, "longitude", i);
        ExpectSame(she, he[i], kMetre, "height", i);
      }
    }
  });
}

TEST(BatchConversions, HelmertTransformWithStatuses) {
  ForEachVectorTarget([&] {
    std::vector<double> lat, lon;
    GeoPoints(lat, lon);
    const size_t n = lat.size();
    std::vector<double> h(n, 120.5);
    // Datum pairs: seven parameters both ways, translations only, one datum
    // to itself, and invalid numbers (the outputs are then left untouched).
    const int32_t pairs[][2] = {{183, 269}, {269, 13}, {1, 271}, {238, 238}, {0, 269}, {269, 272}, {-3, 400}};
    for (const auto& pr : pairs) {
      // Both forms start from the same filler values and status 99, so whatever a form leaves
      // unwritten is compared as well.
      std::vector<double> la(n, 1.25), lo(n, 2.5), he(n, 3.75);
      std::vector<int32_t> status(n, 99);
      HelmertTransform(pr[0], lat, lon, h, pr[1], la, lo, he, status);
      for (size_t i = 0; i < n; ++i) {
        double sla = 1.25, slo = 2.5, she = 3.75;
        const int32_t s = HelmertTransform(pr[0], lat[i], lon[i], h[i], pr[1], sla, slo, she);
        EXPECT_EQ(s, status[i]) << "status of point " << i << ", datums " << pr[0] << " -> " << pr[1];
        ExpectSame(sla, la[i], kDegreeTol, "latitude", i);
        ExpectSame(slo, lo[i], kDegreeTol, "longitude", i);
        ExpectSame(she, he[i], kMetre, "height", i);
      }
    }
  });
}

TEST(BatchConversions, EmptyAndShortSpans) {
  std::vector<double> none;
  std::vector<int32_t> noZones;
  // Empty spans in every role must pass without a throw.
  EXPECT_NO_THROW(LatLongToUTM(none, none, gelWGS84, noZones, none, none));
  // Fewer points than a vector: the scalar form alone.
  const std::vector<double> lat = {40}, lon = {-105};
  std::vector<int32_t> zone(1);
  std::vector<double> e(1), no(1);
  LatLongToUTM(lat, lon, gelWGS84, zone, e, no);
  // Longitude -105 gives zone floor(75 / 6) + 1 = 13 and is that zone's central meridian, so the
  // easting is 500000 to within 1e-9.
  EXPECT_EQ(zone[0], 13);
  EXPECT_NEAR(e[0], 500000, 1e-9);
  EXPECT_NEAR(no[0], 4427757.219, 1e-3);
}

TEST(BatchConversions, SpansOfDifferentLengthsAreRefused) {
  std::vector<double> a(4), b(5), c(4), d(4);
  std::vector<int32_t> z(4);
  // b has five elements against four in the others.
  EXPECT_THROW(LatLongToUTM(a, b, gelWGS84, z, c, d), EZOPGeoBasicsError);
  try {
    // Here the latitude output b is the span with five elements; the message names the function
    // and the cause.
    UTMToLatLong(a, c, 32, false, gelWGS84, b, d);
    FAIL() << "no exception";
  } catch (const EZOPGeoBasicsError& e) {
    EXPECT_STREQ(e.what(), "UTMToLatLong: spans of different lengths");
  }
  std::vector<int32_t> status(3);
  // A status span of three against four points is refused as well.
  EXPECT_THROW(HelmertTransform(183, a, c, d, 269, a, c, d, status), EZOPGeoBasicsError);
}
