// The reference ellipsoids: a fixed catalogue of 61 entries and the
// functions that derive the usual shape parameters from an entry or from
// numbers supplied by the caller.
//
// A reciprocal flattening of 0 means a sphere everywhere in this unit: no
// routine divides by it.
#pragma once

#include <cstdint>
#include <string>

#include "geobasics/errors.h"

namespace Zop_geobasics {

// The catalogue entries. The ordinals are persistent (records store them, the
// datum table refers to them), so the order never changes. The routines of
// this unit read an ordinal outside 0..60 as gelWGS84 rather than read
// outside the catalogue; GeoEllipsoidData and the name arrays themselves are
// plain arrays and trust their index.
enum TGeoEllipsoid : uint8_t {
  gelWGS84 = 0,
  gelWGS72 = 1,
  gelWGS66 = 2,
  gelWGS60 = 3,
  gelClrk80RGS = 4,
  gelClrk66 = 5,
  gelBess41 = 6,
  gelBess41Jap = 7,
  gelBess41Nam = 8,
  gelNewInt67 = 9,
  gelInt24 = 10,
  gelEver69 = 11,
  gelEver56 = 12,
  gelEver48 = 13,
  gelEver30Ind = 14,
  gelEverPak = 15,
  gelEverest = 16,
  gelGRS80 = 17,
  gelAiry30 = 18,
  gelModifAiry = 19,
  gelFish68 = 20,
  gelFish60 = 21,
  gelModifFish60 = 22,
  gelAuNat65 = 23,
  gelKrass40 = 24,
  gelHough60 = 25,
  gelSphere = 26,
  gelIndo74 = 27,
  gelHelm06 = 28,
  gelSGS85 = 29,
  gelSAm69 = 30,
  gelATS77 = 31,
  gelAuthSph = 32,
  gelBesselMod = 33,
  gelCGCS2000 = 34,
  gelClrk58 = 35,
  gelClrk66Mich = 36,
  gelClrk80 = 37,
  gelClrk80Arc = 38,
  gelClrk80Benoit = 39,
  gelClrk80IGN = 40,
  gelClrk80intfoot = 41,
  gelClrk80SGA22 = 42,
  gelDan76 = 43,
  gelEver30 = 44,
  gelEver75 = 45,
  gelGEM10C = 46,
  gelGRS67 = 47,
  gelGRS67Mod = 48,
  gelHughes80 = 49,
  gelIAG75 = 50,
  gelInt24AuthSph = 51,
  gelOSU86F = 52,
  gelOSU91A = 53,
  gelPlessis17 = 54,
  gelPopVisSphere = 55,
  gelPZ90 = 56,
  gelStruve60 = 57,
  gelWarOffice = 58,
  gelHongKong63 = 59,
  gelNahrwan29 = 60,
};

inline constexpr int GeoEllipsoidCount = 61;

enum THemisphere : uint8_t { hemiNorth = 0, hemiSouth = 1 };

struct TEllipsoidAxes {
  double SemiMajorAxis;  // a, metres
  double SemiMinorAxis;  // b, metres; a sphere has b = a
};
static_assert(sizeof(TEllipsoidAxes) == 16);

// Axes of every entry, indexed by TGeoEllipsoid.
inline constexpr TEllipsoidAxes GeoEllipsoidData[GeoEllipsoidCount] = {
    {6378137, 6356752.314245},         // gelWGS84
    {6378135, 6356750.519915},         // gelWGS72
    {6378145, 6356759.769356},         // gelWGS66
    {6378165, 6356783.286959},         // gelWGS60
    {6378249.145, 6356514.86955},      // gelClrk80RGS
    {6378206.4, 6356583.8},            // gelClrk66
    {6377397.155, 6356078.96284},      // gelBess41
    {6377397.155, 6356078.963},        // gelBess41Jap
    {6377483.865, 6356165.382966},     // gelBess41Nam
    {6378157.5, 6356772.2},            // gelNewInt67
    {6378388, 6356911.94613},          // gelInt24
    {6377295.664, 6356094.667915},     // gelEver69
    {6377301.243, 6356100.228368},     // gelEver56
    {6377304.063, 6356103.039},        // gelEver48
    {6377276.3452, 6356075.4133},      // gelEver30Ind
    {6377309.613, 6356108.570542},     // gelEverPak
    {6377298.556, 6356097.550301},     // gelEverest
    {6378137, 6356752.31414},          // gelGRS80
    {6377563.396, 6356256.91},         // gelAiry30
    {6377340.189, 6356034.448},        // gelModifAiry
    {6378150, 6356768.337303},         // gelFish68
    {6378166, 6356784.283666},         // gelFish60
    {6378155, 6356773.3205},           // gelModifFish60
    {6378160, 6356774.719},            // gelAuNat65
    {6378245, 6356863.0188},           // gelKrass40
    {6378270, 6356794.343479},         // gelHough60
    {6370997, 6370997},                // gelSphere
    {6378160, 6356774.504086},         // gelIndo74
    {6378200, 6356818.169628},         // gelHelm06
    {6378136, 6356751.301569},         // gelSGS85
    {6378160, 6356774.719},            // gelSAm69
    {6378135, 6356750.304922},         // gelATS77
    {6371000, 6371000},                // gelAuthSph
    {6377492.018, 6356173.508713},     // gelBesselMod
    {6378137, 6356752.31414},          // gelCGCS2000
    {6378293.6452, 6356617.987671},    // gelClrk58
    {6378450.0475, 6356826.62144},     // gelClrk66Mich
    {6378249.1448, 6356514.966196},    // gelClrk80
    {6378249.145, 6356514.966399},     // gelClrk80Arc
    {6378300.789, 6356566.435},        // gelClrk80Benoit
    {6378249.2, 6356515},              // gelClrk80IGN
    {6378306.3696, 6356571.996},       // gelClrk80intfoot
    {6378249.2, 6356514.996942},       // gelClrk80SGA22
    {6377019.2567, 6355762.525844},    // gelDan76
    {6377299.3656, 6356098.35901},     // gelEver30
    {6377299.151, 6356098.14512},      // gelEver75
    {6378137, 6356752.314245},         // gelGEM10C
    {6378160, 6356774.516091},         // gelGRS67
    {6378160, 6356774.719195},         // gelGRS67Mod
    {6378273, 6356889.449},            // gelHughes80
    {6378140, 6356755.288158},         // gelIAG75
    {6371228, 6371228},                // gelInt24AuthSph
    {6378136.2, 6356751.516927},       // gelOSU86F
    {6378136.3, 6356751.616592},       // gelOSU91A
    {6376523, 6355862.933256},         // gelPlessis17
    {6378137, 6378137},                // gelPopVisSphere
    {6378136, 6356751.361746},         // gelPZ90
    {6378298.3, 6356657.14267},        // gelStruve60
    {6378300, 6356751.689189},         // gelWarOffice
    {6378235.6, 6356560.13971},        // gelHongKong63
    {6378300.782, 6356566.42744},      // gelNahrwan29
};

// The enumerator's own identifier ("gelWGS84"): the persistent key of an
// ellipsoid in files.
extern const std::string GeoEllipsoidId[GeoEllipsoidCount];
// A display name ("WGS 1984").
extern const std::string GeoEllipsoidName[GeoEllipsoidCount];

// First eccentricity squared e2 = 1 - b^2/a^2 of a catalogue entry.
double GeoEllEccSquared(TGeoEllipsoid ellipsoid);
// e2 of the ellipse with these two axes, given in either order: the larger
// one is taken as the semi-major axis, so the result is never negative.
double GeoEllEccSquared(double axis1, double axis2);
// e2 = 2f - f^2 from the reciprocal flattening 1/f; 0 for a sphere (0).
double GeoEllEccSquared(double recipFlattening);

// 1/f = 1/(1 - b/a) of a catalogue entry; 0 for a sphere.
double RecipFlattening(TGeoEllipsoid ellipsoid);
// 1/f of the ellipse with semi-major axis a and semi-minor axis b (not
// reordered); 0 when a = b.
double RecipFlattening(double semiMajorAxis, double semiMinorAxis);
// 1/f = 1/(1 - sqrt(1 - e2)); 0 when e2 = 0. Raises "invalid eccentricity"
// for e2 outside [0, 1] (NaN included).
double RecipFlattening(double eccSquared);

// Semi-minor axis a(1 - 1/r) from a and the reciprocal flattening r; a for
// r = 0. Raises "invalid reciprocal flattening" for r < 0 (NaN included).
double EllipsoidMinAxFlat(double semiMajorAxis, double recipFlattening);
// Semi-minor axis a*sqrt(1 - e2). Raises "invalid eccentricity" for e2 < 0
// and, since no real ellipse has one, for e2 > 1 (NaN included).
double EllipsoidMinAxEcc(double semiMajorAxis, double eccSquared);

// The entry whose identifier ("gelWGS84", compared without regard to case)
// or decimal ordinal ("0".."60") is `text`; false when there is none.
bool FindGeoEllipsoid(const std::string& text, TGeoEllipsoid& ellipsoid);

}  // namespace Zop_geobasics
