// The landmark positions kept between paints, and the choice of those drawn.
#include "geomap/control/landmarkplaces.h"

#include <algorithm>
#include <span>

#include "support/math1.h"

namespace Zop_geomap {

TMapWindow::TMapWindow(const TRenderView& view) {
  const auto bound = [&view](int32_t first, double viewPixel) {
    return static_cast<int64_t>(std::clamp(first + viewPixel / view.Magnify, -9.0e18, 9.0e18));
  };
  Left = bound(view.TopLeft.X, 0.5) - 2;
  Right = bound(view.TopLeft.X, view.Width - 0.5) + 2;
  Top = bound(view.TopLeft.Y, 0.5) - 2;
  Bottom = bound(view.TopLeft.Y, view.Height - 0.5) + 2;
}

void TLandMarkPlaces::Update(const TLandMarkList& list, const TMapCalibration& calib) {
  const int32_t n = list.FNumLandMarks;
  const TLandMark* storage = list.FLandMarks.data();
  if (n == FCount && storage == FStorage && list.Revision() == FRevision && FCalib && *FCalib == calib) return;
  const auto size = static_cast<size_t>(std::max(n, 0));
  FPlaces.resize(size);
  FLatitudes.resize(size);
  FLongitudes.resize(size);
  for (size_t i = 0; i < size; ++i) {
    const TLandMark& lm = storage[i];
    TLandMarkPlace& place = FPlaces[i];
    FLatitudes[i] = lm.Latitude;
    FLongitudes[i] = lm.Longitude;
    place.ClassFlag = lm.ClassFlag;
    place.Valid = calib.CalcPixelCoords(lm.Latitude, lm.Longitude, place.X, place.Y);
  }
  FCount = n;
  FStorage = storage;
  FRevision = list.Revision();
  FCalib = calib;
}

TLandMarkSample TLandMarkPlaces::Sample(const TClassVisibility& visible, const TCornerArray& view,
                                        int32_t limit) const {
  TLandMarkSample sample;
  int64_t inView = 0;
  const size_t n = FPlaces.size();
  const TMapQuadrilateral quad(view);
  for (size_t i = 0; i < n; ++i) {
    const bool shown = visible[FPlaces[i].ClassFlag];
    sample.VisibleCount += shown;
    inView += shown & quad.Contains(FLatitudes[i], FLongitudes[i]);
  }
  if (limit < inView) sample.Ratio = static_cast<double>(limit) / static_cast<double>(inView);
  return sample;
}

const std::vector<uint32_t>& TLandMarkPlaces::Chosen(const TClassVisibility& visible, const TLandMarkSample& sample,
                                                     const TMapWindow& window) {
  // The decisions of the thinning, drawn at once, and one more that no
  // landmark takes: a landmark of a hidden class reads the next decision
  // without taking it. Without thinning every landmark reads the one "yes".
  const bool thinned = sample.Ratio < 1.0;
  FDecisions.resize(thinned ? static_cast<size_t>(sample.VisibleCount) + 1 : 1);
  FDecisions.back() = 1;
  if (thinned) Zop_math1::BRandomSeries(sample.Ratio, std::span(FDecisions).first(FDecisions.size() - 1));
  const size_t step = thinned ? 1 : 0;
  FChosen.resize(FPlaces.size() + 1);
  size_t decision = 0, count = 0;
  for (size_t i = 0; i < FPlaces.size(); ++i) {
    const TLandMarkPlace& place = FPlaces[i];
    const bool shown = visible[place.ClassFlag];
    const bool kept = FDecisions[decision] != 0;
    decision += step & size_t{shown};
    FChosen[count] = static_cast<uint32_t>(i);
    count += shown & kept & place.Valid & window.Contains(place.X, place.Y);
  }
  FChosen.resize(count);
  return FChosen;
}

}  // namespace Zop_geomap
