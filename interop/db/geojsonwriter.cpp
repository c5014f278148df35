// Writing a database as one GeoJSON FeatureCollection, a feature a line.
#include <cstdio>
#include <fstream>
#include <ostream>

#include "interop/db/dbexchange.h"
#include "interop/db/exchangeitem.h"
#include "interop/db/featureitems.h"
#include "interop/text/json.h"
#include "platform/io/atomicfile.h"

namespace Zop_interop {

using namespace Zop_geodb;

namespace {

// Longitude is written before latitude, as GeoJSON orders positions.
void AppendPosition(std::string& out, const TSCoords& p) {
  out += '[';
  AppendJsonNumber(out, p.Longit);
  out += ',';
  AppendJsonNumber(out, p.Latit);
  out += ']';
}

// With closeRing set, the first position is repeated at the end, so a stored ring of 4 points is
// written as 5 positions; an empty list stays [].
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

// Writes parts[r] and the holes that follow it as one polygon and leaves r at the next outline:
// for the parts outline, hole, outline, the first call writes two rings and ends with r equal to
// 2.
void AppendRings(std::string& out, const std::vector<TGeometryPart>& parts, size_t& r) {
  out += '[';
  for (size_t first = r; r < parts.size() && (r == first || parts[r].Hole); ++r) {
    if (r > first) out += ',';
    AppendPositions(out, parts[r].Points.data(), parts[r].Points.size(), true);
  }
  out += ']';
}

void AppendGeometry(std::string& out, const TExportFeature& f) {
  const TExchangeItem& it = f.Items[0];
  const auto& parts = f.Geometry.Parts;
  out += "{\"type\":";
  // The box is written as four corners in the order the reader expects, where p[0] is the low
  // corner and p[2] the high corner.
  if (it.Kind == gitBLOB) {
    const TSCoords box[4] = {{it.LatLow, it.LongLow}, {it.LatLow, it.LongHigh},
                             {it.LatHigh, it.LongHigh}, {it.LatHigh, it.LongLow}};
    out += "\"Polygon\",\"coordinates\":[";
    AppendPositions(out, box, 4, true);
    out += "]}";
    return;
  }
  TGeometryType type = f.Geometry.Type;
  // A ring needs four positions at least; a shorter outline goes as a
  // line, with "closed" among the properties.
  if (type == TGeometryType::Polygon && !f.Linked() && (parts.empty() || parts[0].Points.size() < 3))
    type = TGeometryType::LineString;
  out += '"';
  out += GeometryTypeName(type);
  out += "\",\"coordinates\":";
  switch (type) {
    case TGeometryType::Point: AppendPosition(out, parts[0].Points[0]); break;
    case TGeometryType::LineString:
      if (parts.empty()) out += "[]";
      else AppendPositions(out, parts[0].Points.data(), parts[0].Points.size(), false);
      break;
    case TGeometryType::Polygon: {
      size_t r = 0;
      AppendRings(out, parts, r);
      break;
    }
    case TGeometryType::MultiPoint:
    case TGeometryType::MultiLineString:
      out += '[';
      for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += ',';
        if (type == TGeometryType::MultiPoint) AppendPosition(out, parts[i].Points[0]);
        else AppendPositions(out, parts[i].Points.data(), parts[i].Points.size(), false);
      }
      out += ']';
      break;
    case TGeometryType::MultiPolygon:
      out += '[';
      // r advances only inside AppendRings, by one polygon per turn of the loop.
      for (size_t r = 0; r < parts.size();) {
        if (r > 0) out += ',';
        AppendRings(out, parts, r);
      }
      out += ']';
      break;
  }
  out += '}';
}

void AppendMember(std::string& out, const char* name) {
  out += ",\"";
  out += name;
  out += "\":";
}

void AppendFeature(std::string& out, const TExportFeature& f) {
  const TExchangeItem& it = f.Items[0];
  out += "{\"type\":\"Feature\",\"id\":";
  // The feature id is the ItemId of its first item.
  AppendJsonInteger(out, it.ItemId);
  out += ",\"geometry\":";
  AppendGeometry(out, f);
  out += ",\"properties\":{\"kind\":";
  AppendJsonString(out, KindTableName(it.Kind));
  AppendMember(out, "name");
  AppendJsonString(out, it.Name);
  AppendMember(out, "class");
  AppendJsonInteger(out, it.ClassFlag);
  // An undated item (day 0) has no date.
  AppendMember(out, "date");
  // Both forms of the date are written; the reader prefers "date_days".
  if (it.Date == 0) out += "null";
  else AppendJsonString(out, IsoDateText(it.Date));
  AppendMember(out, "date_days");
  if (it.Date == 0) out += "null";
  else AppendJsonNumber(out, it.Date);
  AppendMember(out, "altitude");
  AppendJsonNumber(out, it.Altitude);
  // item_ids lists the ItemId of every item in order, which the reader hands to
  // AppendFeatureItems, while user_tag is written only for single items.
  if (f.Linked()) {
    // The user tag is the key that links the items.
    AppendMember(out, "item_ids");
    out += '[';
    for (size_t i = 0; i < f.Items.size(); ++i) {
      if (i > 0) out += ',';
      AppendJsonInteger(out, f.Items[i].ItemId);
    }
    out += ']';
  } else {
    AppendMember(out, "user_tag");
    AppendJsonInteger(out, it.Tag);
  }
  AppendMember(out, "state");
  AppendJsonInteger(out, it.StateFlag);
  // Written only for single-item polygon kinds, the same case in which the writer may fall back to
  // a LineString.
  if (IsPolygonKind(it.Kind) && !f.Linked()) {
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

// Writes the header, then the features, then the closing brackets. The text is written out each
// time it reaches 1 << 20 = 1048576 bytes, so memory stays bounded for large databases.
// "db_version" is written but not read back by the GeoJSON reader.
TExportResult ExportGeoJson(TGeoDB& db, std::ostream& out, const TExchangeProgress& progress) {
  std::string text = "{\"type\":\"FeatureCollection\",\n\"zopgeo_database\":{\"description\":";
  AppendJsonString(text, db.Description());
  text += ",\"revision\":";
  AppendJsonInteger(text, db.Revision());
  text += ",\"db_version\":";
  AppendJsonInteger(text, db.DBVersion());
  text += ",\"highest_id\":";
  AppendJsonInteger(text, db.SystemData().HighestID);
  text += "},\n\"features\":[";
  bool first = true;
  const TExportResult result = ForEachExportedFeature(db, PlanFeatures(db), [&](const TExportFeature& f) {
    // The first feature is preceded by a newline only and each later one by ",\n", which puts one
    // feature on each line.
    text += first ? "\n" : ",\n";
    first = false;
    AppendFeature(text, f);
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
  // The file is written under the scratch name that ReplaceFileAtomically gives; a throw inside
  // the lambda ends the export with that error.
  Zop_platform::ReplaceFileAtomically(fileName, [&](const std::string& scratch) {
    std::ofstream f(scratch, std::ios::binary | std::ios::trunc);
    result = ExportGeoJson(db, f, progress);
    // Closing before the check makes errors raised by the final flush show up in the stream state.
    f.close();
    if (!f) throw EZOPExchangeError("cannot write GeoJSON file \"" + fileName + "\"");
  });
  return result;
}

}  // namespace Zop_interop
