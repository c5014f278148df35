// The pixels a landmark covers when drawn: the box of its symbol and the
// box and starting point of its caption, relative to its anchor. The
// landmark layer draws captions from these and lays them out with them.
#pragma once

#include <cstdint>

#include "geomap/landmarks/captionlayout.h"
#include "geomap/landmarks/landmarkrecords.h"

namespace Zop_geomap {

// A box that holds every pixel DrawLandMarkSymbolOnCanvas may set for
// `symbol` centred on the anchor (a pixel or two more, never fewer);
// empty for lmUserDef, which draws nothing.
TLayoutBox SymbolBox(const TSymbolProperties& symbol);

// Where a caption goes, relative to the landmark's anchor, for a text of
// TextWidth `width` and TextHeight `height`: the point its TextOut starts
// at (the anchor moved by dx, dy and aligned, turned by the direction) and
// the box that holds the text's rectangle (turned, when it is).
struct TCaptionGeometry {
  int64_t OriginX = 0, OriginY = 0;
  TLayoutBox Box;
};
TCaptionGeometry CaptionGeometry(const TLMTextProperties& caption, int32_t width, int32_t height);

}  // namespace Zop_geomap
