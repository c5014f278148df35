// Reading a GeoJSON FeatureCollection (or a single Feature) into items.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <unordered_set>

#include "interop/db/dbexchange.h"
#include "interop/db/exchangeitem.h"
#include "interop/db/featureitems.h"
#include "interop/text/json.h"

namespace Zop_interop {

using namespace Zop_geodb;

namespace {

// The names of properties that went into no field, each once, in the
// order met.
class TUnusedProperties {
 public:
  // The insert succeeds only the first time a name is met, so a repeat keeps its first place:
  // noting "a", "b" and "a" leaves the list ["a", "b"].
  void Note(const std::string& name) {
    if (seen_.insert(name).second) names_.push_back(name);
  }
  // Moves the collected names out; ImportGeoJson calls this once, after every feature has been
  // read.
  std::vector<std::string> Take() { return std::move(names_); }

 private:
  std::unordered_set<std::string> seen_;
  std::vector<std::string> names_;
};

// Property names read into item fields for every kind; Known counts them even where their value
// goes unused, such as "closed" on a town, so they never reach the unused list.
constexpr const char* kItemProperties[] = {"kind", "class", "date", "date_days", "altitude",
                                           "user_tag", "state", "closed", "item_ids"};
// Counted as known only when the feature's kind is BLOB; on any other kind a "caption" is reported
// as unused.
constexpr const char* kBlobProperties[] = {"keywords", "caption", "file_path", "descriptor", "comment",
                                           "content_base64"};

// Reads the members of one feature; `where` names it in every message.
class TFeatureReader {
 public:
  // Only `where` is copied; `options` and `unused` are kept as references and must outlive the
  // reader, which ImportGeoJson builds afresh for each feature.
  TFeatureReader(std::string where, const TImportOptions& options, TUnusedProperties& unused)
      : where_(std::move(where)), options_(options), unused_(unused) {}

  // Checks run in a fixed order: the feature object, its id, its properties, its geometry, then
  // its kind, then the fields. A BLOB ends as one item here, while any other feature is split by
  // AppendFeatureItems.
  void Read(const JsonValue& f, int32_t feature, std::vector<TExchangeItem>& items) {
    if (f.kind != JsonValue::Object) Fail("is " + std::string(JsonKindName(f.kind)) + ", not a Feature object");
    const JsonValue* type = f.Find("type");
    if (!type || type->kind != JsonValue::String || type->text != "Feature") Fail("has no \"type\": \"Feature\"");
    TExchangeItem it;
    // Only a numeric id is taken; an id of any other JSON kind is ignored and ItemId keeps its
    // default.
    if (const JsonValue* id = f.Find("id"); id && id->kind == JsonValue::Number) {
      // Written as a negated comparison so that a value which compares false to everything, such
      // as NaN, fails as well.
      if (!(id->number >= 1)) Fail("has an \"id\" below 1");
      it.ItemId = CheckedInt32(id->number, where_, "id");
    }
    // One shared empty object, built once, lets a missing or null "properties" act as {} so that
    // props_ always points at an object.
    static const JsonValue kNoProperties = [] {
      JsonValue v;
      v.kind = JsonValue::Object;
      return v;
    }();
    const JsonValue* props = f.Find("properties");
    if (!props || props->IsNull()) props = &kNoProperties;
    if (props->kind != JsonValue::Object) Fail("has \"properties\" that are no object");
    // props_ points into the caller's JSON tree or at kNoProperties, and it is read by the
    // property helpers only while this call runs.
    props_ = props;

    const JsonValue* geometry = f.Find("geometry");
    if (!geometry || geometry->kind != JsonValue::Object) Fail("has no geometry object");
    const std::string geometryType = Text(*geometry, "type", "geometry type");
    const auto gtype = GeometryTypeFromName(geometryType, false);
    if (!gtype)
      Fail("has a geometry of type \"" + geometryType +
           "\"; read are Point, LineString, Polygon, MultiPoint, MultiLineString and MultiPolygon");
    const JsonValue* coords = geometry->Find("coordinates");
    if (!coords || coords->kind != JsonValue::Array) Fail("has a geometry without \"coordinates\"");
    // The geometry is read before the kind, so a bad coordinate is reported whatever the kind
    // turns out to be.
    TFeatureGeometry g = Geometry(*gtype, *coords);

    // The kind is chosen in this order: the kind forced by the options, then the "kind" property,
    // then the geometry type; a LineString with neither becomes a border.
    if (options_.Kind) {
      it.Kind = *options_.Kind;
    } else if (const JsonValue* kind = props->Find("kind"); kind && !kind->IsNull()) {
      if (kind->kind != JsonValue::String) Fail("has a \"kind\" that is no string");
      const auto k = KindFromName(kind->text);
      if (!k) Fail("has the kind \"" + kind->text + "\"; known are " + KindNameList());
      it.Kind = *k;
    } else {
      it.Kind = KindOfGeometry(*gtype);
    }
    const bool blob = it.Kind == gitBLOB;
    // This must follow the choice of kind, because whether the BLOB names count as known depends
    // on it; null members are never reported.
    for (const JsonMember& m : props->members)
      if (!m.second.IsNull() && !Known(m.first, blob)) unused_.Note(m.first);

    // With anyValue set, {"name": 12} gives the name "12" and true gives "true".
    it.Name = OptionalText(options_.NameField.c_str(), true);
    if (const auto v = OptionalNumber("class")) it.ClassFlag = CheckedClass(*v, where_);
    // "date_days" wins: "date" is read only when "date_days" is missing or null, and an empty
    // "date" text leaves the item undated.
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
    if (blob) {
      // The four corners are counted after TakeClosedRing has checked the ring. Only p[0] and p[2]
      // are used: they are the low and high corners in the order the writer gives its box
      // (low/low, low/high, high/high, high/low).
      if (*gtype != TGeometryType::Polygon || g.Parts.size() != 1 || g.Parts[0].Points.size() != 4)
        Fail("is a BLOB, whose geometry must be its box, a Polygon of four corners");
      const auto& p = g.Parts[0].Points;
      it.LatLow = p[0].Latit;
      it.LongLow = p[0].Longit;
      it.LatHigh = p[2].Latit;
      it.LongHigh = p[2].Longit;
      ReadBlob(it);
      items.push_back(std::move(it));
      return;
    }
    // Closed starts from the geometry type and an explicit "closed" overrides it; for kinds other
    // than polygon kinds Closed is left untouched.
    if (IsPolygonKind(it.Kind)) {
      it.Closed = IsPolygonal(*gtype);
      if (const JsonValue* closed = props->Find("closed"); closed && !closed->IsNull()) {
        if (closed->kind != JsonValue::Boolean) Fail("has a \"closed\" that is neither true nor false");
        it.Closed = closed->boolean;
      }
    }
    AppendFeatureItems(it, std::move(g), ItemIds(), feature, where_, items);
  }

 private:
  // Marked noreturn, so each caller goes on as though its check had passed.
  [[noreturn]] void Fail(const std::string& what) const { throw EZOPExchangeError(where_ + " " + what); }

  bool Known(const std::string& name, bool blob) const {
    // The options' name property is tested first, so a renamed name property is never reported as
    // unused.
    if (name == options_.NameField) return true;
    for (const char* p : kItemProperties)
      if (name == p) return true;
    if (blob)
      for (const char* p : kBlobProperties)
        if (name == p) return true;
    return false;
  }

  std::string Text(const JsonValue& object, const char* name, const char* what) const {
    const JsonValue* v = object.Find(name);
    // A required text member: a missing member or one that is not a string both fail with "has no
    // <what>".
    if (!v || v->kind != JsonValue::String) Fail(std::string("has no ") + what);
    return v->text;
  }

  // A text property; with `anyValue`, a number or a truth value is taken as
  // its text.
  std::string OptionalText(const char* name, bool anyValue = false) const {
    // A missing or null property gives empty text, and callers treat empty as absent.
    const JsonValue* v = props_->Find(name);
    if (!v || v->IsNull()) return {};
    if (anyValue && v->kind == JsonValue::Number) {
      std::string text;
      AppendJsonNumber(text, v->number);
      return text;
    }
    if (anyValue && v->kind == JsonValue::Boolean) return v->boolean ? "true" : "false";
    if (v->kind != JsonValue::String) Fail(std::string("has a \"") + name + "\" that is no string");
    return v->text;
  }

  std::optional<double> OptionalNumber(const char* name) const {
    // A missing or null property gives nullopt, while a value of any other non-number kind fails.
    const JsonValue* v = props_->Find(name);
    if (!v || v->IsNull()) return std::nullopt;
    if (v->kind != JsonValue::Number) Fail(std::string("has a \"") + name + "\" that is no number");
    return v->number;
  }

  // An empty result means no ids were given. Each id must fit CheckedInt32, even though the list
  // holds int64 values.
  std::vector<int64_t> ItemIds() const {
    std::vector<int64_t> ids;
    const JsonValue* v = props_->Find("item_ids");
    if (!v || v->IsNull()) return ids;
    if (v->kind != JsonValue::Array) Fail("has \"item_ids\" that are no array of ItemIds");
    for (const JsonValue& id : v->items) {
      if (id.kind != JsonValue::Number) Fail("has \"item_ids\" that are no array of ItemIds");
      ids.push_back(CheckedInt32(id.number, where_, "item_ids"));
    }
    return ids;
  }

  // `at` names the place of a position within the geometry ("ring 2,
  // position 7").
  TSCoords Position(const JsonValue& p, const std::string& at) const {
    // The place is built up front so that each message names both the feature and the position
    // within it.
    const std::string place = where_ + ", " + at;
    // Positions with more than two numbers are accepted and the extra axes are dropped, so [lon,
    // lat, alt] reads as [lon, lat].
    if (p.kind != JsonValue::Array || p.items.size() < 2)
      throw EZOPExchangeError(place + " is no position [longitude, latitude]");
    for (int axis = 0; axis < 2; ++axis)
      if (p.items[static_cast<size_t>(axis)].kind != JsonValue::Number)
        throw EZOPExchangeError(place + ": the " + (axis == 0 ? "longitude" : "latitude") + " is " +
                                JsonKindName(p.items[static_cast<size_t>(axis)].kind) + ", not a number");
    // GeoJSON gives longitude first, while TSCoords takes latitude first.
    return TSCoords{CheckedCoordinate(p.items[1].number, place, "latitude"),
                    CheckedCoordinate(p.items[0].number, place, "longitude")};
  }

  TgdbPolygon Positions(const JsonValue& list, const std::string& at) const {
    // An empty `at` means the top-level LineString, so the message reads "has coordinates that are
    // no array of positions".
    if (list.kind != JsonValue::Array) Fail((at.empty() ? "has coordinates" : at) + " that are no array of positions");
    TgdbPolygon points;
    points.reserve(list.items.size());
    const std::string sep = at.empty() ? "" : ", ";
    for (size_t i = 0; i < list.items.size(); ++i) {
      const JsonValue& p = list.items[i];
      // The place is spelt out only when the position is bad.
      if (p.kind == JsonValue::Array && p.items.size() >= 2 && p.items[0].kind == JsonValue::Number &&
          p.items[1].kind == JsonValue::Number && std::fabs(p.items[0].number) <= kFloatMax &&
          std::fabs(p.items[1].number) <= kFloatMax)
        points.push_back(TSCoords{static_cast<float>(p.items[1].number), static_cast<float>(p.items[0].number)});
      else
        points.push_back(Position(p, (at.empty() ? "position " : at + sep + "position ") + std::to_string(i + 1)));
    }
    return points;
  }

  // The rings of one polygon; `polygon` names it within a MultiPolygon.
  void Rings(const JsonValue& rings, const std::string& polygon, std::vector<TGeometryPart>& parts) const {
    if (rings.kind != JsonValue::Array) Fail((polygon.empty() ? "has coordinates" : polygon) + " that are no array of rings");
    for (size_t r = 0; r < rings.items.size(); ++r) {
      // For example, the third ring of the second polygon of a MultiPolygon is named "polygon 2,
      // ring 3".
      const std::string at = (polygon.empty() ? "" : polygon + ", ") + "ring " + std::to_string(r + 1);
      TGeometryPart part;
      part.Points = Positions(rings.items[r], at);
      // The first ring of each polygon is its outline and every later ring is a hole.
      part.Hole = r > 0;
      // The ring must repeat its first position at its end, or the feature is rejected.
      if (!TakeClosedRing(part.Points))
        throw EZOPExchangeError(where_ + ", " + at + " does not close (its last position is not its first)");
      parts.push_back(std::move(part));
    }
  }

  TFeatureGeometry Geometry(TGeometryType type, const JsonValue& c) const {
    TFeatureGeometry g;
    g.Type = type;
    const auto each = [&](const char* what, auto&& read) {
      for (size_t i = 0; i < c.items.size(); ++i) read(c.items[i], std::string(what) + " " + std::to_string(i + 1));
    };
    switch (type) {
      case TGeometryType::Point: g.Parts.push_back({TgdbPolygon{Position(c, "the point")}, false}); break;
      case TGeometryType::LineString:
        // An empty LineString yields no part at all.
        if (!c.items.empty()) g.Parts.push_back({Positions(c, ""), false});
        break;
      case TGeometryType::Polygon: Rings(c, "", g.Parts); break;
      case TGeometryType::MultiPoint:
        each("point", [&](const JsonValue& p, const std::string& at) { g.Parts.push_back({TgdbPolygon{Position(p, at)}, false}); });
        break;
      case TGeometryType::MultiLineString:
        each("line", [&](const JsonValue& l, const std::string& at) { g.Parts.push_back({Positions(l, at), false}); });
        break;
      case TGeometryType::MultiPolygon:
        // The rings of every polygon go into one flat Parts list; each outline has Hole false,
        // which is what separates the polygons for the writers' AppendRings and PutPolygonBody.
        each("polygon", [&](const JsonValue& p, const std::string& at) { Rings(p, at, g.Parts); });
        break;
    }
    return g;
  }

  void ReadBlob(TExchangeItem& it) const {
    // A fresh blob part is made for the item, and a missing text property gives empty text.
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

  static constexpr double kFloatMax = std::numeric_limits<float>::max();
  std::string where_;
  const TImportOptions& options_;
  TUnusedProperties& unused_;
  const JsonValue* props_ = nullptr;
};

// Reads a whole file as bytes; `what` names the file in every message. A missing path is reported
// before the file is opened.
std::string ReadWholeFile(const std::string& fileName, const std::string& what) {
  if (!std::filesystem::is_regular_file(fileName)) throw EZOPExchangeError("cannot open " + what + ": no such file");
  std::ifstream f(fileName, std::ios::binary);
  std::ostringstream text;
  text << f.rdbuf();
  // A failed read is reported, but reaching the end of the file is not counted as a failure.
  if (!f && !f.eof()) throw EZOPExchangeError("cannot read " + what);
  return std::move(text).str();
}

}  // namespace

// Fills only the progress and lost-letter settings; every other option keeps its default.
TImportResult ImportGeoJson(const std::string& fileName, const std::string& dbName,
                            const TExchangeProgress& progress, bool allowLostLetters) {
  TImportOptions options;
  options.Progress = progress;
  options.AllowLostLetters = allowLostLetters;
  return ImportGeoJson(fileName, dbName, options);
}

TImportResult ImportGeoJson(const std::string& fileName, const std::string& dbName, const TImportOptions& options) {
  const std::string what = "file \"" + fileName + "\"";
  std::vector<TExchangeItem> items;
  TDatabaseInfo info;
  TUnusedProperties unused;
  int32_t features = 0;
  JsonValue root;
  // The counter rises before Read, so each feature receives a 1-based number that matches the
  // "feature N" built from features + 1 in its place name.
  const auto read = [&](const JsonValue& feature, const std::string& where) {
    ++features;
    TFeatureReader(where, options, unused).Read(feature, features, items);
  };
  try {
    // The features are taken over one by one as they are read, so that only
    // one of them is held as a JSON tree at a time.
    root = ParseJsonStreaming(ReadWholeFile(fileName, what), "features", [&](JsonValue&& feature) {
      read(feature, what + ": feature " + std::to_string(features + 1));
    });
  } catch (const EJsonError& e) {
    // Only JSON errors are rewrapped here; errors from reading a feature propagate unchanged.
    throw EZOPExchangeError(what + " is no valid JSON: " + e.what());
  }
  const JsonValue* type = root.Find("type");
  if (!type || type->kind != JsonValue::String)
    throw EZOPExchangeError(what + " is no GeoJSON object (no \"type\")");
  // A count above zero means the streaming parse has already taken members of a "features" array,
  // which only a FeatureCollection may carry.
  if (type->text != "FeatureCollection" && features > 0)
    throw EZOPExchangeError(what + " holds a GeoJSON " + type->text + " with \"features\"; read are FeatureCollection and Feature");
  // A lone Feature root is read after the parse and numbered 1.
  if (type->text == "Feature") {
    read(root, what + ": the feature");
  } else if (type->text == "FeatureCollection") {
    const JsonValue* collection = root.Find("features");
    if (!collection || collection->kind != JsonValue::Array)
      throw EZOPExchangeError(what + ": the FeatureCollection has no \"features\" array");
  } else {
    throw EZOPExchangeError(what + " holds a GeoJSON " + type->text + "; read are FeatureCollection and Feature");
  }
  // The database block is optional, and members of the wrong kind are skipped without an error.
  if (const JsonValue* db = root.Find("zopgeo_database"); db && db->kind == JsonValue::Object) {
    if (const JsonValue* d = db->Find("description"); d && d->kind == JsonValue::String) info.Description = d->text;
    if (const JsonValue* r = db->Find("revision"); r && r->kind == JsonValue::Number)
      info.Revision = CheckedInt32(r->number, what, "revision");
    if (const JsonValue* h = db->Find("highest_id"); h && h->kind == JsonValue::Number)
      info.HighestID = CheckedInt32(h->number, what, "highest_id");
  }
  // Frees the JSON tree before the database is built.
  root = JsonValue();  // the items hold all that is needed
  TImportResult result =
      CreateDatabaseFromItems(items, info, dbName, what, options.Progress, options.AllowLostLetters);
  // This counts features as read from the file, not the items they were split into.
  result.Features = features;
  result.UnusedProperties = unused.Take();
  return result;
}

}  // namespace Zop_interop
