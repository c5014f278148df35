// Values of the landmark and symbol files: section headers, checked
// numbers, symbol kinds and encoded texts.
#include "geomap/landmarks/attrscan.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "geomap/calibration/tagscan.h"
#include "platform/io/textfile.h"
#include "support/math1.h"
#include "support/stringl.h"

namespace Zop_geomap {

using Zop_stringl::LowerCaseAscii;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// ---------------------------------------------------------------------------
// Section headers

bool SectionHeaderIdentifier(std::string_view line, std::string_view tag, std::string& identifier) {
  // The line and the tag are lowered so the search ignores case; "<tag" and the signature may
  // stand anywhere in the line, in either order.
  const std::string lower = LowerCaseAscii(line);
  std::string opening(1, '<');
  opening += LowerCaseAscii(tag);
  if (lower.find(opening) == std::string::npos || lower.find("zuridudid") == std::string::npos)
    return false;
  // The id is read from the original line, not the lowered copy, so the identifier keeps its case;
  // it is overwritten on each header line, empty when there is no id.
  const std::optional<std::string> raw = HeaderLineAttribute(line, "id");
  identifier = raw ? TrimBlanks(DecodeAttributeText(*raw)) : std::string();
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
    // The identifier keeps its case, so it is lowered here to compare with `wanted`.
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
// Checked values

int64_t ScanInteger64(std::string_view s, int32_t& pos) {
  // `pos` is 1-based and a value below 1 starts at the first character; an empty text or a start
  // past its end gives 0 and leaves `pos` unchanged.
  size_t i = pos < 1 ? 0 : static_cast<size_t>(pos) - 1;
  if (s.empty() || i >= s.size()) return 0;
  while (s[i] == ' ' && i + 1 < s.size()) ++i;
  bool negative = false;
  // At most one sign; if the text ends right after it, no digit follows and the result is 0.
  if (s[i] == '-' || s[i] == '+') negative = s[i++] == '-';
  // Accumulated as a negative number, whose range holds the magnitude of
  // the most negative value too; saturates instead of wrapping.
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  int64_t value = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i) {
    const int digit = s[i] - '0';
    // The next step would fall below kMin exactly when value is under (kMin + digit) / 10; with
    // digit 8 that bound is -922337203685477580, which still reaches kMin exactly.
    value = value < (kMin + digit) / 10 ? kMin : value * 10 - digit;
  }
  // `pos` is left on the character after the last digit, 1-based, capped at the int32_t maximum.
  pos = static_cast<int32_t>(std::min<size_t>(i + 1, static_cast<size_t>(std::numeric_limits<int32_t>::max())));
  if (negative) return value;
  // A positive kMin means 2^63 or more, which int64_t cannot negate, so "9223372036854775808"
  // reads as the int64_t maximum.
  return value == kMin ? std::numeric_limits<int64_t>::max() : -value;
}

int32_t ClampedIntAttribute(std::string_view attributes, std::string_view name, int32_t lo, int32_t hi) {
  int32_t pos = 1;
  // A missing or non-numeric value scans as 0, which the clamp turns into lo when lo is above 0;
  // std::clamp needs lo <= hi.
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
  // Negative, too large, missing and non-numeric values all read as 0.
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
  // The position in LMTypeNames is cast to the enumeration, so the table must follow the
  // enumeration's order; the first match wins.
  for (int k = 0; k < LandMarkElementCount; ++k)
    if (Zop_stringl::SameTextAscii(value, LMTypeNames[static_cast<size_t>(k)]))
      return static_cast<TLandMarkElement>(k);
  return lmCross;
}

}  // namespace Zop_geomap
