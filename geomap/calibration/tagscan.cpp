/*
 * Text helpers for the calibration files: fixed and scientific number formatting, boolean
 * keywords, substring and attribute searches, reading lines from a stream, scanning integers and
 * reals, and escaping attribute text. Positions given and returned are 1-based, converted by
 * Index. NextAttribute and the scanners advance the caller's position, so repeated calls walk
 * through one text. AttributeValue drives NextAttribute until a name matches. DecodeAttributeText
 * undoes EncodeAttributeText, and also accepts &apos; and decimal or hexadecimal numeric
 * references.
 */
#include "geomap/calibration/tagscan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "platform/io/codepage.h"
#include "platform/io/streams.h"
#include "support/stringl.h"
#include "support/univconst.h"

namespace Zop_geomap {

namespace {

// Only a–z change, so the result does not depend on the process locale.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c; }

// 0-based index of a 1-based position, positions below 1 counting as 1.
size_t Index(int32_t pos) { return pos < 1 ? 0 : static_cast<size_t>(pos) - 1; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Blank fill to the left up to `width` characters; with zeroFill the blanks
// become "0" and a minus sign right after them moves to the front.
std::string Align(std::string text, size_t width, bool zeroFill) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  if (zeroFill) {
    const size_t blanks = text.find_first_not_of(' ');
    if (blanks != std::string::npos && blanks > 0) {
      std::fill_n(text.begin(), blanks, '0');
      // Example: "-12" at width 6 with zeroFill becomes "   -12", then "000-12", and the swap
      // gives "-00012".
      if (text[blanks] == '-') std::swap(text[0], text[blanks]);
    }
  }
  return text;
}

// More decimals than this are not written (the field is still filled).
constexpr int64_t kMaxDecimals = 60;

std::string Scientific(double x, int64_t width) {
  // The text is sign or blank, digit, point, the decimals and four exponent characters, so width −
  // 5 decimals give width + 2 characters. Width 12 gives 7 decimals and, for 1234.5, "
  // 1.2345000E+03" (14 characters).
  const int decimals = static_cast<int>(std::clamp<int64_t>(width - 5, 1, kMaxDecimals));
  char buf[96];  // sign, digit, point, kMaxDecimals decimals, "e-308"
  std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, decimals);
  std::string text(buf, r.ptr);
  // Upper-case "E", a sign on the exponent, and a leading blank for
  // non-negative numbers; the exponent's width is then reduced to two
  // digits when it fits, otherwise the whole text becomes "*".
  const size_t e = text.find('e');
  std::string mantissa = text.substr(0, e);
  std::string exponent = text.substr(e + 1);  // "+05", "-123"
  const char sign = exponent[0];
  std::string digits = exponent.substr(1);
  std::string out = (x < 0 ? "" : " ") + mantissa + "E" + sign + digits;
  // A three-digit exponent, as for 1e-123, turns every character into '*' and keeps the length.
  if (digits.size() > 2) out.assign(out.size(), '*');
  return out;
}

// The character of the numeric reference body `ref` ("#10", "#x0A");
// -1 when it names none.
int64_t NumericReference(std::string_view ref) {
  if (ref.size() < 2 || ref[0] != '#') return -1;
  const bool hex = ref[1] == 'x' || ref[1] == 'X';
  const std::string_view digits = ref.substr(hex ? 2 : 1);
  // Eight digits at most keep cp well inside int64_t; "#x" with eight digits is also the longest
  // body DecodeAttributeText passes here.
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
  // The largest code point and the UTF-16 surrogate range are the limits; "#x41" gives 65.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  return cp;
}

}  // namespace

std::string RealToFixedStr(double x, int32_t w, int32_t d) {
  // Widening before std::abs keeps w = INT32_MIN from overflowing; the sign of w only selects zero
  // fill.
  const size_t width = static_cast<size_t>(std::abs(static_cast<int64_t>(w)));
  if (!std::isfinite(x)) return Align(std::isnan(x) ? "nan" : x > 0 ? "inf" : "-inf", width, false);
  std::string text;
  if (d >= 0) {
    // 400 bytes hold the largest double in fixed form (309 integer digits) with sign, point and
    // kMaxDecimals decimals.
    char buf[400];
    const std::to_chars_result r =
        std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, static_cast<int>(std::min<int64_t>(d, kMaxDecimals)));
    text.assign(buf, r.ptr);
    // Example: x = −3.5, w = −8, d = 2 gives "-3.50", then "   -3.50", zero-filled to "-0003.50".
    return Align(text, width, w < 0);
  }
  // A negative d selects scientific form, aligned to width + 2, which is the length Scientific
  // produces for widths 6 to 65.
  return Align(Scientific(x, static_cast<int64_t>(width)), width + 2, w < 0);
}

std::string BoolToKeyword(bool b, int32_t style) {
  static constexpr const char* kKeywords[8][2] = {{"FALSE", "TRUE"}, {"F", "T"},   {".F.", ".T."}, {"0", "1"},
                                                  {"0", "-1"},       {"00", "FF"}, {"NO", "YES"},  {"BAD", "GOOD"}};
  // Styles outside 0–7 fall back to FALSE/TRUE; style 6 with true gives "YES".
  if (style < 0 || style > 7) style = 0;
  return kKeywords[style][b ? 1 : 0];
}

int32_t NthPosOf(std::string_view sub, std::string_view s, int32_t start, int32_t n, bool ignoreCase) {
  if (n < 1 || sub.empty()) return 0;
  std::string lowSub, lowS;
  if (ignoreCase) {
    lowSub = Zop_stringl::LowerCaseAscii(sub);
    lowS = Zop_stringl::LowerCaseAscii(s);
    sub = lowSub;
    s = lowS;
  }
  size_t from = Index(start);
  for (int32_t k = 1;; ++k) {
    const size_t found = from <= s.size() ? s.find(sub, from) : std::string_view::npos;
    if (found == std::string_view::npos) return 0;
    if (k == n) return static_cast<int32_t>(found + 1);
    // Searching resumes after the whole match, so matches do not overlap: the second "aa" in
    // "aaaa" is at position 3.
    from = found + sub.size();
  }
}

std::string TrimBlanks(std::string_view s) {
  // Only blanks are trimmed, not tabs or line ends.
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

std::string ReadLineFromStream(Zop_platform::TStream& stream, bool& eof, int32_t style) {
  eof = false;
  // Style 0 ends at LF, 1 at CR, 2 at either, 3 at LF followed by CR, and 4 at CR followed by LF.
  if (style < 0 || style > 4) style = 0;
  std::string line;
  bool ended = false;
  char prev = '\0', c = '\0';
  while (!ended) {
    if (stream.Read(&c, 1) < 1) {
      eof = true;
      break;
    }
    line += c;
    switch (style) {
      case 0: ended = c == '\n'; break;
      case 1: ended = c == '\r'; break;
      case 2: ended = c == '\r' || c == '\n'; break;
      case 3: ended = c == '\r' && prev == '\n'; break;
      default: ended = c == '\n' && prev == '\r'; break;
    }
    prev = c;
  }
  // Only a terminated line loses up to two trailing CR or LF, so style 0 turns "abc\r\n" into
  // "abc". A line cut off by the end of the stream keeps its text as read.
  if (ended)
    for (int i = 0; i < 2 && !line.empty() && (line.back() == '\r' || line.back() == '\n'); ++i) line.pop_back();
  return Zop_platform::SystemToUtf8(line);
}

// Status 0 is a plain pair, or a trailing name without '='. Status 1 is a '"' met before any '=';
// 2 is a second '=' right after the first; 3 is an unquoted value ended by '='. Example: in a="x"
// b=y, pos 1 gives a and x with pos 6, pos 6 gives b and y with pos 10, and the next call returns
// 4.
int32_t NextAttribute(std::string_view text, int32_t& pos, std::string_view& name, std::string_view& value) {
  name = value = {};
  if (pos < 1) pos = 1;
  if (static_cast<size_t>(pos) > text.size()) return 4;
  // The states of the machine, each run of characters it only appends found
  // at once: the name up to '"' or '=', a quoted value up to its '"', an
  // unquoted one up to a blank, '"' or '='.
  size_t i = static_cast<size_t>(pos) - 1;
  const size_t n = text.size();
  int32_t status = 0;
  size_t stop = i;
  while (stop < n && text[stop] != '"' && text[stop] != '=') ++stop;
  name = text.substr(i, stop - i);
  if (stop == n) {
    i = n;
  } else if (text[stop] == '"') {
    status = 1;
    i = stop + 1;
  } else {
    i = stop + 1;
    while (i < n && text[i] == ' ') ++i;
    if (i < n) {
      const size_t first = i;
      const char c = text[i++];
      if (c == '"') {
        const size_t close = text.find('"', i);
        value = text.substr(i, close == std::string_view::npos ? n - i : close - i);
        // An unclosed quote takes the value to the end of the text.
        i = close == std::string_view::npos ? n : close + 1;
      } else if (c == '=') {
        status = 2;
      } else {
        size_t end = n;
        for (; i < n; ++i) {
          const char d = text[i];
          if (d == ' ' || d == '"' || d == '=') {
            if (d == '=') status = 3;
            // The delimiter is consumed with the value, so the next call does not read it again.
            end = i++;
            break;
          }
        }
        value = text.substr(first, end - first);
      }
    }
  }
  pos = static_cast<int32_t>(i) + 1;
  const size_t first = name.find_first_not_of(' ');
  name = first == std::string_view::npos ? std::string_view() : name.substr(first, name.find_last_not_of(' ') - first + 1);
  return status;
}

int32_t NextAttribute(std::string_view text, int32_t& pos, std::string& name, std::string& value) {
  std::string_view n, v;
  const int32_t status = NextAttribute(text, pos, n, v);
  name.assign(n);
  value.assign(v);
  return status;
}

std::string AttributeValue(std::string_view text, std::string_view name) {
  std::string_view n, v;
  int32_t pos = 1;
  // The loop stops at the first nonzero status, so a missing name and an empty value both give "".
  while (NextAttribute(text, pos, n, v) == 0)
    if (Zop_stringl::SameTextAscii(n, name)) return std::string(v);
  return {};
}

int32_t ScanInteger(std::string_view s, int32_t& pos) {
  size_t i = Index(pos);
  // Empty text, or pos past the end, returns 0 and leaves pos unchanged.
  if (s.empty() || i >= s.size()) return 0;
  while (s[i] == ' ' && i + 1 < s.size()) ++i;
  bool negative = false;
  if (s[i] == '-' || s[i] == '+') negative = s[i++] == '-';
  uint32_t value = 0;  // wraps like the 32-bit arithmetic it stands for
  for (; i < s.size() && IsDigit(s[i]); ++i) value = value * 10u + static_cast<uint32_t>(s[i] - '0');
  // pos ends on the character after the digits: "  -42x" from pos 1 returns −42 with pos 6.
  // "2147483648" wraps to −2147483648.
  pos = static_cast<int32_t>(i + 1);
  return static_cast<int32_t>(negative ? 0u - value : value);
}

namespace {

// The text of a scanned number: on the stack while it is short, as
// numbers are.
class TNumberText {
 public:
  bool empty() const { return FSize == 0; }
  char back() const { return Data()[FSize - 1]; }
  void operator+=(char c) {
    // One byte stays free for the terminator that CStr writes, so the short buffer holds 47
    // characters.
    if (FSize + 1 < sizeof FShort) {
      FShort[FSize++] = c;
      return;
    }
    // Once the short buffer is full, FLong takes all of the text, and Data returns it from then
    // on.
    if (FLong.empty()) FLong.assign(FShort, FSize);
    FLong += c;
    ++FSize;
  }
  std::string_view View() const { return {Data(), FSize}; }
  const char* CStr() {
    if (FLong.empty()) FShort[FSize] = '\0';
    return Data();
  }

 private:
  const char* Data() const { return FLong.empty() ? FShort : FLong.data(); }
  char FShort[48];
  size_t FSize = 0;
  std::string FLong;
};

// The C locale for the conversion of the scanned number text.
locale_t CLocale() {
  // Created once; strtod_l with it reads '.' as the point whatever locale the process has set.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

}  // namespace

double ScanReal(std::string_view s, bool allowExp, int32_t mode, int32_t& pos) {
  if (mode < 1 || mode > 3) mode = 1;
  enum : int { kEnd = 0, kFail = -1 };
  TNumberText buffer;
  int state = 1;
  int32_t exponent = 0;  // exponent digits read so far, saturating
  size_t i = Index(pos);
  // Mode 1 takes '.' as the separator, 2 takes ',', 3 takes either; each is copied as '.'. States:
  // 1 leading blanks, 2 after a sign, 3 integer digits, 4 after the separator, 5 fraction digits,
  // 6 after E, 7 after its sign, 8 exponent digits.
  while (state > 0) {
    // Past the end the character reads as 'Z'. This ends a number already begun, and fails empty
    // text or a lone sign, which then returns 0.0.
    const char c = i < s.size() ? UpperAscii(s[i]) : 'Z';
    ++i;
    const bool separator = (c == '.' && mode != 2) || (c == ',' && mode != 1);
    const bool digit = IsDigit(c);
    const bool sign = c == '+' || c == '-';
    const int exponentStart = allowExp ? 6 : kEnd;
    int next;
    switch (state) {
      case 1: next = separator ? 4 : digit ? 3 : c == ' ' ? 1 : sign ? 2 : kFail; break;
      case 2: next = separator ? 4 : digit ? 3 : kFail; break;
      case 3: next = separator ? 4 : digit ? 3 : c == 'E' ? exponentStart : kEnd; break;
      case 4:
      case 5: next = separator ? kFail : digit ? 5 : c == 'E' ? exponentStart : kEnd; break;
      case 6: next = separator ? kFail : digit ? 8 : sign ? 7 : (c == ' ' || c == 'E') ? kFail : kEnd; break;
      case 7: next = separator ? kFail : digit ? 8 : (c == ' ' || sign || c == 'E') ? kFail : kEnd; break;
      default: next = digit ? 8 : kEnd; break;
    }
    if (next > 0) {
      bool copy = true;
      if (next == 8) {
        // Exponent digits are copied only while their value stays at most 4200, still past
        // double's range. "1E-99999" is read as "1E-999" and gives 0; "1E99999" is read as "1E999"
        // and is clamped below.
        exponent = std::min(exponent * 10 + (c - '0'), 1000000);
        copy = exponent <= 4200;
      }
      if (copy) buffer += separator ? '.' : c;
    }
    state = next;
  }
  pos = static_cast<int32_t>(i);  // back by one: on the character that ended the number
  if (state == kFail) return 0.0;
  if (!buffer.empty() && buffer.back() == '.') buffer += '0';
  // What from_chars reads it gives as strtod does (both round correctly);
  // out of range, strtod's saturation and underflow are wanted.
  double value = 0.0;
  const std::string_view text = buffer.View();
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also rejects a leading '+', so "+2.5" is read by strtod_l.
  if (error != std::errc() || end != text.data() + text.size()) value = strtod_l(buffer.CStr(), nullptr, CLocale());
  return std::clamp(value, -Zop_univconst::uc_MaxDouble, Zop_univconst::uc_MaxDouble);
}

std::optional<std::string> HeaderLineAttribute(std::string_view line, std::string_view name) {
  const std::string lowerLine = Zop_stringl::LowerCaseAscii(line);
  const std::string key = Zop_stringl::LowerCaseAscii(name) + "=\"";
  for (size_t at = lowerLine.find(key); at != std::string::npos; at = lowerLine.find(key, at + 1)) {
    // A match must start the line or follow a blank or tab, so "xname=" does not match name. The
    // value is cut from the original line to keep its case. An unclosed quote ends the search with
    // nullopt.
    if (at > 0 && lowerLine[at - 1] != ' ' && lowerLine[at - 1] != '\t') continue;
    const size_t first = at + key.size();
    const size_t close = line.find('"', first);
    if (close == std::string::npos) return std::nullopt;
    return TrimBlanks(line.substr(first, close - first));
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Attribute texts of the files

char* EncodeAttributeTextTo(std::string_view text, char* out) {
  const auto put = [&out](std::string_view s) {
    std::memcpy(out, s.data(), s.size());
    out += s.size();
  };
  for (const char c : text) {
    switch (c) {
      case '&': put("&amp;"); break;
      case '"': put("&quot;"); break;
      case '<': put("&lt;"); break;
      case '>': put("&gt;"); break;
      default:
        // Control characters as references: the tag reader turns tabs and
        // line ends inside a tag into blanks, and a file line holds no others.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          put("&#");
          // Control codes are 0–31 and 127, at most three digits, so out + 3 bounds the number:
          // tab becomes "&#9;".
          out = std::to_chars(out, out + 3, static_cast<int>(c)).ptr;
          *out++ = ';';
        } else {
          *out++ = c;
        }
    }
  }
  return out;
}

std::string EncodeAttributeText(std::string_view text) {
  std::string out(text.size() * kMaxEncodedCharSize, '\0');
  // The buffer is sized for the worst case, then cut to the returned end pointer.
  out.resize(static_cast<size_t>(EncodeAttributeTextTo(text, out.data()) - out.data()));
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
        // The character is appended as UTF-8, so "&#233;" yields two bytes.
        Zop_platform::AppendUtf8(out, static_cast<char32_t>(cp));
        i = semi + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

}  // namespace Zop_geomap
