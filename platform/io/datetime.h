// Dates and times as TDateTime: days since 30 December 1899, the fraction
// being the time of day (the proleptic Gregorian calendar).
#pragma once

#include <cstdint>

namespace Zop_platform {

using TDateTime = double;

// The TDateTime of a date and time; false (and dateTime unchanged) when they
// name no real date and time (year outside 1..9999, month 13, 30 February,
// hour 24, minute 60, ...). Before 30 December 1899 the time of day counts
// away from zero, so 29 December 1899 12:00 is -1.5.
bool TryEncodeDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                       TDateTime& dateTime);

// The date and time of a TDateTime, rounded to the second. Values that are
// not finite or lie outside the years 1..9999 give 30 December 1899, 0:00.
void DecodeDateTime(TDateTime dateTime, int32_t& year, int32_t& month, int32_t& day, int32_t& hour,
                    int32_t& minute, int32_t& second);

}  // namespace Zop_platform
