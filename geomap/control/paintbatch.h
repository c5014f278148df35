// A batch of changes to a map control that paints once, at its end.
//
// Every property setter of the control paints at once; a caller that sets
// several in a row suspends painting (SuppressPaint) for the batch. The
// batch gives SuppressPaint back as it found it, so a caller's own
// suspension stays, batches nest, and a change that raises leaves nothing
// suspended.
#pragma once

#include <exception>

#include "geomap/control/mapcontrolstate.h"

namespace Zop_geomap {

class TPaintBatch {
 public:
  explicit TPaintBatch(TMapControlState& map) : FMap(map), FWasSuppressed(map.SuppressPaint()) {
    FMap.SetSuppressPaint(true);
  }
  TPaintBatch(const TPaintBatch&) = delete;
  TPaintBatch& operator=(const TPaintBatch&) = delete;

  // Ends the batch: the one paint of the batch, unless painting was
  // suspended before it began. An exception of the paint (an event
  // handler's) reaches the caller, except while another one unwinds the
  // stack: that one is the error to report, and the paint's is dropped.
  ~TPaintBatch() noexcept(false) {
    if (FWasSuppressed) return;
    if (std::uncaught_exceptions() > FUnwinding) {
      try {
        FMap.SetSuppressPaint(false);
      } catch (...) {
      }
      return;
    }
    FMap.SetSuppressPaint(false);
  }

 private:
  TMapControlState& FMap;
  const bool FWasSuppressed;
  const int FUnwinding = std::uncaught_exceptions();
};

}  // namespace Zop_geomap
