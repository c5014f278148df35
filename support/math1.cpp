/*
 * Formats angles as degree, minute and second text, and parses and formats dates through one token
 * grammar shared by ScanDateTime and FormatDateTime. It also reads and writes hexadecimal, rounds
 * to the 1-2-5 series, and draws random yes/no decisions. Decisions come from one Mersenne
 * generator per thread. BRandom compares a canonical double with p. BRandomBits turns p into an
 * output threshold through BRandomThreshold and hands it to the generator's BitsBelow.
 */
#include "support/math1.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/ascii.h"
#include "support/mersenne64.h"

namespace Zop_math1 {

namespace {

constexpr const char* kDegreeSign = "\xC2\xB0";  // U+00B0

std::string NonFiniteText(double x) {
  if (std::isnan(x)) return "nan";
  return x > 0 ? "inf" : "-inf";
}

// Called here only with 0..9, so the product stays far inside int64.
int64_t Pow10(int32_t n) {
  int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

std::string Fixed(double x, int32_t decimals) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
  return buf;
}

// Integer `v` with at least `width` digits.
std::string Padded(int64_t v, int32_t width) {
  // As printf's "%0*lld": zeros between the sign and the digits.
  char buf[24];
  // to_chars cannot run short: 24 bytes hold any int64 with its sign.
  std::string out(buf, static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf));
  if (static_cast<int64_t>(out.size()) < width)
    out.insert(v < 0 ? 1 : 0, static_cast<size_t>(width) - out.size(), '0');
  return out;
}

}  // namespace

std::string DegreeToStr(double angle, TDegreeFormat format, int32_t decimals) {
  if (!std::isfinite(angle)) return NonFiniteText(angle);
  decimals = std::clamp(decimals, 0, 9);
  const double a = std::fabs(angle);
  const int32_t subunits = format == Zop_zopbase::dfDegreesMinutes          ? 1
                           : format == Zop_zopbase::dfDegreesMinutesSeconds ? 2
                                                                            : 0;
  const int64_t fracScale = Pow10(decimals);
  // Units per degree at the last printed digit: minutes with 1 decimal give 60 * 10 = 600.
  const double perDegree = (subunits == 1 ? 60.0 : subunits == 2 ? 3600.0 : 1.0) * static_cast<double>(fracScale);
  std::string text;
  bool nonZero = false;
  // Beyond 9e15 units, a double no longer holds every integer exactly (2^53 is about 9.007e15), so
  // llround could not count the units.
  if (subunits == 0 || a * perDegree > 9.0e15) {
    // Plain degrees, also for angles too large to count in small units.
    text = Fixed(a, decimals) + kDegreeSign;
    nonZero = text.find_first_of("123456789") != std::string::npos;
  } else {
    // Round once in the last unit, then split: no "60" can appear.
    const int64_t units = std::llround(a * perDegree);
    nonZero = units != 0;
    const int64_t last = units / fracScale, frac = units % fracScale;
    std::string tail;
    if (decimals > 0) tail.append(".").append(Padded(frac, decimals));
    if (subunits == 1) {
      text = std::to_string(last / 60) + kDegreeSign + Padded(last % 60, 2) + tail + "'";
    } else {
      text = std::to_string(last / 3600) + kDegreeSign + Padded(last / 60 % 60, 2) + "'" +
             Padded(last % 60, 2) + tail + "\"";
    }
  }
  // nonZero stops a value that rounds to zero from printing a minus: -0.001 with 2 decimals gives
  // "0.00°".
  if (angle < 0 && nonZero) text.insert(text.begin(), '-');
  return text;
}

// ---------------------------------------------------------------------------
// Dates

namespace {

// Lower case for ASCII and the German capital umlauts of month names.
std::string LowerMonthText(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char next = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
    // Two-byte UTF-8 sequences C3 80..C3 9E get 0x20 added to the second byte, so Ä (C3 84)
    // becomes ä (C3 A4).
    if (s[i] == '\xC3' && next >= 0x80 && next <= 0x9E) {
      out += '\xC3';
      out += static_cast<char>(next + 0x20);  // Ä -> ä and friends
      ++i;
    } else {
      out += Zop_platform::LowerAscii(s[i]);
    }
  }
  return out;
}

// Lower-case names, English then German. The German March name is four bytes in UTF-8, so names
// are compared by byte length.
constexpr std::string_view kMonthNames[2][12] = {
    {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"},
    {"jan", "feb", "m\xC3\xA4r", "apr", "mai", "jun", "jul", "aug", "sep", "okt", "nov", "dez"}};

// Reads exactly `count` digits and advances ti. A short or non-digit run fails with ti left on the
// offending byte.
bool ReadDigits(const std::string& text, size_t& ti, int count, int& value) {
  value = 0;
  for (int i = 0; i < count; ++i, ++ti) {
    if (ti >= text.size() || text[ti] < '0' || text[ti] > '9') return false;
    value = value * 10 + (text[ti] - '0');
  }
  return true;
}

// The elements of a date format (see ScanDateTime).
enum TDateElement : uint8_t { deYear4, deYear2, deMonthName, deMonth, deDay, deHour, deMinute, deSecond, deLiteral };

// The element that starts at format[fi]; `length` receives its length.
TDateElement DateElementAt(std::string_view format, size_t fi, size_t& length) {
  static constexpr struct {
    std::string_view Token;
    TDateElement Element;
  } kTokens[] = {{"yyyy", deYear4}, {"yy", deYear2},  {"mmm", deMonthName}, {"mm", deMonth},
                 {"dd", deDay},     {"HH", deHour},   {"hh", deHour},       {"MM", deMinute},
                 {"SS", deSecond},  {"ss", deSecond}};
  // The first matching token wins, so "yyyy" is tried before "yy" and "mmm" before "mm". Matching
  // is case-sensitive, which keeps "mm" (month) apart from "MM" (minute).
  for (const auto& t : kTokens)
    if (format.compare(fi, t.Token.size(), t.Token) == 0) {
      length = t.Token.size();
      return t.Element;
    }
  length = 1;
  return deLiteral;
}

}  // namespace

double ScanDateTime(const std::string& text, const std::string& format, TLanguage language, int32_t& pos) {
  // Elements that the format lacks keep these values.
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
  // pos is 1-based; a value below 1 starts at the first character.
  size_t ti = pos < 1 ? 0 : static_cast<size_t>(pos - 1);
  const auto& months = kMonthNames[language == Zop_zopbase::lgGerman ? 1 : 0];
  for (size_t fi = 0, length = 0; fi < format.size(); fi += length) {
    bool ok = true;
    switch (DateElementAt(format, fi, length)) {
      case deYear4: ok = ReadDigits(text, ti, 4, year); break;
      case deYear2:
        ok = ReadDigits(text, ti, 2, year);
        // Two-digit years below 50 fall in 2000..2049, the rest in 1950..1999.
        year += year < 50 ? 2000 : 1900;
        break;
      case deMonthName:
        ok = false;
        for (int m = 0; m < 12 && !ok; ++m) {
          const std::string_view name = months[m];
          // The text is lowered before comparison, so "Mär", "MÄR" and "mär" all match month 3 in
          // German.
          if (ti <= text.size() && LowerMonthText(std::string_view(text).substr(ti, name.size())) == name) {
            month = m + 1;
            ti += name.size();
            ok = true;
          }
        }
        break;
      case deMonth: ok = ReadDigits(text, ti, 2, month); break;
      case deDay: ok = ReadDigits(text, ti, 2, day); break;
      case deHour: ok = ReadDigits(text, ti, 2, hour); break;
      case deMinute: ok = ReadDigits(text, ti, 2, minute); break;
      case deSecond: ok = ReadDigits(text, ti, 2, second); break;
      case deLiteral:
        ok = ti < text.size() && text[ti] == format[fi];
        ++ti;
        break;
    }
    // On any mismatch, pos is left unchanged and 0.0 is returned.
    if (!ok) return 0.0;
  }
  double dateTime = 0.0;
  if (!TryEncodeDateTime(year, month, day, hour, minute, second, dateTime)) return 0.0;
  // pos moves just past the consumed text, so calls can chain through one string.
  pos = static_cast<int32_t>(ti + 1);
  return dateTime;
}

std::string FormatDateTime(const std::string& format, double dateTime, TLanguage language) {
  int32_t year, month, day, hour, minute, second;
  DecodeDateTime(dateTime, year, month, day, hour, minute, second);
  std::string out;
  for (size_t fi = 0, length = 0; fi < format.size(); fi += length) {
    switch (DateElementAt(format, fi, length)) {
      case deYear4: out += Padded(year, 4); break;
      case deYear2: out += Padded(year % 100, 2); break;
      case deMonthName: {
        std::string name(kMonthNames[language == Zop_zopbase::lgGerman ? 1 : 0][month - 1]);
        // Capitalises the first byte, which is ASCII in every name, so "mär" becomes "Mär".
        name[0] = static_cast<char>(name[0] - ('a' - 'A'));
        out += name;
        break;
      }
      case deMonth: out += Padded(month, 2); break;
      case deDay: out += Padded(day, 2); break;
      case deHour: out += Padded(hour, 2); break;
      case deMinute: out += Padded(minute, 2); break;
      case deSecond: out += Padded(second, 2); break;
      case deLiteral: out += format[fi]; break;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------

std::string Hex(uint32_t value, int32_t digits) {
  char buf[48];
  // The width is kept within 1..32. A value with more digits than the width still prints all of
  // them.
  std::snprintf(buf, sizeof buf, "%0*X", std::clamp(digits, 1, 32), value);
  return buf;
}

uint32_t ScanHex(const std::string& text, int32_t& pos) {
  size_t i = pos < 1 ? 0 : static_cast<size_t>(pos - 1);
  while (i < text.size() && text[i] == ' ') ++i;
  // Takes a "$" prefix, or "0x"/"0X" only when a hex digit follows: in "0xz" only the 0 is read.
  if (i < text.size() && text[i] == '$') {
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
             i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
    i += 2;
  }
  uint32_t value = 0;
  size_t start = i;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
    else break;
    value = (value << 4) | digit;
  }
  // With no digits, returns 0 and leaves pos unchanged; only pos tells this apart from a real "0".
  if (i == start) return 0;
  pos = static_cast<int32_t>(i + 1);
  return value;
}

double Round125(double x) {
  // Zero, negatives and NaN all give 0.
  if (!(x > 0.0)) return 0.0;
  if (std::isinf(x)) return x;
  // Decade and mantissa from the decimal form of x, so exact powers of ten
  // and the decade boundaries are judged without the error of log10/pow:
  // "%.16e" gives one digit, the decimal point (whatever the locale calls
  // it), 16 digits and the exponent.
  char text[40];
  std::snprintf(text, sizeof text, "%.16e", x);
  uint64_t mantissa = static_cast<uint64_t>(text[0] - '0');  // 17 digits, 1.0 = 10^16
  for (int i = 2; i < 18; ++i) mantissa = mantissa * 10 + static_cast<uint64_t>(text[i] - '0');
  int exponent = std::atoi(text + 19);
  constexpr uint64_t kOne = 10'000'000'000'000'000;
  // The thresholds 1.5, 3.5 and 7.5 pick 1, 2, 5 or the next decade. For 0.042, printed as
  // 4.2000000000000000e-02, the mantissa lies in 3.5..7.5 and gives 0.05. For 8, k = 10 becomes 1
  // in the next decade, giving 10.
  int k = mantissa < 15 * kOne / 10 ? 1 : mantissa < 35 * kOne / 10 ? 2 : mantissa < 75 * kOne / 10 ? 5 : 10;
  if (k == 10) k = 1, ++exponent;
  // The series value as the double nearest to k * 10^exponent.
  std::snprintf(text, sizeof text, "%de%d", k, exponent);
  const double r = std::strtod(text, nullptr);
  // Beyond the largest double the series ends at 1e308.
  return std::isinf(r) ? 1e308 : r;
}

TMersenneTwister64& BRandomGenerator() {
  // One generator per thread, each started from the same fixed seed, so every thread sees the same
  // sequence of decisions.
  thread_local TMersenneTwister64 generator(0x5EED1234u);
  return generator;
}

bool BRandom(double p) {
  if (p >= 1.0) return true;
  if (!(p > 0.0)) return false;
  // Draws one double in [0, 1) with 53 bits; the decision is true with probability p.
  return std::generate_canonical<double, 53>(BRandomGenerator()) < p;
}

namespace {

// A generator that returns one number over and over: the canonical value
// of one output of the real generator, by the very function BRandom uses.
struct TFixedOutput {
  using result_type = uint64_t;
  static constexpr result_type min() { return TMersenneTwister64::min(); }
  static constexpr result_type max() { return TMersenneTwister64::max(); }
  result_type operator()() const { return value; }
  result_type value;
};

double CanonicalOf(uint64_t output) {
  TFixedOutput fixed{output};
  return std::generate_canonical<double, 53>(fixed);
}

}  // namespace

uint64_t BRandomThreshold(double p) {
  if (!(p > 0.0)) return 0;
  if (p >= 1.0) return TMersenneTwister64::max();
  // The canonical value grows with the output: the least output whose value
  // reaches p (one exists, as the largest output gives the largest value
  // below 1).
  uint64_t lo = 0, hi = TMersenneTwister64::max();
  while (lo < hi) {
    const uint64_t mid = lo + (hi - lo) / 2;
    // The search ends at the least output whose canonical value reaches p. Because the value grows
    // with the output, the outputs below it are exactly those for which BRandom returns true.
    if (CanonicalOf(mid) >= p)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

void BRandomSeries(double p, std::span<uint8_t> outcomes) {
  if (p >= 1.0 || !(p > 0.0)) {
    // p at or above 1 sets every outcome to 1, and p at or below 0 (or NaN) sets every outcome to
    // 0, with no draw from the generator.
    std::fill(outcomes.begin(), outcomes.end(), uint8_t{p >= 1.0});
    return;
  }
  std::vector<uint64_t> bits((outcomes.size() + 63) / 64);
  BRandomBits(p, outcomes.size(), bits);
  // Decision k sits in bit k % 64 of word k / 64.
  for (size_t k = 0; k < outcomes.size(); ++k) outcomes[k] = static_cast<uint8_t>((bits[k / 64] >> (k % 64)) & 1);
}

void BRandomBits(double p, size_t count, std::span<uint64_t> bits) {
  const size_t words = (count + 63) / 64;
  // Throws rather than writing past a span shorter than (count + 63) / 64 words.
  if (bits.size() < words)
    throw std::invalid_argument("BRandomBits: " + std::to_string(count) + " decisions need " + std::to_string(words) +
                                " words, not " + std::to_string(bits.size()));
  if (p >= 1.0 || !(p > 0.0)) {
    std::fill_n(bits.begin(), words, p >= 1.0 ? ~uint64_t{0} : 0);
    // Only the low count % 64 bits of the last word are set: 70 decisions give one word of all
    // ones, then 0x3F.
    if (count % 64 != 0 && p >= 1.0) bits[words - 1] = (uint64_t{1} << (count % 64)) - 1;
    return;
  }
  BRandomGenerator().BitsBelow(BRandomThreshold(p), count, bits.data());
}

void ExChange(int32_t& a, int32_t& b) { std::swap(a, b); }
void ExChange(double& a, double& b) { std::swap(a, b); }

}  // namespace Zop_math1
