// The compiled datum and country tables against the CSV files they are
// generated from, read here at test time.
#include "geobasics/geobasics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace Zop_geobasics;

namespace {

using Row = std::map<std::string, std::string>;

// A small RFC 4180 reader: quoted fields may hold commas and doubled quotes.
std::vector<std::string> SplitCsvLine(const std::string& line) {
  // Starts with one empty field, so an empty line yields one field and each unquoted comma adds
  // another.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Inside quotes, a doubled quote is one literal quote, and the second quote is skipped.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      // The quote character itself is dropped, so quoted and unquoted pieces of one field are
      // joined.
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

std::vector<Row> ReadCsv(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::string line;
  // The first line supplies the column names used as keys for every row.
  std::getline(in, line);
  const std::vector<std::string> header = SplitCsvLine(line);
  std::vector<Row> rows;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const std::vector<std::string> fields = SplitCsvLine(line);
    // A field-count mismatch is reported, but the row is still built from the columns both sides
    // have.
    EXPECT_EQ(fields.size(), header.size()) << line;
    Row row;
    for (size_t i = 0; i < header.size() && i < fields.size(); ++i) row[header[i]] = fields[i];
    rows.push_back(row);
  }
  return rows;
}

double Number(const Row& row, const std::string& column) {
  // std::strtod returns 0 for an empty or non-numeric field; row.at throws if the column is
  // missing.
  return std::strtod(row.at(column).c_str(), nullptr);
}

}  // namespace

TEST(Tables, DatumTableEqualsTheCsv) {
  const std::vector<Row> rows = ReadCsv(ZOP_SOURCE_DIR "/data/datums.csv");
  // ASSERT stops the test before rows[n - 1] could index past the end.
  ASSERT_EQ(rows.size(), static_cast<size_t>(DatumCount));
  for (int32_t n = 1; n <= DatumCount; ++n) {
    const Row& r = rows[n - 1];
    const TDatumShift& d = DatumShiftRow(n);
    // Rows must appear in file order numbered 1..DatumCount; a gap or reordering aborts here.
    ASSERT_EQ(std::stoi(r.at("number")), n);
    EXPECT_EQ(d.Name.Str(), r.at("name")) << n;
    EXPECT_EQ(d.Region.Str(), r.at("region")) << n;
    // The ellipsoid is compared by its identifier string, not its ordinal.
    EXPECT_EQ(GeoEllipsoidId[d.Ellipsoid], r.at("ellipsoid")) << n;
    // Exact equality: the compiled double must equal strtod's parse of the same text.
    EXPECT_EQ(d.dX, Number(r, "dx")) << n;
    EXPECT_EQ(d.dY, Number(r, "dy")) << n;
    EXPECT_EQ(d.dZ, Number(r, "dz")) << n;
    EXPECT_EQ(d.Scale, Number(r, "scale_ppm")) << n;
    EXPECT_EQ(d.rX, Number(r, "rx_arcsec")) << n;
    EXPECT_EQ(d.rY, Number(r, "ry_arcsec")) << n;
    EXPECT_EQ(d.rZ, Number(r, "rz_arcsec")) << n;
  }
}

TEST(Tables, CountryTableEqualsTheCsv) {
  const std::vector<Row> rows = ReadCsv(ZOP_SOURCE_DIR "/data/countries.csv");
  ASSERT_EQ(rows.size(), static_cast<size_t>(CountryCount));
  for (int i = 0; i < CountryCount; ++i) {
    const Row& r = rows[i];
    const TCountryData& c = CountryData[i];
    ASSERT_EQ(std::stoi(r.at("index")), i);
    EXPECT_EQ(c.Name.Str(), r.at("name")) << i;
    EXPECT_EQ(c.Fips10.Str(), r.at("fips10")) << i;
    EXPECT_EQ(c.ISO3166_2.Str(), r.at("iso3166_2")) << i;
    EXPECT_EQ(c.ISO3166_3.Str(), r.at("iso3166_3")) << i;
    EXPECT_EQ(c.CLat, Number(r, "clat")) << i;
    EXPECT_EQ(c.CLong, Number(r, "clong")) << i;
    EXPECT_EQ(c.Capital.Str(), r.at("capital")) << i;
    EXPECT_EQ(c.CapLat, Number(r, "caplat")) << i;
    EXPECT_EQ(c.CapLong, Number(r, "caplong")) << i;
    // Capital altitude is an integer column and is parsed with std::stoi.
    EXPECT_EQ(c.CapAlt, std::stoi(r.at("capalt"))) << i;
  }
}

TEST(Tables, CountryTableShape) {
  EXPECT_EQ(CountryData[0].Name.Str(), "Afghanistan");
  EXPECT_EQ(CountryData[230].Name.Str(), "Zimbabwe");
  EXPECT_EQ(CountryData[33].Name.Str(), "Burma;Myanmar");
  const TCountryData& ch = CountryData[200];
  EXPECT_EQ(ch.Name.Str(), "Switzerland");
  EXPECT_EQ(ch.Fips10.Str(), "sz");
  EXPECT_EQ(ch.ISO3166_2.Str(), "ch");
  EXPECT_EQ(ch.ISO3166_3.Str(), "che");
  EXPECT_EQ(ch.Capital.Str(), "Bern");
  EXPECT_EQ(ch.CapAlt, 513);
  const TCountryData& aq = CountryData[7];
  // Index 7 has an empty capital, and the loop below requires it to be the only one.
  EXPECT_TRUE(aq.Capital.Empty());
  EXPECT_EQ(aq.CapLat, -90);
  EXPECT_EQ(CountryData[147].CapAlt, -1);
  // Both extremes start at 0, so the expected −1 and 2783 come from actual rows.
  int minAlt = 0, maxAlt = 0;
  for (int i = 0; i < CountryCount; ++i) {
    const TCountryData& c = CountryData[i];
    if (i > 0) {
      // A strictly increasing raw-byte order also rules out duplicate names.
      EXPECT_LT(CountryData[i - 1].Name.Raw(), c.Name.Raw()) << i;  // sorted by character code
    }
    EXPECT_EQ(c.Fips10.Len(), 2) << i;
    EXPECT_EQ(c.ISO3166_2.Len(), 2) << i;
    EXPECT_EQ(c.ISO3166_3.Len(), 3) << i;
    EXPECT_EQ(c.Capital.Empty(), i == 7) << i;
    minAlt = std::min(minAlt, c.CapAlt);
    maxAlt = std::max(maxAlt, c.CapAlt);
  }
  EXPECT_EQ(minAlt, -1);
  EXPECT_EQ(maxAlt, 2783);
}
