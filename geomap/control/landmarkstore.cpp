// The landmark store of the map control: storage in whole steps, and the
// copy that takes only the landmarks in use.
#include "geomap/control/landmarkstore.h"

#include <algorithm>

namespace Zop_geomap {

TLandMarkStore::TLandMarkStore() { FLMClassVisible.fill(true); }

TLandMarkStore::TLandMarkStore(const TLandMarkStore& other) : TLandMarkStore() { *this = other; }

TLandMarkStore& TLandMarkStore::operator=(const TLandMarkStore& other) {
  if (this == &other) return *this;
  // The storage first: when it cannot be had, the count still matches the
  // landmarks held.
  ResizeStorage(other.FNumLandMarks);
  const auto n = static_cast<size_t>(std::max(other.FNumLandMarks, 0));
  std::copy_n(other.FLandMarks.begin(), n, FLandMarks.begin());
  FNumLandMarks = other.FNumLandMarks;
  FDefaultLM = other.FDefaultLM;
  FLMClassVisible = other.FLMClassVisible;
  FLMRandSampleLimit = other.FLMRandSampleLimit;
  FHighLM = other.FHighLM;
  return *this;
}

void TLandMarkStore::ResizeStorage(int32_t count) {
  const int64_t capacity =
      (std::max<int64_t>(count - 1, -1) / LandMarkCapacityStep) * LandMarkCapacityStep + LandMarkCapacityStep;
  FLandMarks.resize(static_cast<size_t>(capacity));
}

}  // namespace Zop_geomap
