// Small numeric helpers: angle and date texts, hexadecimal numbers, the
// 1-2-5 series, random decisions and swapping.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/io/datetime.h"
#include "support/mersenne64.h"
#include "support/zopbase.h"

namespace Zop_math1 {

using Zop_zopbase::TDegreeFormat;
using Zop_zopbase::TLanguage;

// An angle in degrees as text, without a hemisphere letter; `decimals`
// (0..9, values outside are clamped) applies to the last unit written:
//   dfDegrees (0)               "48.50°"        (decimals 2)
//   dfDegreesMinutes (1)        "48°30.0'"      (decimals 1); "48°05'" (0)
//   dfDegreesMinutesSeconds (2) "48°30'15.25\"" (decimals 2); "48°30'07\"" (0)
// Minutes and seconds have two integer digits. The angle is rounded once in
// its last unit, so 47.99999° with format 1 and no decimals is "48°00'",
// never "47°60'". A negative angle gets a leading "-" (callers normally pass
// the absolute value). Any other format ordinal counts as dfDegrees. NaN and
// infinities give "nan", "inf" and "-inf". The degree sign is U+00B0 (UTF-8).
std::string DegreeToStr(double angle, TDegreeFormat format, int32_t decimals);

// Reads a date and time from `text` at the 1-based position `pos` according
// to `format` and returns it as a TDateTime (days since 30 December 1899, the
// fraction being the time of day). Format elements:
//   yyyy year (4 digits)   yy year (2 digits, 1950..2049)
//   mm   month (2 digits)  mmm month name, 3 letters, in `language`, any case
//   dd   day (2 digits)    HH or hh hour (2 digits)
//   MM   minute (2 digits) SS or ss second (2 digits)
// any other character of the format must appear as it is in the text. So
// "yyyymmddHHMMSS" reads "20240131235959". On success `pos` moves past the
// text read. When the text does not follow the format (too short, a
// non-digit, an unknown month name) or names no real date and time (month
// 13, 30 February, hour 24, ...), the result is 0.0 (30 December 1899,
// midnight) and `pos` stays; so an empty text gives 0.0.
double ScanDateTime(const std::string& text, const std::string& format, TLanguage language, int32_t& pos);

// The calendar arithmetic lives in the platform layer, which dates files
// with it too (platform/io/datetime.h).
using Zop_platform::DecodeDateTime;
using Zop_platform::TryEncodeDateTime;

// A TDateTime as text by the format elements of ScanDateTime (mmm gives
// the month name of `language` with a capital first letter); any other
// character of the format is copied. FormatDateTime("yyyymmddHHMMSS", t)
// is read back by ScanDateTime to the same second.
std::string FormatDateTime(const std::string& format, double dateTime, TLanguage language = Zop_zopbase::lgEnglish);

// `value` as upper-case hexadecimal digits, at least `digits` of them
// (leading zeros), more when the value needs them. Hex(255, 8) = "000000FF";
// Hex(-1, 8) = "FFFFFFFF" (negative integers give their 32-bit pattern).
std::string Hex(uint32_t value, int32_t digits);

// Reads a hexadecimal number at the 1-based position `pos`: leading blanks
// are skipped, an optional "$" or "0x"/"0X" prefix is accepted, then hex
// digits of either case are read as long as they follow. `pos` is left on
// the first character after them. More than 8 digits keep the low 32 bits.
// Without digits the result is 0 and `pos` stays where it was.
uint32_t ScanHex(const std::string& text, int32_t& pos);

// The value of the series 1, 2, 5, 10, 20, 50, ... (1, 2 or 5 times a power
// of ten) nearest to x: within a decade the mantissa m in [1, 10) becomes 1
// below 1.5, 2 below 3.5, 5 below 7.5 and 10 from 7.5 on. Round125(0.0004)
// = 0.0005, Round125(340) = 200, Round125(360) = 500, Round125(760) = 1000.
// The result is the double nearest to the series value (so Round125(5e-6)
// == 5e-6 and every value of the series is returned unchanged); the series
// ends at 1e308, which values from 7.5e307 on give. x <= 0 or NaN gives 0;
// +infinity gives +infinity.
double Round125(double x);

// True with probability p: always true for p >= 1, always false for p <= 0
// or NaN. Uses a generator of its own with a fixed seed, so a run of the
// program repeats its sequence of decisions.
bool BRandom(double p);
// The decisions of outcomes.size() calls of BRandom(p) in a row, in order
// and from the same generator: what a loop of BRandom calls would give,
// without a call per decision.
void BRandomSeries(double p, std::span<uint8_t> outcomes);
// The same decisions as bits: bit k % 64 of bits[k / 64] for k < count, the
// bits of the last word beyond count cleared. std::invalid_argument when
// `bits` has fewer than (count + 63) / 64 words.
void BRandomBits(double p, size_t count, std::span<uint64_t> bits);
// For 0 < p < 1: BRandom(p) is true exactly when the generator's output
// lies below this. 0 for p <= 0 or NaN, the largest output for p >= 1 (where
// BRandom draws nothing).
uint64_t BRandomThreshold(double p);
// The generator behind BRandom (one per thread, with a fixed seed), whose
// state may be saved and restored to repeat a sequence of decisions.
TMersenneTwister64& BRandomGenerator();

// Swaps the two values.
void ExChange(int32_t& a, int32_t& b);
void ExChange(double& a, double& b);

}  // namespace Zop_math1
