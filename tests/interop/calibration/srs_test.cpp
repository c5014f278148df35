// Spatial references: EPSG codes, WKT written and read back, and the WKT
// that QGIS writes.
#include <gtest/gtest.h>

#include "exchange_fixtures.h"
#include "interop/calibration/calibsrs.h"
#include "interop/calibration/wkt.h"
#include "geomap/calibration/geomaperror.h"

namespace {

using namespace Zop_interop;
using Zop_geobasics::TGeoEllipsoid;

// Each case pairs a reference with its EPSG code and its name. Code 0 means there is no EPSG code,
// and the name is then a PROJ string.
TEST(CalibSRS, EpsgCodesAndNames) {
  struct Case {
    TCalibSRS srs;
    int32_t code;
    const char* name;
  };
  // The default TCalibSRS is WGS 84 degrees (4326). UTM on WGS 84 uses 326 plus the zone in the
  // north and 327 plus the zone in the south: zone 1 south gives 32701, zone 60 north gives 32660.
  const Case cases[] = {
      {{}, 4326, "EPSG:4326"},
      {{true, 33, false, Zop_geobasics::gelWGS84}, 32633, "EPSG:32633"},
      {{true, 1, true, Zop_geobasics::gelWGS84}, 32701, "EPSG:32701"},
      {{true, 60, false, Zop_geobasics::gelWGS84}, 32660, "EPSG:32660"},
      {{true, 32, false, Zop_geobasics::gelInt24}, 0, "+proj=utm +zone=32 +a=6378388 +rf=297.00000002840153 +units=m +no_defs"},
      {{true, 10, true, Zop_geobasics::gelSphere}, 0, "+proj=utm +zone=10 +south +R=6370997 +units=m +no_defs"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SRSEpsgCode(c.srs), c.code) << c.name;
    EXPECT_EQ(SRSName(c.srs), c.name);
    // Names that start with "EPSG:" are read back as written. All others are read back through
    // their WKT rather than the PROJ string.
    EXPECT_EQ(SRSFromText(SRSName(c.srs).substr(0, 5) == "EPSG:" ? SRSName(c.srs) : SRSWkt(c.srs)), c.srs) << c.name;
  }
}

TEST(CalibSRS, EveryEllipsoidAndZoneReadsBackFromItsWkt) {
  // Every ellipsoid, with the first, a middle and the last zone in both hemispheres, must survive
  // writing WKT and reading it back.
  for (int e = 0; e < Zop_geobasics::GeoEllipsoidCount; ++e)
    for (const int32_t zone : {1, 31, 60})
      for (const bool south : {false, true}) {
        const TCalibSRS srs{true, zone, south, static_cast<TGeoEllipsoid>(e)};
        EXPECT_EQ(SRSFromText(SRSWkt(srs)), srs) << SRSWkt(srs);
      }
  // Both the WKT of the default and an empty text read as WGS 84 degrees.
  EXPECT_EQ(SRSFromText(SRSWkt(TCalibSRS{})), TCalibSRS{});
  EXPECT_EQ(SRSFromText(""), TCalibSRS{});
}

TEST(CalibSRS, CalibrationsNameTheirReference) {
  EXPECT_EQ(CalibrationSRS(zop_test::EquirectMap()), TCalibSRS{});
  EXPECT_EQ(CalibrationSRS(zop_test::UTMMap(17, true)), (TCalibSRS{true, 17, true, Zop_geobasics::gelWGS84}));
  Zop_geomap::TMapCalibration noZone = zop_test::UTMMap();
  // With the zone set to -1, the UTM calibration cannot name a reference, so CalibrationSRS throws
  // instead of returning one.
  noZone.CalibData().UTMZone = -1;
  EXPECT_THROW(CalibrationSRS(noZone), Zop_geomap::EZOPGeoMapError);
}

// WKT 2 as QGIS writes it on the #CRS line of a .points file: the
// identifier of the whole definition is the last one.
TEST(CalibSRS, ReadsWkt2OfQgis) {
  // This WKT 2 holds several ID nodes: 4326 for the base system, and 9807 and 8801 inside the
  // conversion. Only the last, 32633, names the whole definition, and the result must follow it.
  const std::string utm33 =
      R"w(PROJCRS["WGS 84 / UTM zone 33N",BASEGEOGCRS["WGS 84",ENSEMBLE["World Geodetic System 1984 ensemble",)w"
      R"w(MEMBER["World Geodetic System 1984 (G2139)"],ELLIPSOID["WGS 84",6378137,298.257223563,LENGTHUNIT["metre",1]],)w"
      R"w(ENSEMBLEACCURACY[2.0]],PRIMEM["Greenwich",0,ANGLEUNIT["degree",0.0174532925199433]],ID["EPSG",4326]],)w"
      R"w(CONVERSION["UTM zone 33N",METHOD["Transverse Mercator",ID["EPSG",9807]],PARAMETER["Latitude of natural origin",0,)w"
      R"w(ANGLEUNIT["degree",0.0174532925199433],ID["EPSG",8801]]],CS[Cartesian,2],AXIS["(E)",east,ORDER[1],)w"
      R"w(LENGTHUNIT["metre",1]],AXIS["(N)",north,ORDER[2],LENGTHUNIT["metre",1]],USAGE[SCOPE["Navigation and medium )w"
      R"w(accuracy spatial referencing."],AREA["Between 12°E and 18°E, northern hemisphere"],BBOX[0,12,84,18]],)w"
      R"w(ID["EPSG",32633]])w";
  EXPECT_EQ(SRSFromText(utm33), (TCalibSRS{true, 33, false, Zop_geobasics::gelWGS84}));
  const std::string wgs84 =
      R"w(GEOGCRS["WGS 84",ENSEMBLE["World Geodetic System 1984 ensemble",ELLIPSOID["WGS 84",6378137,298.257223563]],)w"
      R"w(CS[ellipsoidal,2],AXIS["geodetic latitude (Lat)",north,ORDER[1]],AXIS["geodetic longitude (Lon)",east,ORDER[2]],)w"
      R"w(USAGE[SCOPE["Horizontal component of 3D system."],BBOX[-90,-180,90,180]],ID["EPSG",4326]])w";
  // The geographic WKT 2 maps to the default reference, WGS 84 in degrees.
  EXPECT_EQ(SRSFromText(wgs84), TCalibSRS{});
}

TEST(CalibSRS, OtherReferencesAreRefusedByName) {
  // The first texts are well-formed but refused: Pseudo-Mercator, codes outside zones 1..60
  // (32661, 32600), a local system, a foreign spheroid, zone 61, and a UTM name without a datum.
  // The later ones break the syntax: an unclosed bracket or quote, nodes side by side, an extra
  // bracket, an empty or trailing code, and a bare number.
  for (const char* text : {"EPSG:3857", "EPSG:32661", "EPSG:32600",
                           R"w(PROJCS["WGS 84 / Pseudo-Mercator",GEOGCS["WGS 84"],AUTHORITY["EPSG","3857"]])w",
                           R"w(LOCAL_CS["Anonymous"])w",
                           R"w(PROJCS["UTM zone 33N (Mars)",GEOGCS["Mars",DATUM["x",SPHEROID["Mars",3396190,169.894]]]])w",
                           R"w(PROJCS["UTM zone 61N",GEOGCS["x",DATUM["x",SPHEROID["x",6378137,298.257223563]]]])w",
                           R"w(PROJCS["UTM zone 33N",GEOGCS["WGS 84"]])w",
                           // not well-formed
                           R"w(PROJCS["WGS 84 / UTM zone 33N",GEOGCS["x",DATUM["x",SPHEROID["x",6378137,298.257223563]]])w",
                           R"w(PROJCS["UTM zone 33N)w", R"w(GEOGCS["WGS 84"] AUTHORITY["EPSG","4326"])w",
                           R"w(GEOGCS["WGS 84",AUTHORITY["EPSG","4326"]]])w", "EPSG:", "EPSG:4326x", "4326"}) {
    try {
      SRSFromText(text);
      ADD_FAILURE() << text << " was accepted";
    } catch (const Zop_geomap::EZOPGeoMapError& e) {
      // Both kinds of refusal contain " is n", from "is neither" or "is not well-formed", and that
      // is all this test requires.
      EXPECT_NE(std::string(e.what()).find(" is n"), std::string::npos) << e.what();
    }
  }
}

// Long lines and deep brackets take time in proportion to their length
// and a bounded stack: a .points file is input from anywhere.
TEST(CalibSRS, LongDefinitionsAreReadWithABoundedStack) {
  const std::string blanks(30000, ' ');
  // The name holds 50000 characters and the spheroid name 50000 quote marks. In WKT a doubled
  // quote stands for one quote, so the string stays open until the real closing quote. The
  // spheroid numbers must still select gelInt24.
  const std::string utm32 = "PROJCS[\"UTM zone 32N (" + std::string(50000, 'x') + ")\"," + blanks +
                            "GEOGCS[\"x\",DATUM[\"x\",SPHEROID[\"" + std::string(50000, '"') + "\",6378388,297]]]]";
  EXPECT_EQ(SRSFromText(utm32), (TCalibSRS{true, 32, false, Zop_geobasics::gelInt24}));
  // Blanks around an EPSG code are skipped.
  EXPECT_EQ(SRSFromText(blanks + "EPSG:32633" + blanks), (TCalibSRS{true, 33, false, Zop_geobasics::gelWGS84}));
  // Blanks are allowed between nodes and between a keyword's values.
  EXPECT_EQ(SRSFromText("GEOGCS[\"WGS 84\"," + blanks + "AUTHORITY[\"EPSG\"," + blanks + "\"4326\"]" + blanks + "]"),
            TCalibSRS{});
  // Each refused text is huge, so the message must quote only part of it and stay under 300
  // characters.
  const std::string refused[] = {
      "GEOGCS[\"" + std::string(50000, 'x'),               // no closing quote
      std::string(100000, '[') + std::string(100000, ']'),  // no keyword
      [] {
        // 100000 open "A[" nodes test the nesting limit; an unbounded recursive parser would need
        // a stack frame for each.
        std::string deep;
        for (int i = 0; i < 100000; ++i) deep += "A[";
        return deep;
      }(),  // nested too deeply
      std::string(30000, 'A') + "[" + blanks + "]",
  };
  for (const std::string& text : refused) {
    try {
      SRSFromText(text);
      ADD_FAILURE() << text.substr(0, 40) << " was accepted";
    } catch (const Zop_geomap::EZOPGeoMapError& e) {
      EXPECT_NE(std::string(e.what()).find(" is not well-formed WKT: "), std::string::npos) << e.what();
      EXPECT_LT(std::string(e.what()).size(), 300u);
    }
  }
  // This builds exactly kMaxWktDepth nested nodes with 1 in the innermost. With a depth of 3 the
  // text would be A[A[A[1]]]: accepted at the limit, then refused once wrapped in one more level.
  std::string nested = "A";
  for (int i = 1; i < kMaxWktDepth; ++i) nested += "[A";
  nested += "[1" + std::string(kMaxWktDepth, ']');
  std::string error;
  EXPECT_TRUE(ParseWkt(nested, error)) << error;
  EXPECT_FALSE(ParseWkt("A[" + nested + "]", error));
  EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
}

}  // namespace
