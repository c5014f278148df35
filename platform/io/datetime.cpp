/*
 * Converts between calendar dates and TDateTime values through a day count from 1 January 1970.
 * DaysFromCivil and CivilFromDays map dates to and from that count, and kEpochDays moves day 0 to
 * 30 December 1899. TryEncodeDateTime checks every field before it converts, and DecodeDateTime
 * resets values that are not finite or out of range to 0, then rounds the fraction to whole
 * seconds.
 */
#include "platform/io/datetime.h"

#include <cmath>

namespace Zop_platform {

namespace {

// Days from 1 January 1970 of a proleptic Gregorian date (H. Hinnant's
// algorithm).
constexpr int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February count as months of the previous year, so each year starts in March and
  // its leap day falls last.
  y -= m <= 2;
  // Floors the division for negative years, so each era covers 400 whole years.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // The day within the March-based year: 1 March gives 0, and 1 January (m=1, so 1+9=10) gives
  // (1530+2)/5 = 306.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The date of a day count from 1 January 1970 (inverse of DaysFromCivil).
void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = yoe + era * 400 + (m <= 2);
}

// Works out to -25569, because 1899-12-30 lies 2 + 70*365 + 17 leap days before 1970-01-01.
constexpr int64_t kEpochDays = DaysFromCivil(1899, 12, 30);  // day 0 of TDateTime

int DaysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 1900 is not a leap year and 2000 is.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

}  // namespace

bool TryEncodeDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                       TDateTime& dateTime) {
  // The month is checked before DaysInMonth, so kDays is only indexed with 1..12.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    return false;
  const double days = static_cast<double>(DaysFromCivil(year, month, day) - kEpochDays);
  const double time = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  // For dates before day 0 the time moves away from zero: -1 and 0.5 give -1.5.
  dateTime = days < 0 ? days - time : days + time;
  return true;
}

void DecodeDateTime(TDateTime dateTime, int32_t& year, int32_t& month, int32_t& day, int32_t& hour,
                    int32_t& minute, int32_t& second) {
  // 1 January 1 is day -693593, 31 December 9999 day 2958465.
  if (!std::isfinite(dateTime) || dateTime <= -693594.0 || dateTime >= 2958466.0) dateTime = 0.0;
  // Truncates toward zero, so -1.5 gives day -1 and a time of 0.5.
  int64_t days = static_cast<int64_t>(std::trunc(dateTime));
  int64_t seconds = std::llround(std::fabs(dateTime - static_cast<double>(days)) * 86400.0);
  // For example 1.9999999 rounds to 86400 seconds and becomes day 2 at 0:00.
  if (seconds >= 86400) {  // rounded up to the next midnight
    seconds -= 86400;
    days += 1;
  }
  int64_t y, m, d;
  CivilFromDays(days + kEpochDays, y, m, d);
  year = static_cast<int32_t>(y);
  month = static_cast<int32_t>(m);
  day = static_cast<int32_t>(d);
  hour = static_cast<int32_t>(seconds / 3600);
  minute = static_cast<int32_t>(seconds / 60 % 60);
  second = static_cast<int32_t>(seconds % 60);
}

}  // namespace Zop_platform
