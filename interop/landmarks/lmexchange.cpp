// GPX and GeoJSON of landmarks.
#include "interop/landmarks/lmexchange.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "interop/text/exchangetext.h"
#include "interop/text/isodate.h"
#include "interop/text/json.h"

namespace Zop_interop {

using namespace Zop_geomap;

namespace {

// A Kind past the end of LMTypeNames is clamped to the last name.
std::string SymbolName(const TLandMark& lm) {
  return std::string(LMTypeNames[std::min<size_t>(lm.SymbolProps.Kind, LMTypeNames.size() - 1)]);
}

std::string Number(double v) {
  std::string s;
  AppendJsonNumber(s, v);
  return s;
}

// The longitude in -180 <= lon < 180.
double GpxLongitude(double lon) {
  // Most longitudes are already in range and are returned unchanged. Otherwise fmod keeps the sign
  // of its argument, so a negative remainder is moved up by 360. Worked examples: 190 gives
  // fmod(370, 360) = 10, so -170; -190 gives -10, so 350 and then 170; 180 gives 0, so -180.
  if (lon >= -180 && lon < 180) return lon;
  const double r = std::fmod(lon + 180.0, 360.0);
  return (r < 0 ? r + 360.0 : r) - 180.0;
}

}  // namespace

int32_t WriteLandMarksGpx(const TLandMarkList& list, std::ostream& out) {
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<gpx version=\"1.1\" creator=\"zopgeo\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
  int32_t written = 0;
  for (const TLandMark& lm : list.Entries()) {
    // The negated test also drops a NaN latitude, since every comparison with NaN is false.
    if (!(std::fabs(lm.Latitude) <= 90) || !std::isfinite(lm.Longitude)) continue;
    out << "  <wpt lat=\"" << Number(lm.Latitude) << "\" lon=\"" << Number(GpxLongitude(lm.Longitude)) << "\">\n";
    if (std::isfinite(lm.Altitude)) out << "    <ele>" << Number(lm.Altitude) << "</ele>\n";
    // A Time of 0 counts as unset and writes no element.
    if (lm.Time != 0) out << "    <time>" << IsoDateText(lm.Time) << "</time>\n";
    const std::string caption = lm.Caption.Text.Str(), id = lm.Identifier.Str();
    // A waypoint with neither a caption nor an identifier gets no <name>.
    if (!caption.empty() || !id.empty()) out << "    <name>" << XMLEscaped(caption.empty() ? id : caption) << "</name>\n";
    if (!id.empty()) out << "    <cmt>" << XMLEscaped(id) << "</cmt>\n";
    out << "    <sym>" << SymbolName(lm) << "</sym>\n  </wpt>\n";
    ++written;
  }
  out << "</gpx>\n";
  return written;
}

// Unlike the GPX writer, this checks only that both coordinates are finite and does not check the
// latitude range. The whole text is built first and written to the stream in one call.
int32_t WriteLandMarksGeoJson(const TLandMarkList& list, std::ostream& out) {
  std::string text = "{\"type\":\"FeatureCollection\",\"features\":[";
  int32_t written = 0;
  for (const TLandMark& lm : list.Entries()) {
    if (!std::isfinite(lm.Latitude) || !std::isfinite(lm.Longitude)) continue;
    // The comma goes before every feature except the first, so no trailing comma remains before
    // the closing bracket.
    text += written == 0 ? "\n" : ",\n";
    text += "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[";
    AppendJsonNumber(text, lm.Longitude);
    text += ',';
    AppendJsonNumber(text, lm.Latitude);
    if (std::isfinite(lm.Altitude)) {
      text += ',';
      AppendJsonNumber(text, lm.Altitude);
    }
    text += "]},\"properties\":{\"caption\":";
    AppendJsonString(text, lm.Caption.Text.Str());
    text += ",\"identifier\":";
    AppendJsonString(text, lm.Identifier.Str());
    text += ",\"symbol\":";
    AppendJsonString(text, SymbolName(lm));
    text += ",\"class\":";
    AppendJsonInteger(text, lm.ClassFlag);
    text += ",\"user_tag\":";
    AppendJsonInteger(text, lm.Tag);
    text += ",\"time\":";
    // An unset time is written as JSON null rather than as an empty string.
    if (lm.Time != 0) AppendJsonString(text, IsoDateText(lm.Time));
    else text += "null";
    text += "}}";
    ++written;
  }
  text += "\n]}\n";
  out << text;
  return written;
}

}  // namespace Zop_interop
