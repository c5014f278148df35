// Values of the landmark and symbol files: section headers, checked
// numbers, symbol kinds and encoded texts.
#include "geomap/landmarks/attrscan.h"

#include <algorithm>
#include <limits>

#include "geomap/calibration/tagscan.h"
#include "platform/io/textfile.h"
#include "support/math1.h"
#include "support/stringl.h"

namespace Zop_geomap {

using Zop_stringl::LowerCaseAscii;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Appends the code point `cp` (0..0x10FFFF, no surrogate) as UTF-8.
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

// The character of the numeric reference body `ref` ("#10", "#x0A");
// -1 when it names none.
int64_t NumericReference(std::string_view ref) {
  if (ref.size() < 2 || ref[0] != '#') return -1;
  const bool hex = ref[1] == 'x' || ref[1] == 'X';
  const std::string_view digits = ref.substr(hex ? 2 : 1);
  if (digits.empty() || digits.size() > 8) return -1;
  int64_t cp = 0;
  for (const char c : digits) {
    int d;
    if (IsDigit(c))
      d = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return -1;
    cp = cp * (hex ? 16 : 10) + d;
  }
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  return cp;
}

// The value of attribute `name` in a header line: the text between the
// double quote after `name=` and the next one. The name must start the
// line or follow a blank or tab, so that "id" is not found inside another
// attribute's name. False when absent or without its closing quote.
bool HeaderAttribute(std::string_view line, std::string_view lowerLine, std::string_view name, std::string& value) {
  const std::string key = std::string(name) + "=\"";
  for (size_t at = lowerLine.find(key); at != std::string_view::npos; at = lowerLine.find(key, at + 1)) {
    if (at > 0 && lowerLine[at - 1] != ' ' && lowerLine[at - 1] != '\t') continue;
    const size_t first = at + key.size();
    const size_t close = line.find('"', first);
    if (close == std::string_view::npos) return false;
    value = std::string(line.substr(first, close - first));
    return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Section headers

bool SectionHeaderIdentifier(std::string_view line, std::string_view tag, std::string& identifier) {
  const std::string lower = LowerCaseAscii(line);
  std::string opening(1, '<');
  opening += LowerCaseAscii(tag);
  if (lower.find(opening) == std::string::npos || lower.find("zuridudid") == std::string::npos)
    return false;
  std::string raw;
  identifier = HeaderAttribute(line, lower, "id", raw) ? TrimBlanks(DecodeAttributeText(raw)) : std::string();
  return true;
}

bool FindSectionHeader(Zop_platform::TTextFile& file, std::string_view tag, const std::string& dataID) {
  // The requested identifier is trimmed like the file's, so that " Palette "
  // finds the section the writer wrote for it.
  const std::string wanted = LowerCaseAscii(TrimBlanks(dataID));
  std::string identifier;
  while (!file.Eof()) {
    const std::string line = file.ReadLn();
    if (!SectionHeaderIdentifier(line, tag, identifier)) continue;
    if (wanted.empty() || LowerCaseAscii(identifier) == wanted) return true;
  }
  return false;
}

std::string SectionHeaderLine(std::string_view tag, std::string_view dataID) {
  std::string line(1, '<');
  line += tag;
  line += " sig=\"ZURIDudid\" vers=\"1.0\" id=\"";
  line += EncodeAttributeText(dataID);
  line += "\">";
  return line;
}

// ---------------------------------------------------------------------------
// Attribute texts

std::string EncodeAttributeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default:
        // Control characters as references: the tag reader turns tabs and
        // line ends inside a tag into blanks, and a file line holds no others.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
          out += "&#" + std::to_string(static_cast<int>(c)) + ";";
        else
          out += c;
    }
  }
  return out;
}

std::string DecodeAttributeText(std::string_view text) {
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"amp", '&'}, {"quot", '"'}, {"lt", '<'}, {"gt", '>'}, {"apos", '\''}};
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t semi = text[i] == '&' ? text.find(';', i + 1) : std::string_view::npos;
    // References are short; a far ";" belongs to other text.
    if (semi != std::string_view::npos && semi - i <= 11) {
      const std::string_view ref = text.substr(i + 1, semi - i - 1);
      const auto named = std::find_if(std::begin(kNamed), std::end(kNamed), [&](const auto& e) { return e.first == ref; });
      if (named != std::end(kNamed)) {
        out += named->second;
        i = semi + 1;
        continue;
      }
      if (const int64_t cp = NumericReference(ref); cp >= 0) {
        AppendUtf8(out, static_cast<uint32_t>(cp));
        i = semi + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

// ---------------------------------------------------------------------------
// Checked values

int64_t ScanInteger64(std::string_view s, int32_t& pos) {
  size_t i = pos < 1 ? 0 : static_cast<size_t>(pos) - 1;
  if (s.empty() || i >= s.size()) return 0;
  while (s[i] == ' ' && i + 1 < s.size()) ++i;
  bool negative = false;
  if (s[i] == '-' || s[i] == '+') negative = s[i++] == '-';
  // Accumulated as a negative number, whose range holds the magnitude of
  // the most negative value too; saturates instead of wrapping.
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  int64_t value = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i) {
    const int digit = s[i] - '0';
    value = value < (kMin + digit) / 10 ? kMin : value * 10 - digit;
  }
  pos = static_cast<int32_t>(std::min<size_t>(i + 1, static_cast<size_t>(std::numeric_limits<int32_t>::max())));
  if (negative) return value;
  return value == kMin ? std::numeric_limits<int64_t>::max() : -value;
}

int32_t ClampedIntAttribute(std::string_view attributes, std::string_view name, int32_t lo, int32_t hi) {
  int32_t pos = 1;
  const int64_t v = ScanInteger64(AttributeValue(attributes, name), pos);
  return static_cast<int32_t>(std::clamp<int64_t>(v, lo, hi));
}

int32_t IntAttribute(std::string_view attributes, std::string_view name) {
  return ClampedIntAttribute(attributes, name, std::numeric_limits<int32_t>::min(),
                             std::numeric_limits<int32_t>::max());
}

int32_t OrdinalAttribute(std::string_view attributes, std::string_view name, int32_t count) {
  int32_t pos = 1;
  const int64_t v = ScanInteger64(AttributeValue(attributes, name), pos);
  return v >= 0 && v < count ? static_cast<int32_t>(v) : 0;
}

TColor HexAttribute(std::string_view attributes, std::string_view name) {
  int32_t pos = 1;
  return Zop_math1::ScanHex(AttributeValue(attributes, name), pos);
}

bool TrueAttribute(std::string_view attributes, std::string_view name) {
  return LowerCaseAscii(AttributeValue(attributes, name)).find("true") != std::string::npos;
}

std::string TextAttribute(std::string_view attributes, std::string_view name) {
  return DecodeAttributeText(AttributeValue(attributes, name));
}

TLandMarkElement ElementAttribute(std::string_view attributes) {
  const std::string value = AttributeValue(attributes, "element");
  for (int k = 0; k < LandMarkElementCount; ++k)
    if (Zop_stringl::SameTextAscii(value, LMTypeNames[static_cast<size_t>(k)]))
      return static_cast<TLandMarkElement>(k);
  return lmCross;
}

}  // namespace Zop_geomap
