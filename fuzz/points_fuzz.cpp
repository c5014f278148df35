// libFuzzer target: arbitrary bytes as a QGIS .points file, and as the
// coordinate reference system of its #CRS line. Whatever the input, a read
// either raises the map module's error or gives at most MaxCalQuads points
// in a valid reference; a reference that was read is written as WKT and
// read back equal. Long lines and deep brackets must not exhaust the stack.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "geomap/calibration/calibrecords.h"
#include "geomap/calibration/geomaperror.h"
#include "interop/calibration/calibsrs.h"
#include "interop/calibration/qgispoints.h"

using namespace Zop_interop;

namespace {

void CheckReference(const TCalibSRS& srs) {
  if (srs.UTM && (srs.Zone < 1 || srs.Zone > 60)) std::abort();
  if (static_cast<int>(srs.Ellipsoid) < 0 || static_cast<int>(srs.Ellipsoid) >= Zop_geobasics::GeoEllipsoidCount)
    std::abort();
  if (!(SRSFromText(SRSWkt(srs)) == srs)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const TQgisPoints points = ParseQgisPoints(text, "fuzz.points");
    if (points.Points.empty() || points.Points.size() > static_cast<size_t>(Zop_geomap::MaxCalQuads)) std::abort();
    CheckReference(points.SRS);
  } catch (const Zop_geomap::EZOPGeoMapError&) {
  }
  try {
    CheckReference(SRSFromText(text));
  } catch (const Zop_geomap::EZOPGeoMapError&) {
  }
  return 0;
}
