// Small rendered scenes for the render tests: a plain map image shown in a
// small control, calibrated in a chosen model from points of a known
// projection, with landmarks placed by position.
#pragma once

#include <cstdint>
#include <string>

#include "map_probe.h"
#include "tests/geomap/calibration/synthetic_maps.h"

namespace map_test {

constexpr TColor kPaper = 0xE0ECF4;  // the plain map image

// A w x h control showing a plain mapWidth x mapHeight image at `mag`,
// from its top-left pixel, with the frame style fsSimple.
inline void PlainScene(ProbeMap& m, int32_t w, int32_t h, double mag, int32_t mapWidth = 1000,
                       int32_t mapHeight = 800) {
  m.SetSuppressPaint(true);
  m.SetBounds(0, 0, w, h);
  TBitmap img(mapWidth, mapHeight);
  img.Canvas().Brush().SetColor(kPaper);
  img.Canvas().FillRect(Zop_platform::Rect(0, 0, mapWidth, mapHeight));
  m.FImage.SetBitmap(img);
  m.FImage.SetName("scene.bmp");
  m.SetMagnification(mag);
  m.SetFrameStyle(Zop_zopbase::fsSimple);
}

// Calibrates the scene in `model` with the given points or lines, then
// paints (painting is suppressed until the caller is done).
inline void Calibrate(ProbeMap& m, TCalibModel model, const TCalibData& data) {
  m.SetCalibData(data);
  m.SetCalibModel(model);
}

// Ends the set-up: paints once.
inline void Show(ProbeMap& m) { m.SetSuppressPaint(false); }

// A UTM calibration of a 1000 x 800 map in zone `zone` (northern
// hemisphere) whose pixels run linearly in latitude from latTop down to
// latBottom and in longitude from lonLeft to lonRight: nine points with
// their northings and eastings in that zone.
inline TCalibData UTMPoints(int32_t zone, double latTop, double latBottom, double lonLeft, double lonRight) {
  TMapCalibration projector;
  TCalibData data;
  data.UTMZone = zone;
  projector.SetCalibData(data);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      TCalQuad& q = data.CalQuads[++data.NumCalQuads];
      q.MapX = 100 + 400 * i;
      q.MapY = 100 + 300 * j;
      const double lat = latTop + (latBottom - latTop) * q.MapY / 800.0;
      const double lon = lonLeft + (lonRight - lonLeft) * q.MapX / 1000.0;
      projector.UTMOfPosition(lat, lon, q.Latitude, q.Longitude);
    }
  return data;
}

// A landmark at (lat, lon) with the given symbol kind, colours and size.
inline TLandMark LandMarkAt(double lat, double lon, TLandMarkElement kind = lmCross, TColor fg = 0x0000C0,
                            int32_t size = 4) {
  TLandMark lm = InitialDefaultLandMark();
  lm.Latitude = lat;
  lm.Longitude = lon;
  lm.SymbolProps.Kind = kind;
  lm.SymbolProps.FGColor = fg;
  lm.SymbolProps.Size = size;
  return lm;
}

// Appends a landmark to the control's list as it is (no event, no paint).
inline void PutLandMark(ProbeMap& m, const TLandMark& lm) {
  TLandMark added = lm;
  m.FLMStore.AppendLandMarks({&added, 1});
}

// Changes landmark i (1-based) of the control's list by `change` (no
// event, no paint).
template <typename Change>
void EditLandMark(ProbeMap& m, int32_t i, Change change) {
  TLandMark lm = m.GetLandMarkData(i);
  change(lm);
  m.FLMStore.SetLandMarkData(i, lm);
}

// Appends a trace point in map-image pixels.
inline void PutTracePoint(ProbeMap& m, double x, double y, TColor color, uint16_t flags) {
  Zop_zopbase::TColoredPoint& p = m.FTrace.FMTrace[static_cast<size_t>(m.FTrace.FNumMTrace++)];
  p.X = x;
  p.Y = y;
  p.Color = color;
  p.Flags = flags;
}

// The number of pixels of `color` in row y (or column x) of the control.
inline int CountInRow(DEreVuv& m, int32_t y, TColor color) {
  int n = 0;
  for (int32_t x = 0; x < m.Width(); ++x) n += m.Canvas().Pixels(x, y) == color;
  return n;
}
inline int CountInColumn(DEreVuv& m, int32_t x, TColor color) {
  int n = 0;
  for (int32_t y = 0; y < m.Height(); ++y) n += m.Canvas().Pixels(x, y) == color;
  return n;
}
inline int CountInView(DEreVuv& m, TColor color) {
  int n = 0;
  for (int32_t y = 0; y < m.Height(); ++y) n += CountInRow(m, y, color);
  return n;
}

}  // namespace map_test
