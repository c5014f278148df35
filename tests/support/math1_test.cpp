/*
 * Tests the angle, date, hexadecimal, rounding and random helpers of math1. These cover degree
 * text in three formats, dates as day counts with a fraction for the time of day, hex text,
 * rounding to the 1-2-5 series, and biased coin flips drawn from a 64-bit Mersenne Twister.
 * Scanners take a one-based position, advance it past what they read, and leave it unchanged when
 * the text does not match. The coin-flip tests save and restore the shared generator returned by
 * BRandomGenerator, so single calls and bulk calls can be compared on the same outputs.
 */
#include "support/math1.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace Zop_math1;
using Zop_zopbase::lgEnglish;
using Zop_zopbase::lgGerman;
using Zop_zopbase::TDegreeFormat;

TEST(DegreeToStr, FormatsAndRounding) {
  // format is cast to TDegreeFormat: 0 gives degrees, 1 degrees and minutes, 2 degrees, minutes
  // and seconds, and decimals apply to the last field.
  struct Case {
    double angle;
    int format, decimals;
    const char* text;
  } cases[] = {
      {48.5, 0, 2, "48.50\xC2\xB0"},
      {48.0, 0, 0, "48\xC2\xB0"},
      {0.0, 0, 0, "0\xC2\xB0"},
      {48.5, 1, 0, "48\xC2\xB0" "30'"},
      {48.0 + 5.0 / 60, 1, 0, "48\xC2\xB0" "05'"},
      {48.5125, 1, 2, "48\xC2\xB0" "30.75'"},
      {47.999999, 1, 0, "48\xC2\xB0" "00'"},                      // no 60 minutes
      {48.0 + 30.0 / 60 + 7.0 / 3600, 2, 0, "48\xC2\xB0" "30'07\""},
      {16.0 + 22.0 / 60 + 15.25 / 3600, 2, 2, "16\xC2\xB0" "22'15.25\""},
      {179.9999999, 2, 0, "180\xC2\xB0" "00'00\""},             // carries through to degrees
      {0.0, 2, 1, "0\xC2\xB0" "00'00.0\""},
      {-12.5, 1, 0, "-12\xC2\xB0" "30'"},                         // sign kept for negative input
      {-0.0001, 1, 0, "0\xC2\xB0" "00'"},                         // no "-0"
      {10.25, 7, 1, "10.2\xC2\xB0"},                              // unknown format: degrees (half to even in text)
  };
  // For example, 48.5125 with format 1 and two decimals has 0.5125 × 60 = 30.75 minutes; when
  // rounding reaches a full 60, as with 47.999999 and 179.9999999, the higher field goes up and
  // the lower fields show zeros.
  for (const Case& c : cases)
    EXPECT_EQ(DegreeToStr(c.angle, static_cast<TDegreeFormat>(c.format), c.decimals), c.text)
        << c.angle << " format " << c.format;
  EXPECT_EQ(DegreeToStr(std::numeric_limits<double>::quiet_NaN(), Zop_zopbase::dfDegrees, 2), "nan");
  // Only the leading digits are compared, since they are enough to show that the huge angle came
  // out as digits.
  EXPECT_EQ(DegreeToStr(1e300, Zop_zopbase::dfDegreesMinutesSeconds, 9).substr(0, 2), "10");  // no overflow
}

TEST(ScanDateTime, ReadsTheLandmarkDateForm) {
  // A successful scan leaves pos just past the last character read: 14 digits read from position 1
  // end at 15.
  int32_t pos = 1;
  // 2 January 1900, 12:00:00 -> 3.5 days after 30 December 1899
  EXPECT_DOUBLE_EQ(ScanDateTime("19000101120000", "yyyymmddHHMMSS", lgEnglish, pos), 2.5);
  EXPECT_EQ(pos, 15);
  pos = 1;
  // 1 January 2000 is day 36526
  EXPECT_DOUBLE_EQ(ScanDateTime("20000101000000", "yyyymmddHHMMSS", lgEnglish, pos), 36526.0);
  pos = 3;
  // Starting at 3 skips the "x=", and pos 17 lands on the ";" after the 14 digits; the expected
  // value is day 45351 plus the fraction for 23:59:59.
  const double t = ScanDateTime("x=20240229235959;", "yyyymmddHHMMSS", lgEnglish, pos);
  EXPECT_NEAR(t, 45351.0 + (23 * 3600 + 59 * 60 + 59) / 86400.0, 1e-9);
  EXPECT_EQ(pos, 17);
}

TEST(ScanDateTime, MalformedTextGivesZeroAndKeepsPosition) {
  // Each text fails for one reason: empty or too short, a non-digit, month 13, 29 February in a
  // non-leap year, hour 24, minute 60 or day 0.
  const char* bad[] = {"", "2024", "2024013X120000", "20241301000000", "20230229000000",
                       "20240101240000", "20240101006000", "20240100000000"};
  for (const char* text : bad) {
    int32_t pos = 1;
    EXPECT_EQ(ScanDateTime(text, "yyyymmddHHMMSS", lgEnglish, pos), 0.0) << text;
    EXPECT_EQ(pos, 1) << text;
  }
}

TEST(ScanDateTime, MonthNamesAndLiterals) {
  int32_t pos = 1;
  EXPECT_DOUBLE_EQ(ScanDateTime("01-Jan-2000", "dd-mmm-yyyy", lgEnglish, pos), 36526.0);
  pos = 1;
  // Month names are read in the given language, here matched without regard to case; 36526 + 60 is
  // 1 March 2000, since January and the leap February add 31 + 29 days.
  EXPECT_DOUBLE_EQ(ScanDateTime("01.M\xC3\x84R.2000", "dd.mmm.yyyy", lgGerman, pos), 36526.0 + 60);
  pos = 1;
  // A different abbreviation of that month is rejected, giving 0.
  EXPECT_EQ(ScanDateTime("01.Mrz.2000", "dd.mmm.yyyy", lgGerman, pos), 0.0);
  pos = 1;
  // before the epoch the time of day counts away from zero
  EXPECT_DOUBLE_EQ(ScanDateTime("18991229 12", "yyyymmdd HH", lgEnglish, pos), -1.5);
}

TEST(Hex, RoundTripsThroughScanHex) {
  EXPECT_EQ(Hex(255, 8), "000000FF");
  EXPECT_EQ(Hex(0x00C0FFEE, 8), "00C0FFEE");
  EXPECT_EQ(Hex(static_cast<uint32_t>(-1), 8), "FFFFFFFF");
  EXPECT_EQ(Hex(0x12345, 2), "12345");  // more digits when needed
  // Each value written with eight digits scans back whole, leaving pos at 9 after the eight
  // digits.
  for (uint32_t v : {0u, 1u, 0xFFu, 0x80000000u, 0xFFFFFFFFu, 0x0000FF00u}) {
    int32_t pos = 1;
    EXPECT_EQ(ScanHex(Hex(v, 8), pos), v);
    EXPECT_EQ(pos, 9);
  }
}

TEST(ScanHex, PrefixesBlanksAndStops) {
  struct Case {
    const char* text;
    int32_t start;
    uint32_t value;
    int32_t end;
  } cases[] = {
      {"00ff00ff", 1, 0x00FF00FFu, 9}, {"  $1A,", 1, 0x1Au, 6},  {"0x1f", 1, 0x1Fu, 5},
      {"0xg", 1, 0u, 2},               {"zz", 1, 0u, 1},          {"", 1, 0u, 1},
      {"AB", 5, 0u, 5},                {"123456789", 1, 0x23456789u, 10},
  };
  // ScanHex skips leading blanks, accepts a "$" or "0x" prefix and stops at the first non-hex
  // character. With no digit after "0x", only the "0" is read, giving 0 at position 2; with no
  // digit at all, or a start past the end, pos stays put. Nine digits are all consumed (pos 10),
  // but only the low 32 bits, 0x23456789, remain.
  for (const Case& c : cases) {
    int32_t pos = c.start;
    EXPECT_EQ(ScanHex(c.text, pos), c.value) << c.text;
    EXPECT_EQ(pos, c.end) << c.text;
  }
}

TEST(Round125, NearestOfTheSeries) {
  struct Case {
    double x, r;
  } cases[] = {{1, 1},      {1.49, 1},   {1.5, 2},        {3.4, 2},    {3.5, 5},    {7.49, 5},
               {7.5, 10},   {9.99, 10},  {10, 10},        {340, 200},  {360, 500},  {760, 1000}, {0.0004, 0.0005},
               {1000, 1000}, {2e5, 2e5}, {123456, 1e5},   {0, 0},      {-5, 0}};
  // The series switches at the midpoints 1.5, 3.5 and 7.5 of each decade, so 340 (3.4 × 100) gives
  // 200 and 360 gives 500; zero and negative input give 0.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Round125(c.x), c.r) << c.x;
  // NaN also gives 0.
  EXPECT_EQ(Round125(std::numeric_limits<double>::quiet_NaN()), 0.0);
}

TEST(Round125, SeriesValuesComeBackExactlyInEveryDecade) {
  // log10/pow would miss these by an ulp (5e-6, 5e-15, 2e23, ...).
  for (int e = -307; e <= 307; ++e)
    for (int k : {1, 2, 5}) {
      // Building each value from its decimal text gives the double nearest k times ten to the e,
      // which Round125 must return unchanged.
      const double x = std::stod(std::to_string(k) + "e" + std::to_string(e));
      EXPECT_EQ(Round125(x), x) << k << "e" << e;
    }
  EXPECT_EQ(Round125(1e308), 1e308);
  EXPECT_EQ(Round125(std::numeric_limits<double>::max()), 1e308);  // no overflow to infinity
  // Just below the midpoint 1.5e-7, the value rounds down to 1e-7.
  EXPECT_EQ(Round125(std::nextafter(1.5e-7, 0.0)), 1e-7);
  EXPECT_EQ(Round125(7500.0), 1e4);
  EXPECT_EQ(Round125(7.5e-3), 5e-3);  // the double 7.5e-3 lies just below 0.0075
}

TEST(BRandom, ProbabilityBounds) {
  int hits = 0;
  for (int i = 0; i < 10000; ++i) {
    // A probability of 1 always decides true and 0 always false; 0.3 should succeed in about 3000
    // of 10000 calls, within 300.
    EXPECT_TRUE(BRandom(1.0));
    EXPECT_FALSE(BRandom(0.0));
    hits += BRandom(0.3);
  }
  EXPECT_NEAR(hits, 3000, 300);
  EXPECT_FALSE(BRandom(std::numeric_limits<double>::quiet_NaN()));
  // A probability above 1 decides true, and NaN decides false.
  EXPECT_TRUE(BRandom(7.0));
}

TEST(BRandom, SeriesRepeatsTheDecisionsOfSingleCalls) {
  for (const double p : {0.3, 0.999, 1.0, 0.0, -2.0}) {
    // The shared generator is copied before the single calls and restored afterwards, so
    // BRandomSeries consumes the same outputs.
    const TMersenneTwister64 saved = BRandomGenerator();
    std::vector<uint8_t> single(1000);
    for (uint8_t& d : single) d = BRandom(p);
    const TMersenneTwister64 afterSingle = BRandomGenerator();
    BRandomGenerator() = saved;
    // Filled with 7 so that any entry the series fails to write would show, since decisions are 0
    // or 1.
    std::vector<uint8_t> series(1000, 7);
    BRandomSeries(p, series);
    EXPECT_EQ(series, single) << p;
    EXPECT_TRUE(BRandomGenerator() == afterSingle) << "the generator advances as by the single calls, p = " << p;
  }
}

// A generator whose output is fixed, to see BRandom's decision for it.
struct FixedOutput {
  using result_type = uint64_t;
  static constexpr result_type min() { return 0; }
  // min and max span the whole 64-bit range, so std::generate_canonical for 53 bits takes one
  // output per value.
  static constexpr result_type max() { return ~uint64_t{0}; }
  result_type operator()() const { return value; }
  result_type value;
};

TEST(BRandom, ThresholdSeparatesTheOutputsThatDecideTrue) {
  const auto canonical = [](uint64_t output) {
    FixedOutput fixed{output};
    return std::generate_canonical<double, 53>(fixed);
  };
  // Probabilities between outputs and equal to the value of one, where a
  // threshold one off would decide differently.
  for (const double p : {0.5, std::nextafter(0.5, 0.0), std::nextafter(0.5, 1.0), 0x1p-60, 0.3, 0.75,
                         canonical(123456789012345), std::nextafter(1.0, 0.0)}) {
    // t is the first output whose canonical value reaches p: output t - 1 maps below p and t does
    // not, so a threshold one off in either direction fails one of the two checks.
    const uint64_t t = BRandomThreshold(p);
    ASSERT_GT(t, 0u) << p;
    EXPECT_LT(canonical(t - 1), p) << p;
    EXPECT_GE(canonical(t), p) << p;
  }
  // For p of 0 or NaN, no output maps below p, so the threshold is 0.
  EXPECT_EQ(BRandomThreshold(0.0), 0u);
  EXPECT_EQ(BRandomThreshold(std::numeric_limits<double>::quiet_NaN()), 0u);
}

TEST(MersenneTwister64, GivesTheOutputsOfTheStandardEngine) {
  // The seeds include 0 and all ones, and 2000 outputs each span more than one renewal of the
  // 312-word state.
  for (const uint64_t seed : {uint64_t{5489}, uint64_t{0x5EED1234u}, uint64_t{0}, ~uint64_t{0}}) {
    std::mt19937_64 standard(seed);
    TMersenneTwister64 ours(seed);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(ours(), standard()) << "seed " << seed << ", output " << i;
  }
  // The 10000th output of the default seed, which the standard fixes.
  TMersenneTwister64 ours(5489);
  // Starting at 1 discards 9999 outputs, so the next call returns the 10000th.
  for (int i = 1; i < 10000; ++i) ours();
  EXPECT_EQ(ours(), 9981545732273789042u);
}

TEST(ExChange, SwapsBothKinds) {
  int32_t a = 1, b = 2;
  ExChange(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
  double x = 1.5, y = -2.5;
  ExChange(x, y);
  EXPECT_EQ(x, -2.5);
  EXPECT_EQ(y, 1.5);
}

TEST(DateTime, EncodeDecodeFormatRoundTrip) {
  struct Case {
    int32_t y, mo, d, h, mi, s;
    const char* text;
  } cases[] = {
      {1899, 12, 30, 0, 0, 0, "18991230000000"},  {1899, 12, 29, 12, 0, 0, "18991229120000"},
      {2000, 2, 29, 23, 59, 59, "20000229235959"}, {1, 1, 1, 0, 0, 0, "00010101000000"},
      {9999, 12, 31, 23, 59, 59, "99991231235959"}, {1970, 1, 1, 6, 30, 15, "19700101063015"},
  };
  for (const Case& c : cases) {
    // t starts at -7.0 so that a value left unwritten would show; every case must encode.
    double t = -7.0;
    ASSERT_TRUE(TryEncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, t)) << c.text;
    EXPECT_EQ(FormatDateTime("yyyymmddHHMMSS", t), c.text);
    int32_t pos = 1;
    EXPECT_DOUBLE_EQ(ScanDateTime(c.text, "yyyymmddHHMMSS", lgEnglish, pos), t) << c.text;
    int32_t y, mo, d, h, mi, s;
    DecodeDateTime(t, y, mo, d, h, mi, s);
    EXPECT_EQ((std::array{y, mo, d, h, mi, s}), (std::array{c.y, c.mo, c.d, c.h, c.mi, c.s})) << c.text;
  }
  double t = 5.0;
  // A failed encode, for 29 February 2023, leaves t as it was.
  EXPECT_FALSE(TryEncodeDateTime(2023, 2, 29, 0, 0, 0, t));
  EXPECT_EQ(t, 5.0);
  // 36526 + 60 is 1 March 2000 and 0.75 of a day is 18:00; mmm writes the month name in the given
  // language.
  EXPECT_EQ(FormatDateTime("dd-mmm-yyyy HH:MM", 36526.0 + 60 + 0.75, lgGerman), "01-M\xC3\xA4r-2000 18:00");
  EXPECT_EQ(FormatDateTime("yyyymmddHHMMSS", 1.0 - 1e-9), "18991231000000");  // rounds to the next midnight
  // NaN formats as day 0, 30 December 1899 at midnight.
  EXPECT_EQ(FormatDateTime("yyyymmddHHMMSS", std::numeric_limits<double>::quiet_NaN()), "18991230000000");
}
