// The landmarks of the map control: the landmark list (its storage, the
// template of new ones, which classes are visible and which one is
// highlighted) and from what count the render thins them out.
#pragma once

#include <cstdint>

#include "geomap/landmarks/captionlayout.h"
#include "geomap/landmarks/landmarklist.h"

namespace Zop_geomap {

inline constexpr int32_t MinLMRandSampleLimit = 1000;  // thresholds up to this are ignored

// Copies as the list does: the landmarks in use, in whole steps of 1000,
// and not the veto callback.
struct TLandMarkStore : TLandMarkList {
  int32_t FLMRandSampleLimit = 20000;
  TCaptionLayoutSettings FCaptionLayout;
};

}  // namespace Zop_geomap
