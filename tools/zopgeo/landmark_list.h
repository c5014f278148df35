// Landmark lists of the command line: one landmark a line, "LAT LON KIND
// CAPTION", read by `zopgeo map render` and `zopgeo view` and drawn as red
// symbols on a white halo with black captions.
#pragma once

#include <string>
#include <vector>

#include "cli.h"
#include "geomap/geomap.h"

namespace zopgeo_tool::map {

// One landmark of a landmark list.
struct ListedLandMark {
  double Lat = 0, Lon = 0;
  Zop_geomap::TLandMarkElement Kind = Zop_geomap::lmPlus;
  std::string Caption;
};

// The caption is optional (the rest of the line); blank lines and #
// comments are skipped. A bad line is a UsageError naming the file and the
// line; a file that cannot be opened a runtime error.
std::vector<ListedLandMark> ReadLandMarkList(const std::string& file);

// Whether `file` is a landmark file as `zopgeo landmarks` writes it (XML)
// rather than a landmark list: its first character, past a byte-order mark
// and white space, is "<". False for a file that cannot be read.
bool IsLandMarkFile(const std::string& file);

// Adds the landmarks to the control in the look of the lists.
void AddListedLandMarks(Zop_geomap::DEreVuv& c, const std::vector<ListedLandMark>& list);

}  // namespace zopgeo_tool::map
