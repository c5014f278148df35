// Reading a GeoJSON FeatureCollection (or a single Feature) into items.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "interop/db/dbexchange.h"
#include "interop/db/exchangeitem.h"
#include "interop/text/json.h"

namespace Zop_interop {

using namespace Zop_geodb;

namespace {

// Reads the members of one feature; `where` names it in every message.
class TFeatureReader {
 public:
  explicit TFeatureReader(std::string where) : where_(std::move(where)) {}

  TExchangeItem Read(const JsonValue& f) {
    if (f.kind != JsonValue::Object) Fail("is " + std::string(JsonKindName(f.kind)) + ", not a Feature object");
    const JsonValue* type = f.Find("type");
    if (!type || type->kind != JsonValue::String || type->text != "Feature") Fail("has no \"type\": \"Feature\"");
    TExchangeItem it;
    if (const JsonValue* id = f.Find("id"); id && id->kind == JsonValue::Number) {
      if (!(id->number >= 1)) Fail("has an \"id\" below 1");
      it.ItemId = CheckedInt32(id->number, where_, "id");
    }
    static const JsonValue kNoProperties = [] {
      JsonValue v;
      v.kind = JsonValue::Object;
      return v;
    }();
    const JsonValue* props = f.Find("properties");
    if (!props || props->IsNull()) props = &kNoProperties;
    if (props->kind != JsonValue::Object) Fail("has \"properties\" that are no object");
    props_ = props;

    const JsonValue* geometry = f.Find("geometry");
    if (!geometry || geometry->kind != JsonValue::Object) Fail("has no geometry object");
    const std::string geometryType = Text(*geometry, "type", "geometry type");
    const JsonValue* coords = geometry->Find("coordinates");
    if (!coords || coords->kind != JsonValue::Array) Fail("has a geometry without \"coordinates\"");

    if (const JsonValue* kind = props->Find("kind"); kind && !kind->IsNull()) {
      if (kind->kind != JsonValue::String) Fail("has a \"kind\" that is no string");
      const auto k = KindFromName(kind->text);
      if (!k) Fail("has the kind \"" + kind->text + "\"; known are " + KindNameList());
      it.Kind = *k;
    } else {
      // Features from elsewhere: points become towns, other shapes borders.
      it.Kind = geometryType == "Point" ? gitTown : gitBorder;
    }
    if (it.Kind == gitTown) {
      if (geometryType != "Point") Fail("is a town, whose geometry must be a Point");
      const TSCoords p = Position(*coords);
      it.LatLow = it.LatHigh = p.Latit;
      it.LongLow = it.LongHigh = p.Longit;
    } else if (geometryType == "Polygon") {
      if (coords->items.size() > 1) Fail("is a polygon with holes; only one ring is read");
      if (!coords->items.empty()) it.Points = Positions(coords->items[0]);
      const auto& p = it.Points;
      if (p.size() >= 2 && p.front().Latit == p.back().Latit && p.front().Longit == p.back().Longit)
        it.Points.pop_back();  // the closing position
      it.Closed = true;
    } else if (geometryType == "LineString") {
      it.Points = Positions(*coords);
    } else {
      Fail("has a geometry of type \"" + geometryType + "\"; read are Point, LineString and Polygon");
    }
    if (it.Kind == gitBLOB) {
      if (geometryType != "Polygon" || it.Points.size() != 4)
        Fail("is a BLOB, whose geometry must be its box, a Polygon of four corners");
      it.LatLow = it.Points[0].Latit;
      it.LongLow = it.Points[0].Longit;
      it.LatHigh = it.Points[2].Latit;
      it.LongHigh = it.Points[2].Longit;
      it.Points.clear();
      it.Closed = false;
      ReadBlob(it);
    } else if (IsPolygonKind(it.Kind)) {
      if (const JsonValue* closed = props->Find("closed"); closed && !closed->IsNull()) {
        if (closed->kind != JsonValue::Boolean) Fail("has a \"closed\" that is neither true nor false");
        it.Closed = closed->boolean;
      }
    }
    it.Name = OptionalText("name");
    if (const auto v = OptionalNumber("class")) it.ClassFlag = CheckedClass(*v, where_);
    if (const auto v = OptionalNumber("date_days")) {
      it.Date = CheckedDate(*v, where_, "date_days");
    } else if (const std::string date = OptionalText("date"); !date.empty()) {
      const auto d = ParseIsoDate(date);
      if (!d) Fail("has the date \"" + date + "\", which is no date YYYY-MM-DDTHH:MM:SSZ");
      it.Date = *d;
    }
    if (const auto v = OptionalNumber("altitude")) it.Altitude = CheckedCoordinate(*v, where_, "altitude");
    if (const auto v = OptionalNumber("user_tag")) it.Tag = CheckedInt32(*v, where_, "user_tag");
    if (const auto v = OptionalNumber("state")) it.StateFlag = CheckedInt32(*v, where_, "state");
    return it;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const { throw EZOPExchangeError(where_ + " " + what); }

  std::string Text(const JsonValue& object, const char* name, const char* what) const {
    const JsonValue* v = object.Find(name);
    if (!v || v->kind != JsonValue::String) Fail(std::string("has no ") + what);
    return v->text;
  }

  std::string OptionalText(const char* name) const {
    const JsonValue* v = props_->Find(name);
    if (!v || v->IsNull()) return {};
    if (v->kind != JsonValue::String) Fail(std::string("has a \"") + name + "\" that is no string");
    return v->text;
  }

  std::optional<double> OptionalNumber(const char* name) const {
    const JsonValue* v = props_->Find(name);
    if (!v || v->IsNull()) return std::nullopt;
    if (v->kind != JsonValue::Number) Fail(std::string("has a \"") + name + "\" that is no number");
    return v->number;
  }

  TSCoords Position(const JsonValue& p) const {
    if (p.kind != JsonValue::Array || p.items.size() < 2 || p.items[0].kind != JsonValue::Number ||
        p.items[1].kind != JsonValue::Number)
      Fail("has a position that is no array [longitude, latitude]");
    return TSCoords{CheckedCoordinate(p.items[1].number, where_, "latitude"),
                    CheckedCoordinate(p.items[0].number, where_, "longitude")};
  }

  TgdbPolygon Positions(const JsonValue& list) const {
    if (list.kind != JsonValue::Array) Fail("has coordinates that are no array of positions");
    TgdbPolygon points;
    points.reserve(list.items.size());
    for (const JsonValue& p : list.items) points.push_back(Position(p));
    return points;
  }

  void ReadBlob(TExchangeItem& it) const {
    it.Blob = std::make_shared<TBlobPart>();
    TMetaInfo& m = it.Blob->Meta;
    m.Keywords = OptionalText("keywords");
    m.Caption = OptionalText("caption");
    m.FilePath = OptionalText("file_path");
    m.Descriptor = OptionalText("descriptor");
    m.Comment = OptionalText("comment");
    if (!DecodeBase64(OptionalText("content_base64"), it.Blob->Content))
      Fail("has a \"content_base64\" that is no base64 text");
  }

  std::string where_;
  const JsonValue* props_ = nullptr;
};

std::string ReadWholeFile(const std::string& fileName, const std::string& what) {
  if (!std::filesystem::is_regular_file(fileName)) throw EZOPExchangeError("cannot open " + what + ": no such file");
  std::ifstream f(fileName, std::ios::binary);
  std::ostringstream text;
  text << f.rdbuf();
  if (!f && !f.eof()) throw EZOPExchangeError("cannot read " + what);
  return std::move(text).str();
}

}  // namespace

TImportResult ImportGeoJson(const std::string& fileName, const std::string& dbName,
                            const TExchangeProgress& progress, bool allowLostLetters) {
  const std::string what = "file \"" + fileName + "\"";
  std::vector<TExchangeItem> items;
  TDatabaseInfo info;
  JsonValue root;
  try {
    // The features are taken over one by one as they are read, so that only
    // one of them is held as a JSON tree at a time.
    root = ParseJsonStreaming(ReadWholeFile(fileName, what), "features", [&](JsonValue&& feature) {
      items.push_back(TFeatureReader(what + ": feature " + std::to_string(items.size() + 1)).Read(feature));
    });
  } catch (const EJsonError& e) {
    throw EZOPExchangeError(what + " is no valid JSON: " + e.what());
  }
  const JsonValue* type = root.Find("type");
  if (!type || type->kind != JsonValue::String)
    throw EZOPExchangeError(what + " is no GeoJSON object (no \"type\")");
  if (type->text != "FeatureCollection" && !items.empty())
    throw EZOPExchangeError(what + " holds a GeoJSON " + type->text + " with \"features\"; read are FeatureCollection and Feature");
  if (type->text == "Feature") {
    items.push_back(TFeatureReader(what + ": the feature").Read(root));
  } else if (type->text == "FeatureCollection") {
    const JsonValue* features = root.Find("features");
    if (!features || features->kind != JsonValue::Array)
      throw EZOPExchangeError(what + ": the FeatureCollection has no \"features\" array");
  } else {
    throw EZOPExchangeError(what + " holds a GeoJSON " + type->text + "; read are FeatureCollection and Feature");
  }
  if (const JsonValue* db = root.Find("zopgeo_database"); db && db->kind == JsonValue::Object) {
    if (const JsonValue* d = db->Find("description"); d && d->kind == JsonValue::String) info.Description = d->text;
    if (const JsonValue* r = db->Find("revision"); r && r->kind == JsonValue::Number)
      info.Revision = CheckedInt32(r->number, what, "revision");
  }
  root = JsonValue();  // the items hold all that is needed
  return CreateDatabaseFromItems(items, info, dbName, what, progress, allowLostLetters);
}

}  // namespace Zop_interop
