#include "support/zopbase.h"

#include <gtest/gtest.h>

TEST(EZOPError, CarriesItsMessage) {
  try {
    throw Zop_zopbase::EZOPError("Component \"Map\": insufficient memory");
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Component \"Map\": insufficient memory");
  }
}
