// ISO 8601 date texts of TDateTime values.
#include "interop/text/isodate.h"

#include <cstdio>
#include <string>

#include "platform/io/datetime.h"

namespace Zop_interop {

std::string IsoDateText(double dateTime) {
  int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  Zop_platform::DecodeDateTime(dateTime, y, mo, d, h, mi, s);
  char buf[40];
  // Seconds are whole, so the fraction is always written as .000; e.g. year 7, month 3, day 5 at
  // 14:07:09 gives "0007-03-05T14:07:09.000Z".
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.000Z", y, mo, d, h, mi, s);
  return buf;
}

std::optional<double> ParseIsoDate(std::string_view text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, n = 0;
  double s = 0;
  const std::string t(text);
  int used = 0;
  // %n counts the characters matched, and requiring exactly 10 refuses short fields that %4d and
  // %2d would accept, such as "1-3-5".
  if (std::sscanf(t.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &used) != 3 || used != 10) return std::nullopt;
  std::string_view rest = text.substr(10);
  if (!rest.empty() && (rest[0] == 'T' || rest[0] == ' ')) {
    const std::string r(rest.substr(1));
    n = 0;
    if (std::sscanf(r.c_str(), "%2d:%2d%n", &h, &mi, &n) != 2 || n != 5) return std::nullopt;
    rest = rest.substr(6);
    if (!rest.empty() && rest[0] == ':') {
      const std::string sec(rest.substr(1));
      n = 0;
      // n < 2 refuses a second of one character such as ":5", and the range check refuses 60 and
      // above.
      if (std::sscanf(sec.c_str(), "%lf%n", &s, &n) != 1 || n < 2 || !(s >= 0 && s < 60)) return std::nullopt;
      rest = rest.substr(static_cast<size_t>(n) + 1);
    }
  }
  if (rest == "Z" || rest == "z") rest = {};
  if (!rest.empty()) return std::nullopt;
  double day = 0;
  // Seconds are left out of the encoding so that their fraction can be added afterwards as a
  // fraction of a day.
  if (!Zop_platform::TryEncodeDateTime(y, mo, d, h, mi, 0, day)) return std::nullopt;
  // Before 1899-12-30 the time of day counts away from zero.
  return day + (day < 0 ? -s : s) / 86400.0;
}

}  // namespace Zop_interop
