// The frame round a control: a flat line or a two-pixel bevel, drawn with
// five colours on any canvas.
#pragma once

#include <cstdint>

#include "platform/graphics/bitmap.h"

namespace Zop_platform {
class TCanvas;
}

namespace Zop_zopbase {

// Frame styles. The bevelled styles are two pixels wide: an outer and an
// inner ring, each lit from the top left.
enum TFrameStyle : uint8_t {
  fsNone = 0,      // no frame
  fsLowered = 1,   // sunk into the surface (the map control's default)
  fsRaised = 2,    // standing out of the surface
  fsEmbossed = 3,  // a ridge: outer ring raised, inner ring lowered
  fsEngraved = 4,  // a groove: outer ring lowered, inner ring raised
  fsSimple = 5,    // one line in LineColor
  fsDouble = 6,    // two lines in LineColor with a gap of one pixel
};

// Draws the frame of the rectangle whose outermost pixels are the columns
// Left and Right and the rows Top and Bottom (all included). The colours
// are, in this order, the highlight (brightest), the light, the shadow and
// the dark shadow of the bevels, and the line colour of the flat styles:
//
//   style       outer ring top-left / bottom-right   inner ring top-left / bottom-right
//   fsLowered   Shadow / Highlight                   DarkShadow / Light
//   fsRaised    Light / DarkShadow                   Highlight / Shadow
//   fsEmbossed  Highlight / Shadow                   Shadow / Highlight
//   fsEngraved  Shadow / Highlight                   Highlight / Shadow
//
// A ring's top-left part is its top row and left column, the bottom-right
// part the bottom row and right column; the corner pixels at the top right
// and the bottom left belong to the bottom-right part. Only pixels are
// written; the canvas's pen, brush and pen position are left as they were.
// Rectangles too small for a ring draw what fits; an inverted rectangle
// (Right < Left or Bottom < Top) draws nothing.
void DrawFrame(Zop_platform::TCanvas& Canvas, TFrameStyle FrameStyle, int32_t Left, int32_t Top, int32_t Right,
               int32_t Bottom, Zop_platform::TColor Highlight, Zop_platform::TColor Light,
               Zop_platform::TColor Shadow, Zop_platform::TColor DarkShadow, Zop_platform::TColor LineColor);

}  // namespace Zop_zopbase
