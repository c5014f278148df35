/*
 * Translates between a calibration's coordinate space and the names other GIS programs use for it.
 * CalibrationSRS reads a TCalibSRS from a calibration. SRSEpsgCode, SRSWkt and SRSName write it as
 * an EPSG code, OGC WKT 1 or a PROJ string. SRSFromText reads one back from an EPSG code or a WKT
 * definition. A UTM reference on another catalogue ellipsoid is written with the ellipsoid
 * identifier as the spheroid name, which FindSpheroid matches again when it is read back.
 */
#include "interop/calibration/calibsrs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "interop/calibration/wkt.h"
#include "interop/text/exchangetext.h"
#include "geomap/calibration/calibration.h"
#include "geomap/calibration/geomaperror.h"
#include "platform/io/ascii.h"

namespace Zop_interop {

using namespace Zop_geobasics;
using Zop_geomap::EZOPGeoMapError;

namespace {

constexpr const char* kWGS84Geographic =
    "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563,AUTHORITY[\"EPSG\",\"7030\"]],"
    "AUTHORITY[\"EPSG\",\"6326\"]],PRIMEM[\"Greenwich\",0,AUTHORITY[\"EPSG\",\"8901\"]],"
    "UNIT[\"degree\",0.0174532925199433,AUTHORITY[\"EPSG\",\"9122\"]],AXIS[\"Latitude\",NORTH],"
    "AXIS[\"Longitude\",EAST],AUTHORITY[\"EPSG\",\"4326\"]]";

// Zones are 6° wide, starting at 180° W; for example, zone 32 gives 6·32 − 183 = 9° E.
int32_t CentralMeridian(int32_t zone) { return 6 * zone - 183; }

std::string ZoneName(const TCalibSRS& srs) {
  return "UTM zone " + std::to_string(srs.Zone) + (srs.South ? "S" : "N");
}

// The geographic reference of a catalogue ellipsoid without a known datum.
// The spheroid is named by the ellipsoid's identifier, which SRSFromText
// finds again.
std::string GeographicWkt(TGeoEllipsoid e) {
  // Identifier, name, axis and flattening all come from the catalogue, so the spheroid's numbers
  // match those FindSpheroid compares against.
  const std::string& id = GeoEllipsoidId[e];
  return "GEOGCS[\"" + GeoEllipsoidName[e] + "\",DATUM[\"unknown_" + id + "\",SPHEROID[\"" + id + "\"," +
         ExactNumber(GeoEllipsoidData[e].SemiMajorAxis) + "," + ExactNumber(RecipFlattening(e)) +
         "]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433],AXIS[\"Latitude\",NORTH],"
         "AXIS[\"Longitude\",EAST]]";
}

std::string UTMWkt(const TCalibSRS& srs) {
  const bool wgs84 = srs.Ellipsoid == gelWGS84;
  // On WGS 84 the name follows the usual "WGS 84 / UTM zone 33N" form, which UtmZoneName also
  // accepts. Otherwise the ellipsoid's name is appended in parentheses.
  const std::string name = wgs84 ? "WGS 84 / " + ZoneName(srs) : ZoneName(srs) + " (" + GeoEllipsoidName[srs.Ellipsoid] + ")";
  std::string wkt = "PROJCS[\"" + name + "\"," + (wgs84 ? std::string(kWGS84Geographic) : GeographicWkt(srs.Ellipsoid)) +
                    ",PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],"
                    "PARAMETER[\"central_meridian\"," + std::to_string(CentralMeridian(srs.Zone)) +
                    "],PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],"
                    "PARAMETER[\"false_northing\"," + (srs.South ? "10000000" : "0") +
                    "],UNIT[\"metre\",1,AUTHORITY[\"EPSG\",\"9001\"]],AXIS[\"Easting\",EAST],AXIS[\"Northing\",NORTH]";
  // Only WGS 84 zones have an EPSG code, so other ellipsoids get no AUTHORITY and are recognised
  // by name and spheroid instead.
  if (wgs84) wkt += ",AUTHORITY[\"EPSG\",\"" + std::to_string(SRSEpsgCode(srs)) + "\"]";
  return wkt + "]";
}

[[noreturn]] void Unsupported(const std::string& what) {
  throw EZOPGeoMapError("the coordinate reference system " + what +
                        " is neither WGS 84 degrees (EPSG:4326) nor a UTM zone");
}

TCalibSRS FromEpsg(const std::string& digits, const std::string& what) {
  // More than nine digits could overflow long, so such codes become 0 and are reported as
  // unsupported.
  const long code = digits.size() > 9 ? 0 : std::strtol(digits.c_str(), nullptr, 10);
  TCalibSRS srs;
  if (code == 4326) return srs;
  // Zone codes 326zz and 327zz have zz = 1..60; for example, 32733 gives zone 33, south.
  if ((code > 32600 && code <= 32660) || (code > 32700 && code <= 32760)) {
    srs.UTM = true;
    srs.South = code > 32700;
    srs.Zone = static_cast<int32_t>(code % 100);
    return srs;
  }
  Unsupported(what);
}

std::string_view Trimmed(std::string_view s) {
  // Only ASCII whitespace is trimmed.
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Text of the input for messages: cut after 60 characters, in quotes.
std::string Cut(std::string_view text) {
  // Keeps error messages short; for example, 100 characters of input become the first 60 followed
  // by "...".
  std::string cut(text.substr(0, 60));
  if (text.size() > 60) cut.append("...");
  return cut;
}
std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(Cut(text));
  quoted.append(1, '"');
  return quoted;
}

// The code of an identifier ID["EPSG",nnnn] (WKT 2) or
// AUTHORITY["EPSG","nnnn"] (WKT 1).
std::optional<std::string> EpsgIdentifier(const TWktValue& v) {
  // Arguments other than the first two are ignored.
  if (!(v.Is("ID") || v.Is("AUTHORITY")) || v.Args.size() < 2) return std::nullopt;
  const TWktValue& authority = v.Args[0];
  const TWktValue& code = v.Args[1];
  if (authority.Kind != TWktValue::Text || !Zop_platform::SameTextAscii(authority.Value, "EPSG")) return std::nullopt;
  // WKT 2 writes the code as a bare number and WKT 1 writes it quoted, so both kinds are accepted,
  // but only as digits.
  if ((code.Kind != TWktValue::Text && code.Kind != TWktValue::Number) || !AllDigits(code.Value)) return std::nullopt;
  return code.Value;
}

// The zone and hemisphere of a name holding "UTM zone 33N" (any letter
// case): one or two digits and N or S, not followed by a letter or digit.
bool UtmZoneName(const std::string& name, TCalibSRS& srs) {
  const std::string lower = Zop_platform::LowerCaseAscii(name);
  const auto digit = [&lower](size_t i) { return i < lower.size() && lower[i] >= '0' && lower[i] <= '9'; };
  // Every occurrence is tried, so a name with an earlier malformed "utm zone " can still match
  // later.
  for (size_t at = lower.find("utm zone "); at != std::string::npos; at = lower.find("utm zone ", at + 1)) {
    size_t i = at + 9;
    if (!digit(i)) continue;
    int zone = lower[i++] - '0';
    if (digit(i)) zone = zone * 10 + (lower[i++] - '0');
    // For example, "WGS 84 / UTM zone 33N" gives zone 33 north, while "UTM zone 33North" is
    // rejected because a letter follows the N.
    if (i >= lower.size() || (lower[i] != 'n' && lower[i] != 's')) continue;
    const size_t next = i + 1;
    if (next < lower.size() && (digit(next) || (lower[next] >= 'a' && lower[next] <= 'z') || lower[next] == '_'))
      continue;
    srs.UTM = true;
    srs.Zone = zone;
    srs.South = lower[i] == 's';
    return true;
  }
  return false;
}

// The catalogue ellipsoid of a WKT spheroid: by its name when that is a
// catalogue identifier with the same axis, else the first entry with the
// same semi-major axis and reciprocal flattening.
bool FindSpheroid(const std::string& name, double a, double rf, TGeoEllipsoid& found) {
  const auto same = [&](TGeoEllipsoid e) {
    const double erf = RecipFlattening(e);
    // The axis must agree to within 1 mm and the reciprocal flattening to within one part in a
    // million. A sphere (reciprocal flattening 0) matches only 0.
    return std::fabs(GeoEllipsoidData[e].SemiMajorAxis - a) < 1e-3 &&
           (erf == 0 ? rf == 0 : std::fabs(erf - rf) < 1e-6 * erf);
  };
  // A matching identifier is preferred so that catalogue entries sharing the same numbers
  // round-trip to the same entry; otherwise the catalogue order decides.
  if (FindGeoEllipsoid(name, found) && same(found)) return true;
  for (int i = 0; i < GeoEllipsoidCount; ++i)
    if (same(static_cast<TGeoEllipsoid>(i))) {
      found = static_cast<TGeoEllipsoid>(i);
      return true;
    }
  return false;
}

}  // namespace

TCalibSRS CalibrationSRS(const Zop_geomap::TMapCalibration& cal) {
  TCalibSRS srs;
  // Every non-UTM model yields the default, degrees on WGS 84.
  if (cal.CalibModel() != Zop_geomap::cmUTM) return srs;
  const Zop_geomap::TCalibData& data = cal.CalibData();
  if (data.UTMZone < 1 || data.UTMZone > 60)
    throw EZOPGeoMapError("the UTM calibration has no zone (" + std::to_string(data.UTMZone) + ")");
  srs.UTM = true;
  srs.Zone = data.UTMZone;
  srs.South = data.UTMSouth;
  srs.Ellipsoid = data.Ellipsoid;
  return srs;
}

int32_t SRSEpsgCode(const TCalibSRS& srs) {
  if (!srs.UTM) return 4326;
  // 0 is falsy, so SRSName falls back to a PROJ string for these.
  if (srs.Ellipsoid != gelWGS84) return 0;
  return (srs.South ? 32700 : 32600) + srs.Zone;
}

std::string SRSWkt(const TCalibSRS& srs) { return srs.UTM ? UTMWkt(srs) : kWGS84Geographic; }

std::string SRSName(const TCalibSRS& srs) {
  if (const int32_t code = SRSEpsgCode(srs)) return "EPSG:" + std::to_string(code);
  const double rf = RecipFlattening(srs.Ellipsoid);
  const std::string a = ExactNumber(GeoEllipsoidData[srs.Ellipsoid].SemiMajorAxis);
  // For example, zone 33 south on a sphere of radius a gives "+proj=utm +zone=33 +south +R=a
  // +units=m +no_defs".
  return "+proj=utm +zone=" + std::to_string(srs.Zone) + (srs.South ? " +south" : "") +
         (rf == 0 ? " +R=" + a : " +a=" + a + " +rf=" + ExactNumber(rf)) + " +units=m +no_defs";
}

TCalibSRS SRSFromText(const std::string& text) {
  const std::string_view trimmed = Trimmed(text);
  // Empty or all-whitespace text means degrees on WGS 84.
  if (trimmed.empty()) return {};
  // The prefix is matched regardless of ASCII case. "EPSG:" alone, or with non-digits after it, is
  // not taken here and goes on to the WKT parser.
  if (trimmed.size() > 5 && Zop_platform::SameTextAscii(trimmed.substr(0, 5), "EPSG:") && AllDigits(trimmed.substr(5)))
    return FromEpsg(std::string(trimmed.substr(5)), "EPSG:" + std::string(trimmed.substr(5)));
  std::string error;
  const std::optional<TWktValue> wkt = ParseWkt(trimmed, error);
  if (!wkt)
    throw EZOPGeoMapError("the coordinate reference system " + Quoted(trimmed) + " is not well-formed WKT: " + error);

  // In WKT the identifier of the whole definition comes last, after those
  // of its datum, ellipsoid and units.
  if (const std::optional<std::string> code = EpsgIdentifier(wkt->Args.back()))
    return FromEpsg(*code, "EPSG:" + *code);

  // Without an EPSG identifier, only a projected definition whose name carries a UTM zone can be
  // recognised.
  const TWktValue& name = wkt->Args.front();
  if (!(wkt->Is("PROJCS") || wkt->Is("PROJCRS") || wkt->Is("PROJECTEDCRS")) || name.Kind != TWktValue::Text)
    Unsupported(Quoted(trimmed));
  TCalibSRS srs;
  if (!UtmZoneName(name.Value, srs)) Unsupported(Quoted(trimmed));
  // Two digits allow zones 0 and 61 to 99, which are rejected here.
  if (srs.Zone < 1 || srs.Zone > 60) Unsupported(Quoted(name.Value));
  // The first SPHEROID or ELLIPSOID node found with a text name and two numbers supplies the
  // ellipsoid.
  const TWktValue* spheroid = FindWktNode(*wkt, [](const TWktValue& n) {
    return (n.Is("SPHEROID") || n.Is("ELLIPSOID")) && n.Args.size() >= 3 && n.Args[0].Kind == TWktValue::Text &&
           n.Args[1].Kind == TWktValue::Number && n.Args[2].Kind == TWktValue::Number;
  });
  if (!spheroid) Unsupported(Quoted(trimmed));
  const std::string& a = spheroid->Args[1].Value;
  const std::string& rf = spheroid->Args[2].Value;
  if (!FindSpheroid(spheroid->Args[0].Value, std::strtod(a.c_str(), nullptr), std::strtod(rf.c_str(), nullptr),
                    srs.Ellipsoid))
    throw EZOPGeoMapError("the ellipsoid " + Quoted(spheroid->Args[0].Value) + " (" + Cut(a) + ", " + Cut(rf) +
                          ") is not in the catalogue");
  return srs;
}

}  // namespace Zop_interop
