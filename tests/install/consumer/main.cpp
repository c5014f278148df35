// A program outside the tree, built against the installed library.
#include <cstdio>

#include "geobasics/geobasics.h"
#include "geomap/geomap.h"

int main() {
  int32_t zone;
  double easting, northing;
  Zop_geobasics::LatLongToUTM(48.2082, 16.3738, Zop_geobasics::gelWGS84, zone, easting, northing);
  Zop_geomap::DEreVuv map(nullptr);
  std::printf("%d %.3f %.3f %d\n", zone, easting, northing, map.Width());
  return 0;
}
