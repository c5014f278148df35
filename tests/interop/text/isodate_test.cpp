// ISO 8601 dates of TDateTime values.
#include <gtest/gtest.h>

#include "interop/text/isodate.h"

using namespace Zop_interop;

TEST(IsoDate, WritesAndReadsDates) {
  // The integer part counts days from the epoch and the fraction is the part of the day, so .75 is
  // 18:00.
  EXPECT_EQ(IsoDateText(0), "1899-12-30T00:00:00.000Z");
  EXPECT_EQ(IsoDateText(45413.75), "2024-05-01T18:00:00.000Z");
  // The sign goes with the day and the fraction stays the time of day, so -1.5 is day -1 at 12:00,
  // not day -2.
  EXPECT_EQ(IsoDateText(-1.5), "1899-12-29T12:00:00.000Z");
  const std::pair<const char*, double> good[] = {
      {"2024-05-01", 45413},         {"2024-05-01T18:00Z", 45413.75},   {"2024-05-01T18:00:00.000Z", 45413.75},
      {"2024-05-01 06:00:00", 45413.25}, {"2024-05-01T00:00:30.5Z", 45413 + 30.5 / 86400}};
  for (const auto& [text, value] : good) {
    const auto d = ParseIsoDate(text);
    ASSERT_TRUE(d) << text;
    EXPECT_DOUBLE_EQ(*d, value) << text;
  }
  // These inputs lack zero padding, name an impossible day, hour 25 or second 61, carry trailing
  // text, or give an hour without minutes.
  for (const char* bad : {"", "2024-5-1", "2024-02-30", "2024-05-01T25:00", "2024-05-01T10:00:61", "2024-05-01X",
                          "2024-05-01T10", "yesterday"})
    EXPECT_FALSE(ParseIsoDate(bad)) << bad;
  // Text produced by IsoDateText parses back to the exact same value.
  for (double t : {45413.0, 45413.5, 1.25, 36525.0}) EXPECT_DOUBLE_EQ(*ParseIsoDate(IsoDateText(t)), t);
}
