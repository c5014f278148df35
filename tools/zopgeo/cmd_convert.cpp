// zopgeo convert: geographic <-> UTM <-> UPS <-> Earth-centred coordinates on
// any catalogue ellipsoid, from the command line or one point a line.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <iostream>
#include <stdexcept>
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
    "usage: zopgeo convert [options] [POINT]\n"
    "\n"
    "Converts points between geographic coordinates, UTM, UPS and Earth-centred\n"
    "Cartesian coordinates (ECEF) on any catalogue ellipsoid. The point is given\n"
    "by its fields on the command line; without them, one point is read from\n"
    "each line of standard input (blank lines and lines starting with # are\n"
    "skipped) and one result is written per line. Fields are separated by\n"
    "blanks, tabs or commas.\n"
    "\n"
    "point forms (--from, --to):\n"
    "  geo    LAT LON [HEIGHT]        decimal degrees, north and east positive;\n"
    "                                 ellipsoidal height in metres (default 0)\n"
    "  utm    ZONE EASTING NORTHING   ZONE with its hemisphere: 32n, 33s; a\n"
    "                                 latitude band (32U, 33H) also tells it\n"
    "                                 and must fit the point\n"
    "  ups    HEMI EASTING NORTHING   HEMI n (north polar cap) or s (south)\n"
    "  ecef   X Y Z                   metres from the Earth's centre\n"
    "  utmups UTM inside its grid, UPS beyond it (input: a UPS point starts\n"
    "         with n or s, anything else is read as UTM)\n"
    "\n"
    "options:\n"
    "  --from FORM      form of the input (default geo)\n"
    "  --to FORM        form of the output (default utm)\n"
    "  --ellipsoid E    identifier (gelWGS84, the default) or ordinal 0..60 of\n"
    "                   the ellipsoid; `zopgeo ellipsoids` lists them\n"
    "  --precision N    decimals of metres, 0..9 (default 3); degrees get N + 5\n"
    "\n"
    "UTM covers latitudes -80 to 84; beyond it use ups or utmups. A UTM input\n"
    "position beyond the pole, or so far from its zone that the series is\n"
    "unsound (projected back it must land within 1 cm), is refused. Bad input\n"
    "gives a message naming the line, and the exit status is 1 when any point\n"
    "failed.\n"
    "\n"
    "examples:\n"
    "  zopgeo convert 48.2082 16.3738                 # 33n 602065.207 5340353.594\n"
    "  zopgeo convert --from utm --to geo 33n 601000 5340000\n"
    "  zopgeo convert --to ecef --ellipsoid gelAiry30 51.4778 -0.0014 45\n"
    "  printf '85 40\\n-88 0\\n' | zopgeo convert --to ups\n"
    "  zopgeo convert --to utmups 86 10\n";

enum class Form { geo, utm, ups, ecef, utmups };

Form ParseForm(const std::string& text, const char* option) {
  if (text == "geo") return Form::geo;
  if (text == "utm") return Form::utm;
  if (text == "ups") return Form::ups;
  if (text == "ecef") return Form::ecef;
  if (text == "utmups") return Form::utmups;
  throw UsageError(std::string("bad ") + option + " \"" + text + "\": expected geo, utm, ups, ecef or utmups");
}

// A point on its way through: geographic is the hub every form passes.
struct GeoPoint {
  double lat = 0, lon = 0, height = 0;
  bool hasHeight = false;
};

double Field(const std::string& text, const char* what) {
  try {
    return ParseDouble(text, what);
  } catch (const UsageError& e) {
    throw PointError(e.what());
  }
}

// "32n", "33S", "32U": zone 1..60 and whether it is southern. A trailing n or
// s is the hemisphere (as GeoConvert reads it); another letter is the
// latitude band, C..M south of the equator and P..X north of it, returned in
// `band` (0 for a hemisphere letter) so that the point can be checked
// against it.
void ParseZone(const std::string& text, int32_t& zone, bool& south, char& band) {
  size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  const char letter = digits + 1 == text.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(text.back()))) : 0;
  const bool isLetter = letter >= 'C' && letter <= 'X' && letter != 'I' && letter != 'O';
  if (digits == 0 || digits > 2 || !isLetter) throw PointError("bad UTM zone \"" + text + "\": expected a zone 1..60 and n or s, e.g. 32n");
  zone = std::stoi(text.substr(0, digits));
  if (zone < 1 || zone > 60) throw PointError("UTM zone " + std::to_string(zone) + " is not in 1..60");
  south = letter == 'S' || (letter != 'N' && letter < 'N');
  band = letter == 'N' || letter == 'S' ? 0 : letter;
}

// The latitude band of a latitude; a blank outside the grid.
char BandOf(double latitude) {
  int32_t zone;
  char band;
  GeoToUTMZone(latitude, 0, zone, band);
  return band;
}

// A UTM point given with a band letter must lie in that band (a
// ten-millionth of a degree, about a centimetre, of slack keeps points
// rounded onto a band edge).
void CheckBand(char band, double latitude) {
  constexpr double kSlack = 1e-7;
  if (band == 0 || BandOf(latitude) == band || BandOf(latitude - kSlack) == band ||
      BandOf(latitude + kSlack) == band)
    return;
  const char actual = BandOf(latitude);
  throw PointError(std::string("the point is not in latitude band ") + band + ": its latitude " +
                   std::to_string(latitude) +
                   (actual == ' ' ? std::string(" is outside the UTM grid") : std::string(" is in band ") + actual));
}

// The series inverse is sound near the central meridian only: far from it,
// or beyond the pole, it returns plausible-looking nonsense. So the position
// is projected back about the zone's meridian and must land within a
// centimetre of the given one.
void CheckUTMRoundTrip(double easting, double northing, int32_t zone, bool south, TGeoEllipsoid ell,
                       double lat, double lon) {
  constexpr double kDegree = 3.14159265358979323846 / 180;
  double x = 0, y = 0;
  const bool onEarth = std::fabs(lat) <= 90;
  if (onEarth) LatLongToTM(lat * kDegree, lon * kDegree, UTMCentralMeridian(zone), ell, x, y);
  const double miss = std::hypot(x * UTMScaleFactor + UTMFalseEasting - easting,
                                 y * UTMScaleFactor + (south ? UTMFalseNorthingSouth : 0) - northing);
  if (!(onEarth && miss <= 0.01))
    throw PointError("easting and northing are too far from the central meridian of zone " + std::to_string(zone) +
                     (onEarth ? "" : " (beyond the pole)") + " for a sound UTM position");
}

bool NorthWord(const std::string& text) { return text == "n" || text == "N" || text == "north"; }
bool SouthWord(const std::string& text) { return text == "s" || text == "S" || text == "south"; }

// The hemisphere of a UPS point: true for the south.
bool ParseHemisphere(const std::string& text) {
  if (NorthWord(text) || SouthWord(text)) return SouthWord(text);
  throw PointError("bad UPS hemisphere \"" + text + "\": expected n or s");
}

void CheckFieldCount(const std::vector<std::string>& f, size_t min, size_t max, const char* form) {
  if (f.size() < min || f.size() > max)
    throw PointError(std::string("expected ") + form + ", got " + std::to_string(f.size()) + " field" +
                     (f.size() == 1 ? "" : "s"));
}

GeoPoint ReadPoint(Form from, const std::vector<std::string>& f, TGeoEllipsoid ell) {
  GeoPoint p;
  if (from == Form::utmups) from = !f.empty() && (NorthWord(f[0]) || SouthWord(f[0])) ? Form::ups : Form::utm;
  switch (from) {
    case Form::utmups:  // resolved above
      break;
    case Form::geo: {
      CheckFieldCount(f, 2, 3, "LAT LON [HEIGHT]");
      p.lat = Field(f[0], "latitude");
      p.lon = Field(f[1], "longitude");
      if (f.size() == 3) p.height = Field(f[2], "height"), p.hasHeight = true;
      if (!(p.lat >= -90 && p.lat <= 90)) throw PointError("latitude " + f[0] + " is not in -90..90");
      if (!(p.lon >= -540 && p.lon <= 540)) throw PointError("longitude " + f[1] + " is not in -540..540");
      p.lon = std::remainder(p.lon, 360.0);  // into [-180, 180]
      if (p.lon == 180) p.lon = -180;
      break;
    }
    case Form::utm: {
      CheckFieldCount(f, 3, 3, "ZONE EASTING NORTHING");
      int32_t zone;
      bool south;
      char band;
      ParseZone(f[0], zone, south, band);
      const double e = Field(f[1], "easting"), n = Field(f[2], "northing");
      if (!(e >= 0 && e <= 1000000)) throw PointError("easting " + f[1] + " is not in 0..1000000");
      if (!(n >= 0 && n <= 10000000)) throw PointError("northing " + f[2] + " is not in 0..10000000");
      UTMToLatLong(e, n, zone, south, ell, p.lat, p.lon);
      CheckUTMRoundTrip(e, n, zone, south, ell, p.lat, p.lon);
      CheckBand(band, p.lat);
      p.lon = std::remainder(p.lon, 360.0);  // far east or west in zones 1 and 60
      if (p.lon == 180) p.lon = -180;
      break;
    }
    case Form::ups: {
      CheckFieldCount(f, 3, 3, "HEMI EASTING NORTHING");
      const bool south = ParseHemisphere(f[0]);
      const double e = Field(f[1], "easting"), n = Field(f[2], "northing");
      if (!(e >= 0 && e <= 4000000)) throw PointError("easting " + f[1] + " is not in 0..4000000");
      if (!(n >= 0 && n <= 4000000)) throw PointError("northing " + f[2] + " is not in 0..4000000");
      UPSToLatLong(e, n, south, ell, p.lat, p.lon);
      break;
    }
    case Form::ecef: {
      CheckFieldCount(f, 3, 3, "X Y Z");
      CartesianToGeo(Field(f[0], "X"), Field(f[1], "Y"), Field(f[2], "Z"), ell, p.lat, p.lon, p.height);
      p.hasHeight = true;
      break;
    }
  }
  // Coordinates near the largest doubles overflow on the way.
  if (!(std::isfinite(p.lat) && std::isfinite(p.lon) && std::isfinite(p.height)))
    throw PointError("no finite position for this point: a coordinate is too large");
  return p;
}

// A result value; a non-finite one is refused rather than printed as "nan".
std::string Fixed(double v, int decimals) {
  if (!std::isfinite(v)) throw PointError("no finite result for this point: a coordinate is too large");
  char buf[400];  // the largest doubles have 309 digits before the point
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v == 0 ? 0.0 : v);  // no "-0.000"
  return buf;
}

// The fields joined by blanks.
std::string Line(std::initializer_list<std::string> fields) {
  std::string s;
  for (const std::string& f : fields) {
    if (!s.empty()) s.push_back(' ');
    s.append(f);
  }
  return s;
}

std::string WritePoint(Form to, const GeoPoint& p, TGeoEllipsoid ell, int precision) {
  if (to == Form::utmups) to = p.lat >= UTMMinLatitude && p.lat <= UTMMaxLatitude ? Form::utm : Form::ups;
  switch (to) {
    case Form::utmups:  // resolved above
      break;
    case Form::geo: {
      const std::string latLon = Line({Fixed(p.lat, precision + 5), Fixed(p.lon, precision + 5)});
      return p.hasHeight ? Line({latLon, Fixed(p.height, precision)}) : latLon;
    }
    case Form::utm: {
      int32_t zone;
      double e, n;
      LatLongToUTM(p.lat, p.lon, ell, zone, e, n);
      if (zone == 0)
        throw PointError("latitude " + Fixed(p.lat, 5) + " is outside the UTM grid (-80..84); use --to ups or utmups");
      return Line({std::to_string(zone) + (p.lat < 0 ? "s" : "n"), Fixed(e, precision), Fixed(n, precision)});
    }
    case Form::ups: {
      double e, n;
      LatLongToUPS(p.lat, p.lon, ell, e, n);
      return Line({p.lat < 0 ? "s" : "n", Fixed(e, precision), Fixed(n, precision)});
    }
    case Form::ecef: {
      double X, Y, Z;
      GeoToCartesian(p.lat, p.lon, p.height, ell, X, Y, Z);
      return Line({Fixed(X, precision), Fixed(Y, precision), Fixed(Z, precision)});
    }
  }
  return std::string();
}

int RunConvert(const Args& args) {
  if (WantsHelp(args)) {
    std::cout << kHelp;
    return 0;
  }
  Args rest = args;
  const Form from = ParseForm(TakeOption(rest, "from").value_or("geo"), "--from");
  const Form to = ParseForm(TakeOption(rest, "to").value_or("utm"), "--to");
  const std::string ellText = TakeOption(rest, "ellipsoid").value_or("gelWGS84");
  TGeoEllipsoid ell;
  if (!FindGeoEllipsoid(ellText, ell))
    throw UsageError("unknown ellipsoid \"" + ellText + "\" (see zopgeo ellipsoids)");
  const int precision = ParseInt(TakeOption(rest, "precision").value_or("3"), "--precision");
  if (precision < 0 || precision > 9) throw UsageError("--precision must be 0..9");
  RejectUnknownOptions(rest);  // a negative number is no option: only "--" starts one

  return ConvertPoints(rest, "convert", [&](const std::vector<std::string>& fields) {
    return WritePoint(to, ReadPoint(from, fields, ell), ell, precision);
  });
}

const ZopCommandRegistration reg{
    {"convert", "convert points between geographic, UTM, UPS and Earth-centred coordinates", RunConvert}};

}  // namespace
}  // namespace zopgeo_tool
