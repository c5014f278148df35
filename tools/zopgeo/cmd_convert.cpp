// zopgeo convert: geographic <-> UTM <-> UPS <-> Earth-centred coordinates on
// any catalogue ellipsoid, from the command line or one point a line.
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli.h"
#include "command.h"
#include "geo_cli.h"
#include "geo_stream.h"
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
    "  --format F       fields separated by blanks (plain, the default), commas\n"
    "                   (csv) or tabs (tsv); one record a line, ERROR where a\n"
    "                   point has no result\n"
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
    "  zopgeo convert --to utmups 86 10\n"
    "  zopgeo convert --format csv 48.2082 16.3738       # 33n,602065.207,5340353.594\n";

enum class Form { geo, utm, ups, ecef, utmups };

Form ParseForm(const std::string& text, const char* option) {
  if (text == "geo") return Form::geo;
  if (text == "utm") return Form::utm;
  if (text == "ups") return Form::ups;
  if (text == "ecef") return Form::ecef;
  if (text == "utmups") return Form::utmups;
  throw UsageError(std::string("bad ") + option + " \"" + text + "\": expected geo, utm, ups, ecef or utmups");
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

bool NorthWord(std::string_view text) { return text == "n" || text == "N" || text == "north"; }
bool SouthWord(std::string_view text) { return text == "s" || text == "S" || text == "south"; }

// The hemisphere of a UPS point: true for the south.
bool ParseHemisphere(const std::string& text) {
  if (NorthWord(text) || SouthWord(text)) return SouthWord(text);
  throw PointError("bad UPS hemisphere \"" + text + "\": expected n or s");
}

void CheckFieldCount(const FieldList& f, size_t min, size_t max, const char* form) {
  if (f.size() < min || f.size() > max)
    throw PointError(std::string("expected ") + form + ", got " + std::to_string(f.size()) + " field" +
                     (f.size() == 1 ? "" : "s"));
}

// A result value; a non-finite one is refused rather than printed as "nan".
void AppendValue(std::string& out, double v, int decimals) { AppendFixed(out, v == 0 ? 0.0 : v, decimals); }  // no "-0.000"

std::string Fixed(double v, int decimals) {
  std::string s;
  AppendValue(s, v, decimals);
  return s;
}

// A block of points on its way through: each is read into its input form,
// brought to geographic coordinates (the hub every form passes) and from
// there to the output form. The UTM, Cartesian and geographic steps run on
// the whole block at once; UPS, rare and iterative, point by point.
class ConvertBlock final : public BlockConverter {
 public:
  ConvertBlock(Form from, Form to, TGeoEllipsoid ell, int precision)
      : from_(from), to_(to), ell_(ell), precision_(precision), south_(new bool[kBlockSize]()) {}

  void Read(size_t i, const FieldList& f) override {
    Form from = from_;
    if (from == Form::utmups) from = !f.empty() && (NorthWord(f[0]) || SouthWord(f[0])) ? Form::ups : Form::utm;
    form_[i] = from;
    hasHeight_[i] = 0;
    height_[i] = 0;
    switch (from) {
      case Form::utmups:  // resolved above
        break;
      case Form::geo: {
        CheckFieldCount(f, 2, 3, "LAT LON [HEIGHT]");
        double lat = ParseField(f[0], "latitude"), lon = ParseField(f[1], "longitude");
        if (f.size() == 3) height_[i] = ParseField(f[2], "height"), hasHeight_[i] = 1;
        if (!(lat >= -90 && lat <= 90)) throw PointError("latitude " + std::string(f[0]) + " is not in -90..90");
        if (!(lon >= -540 && lon <= 540)) throw PointError("longitude " + std::string(f[1]) + " is not in -540..540");
        lon = std::remainder(lon, 360.0);  // into [-180, 180]
        if (lon == 180) lon = -180;
        lat_[i] = lat;
        lon_[i] = lon;
        break;
      }
      case Form::utm: {
        CheckFieldCount(f, 3, 3, "ZONE EASTING NORTHING");
        ParseZone(std::string(f[0]), zone_[i], south_[i], band_[i]);
        const double e = ParseField(f[1], "easting"), n = ParseField(f[2], "northing");
        if (!(e >= 0 && e <= 1000000)) throw PointError("easting " + std::string(f[1]) + " is not in 0..1000000");
        if (!(n >= 0 && n <= 10000000)) throw PointError("northing " + std::string(f[2]) + " is not in 0..10000000");
        a_[i] = e;
        b_[i] = n;
        break;
      }
      case Form::ups: {
        CheckFieldCount(f, 3, 3, "HEMI EASTING NORTHING");
        const bool south = ParseHemisphere(std::string(f[0]));
        const double e = ParseField(f[1], "easting"), n = ParseField(f[2], "northing");
        if (!(e >= 0 && e <= 4000000)) throw PointError("easting " + std::string(f[1]) + " is not in 0..4000000");
        if (!(n >= 0 && n <= 4000000)) throw PointError("northing " + std::string(f[2]) + " is not in 0..4000000");
        UPSToLatLong(e, n, south, ell_, lat_[i], lon_[i]);
        CheckFinite(i);
        break;
      }
      case Form::ecef: {
        CheckFieldCount(f, 3, 3, "X Y Z");
        // Z first: a line with several bad fields names the last one.
        c_[i] = ParseField(f[2], "Z");
        b_[i] = ParseField(f[1], "Y");
        a_[i] = ParseField(f[0], "X");
        hasHeight_[i] = 1;
        break;
      }
    }
  }

  void Convert(size_t count, const std::vector<char>& refused,
               const std::function<void(size_t, const std::string&)>& refuse) override {
    if (from_ == Form::utm || from_ == Form::utmups) {
      UTMToLatLong(Span(a_, count), Span(b_, count), Span(zone_, count),
                   std::span<const bool>(south_.get(), count), ell_, Span(tmpLat_, count), Span(tmpLon_, count));
      for (size_t i = 0; i < count; ++i) {
        if (refused[i] || form_[i] != Form::utm) continue;
        try {
          double lat = tmpLat_[i], lon = tmpLon_[i];
          CheckUTMRoundTrip(a_[i], b_[i], zone_[i], south_[i], ell_, lat, lon);
          CheckBand(band_[i], lat);
          lon = std::remainder(lon, 360.0);  // far east or west in zones 1 and 60
          if (lon == 180) lon = -180;
          lat_[i] = lat;
          lon_[i] = lon;
          CheckFinite(i);
        } catch (const PointError& e) {
          refuse(i, e.what());
        }
      }
    }
    if (from_ == Form::ecef) {
      CartesianToGeo(Span(a_, count), Span(b_, count), Span(c_, count), ell_, Span(lat_, count),
                     Span(lon_, count), Span(height_, count));
      for (size_t i = 0; i < count; ++i) {
        if (refused[i]) continue;
        try {
          CheckFinite(i);
        } catch (const PointError& e) {
          refuse(i, e.what());
        }
      }
    }
    // Refused points may hold anything: the conversions of the block
    // compute them too, and the results are dropped.
    if (to_ == Form::utm || to_ == Form::utmups)
      LatLongToUTM(Span(lat_, count), Span(lon_, count), ell_, Span(outZone_, count), Span(a_, count),
                   Span(b_, count));
    if (to_ == Form::ecef)
      GeoToCartesian(Span(lat_, count), Span(lon_, count), Span(height_, count), ell_, Span(a_, count),
                     Span(b_, count), Span(c_, count));
  }

  void Write(size_t i, std::string& out) override {
    const double lat = lat_[i], lon = lon_[i];
    Form to = to_;
    if (to == Form::utmups) to = lat >= UTMMinLatitude && lat <= UTMMaxLatitude ? Form::utm : Form::ups;
    switch (to) {
      case Form::utmups:  // resolved above
        break;
      case Form::geo:
        Values(out, {lat, lon}, precision_ + 5);
        if (hasHeight_[i]) Values(out, {height_[i]}, precision_);
        break;
      case Form::utm:
        if (outZone_[i] == 0)
          throw PointError("latitude " + Fixed(lat, 5) + " is outside the UTM grid (-80..84); use --to ups or utmups");
        out += std::to_string(outZone_[i]);
        out += lat < 0 ? "s" : "n";
        Values(out, {a_[i], b_[i]}, precision_);
        break;
      case Form::ups: {
        double e, n;
        LatLongToUPS(lat, lon, ell_, e, n);
        out += lat < 0 ? "s" : "n";
        Values(out, {e, n}, precision_);
        break;
      }
      case Form::ecef:
        Values(out, {a_[i], b_[i], c_[i]}, precision_);
        break;
    }
  }

 private:
  template <class T>
  static std::span<T> Span(std::vector<T>& v, size_t count) {
    return std::span<T>(v.data(), count);
  }

  // Coordinates near the largest doubles overflow on the way.
  void CheckFinite(size_t i) const {
    if (!(std::isfinite(lat_[i]) && std::isfinite(lon_[i]) && std::isfinite(height_[i])))
      throw PointError("no finite position for this point: a coordinate is too large");
  }

  // Appends the values, each after a blank unless it opens the line (Write
  // always starts at the start of a line).
  static void Values(std::string& out, std::initializer_list<double> values, int decimals) {
    for (double v : values) {
      if (!out.empty() && out.back() != '\n') out.push_back(' ');
      AppendValue(out, v, decimals);
    }
  }

  Form from_, to_;
  TGeoEllipsoid ell_;
  int precision_;
  // Per point of the block: the input form read (utm or ups for utmups),
  // the fields as read (easting, northing, zone, hemisphere and band of
  // UTM; X, Y, Z), the geographic hub, and the output of the conversions
  // (zone, easting and northing, or X, Y, Z in a_, b_, c_).
  std::vector<Form> form_ = std::vector<Form>(kBlockSize);
  std::vector<double> a_ = std::vector<double>(kBlockSize), b_ = a_, c_ = a_;
  std::vector<int32_t> zone_ = std::vector<int32_t>(kBlockSize), outZone_ = zone_;
  std::unique_ptr<bool[]> south_;
  std::vector<char> band_ = std::vector<char>(kBlockSize), hasHeight_ = band_;
  std::vector<double> lat_ = a_, lon_ = a_, height_ = a_, tmpLat_ = a_, tmpLon_ = a_;
};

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
  const RecordFormat format = TakeRecordFormat(rest);
  RejectUnknownOptions(rest);  // a negative number is no option: only "--" starts one

  ConvertBlock converter(from, to, ell, precision);
  return StreamPoints(rest, "convert", converter, format);
}

const ZopCommandRegistration reg{
    {"convert", "convert points between geographic, UTM, UPS and Earth-centred coordinates", RunConvert}};

}  // namespace
}  // namespace zopgeo_tool
