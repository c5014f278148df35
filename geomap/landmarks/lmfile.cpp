// Reading and writing landmark files: the attributes of one landmark, the
// section search, and the section writer.
#include "geomap/calibration/pixelround.h"
#include "geomap/landmarks/lmfile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

#include "geomap/calibration/calfile.h"
#include "geomap/calibration/tagscan.h"
#include "platform/io/atomicfile.h"
#include "platform/io/textfile.h"
#include "support/math1.h"
#include "support/stringl.h"
#include "support/streams.h"
#include "support/univconst.h"

namespace Zop_geomap {

namespace {

// Indices of the shared tag list that end a landmark section or hold a landmark.
constexpr int32_t kTagEndGeomap = 1;
constexpr int32_t kTagEndLandmarks = 6;
constexpr int32_t kTagLandmark = 7;

const std::string& DateFormat() {
  static const std::string format = "yyyymmddHHMMSS";
  return format;
}

// The attributes of a landmark tag, in the order the writer writes them.
enum TAttribute : uint8_t {
  aLat, aLong, aAlti, aClass, aUserTag, aElement, aColorFG, aColorBG, aSize, aTransp, aDir, aLeng, aId, aDate,
  aCapText, aCapSize, aCapFnm, aCapFGCol, aCapBGCol, aCapTransp, aCapDir, aCapDx, aCapDy, aCapHAl, aCapVAl,
  aCapFst, kAttributeCount
};
constexpr std::array<std::string_view, kAttributeCount> kAttributeNames = {
    "lat",      "long",    "alti",     "class",    "usertag",   "element", "colorfg", "colorbg", "size",
    "transp",   "dir",     "leng",     "id",       "date",      "captext", "capsize", "capfnm",  "capfgcol",
    "capbgcol", "captransp", "capdir", "capdx",    "capdy",     "caphal",  "capval",  "capfst"};

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// Real numbers as the writer writes them ("-12.5", "1.0000000000000001e-05")
// convert at once; anything else goes through ScanReal's state machine,
// which gives these the same value.
double RealValue(std::string_view value) {
  size_t i = value.size() > 0 && value[0] == '-' ? 1 : 0;
  const auto digits = [&] {
    const size_t from = i;
    while (i < value.size() && IsDigitChar(value[i])) ++i;
    return i > from;
  };
  bool plain = digits();
  if (plain && i < value.size() && value[i] == '.') ++i, plain = digits();
  if (plain && i < value.size() && value[i] == 'e') {
    ++i;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) ++i;
    const size_t from = i;
    plain = digits() && i - from <= 3;  // far below the exponent digits ScanReal drops
  }
  if (plain && i == value.size()) {
    double v = 0.0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), v);
    if (error == std::errc() && end == value.data() + value.size())
      return std::clamp(v, -Zop_univconst::uc_MaxDouble, Zop_univconst::uc_MaxDouble);
  }
  int32_t pos = 1;
  return ScanReal(value, true, 3, pos);
}

// Eight hexadecimal digits, as the writer writes colours, convert at once;
// anything else goes through ScanHex.
TColor HexValue(std::string_view value) {
  if (value.size() == 8) {
    uint32_t v = 0;
    size_t i = 0;
    for (; i < 8; ++i) {
      const char c = value[i];
      const uint32_t digit = IsDigitChar(c) ? static_cast<uint32_t>(c - '0')
                             : c >= 'A' && c <= 'F' ? static_cast<uint32_t>(c - 'A' + 10)
                             : c >= 'a' && c <= 'f' ? static_cast<uint32_t>(c - 'a' + 10)
                                                    : 16u;
      if (digit > 15) break;
      v = v << 4 | digit;
    }
    if (i == 8) return v;
  }
  int32_t pos = 1;
  return Zop_math1::ScanHex(std::string(value), pos);
}

// The time as yyyymmddHHMMSS; a value that does not start with 14 digits
// goes through ScanDateTime, which fails on it as on any other.
double DateValue(std::string_view value) {
  if (value.size() >= 14 && std::all_of(value.begin(), value.begin() + 14, IsDigitChar)) {
    const auto number = [&](size_t at, size_t n) {
      int v = 0;
      for (size_t k = at; k < at + n; ++k) v = v * 10 + (value[k] - '0');
      return v;
    };
    double dateTime = 0.0;
    if (!Zop_math1::TryEncodeDateTime(number(0, 4), number(4, 2), number(6, 2), number(8, 2), number(10, 2),
                                      number(12, 2), dateTime))
      return 0.0;
    return dateTime;
  }
  int32_t pos = 1;
  return Zop_math1::ScanDateTime(std::string(value), DateFormat(), static_cast<Zop_zopbase::TLanguage>(0), pos);
}

// A text without references is taken as it is.
std::string TextValue(std::string_view value) {
  if (value.find('&') == std::string_view::npos) return std::string(value);
  return DecodeAttributeText(value);
}

// Whether the value holds "true" in any letter case.
bool TrueValue(std::string_view value) {
  constexpr std::string_view kTrue = "true";
  for (size_t i = 0; i + kTrue.size() <= value.size(); ++i)
    if (Zop_stringl::SameTextAscii(value.substr(i, kTrue.size()), kTrue)) return true;
  return false;
}

TLandMarkElement ElementValue(std::string_view value) {
  for (size_t i = 0; i < LMTypeNames.size(); ++i)
    if (Zop_stringl::SameTextAscii(value, LMTypeNames[i])) return static_cast<TLandMarkElement>(i);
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

}  // namespace

int32_t ScanInt32Value(std::string_view value) {
  // Up to nine digits, as the writer writes most numbers, at once.
  const size_t sign = !value.empty() && value[0] == '-' ? 1 : 0;
  if (value.size() > sign && value.size() - sign <= 9) {
    int32_t v = 0;
    size_t i = sign;
    while (i < value.size() && IsDigitChar(value[i])) v = v * 10 + (value[i++] - '0');
    if (i == value.size()) return sign ? -v : v;
  }
  int32_t pos = 1;
  return SaturateToInt32(ScanInteger64(value, pos));
}

namespace {

using TAttributeValues = std::array<std::string_view, kAttributeCount>;

// The values of a landmark tag as the writer writes it: every attribute
// once, in the order of the table, `name="value"` apart by single blanks,
// nothing else. False on anything else (the values are then of no use):
// the general scan then takes the text apart, and on the texts this
// accepts it finds the same values.
bool WriterOrderValues(std::string_view text, TAttributeValues& values) {
  size_t i = 0;
  for (size_t a = 0; a < kAttributeCount; ++a) {
    if (a > 0) {
      if (i >= text.size() || text[i] != ' ') return false;
      ++i;
    }
    const std::string_view name = kAttributeNames[a];
    if (text.size() - i < name.size() + 2) return false;
    for (const char c : name)  // names are short: no call to memcmp
      if (text[i++] != c) return false;
    if (text[i] != '=' || text[i + 1] != '"') return false;
    i += 2;
    size_t close = i;  // values are short: no call to memchr
    while (close < text.size() && text[close] != '"') ++close;
    if (close == text.size()) return false;
    values[a] = text.substr(i, close - i);
    i = close + 1;
  }
  return i == text.size();
}

// The values by the general scan: names in any case and order, the first
// of equal names counting (as with AttributeValue), a missing one empty.
void ScannedValues(std::string_view attributes, TAttributeValues& values) {
  values = {};
  std::array<bool, kAttributeCount> seen{};
  std::string_view name, value;
  int32_t pos = 1;
  size_t next = 0;  // the writer's order: the name after the last one is the likely one
  while (NextAttribute(attributes, pos, name, value) == 0) {
    constexpr size_t kNone = kAttributeCount;
    size_t i = next < kNone && Zop_stringl::SameTextAscii(name, kAttributeNames[next]) ? next : kNone;
    for (size_t k = 0; k < kNone && i == kNone; ++k)
      if (Zop_stringl::SameTextAscii(name, kAttributeNames[k])) i = k;
    if (i == kNone) continue;
    next = i + 1;
    if (!seen[i]) values[i] = value;
    seen[i] = true;
  }
}

TLandMark LandMarkFromValues(const TAttributeValues& values) {
  const auto text = [&](TAttribute a) { return values[a]; };
  const auto integer = [&](TAttribute a) { return ScanInt32Value(values[a]); };
  TLandMark lm;
  lm.Latitude = RealValue(text(aLat));
  lm.Longitude = RealValue(text(aLong));
  lm.Altitude = RealValue(text(aAlti));
  {
    int32_t p = 1;
    lm.ClassFlag = static_cast<uint8_t>(ScanInteger64(text(aClass), p) & 0xFF);
  }
  lm.Tag = integer(aUserTag);

  TSymbolProperties& s = lm.SymbolProps;
  s.Kind = ElementValue(text(aElement));
  s.FGColor = HexValue(text(aColorFG));
  s.BGColor = HexValue(text(aColorBG));
  s.Size = integer(aSize);
  s.Transparent = TrueValue(text(aTransp));
  s.Direction = integer(aDir);
  s.Length = integer(aLeng);

  lm.Identifier = TextValue(text(aId));
  lm.Time = DateValue(text(aDate));

  TLMTextProperties& c = lm.Caption;
  c.Text = TextValue(text(aCapText));
  c.Size = integer(aCapSize);
  c.FontName = TextValue(text(aCapFnm));
  c.FGColor = HexValue(text(aCapFGCol));
  c.BGColor = HexValue(text(aCapBGCol));
  c.Transparent = TrueValue(text(aCapTransp));
  c.Direction = integer(aCapDir);
  c.dx = integer(aCapDx);
  c.dy = integer(aCapDy);
  c.HAlignment = static_cast<Zop_platform::TAlignment>(OrdinalValue(text(aCapHAl)));
  c.VAlignment = static_cast<Zop_zopbase::TVerticalAlignment>(OrdinalValue(text(aCapVAl)));
  c.FontStyles = StylesValue(text(aCapFst));
  return lm;
}

}  // namespace

TLandMark LandMarkFromAttributes(std::string_view attributes) {
  TAttributeValues values;
  if (!WriterOrderValues(attributes, values)) ScannedValues(attributes, values);
  return LandMarkFromValues(values);
}

TLandMark LandMarkFromScannedAttributes(std::string_view attributes) {
  TAttributeValues values;
  ScannedValues(attributes, values);
  return LandMarkFromValues(values);
}

namespace {

// The text before each value: the closing quote of the value before, the
// blank, the name and `="`.
const std::array<std::string, kAttributeCount>& AttributePrefixes() {
  static const std::array<std::string, kAttributeCount> prefixes = [] {
    std::array<std::string, kAttributeCount> p;
    for (size_t a = 0; a < kAttributeCount; ++a)
      p[a] = std::string(a == 0 ? " " : "\" ").append(kAttributeNames[a]).append("=\"");
    return p;
  }();
  return prefixes;
}

// Room for the line of `lm` besides its texts: the names, 3 reals of at
// most 24 characters, integers of at most 11, and the short values.
constexpr size_t kLineFrame = 1024;

// Writes the line of `lm`, with its identifier and caption as UTF-8, to
// `out`, which has room for kLineFrame bytes and the texts at their longest
// encoding; the end of what was written. Reals with 17 significant digits
// and a full stop, whatever the locale, so that every double reads back as
// itself; the other numbers as std::to_string, Zop_math1::Hex(v, 8) and
// FormatDateTime("yyyymmddHHMMSS") write them.
char* WriteLandMarkLine(const TLandMark& lm, const std::string& id, const std::string& caption, char* out) {
  const TSymbolProperties& s = lm.SymbolProps;
  const TLMTextProperties& c = lm.Caption;
  const auto& prefixes = AttributePrefixes();
  const auto put = [&out](std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    out += text.size();
  };
  const auto attr = [&](TAttribute a) { put(prefixes[a]); };
  const auto real = [&](TAttribute a, double v) {
    attr(a);
    out = std::to_chars(out, out + 32, v, std::chars_format::general, 17).ptr;
  };
  const auto integer = [&](TAttribute a, int64_t v) {
    attr(a);
    out = std::to_chars(out, out + 24, v).ptr;
  };
  const auto hex8 = [&](TAttribute a, uint32_t v) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    attr(a);
    for (int i = 7; i >= 0; --i, v >>= 4) out[i] = kDigits[v & 0xF];
    out += 8;
  };
  static const std::string kFalse = BoolToKeyword(false, 0), kTrue = BoolToKeyword(true, 0);
  const auto boolean = [&](TAttribute a, bool b) {
    attr(a);
    put(b ? kTrue : kFalse);
  };
  const auto text = [&](TAttribute a, std::string_view t) {
    attr(a);
    out = EncodeAttributeTextTo(t, out);
  };
  const auto digits = [&](int32_t v, int n) {  // v in 0 .. 10^n - 1
    for (int i = n - 1; i >= 0; --i, v /= 10) out[i] = static_cast<char>('0' + v % 10);
    out += n;
  };
  const size_t kind = s.Kind < LMTypeNames.size() ? static_cast<size_t>(s.Kind) : static_cast<size_t>(lmCross);
  put("<landmark");
  real(aLat, lm.Latitude);
  real(aLong, lm.Longitude);
  real(aAlti, lm.Altitude);
  integer(aClass, lm.ClassFlag);
  integer(aUserTag, lm.Tag);
  attr(aElement);
  put(LMTypeNames[kind]);
  hex8(aColorFG, s.FGColor);
  hex8(aColorBG, s.BGColor);
  integer(aSize, s.Size);
  boolean(aTransp, s.Transparent);
  integer(aDir, s.Direction);
  integer(aLeng, s.Length);
  text(aId, id);
  {
    // Years 1 to 9999: DecodeDateTime takes any other time as 0.
    int32_t year, month, day, hour, minute, second;
    Zop_math1::DecodeDateTime(lm.Time, year, month, day, hour, minute, second);
    attr(aDate);
    digits(year, 4);
    for (const int32_t v : {month, day, hour, minute, second}) digits(v, 2);
  }
  text(aCapText, caption);
  integer(aCapSize, c.Size);
  text(aCapFnm, c.FontName);
  hex8(aCapFGCol, c.FGColor);
  hex8(aCapBGCol, c.BGColor);
  boolean(aCapTransp, c.Transparent);
  integer(aCapDir, c.Direction);
  integer(aCapDx, c.dx);
  integer(aCapDy, c.dy);
  integer(aCapHAl, c.HAlignment);
  integer(aCapVAl, c.VAlignment);
  attr(aCapFst);
  for (int i = 0; i < 4; ++i) *out++ = c.FontStyles.Contains(static_cast<Zop_platform::TFontStyle>(i)) ? '1' : '0';
  put("\"/>");
  return out;
}

// The line of `lm` in `line`, whose storage is kept from one line to the next.
std::string_view BuildLandMarkLine(const TLandMark& lm, std::string& line) {
  const std::string id = lm.Identifier.Str();
  const std::string caption = lm.Caption.Text.Str();
  const size_t room = kLineFrame + kMaxEncodedCharSize * (id.size() + caption.size() + lm.Caption.FontName.size());
  if (line.size() < room) line.resize(room);
  return std::string_view(line.data(), static_cast<size_t>(WriteLandMarkLine(lm, id, caption, line.data()) - line.data()));
}

}  // namespace

std::string LandMarkLine(const TLandMark& lm) {
  std::string line;
  return std::string(BuildLandMarkLine(lm, line));
}

bool ReadLandMarksFromOpenXMLFile(Zop_platform::TTextFile& file, const std::string& dataID, TLandMarkList& list) {
  if (!FindSectionHeader(file, "gmlandmarks", dataID)) return false;
  list.RemoveAllLandMarks();  // also the highlight: the old index would name an unrelated landmark
  std::string attributes, content;
  // Appended a batch at a time, each batch with one growth of the storage.
  std::vector<TLandMark> batch;
  batch.reserve(static_cast<size_t>(LandMarkCapacityStep));
  for (;;) {
    const int32_t tag = Zop_streams::ReadNextTagInTextFile(file, CalFileTags.data(), CalTagHighIx, attributes, content);
    // A file may hold further landmark sections: this one ends at its own closing tag.
    if (tag == kTagEndLandmarks || tag == kTagEndGeomap || tag == CalTagHighIx) break;
    if (tag != kTagLandmark) continue;
    batch.push_back(LandMarkFromAttributes(attributes));
    if (batch.size() == batch.capacity()) {
      list.AppendLandMarks(batch);
      batch.clear();
    }
  }
  list.AppendLandMarks(batch);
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
  if (header) file.WriteLn(Zop_platform::XmlDeclaration(file.CodePage()));
  file.WriteLn("");
  file.WriteLn("<!-- DEreVuv Landmarks / Zop Component Suite -->");
  file.WriteLn(SectionHeaderLine("gmlandmarks", dataID));
  std::string line;
  for (const TLandMark& lm : list.Entries()) file.WriteLn(BuildLandMarkLine(lm, line));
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
