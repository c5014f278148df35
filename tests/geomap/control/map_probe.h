// A map control for tests: counts the calls of Paint and opens the state
// values to the tests. The mouse's state is not among them: tests read it
// through the control's Mouse(), as the controller shows it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "geomap/geomap.h"
#include "platform/controls/application.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "tests/geomap/render/render_fixtures.h"

namespace map_test {

using namespace Zop_geomap;

class ProbeMap : public DEreVuv {
 public:
  explicit ProbeMap(Zop_platform::TComponent* owner = nullptr) : DEreVuv(owner) {}

  int Paints = 0;
  void Paint() override {
    ++Paints;
    DEreVuv::Paint();
  }

  using DEreVuv::AuxBmp;
  using DEreVuv::FCalib;
  using DEreVuv::FCalibHistory;
  using DEreVuv::FImage;
  using DEreVuv::FLMStore;
  using DEreVuv::FStyle;
  using DEreVuv::FTrace;
  using DEreVuv::FView;
};

// Drops the paint requests that size changes of the controls queue.
class MapTest : public ::testing::Test {
 protected:
  void TearDown() override { Zop_platform::Application().ClearMessages(); }
};

using render_test::EquiRectPoints;

using Zop_platform::TBitmap;
using Zop_platform::TColor;

constexpr TColor kRed = 0x0000FF, kBlue = 0xFF0000, kWhite = 0xFFFFFF, kGreen = 0x00FF00;

// A 100 x 80 map image: columns 0..49 red, 50..99 blue.
inline void TwoColourMap(ProbeMap& m) {
  TBitmap img(100, 80);
  img.Canvas().Brush().SetColor(kRed);
  img.Canvas().FillRect(Zop_platform::Rect(0, 0, 50, 80));
  img.Canvas().Brush().SetColor(kBlue);
  img.Canvas().FillRect(Zop_platform::Rect(50, 0, 100, 80));
  m.FImage.SetBitmap(img);
}

// The colours of row y of `bmp` from x0 to x1 (exclusive), one letter each:
// r, b, w, g or ? for anything else.
inline std::string Row(TBitmap& bmp, int32_t y, int32_t x0, int32_t x1) {
  std::string s;
  for (int32_t x = x0; x < x1; ++x) {
    const TColor c = bmp.Canvas().Pixels(x, y);
    s += c == kRed ? 'r' : c == kBlue ? 'b' : c == kWhite ? 'w' : c == kGreen ? 'g' : '?';
  }
  return s;
}

}  // namespace map_test
