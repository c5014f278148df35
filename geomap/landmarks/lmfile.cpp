// Reading and writing landmark files: the attributes of one landmark, the
// section search, and the section writer.
#include "geomap/landmarks/lmfile.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "geomap/calibration/calfile.h"
#include "geomap/calibration/tagscan.h"
#include "platform/io/atomicfile.h"
#include "platform/io/textfile.h"
#include "support/math1.h"
#include "support/stringl.h"
#include "support/streams.h"

namespace Zop_geomap {

namespace {

using Zop_stringl::LowerCaseAscii;

// Indices of the shared tag list that end a landmark section or hold a landmark.
constexpr int32_t kTagEndGeomap = 1;
constexpr int32_t kTagEndLandmarks = 6;
constexpr int32_t kTagLandmark = 7;

constexpr const char* kDateFormat = "yyyymmddHHMMSS";

int32_t SaturateToInt32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

double RealValue(std::string_view value) {
  int32_t pos = 1;
  return ScanReal(value, true, 3, pos);
}

TColor HexValue(const std::string& value) {
  int32_t pos = 1;
  return Zop_math1::ScanHex(value, pos);
}

bool TrueValue(const std::string& value) { return LowerCaseAscii(value).find("true") != std::string::npos; }

TLandMarkElement ElementValue(const std::string& value) {
  const std::string lower = LowerCaseAscii(value);
  for (size_t i = 0; i < LMTypeNames.size(); ++i)
    if (LowerCaseAscii(LMTypeNames[i]) == lower) return static_cast<TLandMarkElement>(i);
  return lmCross;
}

// An ordinal 0..2 of the alignments; anything else is 0.
uint8_t OrdinalValue(std::string_view value) {
  const int32_t v = ScanInt32Value(value);
  return v >= 0 && v <= 2 ? static_cast<uint8_t>(v) : 0;
}

// Bold, italic, underline, strike-out: one character each, "1" for set.
Zop_platform::TFontStyles StylesValue(std::string_view value) {
  Zop_platform::TFontStyles styles;
  for (size_t i = 0; i < 4 && i < value.size(); ++i)
    if (value[i] == '1') styles.Include(static_cast<Zop_platform::TFontStyle>(i));
  return styles;
}

std::string StylesText(Zop_platform::TFontStyles styles) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += styles.Contains(static_cast<Zop_platform::TFontStyle>(i)) ? '1' : '0';
  return s;
}

// 17 significant digits with a full stop, whatever the locale: every
// double reads back as itself.
std::string RealText(double v) {
  char buf[64];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
  return std::string(buf, r.ptr);
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The code point of a numeric reference body ("#223", "#xDF"); 0 when it
// is none (or names no character).
uint32_t NumericReference(std::string_view body) {
  if (body.size() < 2 || body[0] != '#') return 0;
  const bool hex = body[1] == 'x' || body[1] == 'X';
  const std::string_view digits = body.substr(hex ? 2 : 1);
  if (digits.empty() || digits.size() > 7) return 0;
  uint32_t cp = 0;
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
  if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return 0;
  const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
  return cp == 0 || cp > 0x10FFFF || surrogate ? 0 : cp;
}

// Appends one landmark without asking OnAction; the storage grows in steps
// of 1000 before the count does, so the list stays consistent on failure.
void AppendRead(TLandMarkList& list, TLandMark&& LandMark) {
  const int32_t n = list.FNumLandMarks + 1;
  if (n > list.Capacity()) list.ResizeStorage(n);
  list.FLandMarks[static_cast<size_t>(n - 1)] = std::move(LandMark);
  list.FNumLandMarks = n;
}

// Reads lines up to the section header of identifier `dataID` (empty: the
// first). False when the file ends without one.
bool FindSection(Zop_platform::TTextFile& file, const std::string& dataID) {
  const std::string wanted = LowerCaseAscii(TrimBlanks(dataID));
  while (!file.Eof()) {
    const std::string line = file.ReadLn();
    const std::string lower = LowerCaseAscii(line);
    if (lower.find("<gmlandmarks") == std::string::npos || lower.find("zuridudid") == std::string::npos) continue;
    if (wanted.empty()) return true;
    const std::string id = UnescapeAttributeText(HeaderLineAttribute(line, "id").value_or(""));
    if (LowerCaseAscii(TrimBlanks(id)) == wanted) return true;
  }
  return false;
}

}  // namespace

int64_t ScanInteger64(std::string_view s, int32_t& pos) {
  size_t i = static_cast<size_t>(std::max(pos, 1) - 1);
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  size_t afterSign = i;
  if (afterSign < s.size() && (s[afterSign] == '+' || s[afterSign] == '-')) negative = s[afterSign++] == '-';
  // Accumulated as a negative number, whose range holds the int64 minimum.
  int64_t v = 0;
  bool saturated = false;
  size_t j = afterSign;
  for (; j < s.size() && s[j] >= '0' && s[j] <= '9'; ++j) {
    const int digit = s[j] - '0';
    if (v < (std::numeric_limits<int64_t>::min() + digit) / 10) saturated = true;
    if (!saturated) v = v * 10 - digit;
  }
  if (j == afterSign) {
    pos = static_cast<int32_t>(i + 1);
    return 0;
  }
  pos = static_cast<int32_t>(j + 1);
  if (saturated) return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  if (negative) return v;
  return v == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -v;
}

int32_t ScanInt32Value(std::string_view value) {
  int32_t pos = 1;
  return SaturateToInt32(ScanInteger64(value, pos));
}

std::string EscapeAttributeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\r': out += "&#13;"; break;
      case '\n': out += "&#10;"; break;
      case '\t': out += "&#9;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string UnescapeAttributeText(std::string_view text) {
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"amp", '&'}, {"quot", '"'}, {"lt", '<'}, {"gt", '>'}, {"apos", '\''}};
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t semicolon = text[i] == '&' ? text.find(';', i + 1) : std::string_view::npos;
    if (semicolon != std::string_view::npos && semicolon - i <= 10) {
      const std::string_view body = text.substr(i + 1, semicolon - i - 1);
      const auto named = std::find_if(std::begin(kNamed), std::end(kNamed), [&](const auto& e) { return e.first == body; });
      if (named != std::end(kNamed)) {
        out += named->second;
        i = semicolon + 1;
        continue;
      }
      if (const uint32_t cp = NumericReference(body)) {
        AppendUtf8(out, cp);
        i = semicolon + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

TLandMark LandMarkFromAttributes(std::string_view attributes) {
  const auto value = [&](std::string_view name) { return AttributeValue(attributes, name); };
  const auto integer = [&](std::string_view name) { return ScanInt32Value(value(name)); };
  TLandMark lm;
  lm.Latitude = RealValue(value("lat"));
  lm.Longitude = RealValue(value("long"));
  lm.Altitude = RealValue(value("alti"));
  {
    int32_t pos = 1;
    lm.ClassFlag = static_cast<uint8_t>(ScanInteger64(value("class"), pos) & 0xFF);
  }
  lm.Tag = integer("usertag");

  TSymbolProperties& s = lm.SymbolProps;
  s.Kind = ElementValue(value("element"));
  s.FGColor = HexValue(value("colorfg"));
  s.BGColor = HexValue(value("colorbg"));
  s.Size = integer("size");
  s.Transparent = TrueValue(value("transp"));
  s.Direction = integer("dir");
  s.Length = integer("leng");

  lm.Identifier = UnescapeAttributeText(value("id"));
  {
    int32_t pos = 1;
    lm.Time = Zop_math1::ScanDateTime(value("date"), kDateFormat, static_cast<Zop_zopbase::TLanguage>(0), pos);
  }

  TLMTextProperties& c = lm.Caption;
  c.Text = UnescapeAttributeText(value("captext"));
  c.Size = integer("capsize");
  c.FontName = UnescapeAttributeText(value("capfnm"));
  c.FGColor = HexValue(value("capfgcol"));
  c.BGColor = HexValue(value("capbgcol"));
  c.Transparent = TrueValue(value("captransp"));
  c.Direction = integer("capdir");
  c.dx = integer("capdx");
  c.dy = integer("capdy");
  c.HAlignment = static_cast<Zop_platform::TAlignment>(OrdinalValue(value("caphal")));
  c.VAlignment = static_cast<Zop_zopbase::TVerticalAlignment>(OrdinalValue(value("capval")));
  c.FontStyles = StylesValue(value("capfst"));
  return lm;
}

std::string LandMarkLine(const TLandMark& lm) {
  using Zop_math1::Hex;
  const TSymbolProperties& s = lm.SymbolProps;
  const TLMTextProperties& c = lm.Caption;
  const size_t kind = s.Kind < LMTypeNames.size() ? static_cast<size_t>(s.Kind) : static_cast<size_t>(lmCross);
  std::string out = "<landmark";
  const auto attr = [&](std::string_view name, const std::string& text) {
    out += ' ';
    out += name;
    out += "=\"";
    out += text;
    out += '"';
  };
  const auto integer = [&](std::string_view name, int64_t v) { attr(name, std::to_string(v)); };
  const auto boolean = [&](std::string_view name, bool b) { attr(name, BoolToKeyword(b, 0)); };
  attr("lat", RealText(lm.Latitude));
  attr("long", RealText(lm.Longitude));
  attr("alti", RealText(lm.Altitude));
  integer("class", lm.ClassFlag);
  integer("usertag", lm.Tag);
  attr("element", std::string(LMTypeNames[kind]));
  attr("colorfg", Hex(s.FGColor, 8));
  attr("colorbg", Hex(s.BGColor, 8));
  integer("size", s.Size);
  boolean("transp", s.Transparent);
  integer("dir", s.Direction);
  integer("leng", s.Length);
  attr("id", EscapeAttributeText(lm.Identifier.Str()));
  attr("date", Zop_math1::FormatDateTime(kDateFormat, lm.Time));
  attr("captext", EscapeAttributeText(c.Text.Str()));
  integer("capsize", c.Size);
  attr("capfnm", EscapeAttributeText(c.FontName));
  attr("capfgcol", Hex(c.FGColor, 8));
  attr("capbgcol", Hex(c.BGColor, 8));
  boolean("captransp", c.Transparent);
  integer("capdir", c.Direction);
  integer("capdx", c.dx);
  integer("capdy", c.dy);
  integer("caphal", c.HAlignment);
  integer("capval", c.VAlignment);
  attr("capfst", StylesText(c.FontStyles));
  out += "/>";
  return out;
}

bool ReadLandMarksFromOpenXMLFile(Zop_platform::TTextFile& file, const std::string& dataID, TLandMarkList& list) {
  if (!FindSection(file, dataID)) return false;
  list.FNumLandMarks = 0;
  list.FHighLM = 0;  // a new list: the old index would name an unrelated landmark
  list.ResizeStorage(0);
  std::string attributes, content;
  for (;;) {
    const int32_t tag = Zop_streams::ReadNextTagInTextFile(file, CalFileTags.data(), CalTagHighIx, attributes, content);
    // A file may hold further landmark sections: this one ends at its own closing tag.
    if (tag == kTagEndLandmarks || tag == kTagEndGeomap || tag == CalTagHighIx) break;
    if (tag == kTagLandmark) AppendRead(list, LandMarkFromAttributes(attributes));
  }
  return true;
}

bool LoadLandMarksFromFile(const std::string& fileName, const std::string& dataID, TLandMarkList& list) {
  Zop_platform::TTextFile file;
  if (!OpenXMLFileForReading(file, fileName)) return false;
  const bool found = ReadLandMarksFromOpenXMLFile(file, dataID, list);
  file.Close();
  return found;
}

void WriteLandMarksToOpenXMLFile(Zop_platform::TTextFile& file, bool header, const std::string& dataID,
                                 const TLandMarkList& list) {
  if (header) file.WriteLn("<?xml version=\"1.0\"?>");
  file.WriteLn("");
  file.WriteLn("<!-- DEreVuv Landmarks / Zop Component Suite -->");
  file.WriteLn("<gmlandmarks sig=\"ZURIDudid\" vers=\"1.0\" id=\"" + EscapeAttributeText(dataID) + "\">");
  for (int32_t i = 0; i < list.FNumLandMarks; ++i) file.WriteLn(LandMarkLine(list.FLandMarks[static_cast<size_t>(i)]));
  file.WriteLn("</gmlandmarks>");
}

void SaveLandMarksToFile(const std::string& fileName, const std::string& dataID, const TLandMarkList& list) {
  Zop_platform::ReplaceFileAtomically(fileName, [&](const std::string& tempName) {
    Zop_platform::TTextFile file;
    file.Rewrite(tempName);
    WriteLandMarksToOpenXMLFile(file, true, dataID, list);
    file.Close();
  });
}

}  // namespace Zop_geomap
