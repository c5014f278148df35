/*
 * Holds the catalogue's identifier and display-name arrays and the shape-parameter functions. The
 * overloads taking a catalogue entry read its axes through ConstantsOf, so an ordinal outside the
 * catalogue is treated as WGS 84. The overloads taking plain numbers check their argument and
 * raise EZOPGeoBasicsError with one of the two fixed messages. FindGeoEllipsoid turns text into an
 * entry, either by decimal ordinal or by identifier.
 */
#include "geobasics/ellipsoids.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "geobasics/ellipsoid_constants.h"

namespace Zop_geobasics {

// Index i must name enumerator i: FindGeoEllipsoid returns the index of the matching string as the
// ordinal.
const std::string GeoEllipsoidId[GeoEllipsoidCount] = {
    "gelWGS84",
    "gelWGS72",
    "gelWGS66",
    "gelWGS60",
    "gelClrk80RGS",
    "gelClrk66",
    "gelBess41",
    "gelBess41Jap",
    "gelBess41Nam",
    "gelNewInt67",
    "gelInt24",
    "gelEver69",
    "gelEver56",
    "gelEver48",
    "gelEver30Ind",
    "gelEverPak",
    "gelEverest",
    "gelGRS80",
    "gelAiry30",
    "gelModifAiry",
    "gelFish68",
    "gelFish60",
    "gelModifFish60",
    "gelAuNat65",
    "gelKrass40",
    "gelHough60",
    "gelSphere",
    "gelIndo74",
    "gelHelm06",
    "gelSGS85",
    "gelSAm69",
    "gelATS77",
    "gelAuthSph",
    "gelBesselMod",
    "gelCGCS2000",
    "gelClrk58",
    "gelClrk66Mich",
    "gelClrk80",
    "gelClrk80Arc",
    "gelClrk80Benoit",
    "gelClrk80IGN",
    "gelClrk80intfoot",
    "gelClrk80SGA22",
    "gelDan76",
    "gelEver30",
    "gelEver75",
    "gelGEM10C",
    "gelGRS67",
    "gelGRS67Mod",
    "gelHughes80",
    "gelIAG75",
    "gelInt24AuthSph",
    "gelOSU86F",
    "gelOSU91A",
    "gelPlessis17",
    "gelPopVisSphere",
    "gelPZ90",
    "gelStruve60",
    "gelWarOffice",
    "gelHongKong63",
    "gelNahrwan29",
};

// Same order as the enumeration and GeoEllipsoidId.
const std::string GeoEllipsoidName[GeoEllipsoidCount] = {
    "WGS 1984",
    "WGS 1972",
    "WGS 1966",
    "WGS 1960",
    "Clarke 1880 RGS",
    "Clarke 1866",
    "Bessel 1841",
    "Bessel 1841 (Japan)",
    "Bessel 1841 (Namibia)",
    "New International 1967",
    "International 1924",
    "Everest 1969 (Malaysia)",
    "Everest 1956 (India)",
    "Everest 1948",
    "Everest 1830 (India 1937 adj.)",
    "Everest (Pakistan)",
    "Everest (1967 Definition)",
    "GRS 1980",
    "Airy 1830",
    "Modified Airy",
    "Fisher 1968",
    "Fisher 1960",
    "Modified Fisher 1960",
    "Australian Nat 1965",
    "Krassovsky 1940",
    "Hough 1960",
    "Normal Sphere",
    "Indonesian 1974",
    "Helmert 1906",
    "SGS 1985",
    "South American 1969",
    "ATS77",
    "Authalic Sphere",
    "Bessel Modified",
    "CGCS2000",
    "Clarke 1858",
    "Clarke 1866 Michigan",
    "Clarke 1880",
    "Clarke 1880 (Arc)",
    "Clarke 1880 (Benoit)",
    "Clarke 1880 (IGN)",
    "Clarke 1880 (international foot)",
    "Clarke 1880 (SGA 1922)",
    "Danish 1876",
    "Everest (1830 Definition)",
    "Everest 1830 (1975 Definition)",
    "GEM 10C",
    "GRS 1967",
    "GRS 1967 Modified",
    "Hughes 1980",
    "IAG 1975",
    "International 1924 Authalic Sphere",
    "OSU86F",
    "OSU91A",
    "Plessis 1817",
    "Popular Visualisation Sphere",
    "PZ-90",
    "Struve 1860",
    "War Office",
    "Hong Kong 1963",
    "Nahrwan 1929",
};

namespace {

constexpr const char* kInvalidEccentricity = "invalid eccentricity";
constexpr const char* kInvalidRecipFlattening = "invalid reciprocal flattening";

}  // namespace

// Computed from the two axes; for WGS 84 this gives about 0.00669438.
double GeoEllEccSquared(TGeoEllipsoid ellipsoid) {
  const detail::EllipsoidConstants& e = detail::ConstantsOf(ellipsoid);
  return 1 - (e.b * e.b) / (e.a * e.a);
}

// The larger axis goes in the denominator, so swapped arguments give the same result.
double GeoEllEccSquared(double axis1, double axis2) {
  if (axis1 >= axis2) return 1 - (axis2 * axis2) / (axis1 * axis1);
  return 1 - (axis1 * axis1) / (axis2 * axis2);
}

// With 1/f = 298.257223563, f ≈ 0.0033528 and 2f - f^2 ≈ 0.00669438.
double GeoEllEccSquared(double recipFlattening) {
  if (recipFlattening == 0) return 0;
  const double f = 1 / recipFlattening;
  return f * 2 - f * f;
}

double RecipFlattening(TGeoEllipsoid ellipsoid) {
  const detail::EllipsoidConstants& e = detail::ConstantsOf(ellipsoid);
  return RecipFlattening(e.a, e.b);
}

// The exact equality test covers the catalogue spheres, whose two axes are stored as the same
// number.
double RecipFlattening(double semiMajorAxis, double semiMinorAxis) {
  if (semiMajorAxis == semiMinorAxis) return 0;
  return 1 / (1 - semiMinorAxis / semiMajorAxis);
}

double RecipFlattening(double eccSquared) {
  // Written as a negated range test so that a NaN also fails and raises.
  if (!(eccSquared >= 0 && eccSquared <= 1)) throw EZOPGeoBasicsError(kInvalidEccentricity);
  if (eccSquared == 0) return 0;
  // e2 = 1 gives sqrt(0) = 0 and so 1/f = 1, the limit where b = 0.
  return 1 / (1 - std::sqrt(1 - eccSquared));
}

double EllipsoidMinAxFlat(double semiMajorAxis, double recipFlattening) {
  // Negated test so that a NaN raises as well as a negative value.
  if (!(recipFlattening >= 0)) throw EZOPGeoBasicsError(kInvalidRecipFlattening);
  if (recipFlattening == 0) return semiMajorAxis;
  return semiMajorAxis * (1 - 1 / recipFlattening);
}

double EllipsoidMinAxEcc(double semiMajorAxis, double eccSquared) {
  if (!(eccSquared >= 0 && eccSquared <= 1)) throw EZOPGeoBasicsError(kInvalidEccentricity);
  // e2 = 1 gives a semi-minor axis of 0; e2 = 0 gives a.
  return semiMajorAxis * std::sqrt(1 - eccSquared);
}

bool FindGeoEllipsoid(const std::string& text, TGeoEllipsoid& ellipsoid) {
  // At most two digits, so the value stays within 0..99 and std::stoi cannot overflow. "05" reads
  // as 5, "61" is rejected, and a three-character "005" falls through to the identifier search and
  // fails. Empty text skips this branch and matches no identifier.
  if (!text.empty() && text.size() <= 2 &&
      std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
    const int ordinal = std::stoi(text);
    if (ordinal >= GeoEllipsoidCount) return false;
    ellipsoid = static_cast<TGeoEllipsoid>(ordinal);
    return true;
  }
  // Takes its argument by value and lowercases the copy, byte by byte, through unsigned char for
  // the same reason as above.
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string key = lower(text);
  // Linear search with both sides lowercased, so "GELWGS84" and "gelwgs84" both find entry 0; the
  // first match wins.
  for (int i = 0; i < GeoEllipsoidCount; ++i)
    if (lower(GeoEllipsoidId[i]) == key) {
      ellipsoid = static_cast<TGeoEllipsoid>(i);
      return true;
    }
  return false;
}

}  // namespace Zop_geobasics
