// zopgeo datum: the seven-parameter datum shift between two of the 271
// built-in datums, and the list of datums with their numbers.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli.h"
#include "command.h"
#include "geo_cli.h"
#include "geobasics/geobasics.h"

namespace zopgeo_tool {
namespace {

using namespace Zop_geobasics;

constexpr const char* kHelp =
    "usage: zopgeo datum --from N --to M [--precision P] [LAT LON [HEIGHT]]\n"
    "       zopgeo datum --list [TEXT]\n"
    "\n"
    "Shifts points from datum N to datum M (numbers 1..271; 269 is WGS 84) with\n"
    "the seven-parameter Helmert transformation through WGS 84. The point is\n"
    "given on the command line, or one a line on standard input (blank lines and\n"
    "lines starting with # are skipped): latitude and longitude in decimal\n"
    "degrees on the datum's own ellipsoid, and the ellipsoidal height in metres\n"
    "(default 0). The output is latitude, longitude and height on the target\n"
    "datum. The shift is accurate to the metres of the published parameters;\n"
    "the step out of WGS 84 uses the negated parameters, so a round trip comes\n"
    "back to within about a centimetre.\n"
    "\n"
    "options:\n"
    "  --from N         source datum number\n"
    "  --to M           target datum number\n"
    "  --precision P    decimals of the height, 0..9 (default 3); degrees get P + 5\n"
    "  --list [TEXT]    lists the datums (number, name, region, ellipsoid, kind\n"
    "                   of shift) whose name or region contains TEXT\n"
    "\n"
    "examples:\n"
    "  zopgeo datum --list \"great britain\"\n"
    "  zopgeo datum --from 183 --to 269 51.4778 -0.0014      # OSGB 1936 to WGS 84\n";

int ListDatums(const Args& rest) {
  const std::string filter = LowerCase(JoinedWords(rest));
  int shown = 0;
  for (int32_t n = 1; n <= DatumCount; ++n) {
    const TDatumShift& d = DatumShiftRow(n);
    if (!filter.empty() && !ContainsNoCase(d.Name.Str(), filter) && !ContainsNoCase(d.Region.Str(), filter))
      continue;
    if (shown++ == 0)
      std::printf("%3s  %-33s  %-35s  %-16s  %s\n", "no", "name", "region", "ellipsoid", "shift");
    const bool seven = d.Scale != 0 || d.rX != 0 || d.rY != 0 || d.rZ != 0;
    std::printf("%3d  %-33s  %-35s  %-16s  %s\n", n, d.Name.Str().c_str(), d.Region.Str().c_str(),
                GeoEllipsoidId[d.Ellipsoid].c_str(), seven ? "7 parameters" : "translation");
  }
  if (shown == 0) {
    std::cerr << "zopgeo datum: no datum name or region contains \"" << filter << "\"\n";
    return 1;
  }
  return 0;
}

int32_t DatumNumber(const std::optional<std::string>& text, const char* name) {
  if (!text) throw UsageError(std::string("--") + name + " is required (see zopgeo datum --help)");
  const int32_t n = ParseInt(*text, std::string("--") + name);
  if (n < 1 || n > DatumCount)
    throw UsageError("datum number " + *text + " is not in 1.." + std::to_string(DatumCount) +
                     " (see zopgeo datum --list)");
  return n;
}

// One point: latitude, longitude and height on the target datum.
std::string ShiftPoint(const std::vector<std::string>& f, int32_t from, int32_t to, int precision) {
  if (f.size() < 2 || f.size() > 3)
    throw PointError("expected LAT LON [HEIGHT], got " + std::to_string(f.size()) + " field" + (f.size() == 1 ? "" : "s"));
  double v[3] = {0, 0, 0};
  const char* names[3] = {"latitude", "longitude", "height"};
  try {
    for (size_t i = 0; i < f.size(); ++i) v[i] = ParseDouble(f[i], names[i]);
  } catch (const UsageError& e) {
    throw PointError(e.what());
  }
  double lat, lon, h;
  switch (HelmertTransform(from, v[0], v[1], v[2], to, lat, lon, h)) {
    case htOK: break;
    case htLatitudeOutOfRange: throw PointError("latitude " + f[0] + " is not in -90..90");
    case htLongitudeOutOfRange: throw PointError("longitude " + f[1] + " is not in -180..180");
    default: throw PointError("invalid datum number");
  }
  // Latitude and longitude are in range here, so only an enormous height
  // can overflow on the way.
  if (!(std::isfinite(lat) && std::isfinite(lon) && std::isfinite(h)))
    throw PointError("height " + f[2] + " is too large for a finite result");
  char buf[400];  // a height near the largest doubles has 309 digits
  std::snprintf(buf, sizeof buf, "%.*f %.*f %.*f", precision + 5, lat, precision + 5, lon, precision, h);
  return buf;
}

int RunDatum(const Args& args) {
  if (WantsHelp(args)) {
    std::cout << kHelp;
    return 0;
  }
  Args rest = args;
  if (TakeFlag(rest, "list")) {
    RejectUnknownOptions(rest);
    return ListDatums(rest);
  }
  const auto fromText = TakeOption(rest, "from"), toText = TakeOption(rest, "to");
  const auto precisionText = TakeOption(rest, "precision");
  RejectUnknownOptions(rest);  // a misspelt option is named before a missing one
  const int32_t from = DatumNumber(fromText, "from");
  const int32_t to = DatumNumber(toText, "to");
  const int precision = ParseInt(precisionText.value_or("3"), "--precision");
  if (precision < 0 || precision > 9) throw UsageError("--precision must be 0..9");

  return ConvertPoints(rest, "datum", [&](const std::vector<std::string>& fields) {
    return ShiftPoint(fields, from, to, precision);
  });
}

const ZopCommandRegistration reg{{"datum", "shift points between two of the 271 datums; list the datums", RunDatum}};

}  // namespace
}  // namespace zopgeo_tool
