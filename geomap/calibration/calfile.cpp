// Writing calibration files: the line table of the file writer, its stream
// form, and the whole-file save.
#include "geomap/calibration/calfile.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <initializer_list>

#include "geobasics/ellipsoids.h"
#include "geomap/calibration/tagscan.h"
#include "platform/io/atomicfile.h"
#include "platform/io/codepage.h"
#include "platform/io/textfile.h"
#include "support/streams.h"

namespace Zop_geomap {

const std::array<std::string_view, CalTagHighIx + 1> CalFileTags = {
    "geomap",   "/geomap",   "calline", "corners",      "resolution", "gmlandmarks", "/gmlandmarks", "landmark",
    "calquads", "lmsymbols", "/lmsymbols", "symbol", "utmzone",   "utmsouth",    "ellipsoid",    "invalidtag"};

const std::array<std::string_view, 7> CalibModelNames = {
    "parabolicip", "biquadraticpn", "conicconformal", "millercylindrical", "equirect", "utm", "undefined"};

namespace {

using TWriteLine = std::function<void(const std::string&)>;

// Five decimals, as in "48.30000", with a full stop whatever the locale.
std::string Coordinate(double v) { return RealToFixedStr(v, 1, 5); }

// Appends "[a,b,...] ": a bracketed group followed by one blank.
void AppendGroup(std::string& out, std::initializer_list<std::string> values) {
  // The bracket is appended first, so out is never empty when back() is read below.
  out += '[';
  for (const std::string& v : values) {
    // A comma goes before every value except the first, which follows "[" directly:
    // {"48.30000","16.20000"} gives "[48.30000,16.20000] ".
    if (out.back() != '[') out += ',';
    out += v;
  }
  out += "] ";
}

// The general number format with up to 15 significant digits and a full
// stop, whatever the locale ("48.5", "16.123456789012", "1e-07").
std::string LineValueText(double v) {
  char buf[64];
  // to_chars ignores the locale, so the decimal sign is always a full stop; r.ptr marks the end of
  // the written text, as no terminating zero is added.
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  return std::string(buf, r.ptr);
}

std::string ModelName(TCalibModel model) {
  // A model value outside the name table is written as the cmUndefined name.
  const size_t i = static_cast<size_t>(model);
  return std::string(i < CalibModelNames.size() ? CalibModelNames[i] : CalibModelNames[cmUndefined]);
}

std::string EllipsoidName(Zop_geobasics::TGeoEllipsoid e) {
  const size_t i = static_cast<size_t>(e);
  // An ellipsoid value outside the id table is written as the WGS84 id.
  return i < static_cast<size_t>(Zop_geobasics::GeoEllipsoidCount) ? Zop_geobasics::GeoEllipsoidId[i]
                                                                  : Zop_geobasics::GeoEllipsoidId[Zop_geobasics::gelWGS84];
}

// What differs between the file writer and the stream writer.
struct TWriterForm {
  bool Header;               // line 1, the XML header
  bool AlwaysResolution;     // the resolution also when it is 0
  bool AlwaysCalQuads;       // the points element also without points
};

// All output goes through `line`, so the file and stream writers differ only in the callback and
// in the three TWriterForm switches.
void WriteCalData(const TWriteLine& line, const TWriterForm& form, const std::string& dataID,
                  const TCalibData& data, TCalibModel model) {
  if (form.Header) line(Zop_platform::XmlDeclaration(Zop_platform::SystemCodePage()));
  line("");
  line("<!-- DEreVuv Calibration / Zop Component Suite -->");
  // Texts encoded as the landmark files' are: a value without "&", quotes,
  // "<", ">" or control characters is written as it is.
  line("<geomap sig=\"ZURIDudid\" vers=\"1.0\" id=\"" + EncodeAttributeText(dataID) + "\" model=\"" +
       ModelName(model) + "\" map=\"" + EncodeAttributeText(data.MapFName) + "\" caption=\"" +
       EncodeAttributeText(data.Caption) + "\">");
  line("<corners>");
  std::string corners;
  // All four corners share one content line, each as a "[lat,long]" group.
  for (const TCoords& c : data.Corners) AppendGroup(corners, {Coordinate(c.Latit), Coordinate(c.Longit)});
  line(corners);
  line("</corners>");
  if (form.AlwaysResolution || data.Resolution > 0)
    line("<resolution>" + RealToFixedStr(data.Resolution, 1, 3) + "</resolution>");
  // Outside 1..60, both UTM lines are left out together, never one of them alone.
  if (data.UTMZone >= 1 && data.UTMZone <= 60) {
    line("<utmzone>" + std::to_string(data.UTMZone) + "</utmzone>");
    line("<utmsouth>" + BoolToKeyword(data.UTMSouth, 0) + "</utmsouth>");
  }
  line("<ellipsoid>" + EllipsoidName(data.Ellipsoid) + "</ellipsoid>");

  // Counts are clamped so the loops never index beyond the record's arrays; entries are taken from
  // index 1 upward, the same base the readers store at.
  const int32_t numLines = std::clamp(data.NumCalLines, 0, MaxCalLines);
  for (int32_t k = 1; k <= numLines; ++k) {
    const TCalibLine& cl = data.CalLines[k];
    const int32_t numPoints = std::clamp(cl.NumPoints, 0, MaxCalLinePoints);
    // Any LineType other than gtlParallel is written as "meridian".
    line(std::string("<calline type=\"") + (cl.LineType == gtlParallel ? "parallel" : "meridian") + "\" value=\"" +
         LineValueText(cl.LineValue) + "\" npoints=\"" + std::to_string(numPoints) + "\">");
    std::string points;
    // npoints above equals the number of groups written here; the readers raise an error when the
    // two differ.
    for (int32_t p = 1; p <= numPoints; ++p)
      AppendGroup(points, {std::to_string(cl.CalPoints[p].X), std::to_string(cl.CalPoints[p].Y)});
    line(points);
    line("</calline>");
  }

  const int32_t numQuads = std::clamp(data.NumCalQuads, 0, MaxCalQuads);
  // The file writer leaves the element out when there are no points; the stream writer writes it
  // with npoints="0" and an empty point line.
  if (form.AlwaysCalQuads || numQuads > 0) {
    line("<calquads npoints=\"" + std::to_string(numQuads) + "\">");
    std::string quads;
    for (int32_t i = 1; i <= numQuads; ++i) {
      const TCalQuad& q = data.CalQuads[i];
      AppendGroup(quads, {Coordinate(q.Latitude), Coordinate(q.Longitude), std::to_string(q.MapX),
                          std::to_string(q.MapY)});
    }
    line(quads);
    line("</calquads>");
  }
  line("</geomap>");
}

}  // namespace

void WriteRawCalDataToOpenXMLFile(Zop_platform::TTextFile& file, bool header, const std::string& dataID,
                                  const TCalibData& data, TCalibModel model) {
  // The header line is optional; the resolution and points element are written only when they have
  // content.
  WriteCalData([&file](const std::string& s) { file.WriteLn(s); }, TWriterForm{header, false, false}, dataID, data,
               model);
}

void WriteCalDataToStream(Zop_platform::TStream& stream, const std::string& dataID, const TCalibData& data,
                          TCalibModel model) {
  // The stream form writes the header, a resolution of 0, and an empty points element.
  WriteCalData([&stream](const std::string& s) { Zop_streams::WriteLnStream(stream, s); },
               TWriterForm{true, true, true}, dataID, data, model);
}

void SaveCalDataToXMLFile(const std::string& fileName, const std::string& dataID, const TCalibData& data,
                          TCalibModel model) {
  // The text goes to a temporary name; the file is closed inside the callback, so it is complete
  // before it takes fileName's place.
  Zop_platform::ReplaceFileAtomically(fileName, [&](const std::string& tempName) {
    Zop_platform::TTextFile file;
    file.Rewrite(tempName);
    WriteRawCalDataToOpenXMLFile(file, true, dataID, data, model);
    file.Close();
  });
}

}  // namespace Zop_geomap
