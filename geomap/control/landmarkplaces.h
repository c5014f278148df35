// Where the landmarks of the map control lie on its map image, kept from
// one paint to the next, and the choice of those a paint draws. With many
// landmarks, converting every position through the calibration and
// reading it from its large record cost more than the rest of a paint; the
// landmark layer reads these compact entries instead, and they are
// converted anew only when the list or the calibration changed. The loops
// over all landmarks decide without a jump per landmark, as their
// decisions follow no pattern a processor could predict.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "geomap/calibration/calibration.h"
#include "geomap/control/renderview.h"
#include "geomap/landmarks/landmarklist.h"

namespace Zop_geomap {

// One landmark of the list as the layer needs it to decide whether to draw it.
struct TLandMarkPlace {
  int32_t X = 0, Y = 0;  // map-image pixel, when Valid
  uint8_t ClassFlag = 0;
  bool Valid = false;  // the calibration converts the position to a pixel
};

// The thinning of one paint: the probability with which a landmark of a
// visible class is drawn, and how many landmarks of visible classes the
// list holds (each takes one decision when the probability is below 1).
struct TLandMarkSample {
  double Ratio = 1.0;
  int64_t VisibleCount = 0;
};

// The map-image pixels whose anchor can lie inside the view, that is,
// whose view pixel Round((x - TopLeft.X) * Magnify) lies in 1..Width-1 (and
// likewise for y), with a margin of two pixels for the rounding of these
// bounds: what lies outside is not drawn, so its anchor is not computed.
struct TMapWindow {
  int64_t Left, Top, Right, Bottom;
  explicit TMapWindow(const TRenderView& view);
  bool Contains(int32_t x, int32_t y) const { return (x >= Left) & (x <= Right) & (y >= Top) & (y <= Bottom); }
};

using TClassVisibility = std::array<bool, LMClassCount>;

class TLandMarkPlaces {
 public:
  // The places of the entries 1..NumLandMarks of `list` under `calib`, in
  // list order. They are converted again when the list's revision, count
  // or storage or any part of the calibration differs from the last call.
  void Update(const TLandMarkList& list, const TMapCalibration& calib);
  const std::vector<TLandMarkPlace>& Places() const { return FPlaces; }

  // The thinning when more than `limit` landmarks are shown: limit / count
  // of the landmarks of visible classes that lie inside the quadrilateral
  // `view` (PositionInMap), when that count exceeds the limit.
  TLandMarkSample Sample(const TClassVisibility& visible, const TCornerArray& view, int32_t limit) const;

  // The indices (0-based, in list order) of the landmarks to draw: of a
  // visible class, kept by the thinning, with a pixel, in `window`. The
  // thinning takes one BRandom decision for each landmark of a visible
  // class, in list order, as the layer's rule has it.
  const std::vector<uint32_t>& Chosen(const TClassVisibility& visible, const TLandMarkSample& sample,
                                      const TMapWindow& window);

 private:
  std::vector<TLandMarkPlace> FPlaces;
  // The positions, degrees, apart from the rest: the count of the landmarks
  // in the view runs over these alone.
  std::vector<double> FLatitudes, FLongitudes;
  uint64_t FRevision = 0;
  int32_t FCount = -1;
  const TLandMark* FStorage = nullptr;
  std::optional<TMapCalibration> FCalib;  // the calibration the places were converted with
  // Kept between paints so that no paint allocates them anew.
  std::vector<uint8_t> FDecisions;
  std::vector<uint32_t> FChosen;
};

}  // namespace Zop_geomap
