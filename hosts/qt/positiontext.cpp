/*
 * Builds the status line of a map view from a control pixel. The pixel goes to map-image
 * coordinates, the calibration gives latitude and longitude, and UTMBandLetter decides whether a
 * UTM part follows.
 */
#include "hosts/qt/positiontext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "geobasics/geobasics.h"

namespace Zop_qt {

char UTMBandLetter(double latitude) {
  // The negated test also sends NaN to '\0'.
  if (!(latitude >= -80.0 && latitude <= 84.0)) return '\0';
  static constexpr char kBands[] = "CDEFGHJKLMNPQRSTUVWX";
  // Bands are 8° tall from 80° S, and X alone reaches 84° N. For 84, floor(164 / 8) = 20 is
  // clamped to 19 ('X'); for 47.25, floor(127.25 / 8) = 15 gives 'T'.
  const int band = std::min(19, static_cast<int>(std::floor((latitude + 80.0) / 8.0)));
  return kBands[band];
}

std::string PositionText(const Zop_geomap::DEreVuv& map, Zop_platform::TPoint controlPixel) {
  const Zop_platform::TPoint image = map.ControlToMapImage(controlPixel);
  bool validLat = false, validLon = false;
  // A fit its points do not determine (a map being calibrated, with its
  // first points) gives numbers that mean nothing.
  const bool determined = map.CalibModel() == Zop_geomap::cmUndefined || map.Calibration().FitReport().Determined;
  const double lat = determined ? map.CalcLatitude(image, validLat) : 0.0;
  // Longitude is asked for only after a valid latitude, so either failure leads to "no position".
  const double lon = validLat ? map.CalcLongitude(image, validLon) : 0.0;
  char buf[160];
  std::string text;
  if (validLat && validLon && std::isfinite(lat) && std::isfinite(lon)) {
    std::snprintf(buf, sizeof buf, "%.5f° %c %.5f° %c", std::fabs(lat), lat < 0 ? 'S' : 'N', std::fabs(lon),
                  lon < 0 ? 'W' : 'E');
    text = buf;
    if (const char band = UTMBandLetter(lat)) {
      int32_t zone = 0;
      double easting = 0, northing = 0;
      Zop_geobasics::LatLongToUTM(lat, lon, Zop_geobasics::gelWGS84, zone, easting, northing);
      std::snprintf(buf, sizeof buf, "   UTM %d%c %.0f E %.0f N", zone, band, easting, northing);
      text += buf;
    }
  } else {
    text = "no position";
  }
  std::snprintf(buf, sizeof buf, "   pixel %d, %d   ×%.2f", image.X, image.Y, map.Magnification());
  return text + buf;
}

}  // namespace Zop_qt
