// Landmarks from GeoJSON points and GPX waypoints.
#include "interop/landmarks/lmimport.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_set>

#include "interop/text/isodate.h"
#include "interop/text/json.h"
#include "platform/io/ascii.h"

namespace Zop_interop {

using namespace Zop_geomap;

namespace {

[[noreturn]] void Fail(const std::string& what) { throw ELandMarkImportError(what); }

// Trims ASCII blanks and one leading '+', which from_chars rejects. It also rejects a partial
// parse, empty text, out-of-range values and inf or nan. Worked examples: " +12.5 " gives 12.5,
// while "12abc" and "1e999" give nullopt.
std::optional<double> NumberOf(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
    text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// A class 0..255 from a number or a text holding one.
uint8_t ClassOf(std::optional<double> v, const std::string& where, const std::string& field, const std::string& text) {
  // Accepts only whole numbers in 0..255: "7" and 7.0 pass, while 3.5, -1 and NaN fail. The text
  // argument only words the message.
  if (!v || !(*v >= 0 && *v <= 255 && *v == std::floor(*v)))
    Fail(where + ": the class field \"" + field + "\" holds " + text + ", not a class 0..255");
  return static_cast<uint8_t>(*v);
}

// The match ignores ASCII case. A name that matches no entry leaves the style's Kind in place.
void SetSymbol(TLandMark& lm, std::string_view name) {
  for (size_t k = 0; k < LMTypeNames.size(); ++k)
    if (Zop_platform::SameTextAscii(LMTypeNames[k], name)) lm.SymbolProps.Kind = static_cast<TLandMarkElement>(k);
}

void SetTime(TLandMark& lm, const std::string& text, const std::string& where) {
  // An empty time keeps whatever time the style landmark carries.
  if (text.empty()) return;
  const auto t = ParseIsoDate(text);
  if (!t) Fail(where + ": the time \"" + text + "\" is no date YYYY-MM-DDTHH:MM:SSZ");
  lm.Time = *t;
}

void CheckPosition(double lat, double lon, const std::string& where) {
  // The negated test rejects a NaN latitude as well.
  if (!(std::fabs(lat) <= 90)) Fail(where + ": the latitude is outside -90..90");
  if (!std::isfinite(lon)) Fail(where + ": the longitude is no finite number");
}

// ---- GeoJSON --------------------------------------------------------------

class TGeoJsonPoints {
 public:
  // Keeps references only, so the options, the style and the result must outlive the reader.
  TGeoJsonPoints(const TLandMarkImportOptions& options, const TLandMark& style, TLandMarkImport& result)
      : options_(options), style_(style), result_(result) {}

  // A geometry that is not a Point or MultiPoint, or that lacks a string type or an array of
  // coordinates, is counted in LeftOut instead of failing. Each landmark starts as a copy of the
  // style.
  void Take(const JsonValue& f, const std::string& where) {
    if (f.kind != JsonValue::Object) Fail(where + " is no Feature object");
    const JsonValue* g = f.Find("geometry");
    const JsonValue* type = g ? g->Find("type") : nullptr;
    const JsonValue* coords = g ? g->Find("coordinates") : nullptr;
    if (!type || type->kind != JsonValue::String || !coords || coords->kind != JsonValue::Array ||
        (type->text != "Point" && type->text != "MultiPoint")) {
      ++result_.LeftOut;
      return;
    }
    static const JsonValue kNone;
    const JsonValue* props = f.Find("properties");
    // Missing or non-object properties are read through a static default JsonValue, so props is
    // never null below.
    if (!props || props->kind != JsonValue::Object) props = &kNone;
    TLandMark lm = style_;
    const std::string captionField =
        !options_.CaptionField.empty() ? options_.CaptionField : props->Find("caption") ? "caption" : "name";
    const std::string classField = options_.ClassField.empty() ? "class" : options_.ClassField;
    lm.Caption.Text = Text(props->Find(captionField), where, captionField);
    if (const JsonValue* c = props->Find(classField); c && !c->IsNull()) {
      // The message shows a string in quotes, a number in its JSON form and any other kind by its
      // kind name.
      std::string text = c->kind == JsonValue::String ? "\"" + c->text + "\"" : JsonKindName(c->kind);
      std::optional<double> value;
      if (c->kind == JsonValue::Number) {
        value = c->number;
        text.clear();
        AppendJsonNumber(text, c->number);
      } else if (c->kind == JsonValue::String) {
        value = NumberOf(c->text);
      }
      // A numeric string such as "7" counts as class 7; true, an object or "x" fails.
      lm.ClassFlag = ClassOf(value, where, classField, text);
    }
    lm.Identifier = Text(props->Find("identifier"), where, "identifier");
    if (const std::string symbol = Text(props->Find("symbol"), where, "symbol"); !symbol.empty()) SetSymbol(lm, symbol);
    // A user_tag that is not a number is ignored. The bound keeps the cast defined: magnitudes
    // below 2^31 allow -2147483647..2147483647.
    if (const JsonValue* t = props->Find("user_tag"); t && t->kind == JsonValue::Number) {
      if (!(std::fabs(t->number) < 2147483648.0 && t->number == std::floor(t->number)))
        Fail(where + ": user_tag is no whole number within 32 bits");
      lm.Tag = static_cast<int32_t>(t->number);
    }
    SetTime(lm, Text(props->Find("time"), where, "time"), where);
    // Every property that is not read is reported once per import, whichever feature it first
    // appears in, through seen_.
    for (const JsonMember& m : props->members)
      if (m.first != captionField && m.first != classField && m.first != "identifier" && m.first != "symbol" &&
          m.first != "user_tag" && m.first != "time" && seen_.insert(m.first).second)
        result_.UnusedProperties.push_back(m.first);
    // A MultiPoint gives one landmark per position, each with the same properties, and its
    // messages name the point counted from 1.
    if (type->text == "Point") {
      Add(lm, *coords, where);
    } else {
      for (size_t i = 0; i < coords->items.size(); ++i)
        Add(lm, coords->items[i], where + ", point " + std::to_string(i + 1));
    }
  }

 private:
  // A number becomes its JSON text, so identifier 42 reads as "42". Every kind other than null,
  // string or number throws.
  static std::string Text(const JsonValue* v, const std::string& where, const std::string& field) {
    if (!v || v->IsNull()) return {};
    if (v->kind == JsonValue::String) return v->text;
    if (v->kind == JsonValue::Number) {
      std::string text;
      AppendJsonNumber(text, v->number);
      return text;
    }
    Fail(where + ": \"" + field + "\" is " + JsonKindName(v->kind) + ", not a text");
  }

  // Takes lm by value, so each point of a MultiPoint gets its own copy. A missing or non-numeric
  // third item leaves the style's altitude.
  void Add(TLandMark lm, const JsonValue& p, const std::string& where) {
    if (p.kind != JsonValue::Array || p.items.size() < 2 || p.items[0].kind != JsonValue::Number ||
        p.items[1].kind != JsonValue::Number)
      Fail(where + ": the position is no [longitude, latitude] of numbers");
    lm.Longitude = p.items[0].number;
    lm.Latitude = p.items[1].number;
    CheckPosition(lm.Latitude, lm.Longitude, where);
    if (p.items.size() > 2 && p.items[2].kind == JsonValue::Number) lm.Altitude = p.items[2].number;
    result_.LandMarks.push_back(std::move(lm));
  }

  const TLandMarkImportOptions& options_;
  const TLandMark& style_;
  TLandMarkImport& result_;
  std::unordered_set<std::string> seen_;
};

// ---- GPX ----------------------------------------------------------------------

// The text of an element's content: entities and CDATA sections resolved.
std::string XmlText(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size();) {
    if (raw.compare(i, 9, "<![CDATA[") == 0) {
      const size_t end = raw.find("]]>", i + 9);
      out.append(raw.substr(i + 9, end == std::string_view::npos ? std::string_view::npos : end - i - 9));
      i = end == std::string_view::npos ? raw.size() : end + 3;
    } else if (raw[i] == '&') {
      const size_t semi = raw.find(';', i);
      // Without a ';' the entity name is empty, so code stays 0 and the '&' is kept.
      const std::string_view e = raw.substr(i + 1, semi == std::string_view::npos ? 0 : semi - i - 1);
      uint32_t code = 0;
      if (e == "lt") code = '<';
      else if (e == "gt") code = '>';
      else if (e == "amp") code = '&';
      else if (e == "quot") code = '"';
      else if (e == "apos") code = '\'';
      else if (e.size() > 1 && e[0] == '#') {
        const bool hex = e[1] == 'x' || e[1] == 'X';
        // A failed conversion leaves code at 0.
        std::from_chars(e.data() + (hex ? 2 : 1), e.data() + e.size(), code, hex ? 16 : 10);
      }
      // An unknown or malformed entity, 0, or a code past the Unicode range keeps only the '&' as
      // text and resumes scanning at the next character.
      if (code == 0 || code > 0x10FFFF) {
        out += raw[i++];
        continue;
      }
      // UTF-8 of the code point.
      if (code < 0x80) out += static_cast<char>(code);
      else if (code < 0x800) out += static_cast<char>(0xC0 | code >> 6), out += static_cast<char>(0x80 | (code & 0x3F));
      else if (code < 0x10000)
        out += static_cast<char>(0xE0 | code >> 12), out += static_cast<char>(0x80 | (code >> 6 & 0x3F)),
            out += static_cast<char>(0x80 | (code & 0x3F));
      else
        out += static_cast<char>(0xF0 | code >> 18), out += static_cast<char>(0x80 | (code >> 12 & 0x3F)),
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F)), out += static_cast<char>(0x80 | (code & 0x3F));
      // semi is found here: a nonzero code requires a nonempty name, and that requires a ';'.
      i = semi + 1;
    } else {
      out += raw[i++];
    }
  }
  return out;
}

bool NameEnds(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '>' || c == '/'; }

// The value of attribute `name` within the text of a start tag.
std::optional<std::string> Attribute(std::string_view tag, std::string_view name) {
  // A match counts only after a blank and before an optional blank and '=', so "lat" does not
  // match inside "xlat=" and "lon" does not match "long=". The first match that qualifies decides.
  for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    if (at == 0 || !(tag[at - 1] == ' ' || tag[at - 1] == '\t' || tag[at - 1] == '\n' || tag[at - 1] == '\r')) continue;
    size_t i = at + name.size();
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t')) ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t')) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
    // The value ends at the same kind of quote that opened it. Without that closing quote there is
    // no value.
    const size_t end = tag.find(tag[i], i + 1);
    if (end == std::string_view::npos) return std::nullopt;
    return XmlText(tag.substr(i + 1, end - i - 1));
  }
  return std::nullopt;
}

}  // namespace

// The streaming parser hands each member of "features" to Take as soon as it is parsed, numbering
// features from 1; JSON errors are rethrown as import errors. The root's type is checked only
// afterwards, and a lone Feature at the root is then taken as one feature.
TLandMarkImport ReadLandMarksGeoJson(std::string_view text, const std::string& what,
                                     const TLandMarkImportOptions& options, const TLandMark& style) {
  TLandMarkImport result;
  TGeoJsonPoints points(options, style, result);
  int32_t n = 0;
  JsonValue root;
  try {
    root = ParseJsonStreaming(text, "features", [&](JsonValue&& f) {
      points.Take(f, what + ": feature " + std::to_string(++n));
    });
  } catch (const EJsonError& e) {
    Fail(what + " is no valid JSON: " + e.what());
  }
  const JsonValue* type = root.Find("type");
  if (!type || type->kind != JsonValue::String) Fail(what + " is no GeoJSON object (no \"type\")");
  if (type->text == "Feature") points.Take(root, what + ": the feature");
  else if (type->text != "FeatureCollection")
    Fail(what + " holds a GeoJSON " + type->text + "; read are FeatureCollection and Feature");
  return result;
}

TLandMarkImport ReadLandMarksGpx(std::string_view text, const std::string& what,
                                 const TLandMarkImportOptions& options, const TLandMark& style) {
  TLandMarkImport result;
  // "<gpx" anywhere in the text is enough; the waypoints are found by scanning for "<wpt" rather
  // than by parsing XML.
  if (text.find("<gpx") == std::string_view::npos) Fail(what + " is no GPX file (no <gpx> element)");
  // An empty ClassField never equals an element name, because child names are never empty, so the
  // class is read only when one is set.
  const std::string captionField = options.CaptionField.empty() ? "name" : options.CaptionField;
  int32_t n = 0;
  for (size_t at = text.find("<wpt"); at != std::string_view::npos; at = text.find("<wpt", at + 4)) {
    // "<wpt" must be followed by a blank, '>' or '/', so elements such as "<wptx" are skipped.
    if (at + 4 >= text.size() || !NameEnds(text[at + 4])) continue;
    const std::string where = what + ": waypoint " + std::to_string(++n);
    const size_t tagEnd = text.find('>', at);
    if (tagEnd == std::string_view::npos) Fail(where + " does not end");
    // The tag excludes its '>', so a self-closing <wpt .../> ends in '/' and has no children.
    const std::string_view tag = text.substr(at, tagEnd - at);
    TLandMark lm = style;
    const auto lat = Attribute(tag, "lat"), lon = Attribute(tag, "lon");
    const auto latitude = lat ? NumberOf(*lat) : std::nullopt, longitude = lon ? NumberOf(*lon) : std::nullopt;
    if (!latitude || !longitude) Fail(where + " has no numbers lat and lon");
    lm.Latitude = *latitude;
    lm.Longitude = *longitude;
    CheckPosition(lm.Latitude, lm.Longitude, where);
    size_t end = tagEnd + 1;
    if (tag.back() != '/') {
      // The child elements up to </wpt>; those of other names are skipped
      // whole (with what they hold, such as <extensions>).
      for (size_t i = tagEnd + 1;;) {
        const size_t open = text.find('<', i);
        if (open == std::string_view::npos) Fail(where + " does not end (no </wpt>)");
        if (text.compare(open, 6, "</wpt>") == 0) {
          end = open + 6;
          break;
        }
        if (text.compare(open, 4, "<!--") == 0) {
          const size_t close = text.find("-->", open);
          if (close == std::string_view::npos) Fail(where + ": a comment does not end");
          i = close + 3;
          continue;
        }
        // A child's name runs up to the first blank, '>' or '/'.
        size_t nameEnd = open + 1;
        while (nameEnd < text.size() && !NameEnds(text[nameEnd])) ++nameEnd;
        const std::string name(text.substr(open + 1, nameEnd - open - 1));
        const size_t startEnd = text.find('>', open);
        // An empty name, as in "< ", or a closing tag other than </wpt> is rejected.
        if (startEnd == std::string_view::npos || name.empty() || name[0] == '/')
          Fail(where + ": an element <" + name + "> out of place");
        // A self-closing child is skipped even when it is <ele/> or <time/>.
        if (text[startEnd - 1] == '/') {  // an empty element
          i = startEnd + 1;
          continue;
        }
        // The content runs to the first "</name>", with any nested elements inside it.
        const size_t close = text.find("</" + name + ">", startEnd);
        if (close == std::string_view::npos) Fail(where + ": the element <" + name + "> does not end");
        const std::string value = XmlText(text.substr(startEnd + 1, close - startEnd - 1));
        // These two checks are separate from the fixed names below, so a caption field of "cmt"
        // sets both the caption and the identifier.
        if (name == captionField) lm.Caption.Text = value;
        if (name == options.ClassField) lm.ClassFlag = ClassOf(NumberOf(value), where, name, "\"" + value + "\"");
        if (name == "ele") {
          const auto ele = NumberOf(value);
          if (!ele) Fail(where + ": the elevation \"" + value + "\" is no number");
          lm.Altitude = *ele;
        } else if (name == "time") {
          SetTime(lm, value, where);
        } else if (name == "cmt") {
          lm.Identifier = value;
        } else if (name == "sym") {
          SetSymbol(lm, value);
        }
        // Resumes after "</name>": two characters for "</", then the name, then one for ">".
        i = close + name.size() + 3;
      }
    }
    result.LandMarks.push_back(std::move(lm));
    // The next search begins at at + 4, which is end, just after this waypoint's last character.
    at = end - 4;
  }
  return result;
}

}  // namespace Zop_interop
