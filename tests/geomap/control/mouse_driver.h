// Drives a map control through mouse messages posted on the application's
// queue, as a host would, and compares pictures of its surface.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "map_probe.h"
#include "platform/controls/application.h"
#include "platform/graphics/canvas.h"

namespace map_test {

using Zop_platform::mbLeft;
using Zop_platform::mbRight;
using Zop_platform::ssCtrl;
using Zop_platform::ssLeft;
using Zop_platform::ssRight;
using Zop_platform::TMouseButton;
using Zop_platform::TShiftState;

// Posts one message and delivers everything queued.
inline void Down(ProbeMap& m, int32_t x, int32_t y, TMouseButton b = mbLeft, TShiftState s = {ssLeft}) {
  Zop_platform::Application().PostMouseDown(&m, b, s, x, y);
  Zop_platform::Application().ProcessMessages();
}
inline void Move(ProbeMap& m, int32_t x, int32_t y, TShiftState s = {ssLeft}) {
  Zop_platform::Application().PostMouseMove(&m, s, x, y);
  Zop_platform::Application().ProcessMessages();
}
inline void Up(ProbeMap& m, int32_t x, int32_t y, TMouseButton b = mbLeft) {
  Zop_platform::Application().PostMouseUp(&m, b, {}, x, y);
  Zop_platform::Application().ProcessMessages();
}

// A left-button drag: press, moves with the button held through `path`, release
// at its last point.
inline void Drag(ProbeMap& m, const std::vector<Zop_platform::TPoint>& path) {
  Down(m, path.front().X, path.front().Y);
  for (const auto& p : path) Move(m, p.X, p.Y);
  Up(m, path.back().X, path.back().Y);
}

// A 1000 x 800 map image in use in a 500 x 400 control.
inline void LoadPlainMap(ProbeMap& m) {
  Zop_platform::TBitmap img(1000, 800);
  m.FImage.SetBitmap(img);
  m.FImage.SetName("plain.bmp");
}

// The equirectangular calibration of map_probe.h in use: latitude
// 50 - 0.001 * row, longitude 10 + 0.0015 * column.
inline void Calibrate(ProbeMap& m) {
  m.SetCalibData(EquiRectPoints());
  m.SetCalibModel(cmEquiRect);
}

// A copy of what the control's surface shows.
using Picture = std::unique_ptr<Zop_platform::TBitmap>;
inline Picture Snapshot(ProbeMap& m) {
  auto copy = std::make_unique<Zop_platform::TBitmap>();
  copy->Assign(m.Surface());
  return copy;
}

// The pixel of the surface differs from the same pixel of `before`.
inline bool Changed(ProbeMap& m, const Picture& before, int32_t x, int32_t y) {
  return m.Surface().Canvas().Pixels(x, y) != before->Canvas().Pixels(x, y);
}

// Number of pixels in which the surface differs from `before`.
inline int32_t ChangedPixels(ProbeMap& m, const Picture& before) {
  int32_t n = 0;
  for (int32_t y = 0; y < m.Surface().Height(); ++y)
    for (int32_t x = 0; x < m.Surface().Width(); ++x) n += Changed(m, before, x, y) ? 1 : 0;
  return n;
}

}  // namespace map_test
