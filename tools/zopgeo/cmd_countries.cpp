// zopgeo countries: look up the country table by name or code.
#include <cctype>
#include <cstdio>
#include <iostream>
#include <string>

#include "cli.h"
#include "command.h"
#include "geo_cli.h"
#include "geobasics/geobasics.h"

namespace zopgeo_tool {
namespace {

using namespace Zop_geobasics;

// Prints the rows of the country table that match a search text as an aligned table on standard
// output. RunCountries lowercases the joined arguments into a key, first scans the whole table to
// decide whether the key is a code of any country, and then prints either the code matches or the
// name matches. A heading comes before the first row. An empty key prints every row. When nothing
// matches, a message goes to standard error and the result is 1.
constexpr const char* kHelp =
    "usage: zopgeo countries [TEXT]\n"
    "\n"
    "Looks up the table of 231 countries and territories. TEXT matches a FIPS\n"
    "10-4 code, an ISO 3166-1 alpha-2 or alpha-3 code exactly, or any part of a\n"
    "name (case ignored). Each match is shown with its codes (FIPS, ISO 2,\n"
    "ISO 3), its approximate centre and its capital with position and altitude.\n"
    "When TEXT is a code of some country, only the countries with that code\n"
    "are shown.\n"
    "Without TEXT, the whole table is listed.\n"
    "\n"
    "examples:\n"
    "  zopgeo countries ch           # Switzerland (ISO ch) and China (FIPS ch)\n"
    "  zopgeo countries \"new z\"\n";

bool CodeMatches(const TCountryData& c, const std::string& key) {
  // Codes are compared whole and exactly against the lowercased key, while names are matched by
  // substring in NameMatches.
  return key == c.Fips10.Str() || key == c.ISO3166_2.Str() || key == c.ISO3166_3.Str();
}

bool NameMatches(const TCountryData& c, const std::string& key) { return ContainsNoCase(c.Name.Str(), key); }

int RunCountries(const Args& args) {
  if (WantsHelp(args)) {
    std::cout << kHelp;
    return 0;
  }
  RejectUnknownOptions(args);
  const std::string key = LowerCase(JoinedWords(args));
  // A code names its countries; only when no code matches is TEXT part of a name.
  bool byCode = false;
  // The first full pass fixes the mode for the second. For "ch" one code match makes byCode true,
  // so Switzerland and China are listed and no name merely containing "ch" is.
  for (const TCountryData& c : CountryData) byCode = byCode || CodeMatches(c, key);
  int shown = 0;
  for (const TCountryData& c : CountryData) {
    // With an empty key the filter is skipped entirely, whatever byCode came to.
    if (!key.empty() && !(byCode ? CodeMatches(c, key) : NameMatches(c, key))) continue;
    // The heading is printed only once rows start, so a search with no match prints nothing here.
    if (shown++ == 0)
      std::printf("%-33s %-4s %-3s %-3s %17s  %-19s %18s %6s\n", "name", "fips", "iso", "iso", "centre", "capital",
                  "position", "alt m");
    std::printf("%-33s %-4s %-3s %-3s %8.2f %8.2f  %-19s %9.4f %9.4f %5d\n", c.Name.Str().c_str(),
                c.Fips10.Str().c_str(), c.ISO3166_2.Str().c_str(), c.ISO3166_3.Str().c_str(), c.CLat, c.CLong,
                c.Capital.Empty() ? "-" : c.Capital.Str().c_str(), c.CapLat, c.CapLong, c.CapAlt);
  }
  if (shown == 0) {
    std::cerr << "zopgeo countries: no country matches \"" << key << "\"\n";
    return 1;
  }
  return 0;
}

const ZopCommandRegistration reg{{"countries", "look up countries by name or code", RunCountries}};

}  // namespace
}  // namespace zopgeo_tool
