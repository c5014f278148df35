// Small fixtures of the render tests: a calibration of a 1000 x 800 map,
// and a plain calibrated map with landmarks as a scene of its own.
#pragma once

#include <cstdint>

#include "geomap/calibration/calibration.h"
#include "geomap/calibration/calibrecords.h"
#include "geomap/landmarks/landmarklist.h"
#include "geomap/render/mapscene.h"
#include "platform/graphics/bitmap.h"

namespace render_test {

using namespace Zop_geomap;

// An equirectangular calibration of a 1000 x 800 image: latitude 50° at the
// top falling 0.001° per row, longitude 10° at the left rising 0.0015° per
// column, given by four points.
inline TCalibData EquiRectPoints() {
  TCalibData data;
  const int32_t xs[] = {100, 900, 100, 900}, ys[] = {100, 100, 700, 700};
  for (int i = 0; i < 4; ++i) {
    TCalQuad& q = data.CalQuads[++data.NumCalQuads];
    q.MapX = xs[i];
    q.MapY = ys[i];
    q.Latitude = 50.0 - 0.001 * ys[i];
    q.Longitude = 10.0 + 0.0015 * xs[i];
  }
  return data;
}

inline constexpr Zop_platform::TColor kPaper = 0xE0ECF4;  // the plain map image

// A plain 1000 x 800 map image calibrated by EquiRectPoints, with a
// landmark list, as the parts of a scene.
struct TPlainMap {
  Zop_platform::TBitmap image{1000, 800};
  TMapCalibration calib;
  TLandMarkList list;
  TMapStyle style;

  TPlainMap() {
    image.Canvas().Brush().SetColor(kPaper);
    image.Canvas().FillRect(Zop_platform::Rect(0, 0, 1000, 800));
    calib.SetMapImageSize(1000, 800);
    calib.SetCalibData(EquiRectPoints());
    calib.SetCalibModel(cmEquiRect);
    style.FFrameStyle = Zop_zopbase::fsSimple;
  }

  // A landmark at map-image pixel (x, y).
  void Put(double x, double y, TLandMarkElement kind, Zop_platform::TColor fg, int32_t size) {
    TLandMark lm = InitialDefaultLandMark();
    lm.Latitude = 50.0 - 0.001 * y;
    lm.Longitude = 10.0 + 0.0015 * x;
    lm.SymbolProps.Kind = kind;
    lm.SymbolProps.FGColor = fg;
    lm.SymbolProps.Size = size;
    list.AddLandMark(lm);
  }

  // The view's scene: the whole map, its landmarks.
  TMapScene Scene() {
    TMapScene scene;
    scene.Image = {&image.Canvas(), nullptr, true};
    scene.Calibration = &calib;
    scene.Style = &style;
    scene.LandMarks.List = &list;
    return scene;
  }
};

}  // namespace render_test
