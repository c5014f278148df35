// Searching by name, kind and class; latitude and longitude texts.
#include <gtest/gtest.h>

#include "db_fixture.h"

using namespace Zop_geodb;
using namespace geodb_test;

namespace {

// Fixture whose five items fill entries 1 to 5 in the order the trailing numbers show; the cases
// below depend on that order.
class Search : public DbTest {
 protected:
  void Fill(TGeoDB& db) {
    Open(db);
    AddTownAt(db, "Salzburg", 47.8f, 13.0f, 2);                                         // 1
    // The river has class 3, as the class-3 cases show: "salz" of any kind from entry 1 stops
    // here, while no town matches "salz" in class 3.
    db.AddRiver("Salzach", Points({{47.1f, 12.2f}}), 0, 0, 0, 0, 0, 0, 0, 3, 0);         // 2
    AddTownAt(db, "Bad Ischl", 47.7f, 13.6f, 3);                                       // 3
    AddTownAt(db, "SALZKAMMERGUT", 47.7f, 13.6f, 2);                                   // 4
    AddTownAt(db, "Österreich", 47.5f, 14.5f, 1);                                      // 5
  }
};

// A pattern without a wildcard matches as a case-insensitive prefix. With '*' or '?' it must cover
// the whole name, so "*ischl" finds Bad Ischl and "*isch" finds nothing. "s?lz*" from 3 skips Bad
// Ischl and finds 4. A start below 1 counts from 1; a start of 6 lies past all five entries and
// gives 0.
TEST_F(Search, PatternsKindsAndClasses) {
  TGeoDB db;
  Fill(db);
  const struct {
    const char* name;
    TgdbItem kind;
    int32_t start;
    uint8_t cls;
    int32_t expected;
  } cases[] = {
      {"salz", gitUndefined, 1, 0, 1},        // prefix, any case
      {"salz", gitUndefined, 2, 0, 2},        // continue behind the last hit
      {"salz", gitRiver, 1, 0, 2},            // of a kind
      {"salz", gitTown, 2, 0, 4},
      {"salz", gitUndefined, 1, 3, 2},        // of a class
      {"salz", gitTown, 1, 3, 0},
      {"*ischl", gitUndefined, 1, 0, 3},      // wildcard: whole name
      {"*isch", gitUndefined, 1, 0, 0},
      {"s?lz*", gitUndefined, 3, 0, 4},
      {"salz*gut", gitUndefined, 1, 0, 4},
      {"ÖSTER", gitUndefined, 1, 0, 5},       // Windows-1252 letters fold too
      {"", gitUndefined, -4, 0, 1},           // empty pattern: everything; start below 1
      {"", gitUndefined, 6, 0, 0},
      {"Graz", gitUndefined, 1, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(db.SearchData(c.name, c.kind, c.start, c.cls), c.expected)
        << c.name << " kind " << int(c.kind) << " from " << c.start << " class " << int(c.cls);
  // Without kind, start and class the search covers every entry from the first and finds Bad Ischl
  // by its prefix.
  EXPECT_EQ(db.SearchData("bad"), 3);
  // A database that was never opened answers 0.
  TGeoDB closed;
  EXPECT_EQ(closed.SearchData("a"), 0);
}

TEST(GeoText, HemisphereLettersAndClamping) {
  using Zop_zopbase::dfDegrees;
  // -95 is clamped to 90 degrees, so its text is the text of 90 with " N" swapped for " S".
  EXPECT_EQ(GeoLatitude(-95, dfDegrees, 1), GeoLatitude(90, dfDegrees, 1).substr(0, GeoLatitude(90, dfDegrees, 1).size() - 2) + " S");
  EXPECT_EQ(GeoLongitude(200, dfDegrees, 0), GeoLongitude(180, dfDegrees, 0));
  // Zero latitude counts as north and zero longitude as east.
  const std::string zeroLat = GeoLatitude(0, dfDegrees, 0);
  EXPECT_EQ(zeroLat.substr(zeroLat.size() - 2), " N");
  const std::string zeroLong = GeoLongitude(0, dfDegrees, 0);
  EXPECT_EQ(zeroLong.substr(zeroLong.size() - 2), " E");
  const std::string west = GeoLongitude(-16.5, Zop_zopbase::dfDegreesMinutes, 0);
  EXPECT_EQ(west.substr(west.size() - 2), " W");
  EXPECT_EQ(west.find('-'), std::string::npos);  // the letter carries the sign
}

}  // namespace
