#include "interop/calibration/calibsrs.h"

#include <cmath>
#include <cstdlib>
#include <regex>

#include "interop/text/exchangetext.h"
#include "geomap/calibration/calibration.h"
#include "geomap/calibration/geomaperror.h"

namespace Zop_interop {

using namespace Zop_geobasics;
using Zop_geomap::EZOPGeoMapError;

namespace {

constexpr const char* kWGS84Geographic =
    "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563,AUTHORITY[\"EPSG\",\"7030\"]],"
    "AUTHORITY[\"EPSG\",\"6326\"]],PRIMEM[\"Greenwich\",0,AUTHORITY[\"EPSG\",\"8901\"]],"
    "UNIT[\"degree\",0.0174532925199433,AUTHORITY[\"EPSG\",\"9122\"]],AXIS[\"Latitude\",NORTH],"
    "AXIS[\"Longitude\",EAST],AUTHORITY[\"EPSG\",\"4326\"]]";

int32_t CentralMeridian(int32_t zone) { return 6 * zone - 183; }

std::string ZoneName(const TCalibSRS& srs) {
  return "UTM zone " + std::to_string(srs.Zone) + (srs.South ? "S" : "N");
}

// The geographic reference of a catalogue ellipsoid without a known datum.
// The spheroid is named by the ellipsoid's identifier, which SRSFromText
// finds again.
std::string GeographicWkt(TGeoEllipsoid e) {
  const std::string& id = GeoEllipsoidId[e];
  return "GEOGCS[\"" + GeoEllipsoidName[e] + "\",DATUM[\"unknown_" + id + "\",SPHEROID[\"" + id + "\"," +
         ExactNumber(GeoEllipsoidData[e].SemiMajorAxis) + "," + ExactNumber(RecipFlattening(e)) +
         "]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433],AXIS[\"Latitude\",NORTH],"
         "AXIS[\"Longitude\",EAST]]";
}

std::string UTMWkt(const TCalibSRS& srs) {
  const bool wgs84 = srs.Ellipsoid == gelWGS84;
  const std::string name = wgs84 ? "WGS 84 / " + ZoneName(srs) : ZoneName(srs) + " (" + GeoEllipsoidName[srs.Ellipsoid] + ")";
  std::string wkt = "PROJCS[\"" + name + "\"," + (wgs84 ? std::string(kWGS84Geographic) : GeographicWkt(srs.Ellipsoid)) +
                    ",PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],"
                    "PARAMETER[\"central_meridian\"," + std::to_string(CentralMeridian(srs.Zone)) +
                    "],PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],"
                    "PARAMETER[\"false_northing\"," + (srs.South ? "10000000" : "0") +
                    "],UNIT[\"metre\",1,AUTHORITY[\"EPSG\",\"9001\"]],AXIS[\"Easting\",EAST],AXIS[\"Northing\",NORTH]";
  if (wgs84) wkt += ",AUTHORITY[\"EPSG\",\"" + std::to_string(SRSEpsgCode(srs)) + "\"]";
  return wkt + "]";
}

[[noreturn]] void Unsupported(const std::string& what) {
  throw EZOPGeoMapError("the coordinate reference system " + what +
                        " is neither WGS 84 degrees (EPSG:4326) nor a UTM zone");
}

TCalibSRS FromEpsg(long code, const std::string& what) {
  TCalibSRS srs;
  if (code == 4326) return srs;
  if ((code > 32600 && code <= 32660) || (code > 32700 && code <= 32760)) {
    srs.UTM = true;
    srs.South = code > 32700;
    srs.Zone = static_cast<int32_t>(code % 100);
    return srs;
  }
  Unsupported(what);
}

// The catalogue ellipsoid of a WKT spheroid: by its name when that is a
// catalogue identifier with the same axis, else the first entry with the
// same semi-major axis and reciprocal flattening.
bool FindSpheroid(const std::string& name, double a, double rf, TGeoEllipsoid& found) {
  const auto same = [&](TGeoEllipsoid e) {
    const double erf = RecipFlattening(e);
    return std::fabs(GeoEllipsoidData[e].SemiMajorAxis - a) < 1e-3 &&
           (erf == 0 ? rf == 0 : std::fabs(erf - rf) < 1e-6 * erf);
  };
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
  if (srs.Ellipsoid != gelWGS84) return 0;
  return (srs.South ? 32700 : 32600) + srs.Zone;
}

std::string SRSWkt(const TCalibSRS& srs) { return srs.UTM ? UTMWkt(srs) : kWGS84Geographic; }

std::string SRSName(const TCalibSRS& srs) {
  if (const int32_t code = SRSEpsgCode(srs)) return "EPSG:" + std::to_string(code);
  const double rf = RecipFlattening(srs.Ellipsoid);
  const std::string a = ExactNumber(GeoEllipsoidData[srs.Ellipsoid].SemiMajorAxis);
  return "+proj=utm +zone=" + std::to_string(srs.Zone) + (srs.South ? " +south" : "") +
         (rf == 0 ? " +R=" + a : " +a=" + a + " +rf=" + ExactNumber(rf)) + " +units=m +no_defs";
}

TCalibSRS SRSFromText(const std::string& text) {
  static const std::regex blank(R"(^\s*$)");
  if (std::regex_match(text, blank)) return {};
  static const std::regex code(R"(^\s*EPSG:(\d+)\s*$)", std::regex::icase);
  std::smatch m;
  if (std::regex_match(text, m, code)) return FromEpsg(std::strtol(m[1].str().c_str(), nullptr, 10), "EPSG:" + m[1].str());

  // In WKT the identifier of the whole definition comes last, after those
  // of its datum, ellipsoid and units.
  static const std::regex id(R"re((?:ID|AUTHORITY)\[\s*"EPSG"\s*,\s*"?(\d+)"?\s*\]\s*\]\s*$)re", std::regex::icase);
  if (std::regex_search(text, m, id)) return FromEpsg(std::strtol(m[1].str().c_str(), nullptr, 10), "EPSG:" + m[1].str());

  static const std::regex utmName(R"re(^\s*PROJ(?:CS|CRS|ECTEDCRS)\[\s*"[^"]*UTM zone (\d{1,2})([NS])\b)re", std::regex::icase);
  static const std::regex spheroid(R"re((?:SPHEROID|ELLIPSOID)\[\s*"([^"]*)"\s*,\s*([-+0-9.eE]+)\s*,\s*([-+0-9.eE]+))re",
                                   std::regex::icase);
  std::smatch e;
  if (std::regex_search(text, m, utmName) && std::regex_search(text, e, spheroid)) {
    TCalibSRS srs;
    srs.UTM = true;
    srs.Zone = std::stoi(m[1]);
    srs.South = m[2] == "S" || m[2] == "s";
    if (srs.Zone < 1 || srs.Zone > 60) Unsupported("\"" + m[0].str() + "\"");
    if (!FindSpheroid(e[1], std::strtod(e[2].str().c_str(), nullptr), std::strtod(e[3].str().c_str(), nullptr), srs.Ellipsoid))
      throw EZOPGeoMapError("the ellipsoid \"" + e[1].str() + "\" (" + e[2].str() + ", " + e[3].str() +
                            ") is not in the catalogue");
    return srs;
  }
  Unsupported("\"" + text.substr(0, 60) + (text.size() > 60 ? "...\"" : "\""));
}

}  // namespace Zop_interop
