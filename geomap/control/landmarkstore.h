// The landmarks of the map control: their storage, the template of new
// ones, which classes are visible, from what count the render thins them
// out, and which one is highlighted.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geomap/landmarks/landmarkrecords.h"

namespace Zop_geomap {

inline constexpr int32_t LandMarkCapacityStep = 1000;  // landmark storage grows in steps of this
inline constexpr int32_t LMClassCount = 256;           // landmark classes (a ClassFlag byte)
inline constexpr int32_t MinLMRandSampleLimit = 1000;  // thresholds up to this are ignored

struct TLandMarkStore {
  // No storage yet (see ResizeStorage), every class visible.
  TLandMarkStore();
  // Copies the landmarks in use into storage of whole steps of 1000 (the
  // source's spare slots are not copied), and every other field. The
  // storage is had first: when it cannot be, std::bad_alloc or
  // std::length_error leaves this store as it was.
  TLandMarkStore(const TLandMarkStore& other);
  TLandMarkStore& operator=(const TLandMarkStore& other);

  // Storage for `count` landmarks, the capacity rounded up to whole steps
  // of 1000 (at least 1000); std::bad_alloc or std::length_error when it
  // cannot be had.
  void ResizeStorage(int32_t count);

  int32_t FNumLandMarks = 0;
  std::vector<TLandMark> FLandMarks;  // storage; entries 1..FNumLandMarks at [0..n-1]
  TLandMark FDefaultLM = InitialDefaultLandMark();
  std::array<bool, LMClassCount> FLMClassVisible{};
  int32_t FLMRandSampleLimit = 20000;
  int32_t FHighLM = 0;  // 1-based index of the highlighted landmark, 0 = none
};

}  // namespace Zop_geomap
