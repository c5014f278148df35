// zopgeo ellipsoids: the catalogue of reference ellipsoids.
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

constexpr const char* kHelp =
    "usage: zopgeo ellipsoids [TEXT]\n"
    "\n"
    "Lists the 61 reference ellipsoids of the catalogue: ordinal, identifier,\n"
    "name, semi-major axis a and semi-minor axis b in metres, reciprocal\n"
    "flattening 1/f (0 for a sphere) and eccentricity squared. With TEXT, only\n"
    "the entries whose identifier or name contains it (case ignored; several\n"
    "words are one TEXT). The identifier or the ordinal selects an ellipsoid\n"
    "in `zopgeo convert` and `zopgeo calib`.\n"
    "\n"
    "example:\n"
    "  zopgeo ellipsoids clarke\n";

int RunEllipsoids(const Args& args) {
  if (WantsHelp(args)) {
    std::cout << kHelp;
    return 0;
  }
  RejectUnknownOptions(args);
  // The remaining words are joined into one TEXT, as the help promises; the lower-cased copy is
  // matched, while the original is kept for the error message.
  const std::string text = JoinedWords(args), filter = LowerCase(text);
  int shown = 0;
  // i is both the ordinal printed in the no column and, cast to TGeoEllipsoid, the key for the
  // derived flattening and eccentricity.
  for (int i = 0; i < GeoEllipsoidCount; ++i) {
    const auto e = static_cast<TGeoEllipsoid>(i);
    // An empty filter keeps every entry; otherwise either the identifier or the name must contain
    // it.
    if (!filter.empty() && !ContainsNoCase(GeoEllipsoidId[i], filter) && !ContainsNoCase(GeoEllipsoidName[i], filter))
      continue;
    // The header is printed just before the first matching row, so a filter that matches nothing
    // prints nothing on standard output.
    if (shown++ == 0)
      std::printf("%2s  %-17s %-35s %13s %15s %14s %12s\n", "no", "identifier", "name", "a (m)", "b (m)", "1/f", "e^2");
    std::printf("%2d  %-17s %-35s %13.4f %15.6f %14.9f %12.10f\n", i, GeoEllipsoidId[i].c_str(),
                GeoEllipsoidName[i].c_str(), GeoEllipsoidData[i].SemiMajorAxis, GeoEllipsoidData[i].SemiMinorAxis,
                RecipFlattening(e), GeoEllEccSquared(e));
  }
  // No row was shown: exit 1 with the unmatched text on standard error.
  if (shown == 0) {
    std::cerr << "zopgeo ellipsoids: no identifier or name contains \"" << text << "\"\n";
    return 1;
  }
  return 0;
}

const ZopCommandRegistration reg{{"ellipsoids", "list the 61 reference ellipsoids", RunEllipsoids}};

}  // namespace
}  // namespace zopgeo_tool
