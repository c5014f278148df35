// What a person types for the position of a calibration point, read
// without Qt: latitude and longitude in decimal degrees or degrees,
// minutes and seconds; northing and easting for the UTM model; a parallel
// or meridian for the graticule model; anything else is taken as the name
// of a place.
//
//   47.25, 11.4              47°15'N 11°24'E         S 33 52 7.2 E 151 12 33
//   32T 681190 E 5236166 N   5236166 681190          parallel 47.5   47°30' N
//   Bern
//
// Degrees: a group of one to three numbers (degrees, minutes, seconds) with
// optional marks (° ' " ′ ″ and ':' between them) and an optional
// hemisphere letter before or after it (N S E W, either case). Two groups
// are separated by a comma or semicolon, by their hemisphere letters, by a
// degree mark that starts the second, or, for plain numbers, split evenly
// (2, 4 or 6 numbers). Without letters the latitude comes first.
//
// UTM: an optional zone with its latitude band ("32T"; C to M lie south of
// the equator, N to X north) or the words north / south, then two numbers
// marked E and N (before or after them), or unmarked as northing then
// easting. A number beyond 360 makes the text a UTM position; smaller ones
// are read as degrees (which the caller projects).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "geomap/calibration/calibrecords.h"

namespace Zop_qt {

enum class TEntryKind { Invalid, Geographic, UTM, GratLine, Place };

struct TCalibEntry {
  TEntryKind Kind = TEntryKind::Invalid;
  std::string Error;  // why the text is Invalid
  double Lat = 0, Lon = 0;                 // Geographic
  double Northing = 0, Easting = 0;        // UTM
  int32_t Zone = 0;                        // UTM: 1..60, 0 when not given
  bool South = false;                      // UTM: with a zone or a hemisphere word
  bool HemisphereGiven = false;
  Zop_geomap::TGratLineKind LineKind = Zop_geomap::gtlParallel;  // GratLine
  double LineValue = 0;
  std::string Name;  // Place: the text, trimmed
};

// One angle in degrees: "47.5", "-47 30", "47°30'15\"S", "W 11:24". False,
// with `error` saying why, for anything else. `hemisphere` receives the
// letter (upper case) or '\0'.
bool ParseAngle(std::string_view text, double& degrees, char& hemisphere, std::string& error);

// The text as entered for a point of `model`: in cmParabolicIp a
// graticule line, in cmUTM a UTM or geographic position, in the other
// models a geographic position; a place name in every model but
// cmParabolicIp.
TCalibEntry ParseCalibEntry(std::string_view text, Zop_geomap::TCalibModel model);

// A position as the status bar shows it: 47.25000° N 11.40000° E.
std::string DegreesText(double lat, double lon);

}  // namespace Zop_qt
