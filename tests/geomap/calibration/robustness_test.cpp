// Arbitrary calibration data — extreme pixels, non-finite values, counts
// beyond the capacities — never crashes or hangs a fit or a conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "synthetic_maps.h"

using namespace calib_test;

namespace {

// Draws from a seeded std::mt19937, so every run produces the same sequence. Edge values are mixed
// with ordinary ranges.
class Junk {
 public:
  explicit Junk(unsigned seed) : rng_(seed) {}

  // Eight equally likely cases: NaN, ±infinity, ±1e300, zero, and four cases of uniform values in
  // [−200, 200]. Half the values are therefore ordinary.
  double Value() {
    switch (Pick(8)) {
      case 0: return std::numeric_limits<double>::quiet_NaN();
      case 1: return (Pick(2) ? 1 : -1) * std::numeric_limits<double>::infinity();
      case 2: return (Pick(2) ? 1 : -1) * 1e300;
      case 3: return 0.0;
      default: return std::uniform_real_distribution<double>(-200, 200)(rng_);
    }
  }
  // Six equally likely cases: the int32_t maximum, the minimum, zero, and three uniform cases in
  // [−2000, 3000].
  int32_t Pixel() {
    switch (Pick(6)) {
      case 0: return std::numeric_limits<int32_t>::max();
      case 1: return std::numeric_limits<int32_t>::min();
      case 2: return 0;
      default: return std::uniform_int_distribution<int32_t>(-2000, 3000)(rng_);
    }
  }
  // Ranges from −2 to capacity+3. Count(6) gives −2 to 9 while eight slots are filled, so counts
  // can be negative or run past the filled data.
  int32_t Count(int32_t capacity) { return std::uniform_int_distribution<int32_t>(-2, capacity + 3)(rng_); }
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

 private:
  std::mt19937 rng_;
};

TEST(Robustness, ArbitraryDataNeverCrashes) {
  // The fixed seed makes any failure reproducible.
  Junk junk(20261212);
  for (int round = 0; round < 200; ++round) {
    TCalibData data;
    data.NumCalQuads = junk.Count(6);
    // Eight quads are filled whatever count was drawn.
    for (int i = 1; i <= 8; ++i) data.CalQuads[i] = TCalQuad{junk.Value(), junk.Value(), junk.Pixel(), junk.Pixel()};
    data.NumCalLines = junk.Count(6);
    for (int k = 1; k <= 8; ++k) {
      TCalibLine& line = data.CalLines[k];
      line.LineType = static_cast<TGratLineKind>(junk.Pick(3));  // 2 is no kind at all
      line.LineValue = junk.Value();
      line.NumPoints = junk.Count(5);
      for (int p = 1; p <= 5; ++p) line.CalPoints[p] = {junk.Pixel(), junk.Pixel()};
    }
    // Zones range from −2 to 64, beyond the 1–60 that SetUTMZone accepts.
    data.UTMZone = junk.Count(61);
    data.UTMSouth = junk.Pick(2);

    TMapCalibration cal;
    cal.SetCalibData(data);
    // Image sizes can be zero, negative or extreme.
    cal.SetMapImageSize(junk.Pixel(), junk.Pixel());
    const auto model = static_cast<TCalibModel>(junk.Pick(8));  // 7 is no model at all
    cal.SetCalibModel(model);

    for (int probe = 0; probe < 5; ++probe) {
      bool valid = false;
      const double lat = cal.CalcLatitude(junk.Pixel(), junk.Pixel(), valid);
      // A result only has to be finite when it is reported valid.
      EXPECT_TRUE(!valid || std::isfinite(lat));
      const double lon = cal.CalcLongitude(junk.Pixel(), junk.Pixel(), valid);
      EXPECT_TRUE(!valid || std::isfinite(lon));
      int32_t x = 0, y = 0;
      // Return values are ignored; these calls only have to return.
      cal.CalcPixelCoords(junk.Value(), junk.Value(), x, y);
      cal.CalcPixelCoordsUTM(junk.Value(), junk.Value(), x, y);
      cal.CalcUTMyFromNorthingX(junk.Value(), junk.Pixel());
      cal.CalcUTMxFromEastingY(junk.Value(), junk.Pixel());
      cal.IsPositionWithinMap(junk.Value(), junk.Value());
    }
  }
}

}  // namespace
