// Writing a database as one GeoJSON FeatureCollection, a feature a line.
#include <cstdio>
#include <fstream>
#include <ostream>

#include "interop/db/dbexchange.h"
#include "interop/db/exchangeitem.h"
#include "interop/text/json.h"
#include "platform/io/atomicfile.h"

namespace Zop_interop {

using namespace Zop_geodb;

namespace {

void AppendPosition(std::string& out, const TSCoords& p) {
  out += '[';
  AppendJsonNumber(out, p.Longit);
  out += ',';
  AppendJsonNumber(out, p.Latit);
  out += ']';
}

void AppendPositions(std::string& out, const TSCoords* p, size_t n, bool closeRing) {
  out += '[';
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) out += ',';
    AppendPosition(out, p[i]);
  }
  if (closeRing && n > 0) {
    out += ',';
    AppendPosition(out, p[0]);
  }
  out += ']';
}

void AppendGeometry(std::string& out, const TExchangeItem& it) {
  out += "{\"type\":";
  if (it.Kind == gitTown) {
    out += "\"Point\",\"coordinates\":";
    AppendPosition(out, TSCoords{it.LatLow, it.LongLow});
  } else if (it.Kind == gitBLOB) {
    const TSCoords box[4] = {{it.LatLow, it.LongLow}, {it.LatLow, it.LongHigh},
                             {it.LatHigh, it.LongHigh}, {it.LatHigh, it.LongLow}};
    out += "\"Polygon\",\"coordinates\":[";
    AppendPositions(out, box, 4, true);
    out += ']';
  } else if (WrittenClosed(it) && it.Points.size() >= 3) {
    // A ring needs four positions at least; shorter outlines go as lines,
    // with "closed" among the properties.
    out += "\"Polygon\",\"coordinates\":[";
    AppendPositions(out, it.Points.data(), it.Points.size(), true);
    out += ']';
  } else {
    out += "\"LineString\",\"coordinates\":";
    AppendPositions(out, it.Points.data(), it.Points.size(), false);
  }
  out += '}';
}

void AppendMember(std::string& out, const char* name) {
  out += ",\"";
  out += name;
  out += "\":";
}

void AppendFeature(std::string& out, const TExchangeItem& it) {
  out += "{\"type\":\"Feature\",\"id\":";
  AppendJsonInteger(out, it.ItemId);
  out += ",\"geometry\":";
  AppendGeometry(out, it);
  out += ",\"properties\":{\"kind\":";
  AppendJsonString(out, KindTableName(it.Kind));
  AppendMember(out, "name");
  AppendJsonString(out, it.Name);
  AppendMember(out, "class");
  AppendJsonInteger(out, it.ClassFlag);
  AppendMember(out, "date");
  AppendJsonString(out, IsoDateText(it.Date));
  AppendMember(out, "date_days");
  AppendJsonNumber(out, it.Date);
  AppendMember(out, "altitude");
  AppendJsonNumber(out, it.Altitude);
  AppendMember(out, "user_tag");
  AppendJsonInteger(out, it.Tag);
  AppendMember(out, "state");
  AppendJsonInteger(out, it.StateFlag);
  if (IsPolygonKind(it.Kind)) {
    AppendMember(out, "closed");
    out += WrittenClosed(it) ? "true" : "false";
  }
  if (it.Kind == gitBLOB) {
    const TMetaInfo& m = it.Blob->Meta;
    AppendMember(out, "keywords");
    AppendJsonString(out, m.Keywords.Str());
    AppendMember(out, "caption");
    AppendJsonString(out, m.Caption.Str());
    AppendMember(out, "file_path");
    AppendJsonString(out, m.FilePath.Str());
    AppendMember(out, "descriptor");
    AppendJsonString(out, m.Descriptor.Str());
    AppendMember(out, "comment");
    AppendJsonString(out, m.Comment.Str());
    AppendMember(out, "content_base64");
    AppendJsonString(out, EncodeBase64(it.Blob->Content.data(), it.Blob->Content.size()));
  }
  out += "}}";
}

}  // namespace

TExportResult ExportGeoJson(TGeoDB& db, std::ostream& out, const TExchangeProgress& progress) {
  std::string text = "{\"type\":\"FeatureCollection\",\n\"zopgeo_database\":{\"description\":";
  AppendJsonString(text, db.Description());
  text += ",\"revision\":";
  AppendJsonInteger(text, db.Revision());
  text += ",\"db_version\":";
  AppendJsonInteger(text, db.DBVersion());
  text += "},\n\"features\":[";
  bool first = true;
  const TExportResult result = ForEachExportedItem(db, [&](const TExchangeItem& it) {
    text += first ? "\n" : ",\n";
    first = false;
    AppendFeature(text, it);
    if (text.size() >= (1 << 20)) {
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      text.clear();
    }
  }, progress);
  text += "\n]}\n";
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  return result;
}

TExportResult ExportGeoJson(TGeoDB& db, const std::string& fileName, const TExchangeProgress& progress) {
  TExportResult result;
  Zop_platform::ReplaceFileAtomically(fileName, [&](const std::string& scratch) {
    std::ofstream f(scratch, std::ios::binary | std::ios::trunc);
    result = ExportGeoJson(db, f, progress);
    f.close();
    if (!f) throw EZOPExchangeError("cannot write GeoJSON file \"" + fileName + "\"");
  });
  return result;
}

}  // namespace Zop_interop
