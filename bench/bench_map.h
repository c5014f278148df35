// A map control for the benchmarks: its image and landmark list can be set
// directly, without a paint per change.
#pragma once

#include "geomap/control/erevuv.h"

namespace zop_bench {

class BenchMap : public Zop_geomap::DEreVuv {
 public:
  BenchMap() : DEreVuv(nullptr) {}
  using DEreVuv::FImage;
  using DEreVuv::FLMStore;
};

}  // namespace zop_bench
