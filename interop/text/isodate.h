// Dates as the exchange formats write them: ISO 8601 in UTC form,
// "YYYY-MM-DDTHH:MM:SS.000Z" (the milliseconds GeoPackage readers expect;
// always 0, the text is to the second). A TDateTime carries no time zone;
// its clock time is written as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Zop_interop {

// The date to the second (values outside the years 1..9999 give
// 1899-12-30T00:00:00Z, as DecodeDateTime does).
std::string IsoDateText(double dateTime);
// "YYYY-MM-DD", optionally followed by "THH:MM" (or a blank instead of T),
// ":SS" with an optional fraction, and "Z"; nullopt for anything else or a
// date that does not exist.
std::optional<double> ParseIsoDate(std::string_view text);

}  // namespace Zop_interop
